/*
 * Composes the frame's status texts afresh on each call from the score, the session and numbered
 * string resources. The position text and the block target text both take the system number of the
 * last stave as the system total. The tool text depends on the edit mode instead and reads the
 * score not at all. Nothing is cached here, so a caller has to ask again after a change.
 */
#include "frame/statustexts.h"

#include "layout/pagination.h"
#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "model/undo.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <cstdio>

namespace sv {

namespace {

// Bases of consecutive string numbers: a stem value, head value or busy offset is added, so the
// strings must keep that order.
constexpr int stemwords = 12260, headwords = 12270, busywords = 12360;

// The format is loaded at run time, so the compiler cannot check it: values must match its
// placeholders in number, order and type, hence the int casts and c_str() at the call.
std::string formatted(const std::string &format, auto... values)
{
    // Longer results are cut to 511 characters plus the terminator.
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), values...);
    return text;
}

std::string number(int64_t n) { return std::to_string(n); }

} // namespace

std::string statuslinetext(const Tdocument &doc, const Tsession &session, int32_t currentpage)
{
    const Tscore &score = doc.score;
    const uint16_t s = session.currentstave;
    if (s > score.stavecount || !score.staves[s]) return {};
    if (session.editmode == empreview) return {};
    // Stave 0 holds the head and foot objects; the check above has already ruled out a null
    // record.
    if (s == 0) return loadstr(msgheadfootscreen) + number(score.staves[0]->nobj) + loadstr(msgwordobjects);
    const uint16_t last = score.stavecount;
    std::string text = formatted(loadstr(msgscorestatus), int(currentpage), int(score.scorepagecount),
                                 int(systemnumber(score, s)), int(systemnumber(score, last)), termstavecap().c_str(),
                                 int(s), int(score.stavecount), int(score.staves[s]->nobj));
    // Appended after formatting, so a percent sign in the reason stays literal.
    if (const std::string &why = undojournalproblem(doc.journal); !why.empty()) text += "   No undo: " + why;
    return text;
}

std::string targetstatustext(const Tscore &score, uint16_t target)
{
    // A target past the last stave, or an empty slot, shows page 0.
    const Tstaverecord *st = target <= score.stavecount ? score.staves[target].get() : nullptr;
    const int page = st ? st->pagen : 0;
    return loadstr(msgcopyto) + loadstr(msgwordpage) + number(page) + loadstr(msgwordof)
           + number(score.scorepagecount) + loadstr(msgwordsystem) + number(systemnumber(score, target))
           + loadstr(msgwordof) + number(systemnumber(score, score.stavecount)) + loadstr(msgwordstave) + number(target)
           + loadstr(msgwordof) + number(score.stavecount);
}

std::string toolstatustext(const Tsession &session, uint8_t mode, bool lyricentry, bool chordentry)
{
    switch (mode) {
    case emmusic: {
        // Stem value 5 loads string 12265, while 6 gives "?" instead of running past the stem
        // words.
        const auto word = [](int base, int count, uint8_t v) { return v < count ? loadstr(base + v) : std::string("?"); };
        return termduration(defaultnote.d) + " | " + word(stemwords, 6, defaultnote.s) + " | " +
               word(headwords, 7, defaultnote.head);
    }
    case emselecting: return formatted(loadstr(msgselectingmany), int(session.selectioncount));
    case emtext:
        // Tested first, so chord entry wins when both flags are set.
        if (chordentry) return "Chord name tool ";
        return lyricentry ? loadstr(msglyrictool)
                          : std::string(" ") + TMDIChild::editmodename(emtext) + loadstr(msgwordtool);
    case emmovingobject: return loadstr(busywords);
    case emmovestave: return loadstr(busywords + 1);
    case emjustify: return loadstr(busywords + 2);
    case emblockmove: return loadstr(busywords + 3);
    case emblockcopy: return loadstr(busywords + 4);
    case emcompressing: return loadstr(busywords + 5);
    case emdragging: return loadstr(busywords + 6);
    case emsaving: return loadstr(busywords + 7);
    default: return std::string(TMDIChild::editmodename(mode)) + loadstr(msgwordtool);
    }
}

} // namespace sv
