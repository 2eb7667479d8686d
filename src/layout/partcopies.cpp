/*
 * Copies the objects marked global from one stave into another, keeps the vertical drag limits,
 * and puts together the program information and the novice hints. The copying works on a private
 * duplicate of the source, where extra marks can be set, and appends to the destination until it
 * is full. Linked curves and texts are copied as whole chains from their first member, with the
 * links rewritten to the new slots. The drag limits and the two score flags are globals that
 * resetpartcopies puts back to their starting values.
 */
#include "layout/partcopies.h"

#include "layout/staveops.h"
#include "model/modelhelpers.h"
#include "model/session.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "operations/staveservices.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sv {

// The two extreme values mean that there is no limit on that side.
int32_t dragtoplimit = -INT32_MAX;
int32_t dragbottomlimit = INT32_MAX;
bool isnewscore = false;
bool wizardscore = false;

namespace {

// Copying starts only at a head; continuation pieces come along through its chain.
bool isheadtext(const Tobjectrecord &o)
{
    return (o.typ == oktext && !(o.text.tatt & tacontinuation)) ||
           (o.typ == okfulltext && !(o.ftext.fatt & tacontinuation));
}

// Copies the chain from k along `next`, relinking the copies in order.
template <typename Next, typename Link>
void copychain(int k, const Tstaverecord &source, Tstaverecord &destination, Next next, Link link)
{
    // Marks the slots visited, so that links running in a circle end the walk instead of filling
    // the destination.
    std::vector<bool> seen(objectslots);
    int previous = 0;
    for (int at = k; at >= 1 && at <= lastobject(source) && !seen[size_t(at)]; at = next(source.objects[at])) {
        seen[size_t(at)] = true;
        if (!appendobjectcopy(at, source, destination)) break;
        const int copy = destination.nobj;
        // Each copy first becomes the end of the chain, then the one before is pointed at it, so a
        // chain cut short by a full destination still ends in 0. Slots 4 and 9 copied after ten
        // objects become 11 and 12: 11 gets right link 12, and 12 gets left link 11. The -1 leaves
        // the left link as it was.
        link(destination.objects[copy], previous, 0);
        if (previous != 0) link(destination.objects[previous], -1, copy);
        previous = copy;
    }
}

} // namespace

// Objects count from 1. The distance to the stave is kept: an object at 380 on a stave at 400
// lands at 880 on a stave at 900. Links are copied as they stand, so a chained object needs
// copychain.
bool appendobjectcopy(int i, const Tstaverecord &source, Tstaverecord &destination)
{
    if (destination.nobj >= maxobjects || i < 1 || i > lastobject(source)) return false;
    Tobjectrecord &o = destination.objects[++destination.nobj];
    o = source.objects[i];
    o.y += destination.sy - source.sy;
    return true;
}

// An anchor without a link on either side does not count as a first one.
bool isfirstcurveanchor(const Tstaverecord &r, int k)
{
    if (k < 1 || k > lastobject(r)) return false;
    const Tobjectrecord &o = r.objects[k];
    return o.typ == okcurve && o.curve.c_lf == 0 && o.curve.c_rt != 0;
}

void copyglobalobjects(const Tstaverecord &from, Tstaverecord &destination)
{
    // Staves whose names match loosely get nothing copied.
    if (samenameloose(from.sname.view(), destination.sname.view())) return;
    // The marks below are the part's business: the score's stave keeps its own.
    const auto copy = std::make_unique<Tstaverecord>(from);
    Tstaverecord &source = *copy;
    // Done on the duplicate before the copying loop reads the global flag of the anchors.
    propagatecurveglobal(source);
    for (int k = 1; k <= lastobject(source); ++k) {
        Tobjectrecord &o = source.objects[k];
        if (!isheadtext(o)) continue;
        const std::string text = o.typ == oktext ? std::string(o.text.text.view()) : std::string(o.ftext.fstr.view());
        // The comparison ignores case and outer blanks, so "[PartName]" counts too. Such a heading
        // is carried into the part even if the score did not mark it global.
        if (uppertrimmed(text) != "[PARTNAME]") continue;
        (o.typ == oktext ? o.text.tatt : o.ftext.fatt) |= taglobal;
        o.gaset |= gaglobal;
    }
    for (int k = 1; k <= lastobject(source) && destination.nobj < maxobjects; ++k) {
        const Tobjectrecord &o = source.objects[k];
        if (!(o.gaset & gaglobal)) continue;
        if (o.typ == okcurve) {
            // Later anchors are skipped here because the chain from the first one brings them, so
            // none is copied twice.
            if (!isfirstcurveanchor(source, k)) continue;
            copychain(k, source, destination, [](const Tobjectrecord &c) { return int(c.curve.c_rt); },
                      [](Tobjectrecord &c, int lf, int rt) {
                          if (lf >= 0) c.curve.c_lf = uint8_t(lf);
                          c.curve.c_rt = uint8_t(rt);
                      });
        } else if (o.typ == oktext && isheadtext(o)) {
            copychain(
                k, source, destination, [](const Tobjectrecord &t) { return t.typ == oktext ? int(t.text.link) : 0; },
                [](Tobjectrecord &t, int, int next) { t.text.link = uint8_t(next); });
        } else if (o.typ == okfulltext && isheadtext(o)) {
            copychain(k, source, destination,
                      [](const Tobjectrecord &t) { return t.typ == okfulltext ? int(t.ftext.flink) : 0; },
                      [](Tobjectrecord &t, int, int next) { t.ftext.flink = uint8_t(next); });
        } else if (!(o.typ == oktext || o.typ == okfulltext)) {
            appendobjectcopy(k, source, destination);
        }
    }
}

void setdraglimits(const Tscore &score, const Tsession &session, uint16_t a, uint16_t b)
{
    // With an invalid stave the limits stay as they were.
    if (!isstave(score, a) || !isstave(score, b)) return;
    if (session.editmode == emhead || session.editmode == emfoot || userlevel > 3) {
        dragtoplimit = -INT32_MAX;
        dragbottomlimit = INT32_MAX;
        return;
    }
    // Page 0 means not yet paginated, and the tests for the first and last stave of a page below
    // need real page numbers.
    if (score.staves[a]->pagen == 0 || score.staves[b]->pagen == 0) staveophooks().repaginate();
    // Objects may move between the stave above a and the stave below b, and freely towards the
    // edge of the page. The edge tests come first, so no stave before 1 or past the last is read.
    dragtoplimit = isfirstonpage(score, a) || a == 1 ? -INT32_MAX : score.staves[a - 1]->sy;
    dragbottomlimit = islastonpage(score, b) || b == score.stavecount ? INT32_MAX : score.staves[b + 1]->sy;
}

std::string programinfotext(const Tscore &score, const Tprograminfo &info)
{
    // Sets one comma only, 45224 giving "45,224", which suits numbers of up to six digits.
    auto grouped = [](int n) {
        std::string t = std::to_string(n);
        if (t.size() > 3) t.insert(t.size() - 3, ",");
        return t;
    };
    std::string t = "Version " + info.versiontext + " (" + std::to_string(info.version[0]) + "." +
                    std::to_string(info.version[1]) + "." + std::to_string(info.version[2]) + "." +
                    std::to_string(info.version[3]) + ")";
    t += "\rFile version 801:" + std::to_string(score.scoreoptions.fileformat);
    t += "\rCompiled: " + info.builddate + " by " + info.buildtool;
    t += "\r\r256 symbols";
    // This size and the next are fixed numbers, not taken from the records, so a change of the
    // record layout must be carried over here.
    t += "\rEach object = 177 bytes";
    t += "\rEach  stave = " + grouped(45224) + " bytes.";
    t += "\r\rScreen ppi=" + std::to_string(info.screenppi) + " and is " + std::to_string(info.screenwidth) + "x" +
         std::to_string(info.screenheight);
    t += "\r\rMain = (" + std::to_string(info.mainwidth) + "," + std::to_string(info.mainheight) + ")";
    t += "\rMain.client = (" + std::to_string(info.clientwidth) + "," + std::to_string(info.clientheight) + ")";
    t += "\rBits ppx = " + std::to_string(info.colourbits);
    t += "\rBackup=" + std::to_string(info.backupinterval);
    return t;
}

void showprograminfo(const Tscore &score, const Tprograminfo &info) { showinfomessage(programinfotext(score, info)); }

void showinformation(int n) { showmessageboxcentred("Information", "", loadstr(n), mtinformation, mbok, 0, false); }

void showwarningpair(int a, int b)
{
    // The two strings are joined with nothing between them, so a blank must be part of one of
    // them.
    showmessageboxcentred("Warning", "", loadstr(a) + loadstr(b), mtwarning, mbok, 0, false);
}

int novicehintid(const Tdocument &doc, const Tsession &session)
{
    const Tscore &score = doc.score;
    // Edit mode has its own hint whether the score is new or opened.
    if (session.editmode == emedit) return 516;
    if (session.editmode != emmusic) return 32767;
    // A score that was opened gets the one general hint; a new one is led
    // step by step.
    if (!isnewscore) return 560;
    if (session.inserting) return session.inserttemplate.typ == oknote ? 524 : 522;
    if (session.currentstave != 1) return 514;
    // From here on the first thing lacking on stave 1 decides, so the order of the tests is the
    // order of the steps: a stave with clef and key signature but no note gives 518.
    if (!isstave(score, 1) || score.staves[1]->nobj == 0) return 506;
    if (!stavehaskind(score, 1, okclef)) return 526;
    if (!stavehaskind(score, 1, okkeysig)) return 508;
    if (!stavehaskind(score, 1, oknote)) return 518;
    return 514;
}

// Restores the values the globals have at program start.
void resetpartcopies()
{
    dragtoplimit = -INT32_MAX;
    dragbottomlimit = INT32_MAX;
    isnewscore = false;
    wizardscore = false;
}

// The open score, for callers not yet handed one.

} // namespace sv
