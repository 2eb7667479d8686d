/*
 * Inserts the staves of another score file into the open score behind stave position.
 * mergescorefile checks the file, its header, the stave total and the page layout first, then
 * hands over to mergetagged for tagged text or to mergerecord for fixed-size records. Both readers
 * flatten the pages, compact the fonts, open a gap of c staves, fill it and place the new staves
 * by the distances they had in the file. They open the caller's edit before changing staves; it is
 * dropped when reading fails and committed only after conversion, paging and bar numbers.
 */
#include "layout/mergescore.h"

#include "documents/fonttable.h"
#include "documents/loadconversion.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/recordbytes.h"
#include "documents/recordformat.h"
#include "documents/scorewriter.h"
#include "documents/scramble.h"
#include "layout/barnumbers.h"
#include "layout/pagination.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/session.h"
#include "model/systems.h"
#include "model/edit.h"
#include "model/undo.h"
#include "operations/scoreservices.h"
#include "platform/ascii.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sv {

namespace {

constexpr int maxmergedstaves = 10000;
const char *const heading = "File merge";


void mergeerror(const std::string &text)
{
    showmessagebox(heading, text, mterror, mbok);
}

// The values go straight to snprintf, so their types and number must match the pattern's
// conversions. Text beyond 1023 characters is cut.
std::string formatted(const std::string &pattern, auto... values)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), values...);
    return buffer;
}

// Staves position+1..position+c become fresh records; the staves after them
// move down by c.
void openstaves(Tscore &score, uint16_t position, uint16_t c)
{
    const uint32_t old = score.stavecount;
    for (uint16_t i = 0; i < c; ++i) appendstave(score);
    // Runs from the last stave down so that slot k + c is already vacated when stave k moves
    // there. With 5 staves, position 2 and c 2, stave 5 goes to 7, 4 to 6 and 3 to 5, which leaves
    // 3 and 4 fresh.
    for (uint32_t k = old; k > position; --k) {
        std::swap(score.staves[k + c], score.staves[k]);
        if (!score.staves[k]) score.staves[k] = newstaverecord();
        else initstaverecord(*score.staves[k]);
    }
}

// Moves the staves after the merged block so that the first starts 10
// below it.
void shiftfollowing(Tscore &score, uint16_t position, uint16_t c)
{
    const uint32_t last = uint32_t(position) + c;
    if (last >= score.stavecount || last < 1) return;
    // One dy serves every following stave, so their distances to each other stay. If the block
    // ends at maxy 300 and the next stave begins at miny 500, dy is -190 and that stave begins at
    // 310.
    const int32_t dy = score.staves[last]->maxy + 10 - score.staves[last + 1]->miny;
    for (uint32_t k = last + 1; k <= score.stavecount; ++k) shiftstave(score, uint16_t(k), dy);
}

// The tagged text: ok false when its sections cannot be read.
void mergetagged(Tdocument &doc, const Tsession &session, uint16_t position, const std::string &name, bool &ok, int &version,
                 std::optional<Tedit> &edit)
{
    Tscore &score = doc.score;
    Tscoretext text(score);
    openscoretext(text, name);
    double ratio = 1;
    skiptokey(text, "fileheader");
    if (readfileheader(text, ratio, version) != 0) return;
    skiptokey(text, "score");
    uint8_t nfonts = 0;
    uint16_t c = 0;
    double scale = score.stavescale;
    Tpagesetup page = score.pagesetup;
    Tscoreoptions options = score.scoreoptions;
    bool ghb = false, istemplate = false, partial = false;
    // The first pass is there to learn c and to find out whether the section can be read at all. A
    // failure here returns with ok still false, no edit open and no gap made.
    if (readscoresection(text, 0, false, false, nfonts, c, scale, page, options, ghb, istemplate, partial, 0) != 0)
        return;
    if (c == 0) return;
    edit.emplace(doc, position, uint16_t(position + c - 1), uoinserted);
    ok = true;
    flattenpages(score);
    uint8_t m = 0;
    // m comes back as the count of fonts the score keeps; the second pass gets it so that the
    // file's fonts can follow them.
    compactfonts(score, m);
    openstaves(score, position, c);
    closescoretext(text);
    // The section is read a second time from the top, now into the opened staves. options starts
    // again from the score's own values, so nothing the first pass left there carries over.
    openscoretext(text, name);
    skiptokey(text, "score");
    options = score.scoreoptions;
    uint16_t count = 0;
    if (readscoresection(text, position, true, true, nfonts, count, scale, page, options, ghb, istemplate, partial,
                         m) != 0)
        throw Ebadfile(text.error().empty() ? "Unable to read file" : text.error());
    // The file's heights are copied first because the distances between staves are taken from
    // them, and every new height is known before setstavey moves the first stave.
    std::vector<int32_t> sy(size_t(score.stavecount) + 1), newy(size_t(score.stavecount) + 1);
    for (uint32_t k = 1; k <= score.stavecount; ++k) sy[k] = score.staves[k]->sy;
    for (uint32_t i = 1; i <= c; ++i) {
        const uint32_t t = position + i;
        Tstaverecord &st = *score.staves[t];
        if (t == 1) newy[t] = st.sy - st.miny + 10;
        else if (i == 1) newy[t] = score.staves[position]->maxy + (st.sy - st.miny);
        else newy[t] = newy[t - 1] + (sy[t] - sy[t - 1]);
        st.pagebreak = false;
        compactstave(score, session, uint16_t(t), true);
    }
    for (uint32_t i = 1; i <= c; ++i) setstavey(score, uint16_t(position + i), newy[position + i]);
    shiftfollowing(score, position, c);
}

void mergerecord(Tdocument &doc, const Tsession &session, uint16_t position, const std::string &name, bool &ok, int &version,
                 std::optional<Tedit> &edit)
{
    Tscore &score = doc.score;
    std::ifstream in(name, std::ios::binary);
    auto next = [&in](Tfilerecord &r) {
        if (!in.read(reinterpret_cast<char *>(r.data()), recordsize)) throw std::ios_base::failure("short");
    };
    Tfilerecord h;
    next(h);
    version = get16(&h[8]);
    if (version > recordformatversion && !debugoption('F')) {
        if (showmessagebox(heading, formatted(loadstr(msglaterversion), "Scorevane"), mtwarning, mbok | mbcancel) !=
            mrok)
            throw Ewrongfiletype("Wrong file type");
    }
    // The stave count is split over two bytes: h[0] = 4 and h[15] = 1 give 260.
    const uint16_t c = uint16_t(h[0] + 256 * h[15]);
    if (int32_t(score.stavecount) + c > maxmergedstaves) {
        mergeerror(formatted(loadstr(msgmergetoomanystaves), int(score.stavecount), int(c), maxmergedstaves));
        throw Emusicoverflow("Too many staves");
    }
    edit.emplace(doc, position, uint16_t(position + c - 1), uoinserted);
    score.scoreoptions.boxedbarnums = h[3] & rfboxedbarnums;
    const uint8_t f = h[20];
    Tfilerecord r;
    next(r); // the page record
    ok = true;
    flattenpages(score);
    uint8_t m = 0;
    compactfonts(score, m);
    static constexpr int descriptions[4] = {0, 2, 1, 3};
    // The two-bit field is not itself a count. The table turns it into the number of description
    // records to read past: 1 skips two, 2 skips one.
    for (int i = descriptions[(h[3] & rfdescriptionmask) >> 4]; i > 0; --i) next(r);
    int running = m;
    for (int i = 0; i < f; ++i) {
        Tfilerecord a, b;
        next(a);
        next(b);
        // Each font takes two records, and both are read before an entry is passed over, so the
        // next read still starts at the right record. Slots end at 255.
        if (a[0] == 0 || running >= 255) continue;
        Tscorefont &font = score.scorefonts[size_t(++running)];
        font.assigned = true;
        // The name is split over the pair, at most 20 characters in the first and 12 in the
        // second. The stored lengths are held to those limits so that a wrong one cannot read
        // beyond the field.
        font.name = std::string(reinterpret_cast<const char *>(&a[2]), std::min<size_t>(a[1], 20)) +
                    std::string(reinterpret_cast<const char *>(&b[1]), std::min<size_t>(b[0], 12));
        font.size = int16_t(get16(&b[13]));
        font.style = b[15] & (fontbold | fontitalic | fontunderline | fontstrikeout);
        font.colour = get32(&b[16]);
        font.charset = b[20];
    }
    openstaves(score, position, c);
    if (version >= 302 && !(h[3] & rfpartial)) next(r); // the stave-0 record
    std::vector<int32_t> newy(size_t(score.stavecount) + 1);
    int32_t previoussy = 0;
    uint8_t previouspage = 0;
    Trecordtally tally(c);
    for (uint32_t i = 1; i <= c; ++i) {
        const uint32_t t = position + i;
        next(r);
        auto work = newstaverecord();
        unpackstaverecord(r, *work);
        tally.announce(i, work->nobj);
        const uint8_t page = r[14];
        if (t == 1) newy[t] = work->sy + 10 - work->miny;
        else if (i == 1) newy[t] = score.staves[position]->maxy + work->sy - work->miny;
        else if (page != previouspage)
            newy[t] =
                (score.staves[t - 1]->maxy - score.staves[t - 1]->sy) + newy[t - 1] + 10 + (work->sy - work->miny);
        else newy[t] = newy[t - 1] + work->sy - previoussy;
        previoussy = work->sy;
        previouspage = page;
        work->staveno = int16_t(t);
        work->pagebreak = false;
        work->midiU = work->midiD = 0;
        work->invisible = false;
        work->pagen = 0;
        *score.staves[t] = *work;
    }
    // Object records hold just the low byte of their stave, so a drop in that byte counts as the
    // next block of 256. The start values make a first record of stave 1 raise high to 0; later,
    // 255 followed by 0 gives stave 256. This relies on the records standing in stave order.
    int previouslow = 255, high = -1;
    size_t records = size_t(in.tellg()) / recordsize;
    while (in.read(reinterpret_cast<char *>(r.data()), recordsize)) {
        ++records;
        if (r[0] < previouslow) ++high;
        previouslow = r[0];
        const int32_t filestave = r[0] + 256 * high;
        const uint8_t k = r[1];
        // Counted before the checks below, so a record that is dropped still counts as present in
        // the file.
        tally.find(filestave, k);
        // The slot comes from the file: anything outside the stave is dropped.
        if (filestave < 1 || filestave > c || k < 1 || k >= objectslots) continue;
        Tpackedobject b;
        std::copy_n(&r[2], b.size(), b.begin());
        if (b[5] >= objectkindcount) continue;
        Tstaverecord &st = *score.staves[position + filestave];
        Tobjectrecord &o = st.objects[k];
        unpackcompactobject(b, o);
        // nobj follows the highest slot filled, whatever order the slots come in.
        if (k > st.nobj) st.nobj = k;
        if (version < 305 && o.typ == oknote && o.note.dots > 3) o.note.dots = 0;
        if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext)
            o.text.font = uint8_t(std::min(o.text.font + m, 255));
        else if (o.typ == okfulltext) o.ftext.ffnt = uint8_t(std::min(o.ftext.ffnt + m, 255));
        else if (o.typ == okcurve) o.curve.cgrad = 90;
    }
    // Comes after the whole file is read, as objects are announced by the stave records but found
    // one by one. The throw makes the caller take back the staves already filled.
    if (!tally.whole(h[3])) throw Ecutrecordfile(records);
    for (uint32_t i = 1; i <= c; ++i) {
        compactstave(score, session, uint16_t(position + i), true);
        setstavey(score, uint16_t(position + i), newy[position + i]);
    }
    shiftfollowing(score, position, c);
}

} // namespace

void mergescorefile(Tdocument &doc, const Tsession &session, uint16_t position, const std::string &name, bool &ok)
{
    Tscore &score = doc.score;
    ok = false;
    const std::string extension = std::filesystem::path(name).extension().string();
    if (ansiuppercase(extension) != ".SVQ") {
        mergeerror(loadstr(msgnotnormalfile));
        return;
    }
    // The sign picks the reader: below 0 tagged text, 0 the record format, above 0 an error code.
    const int check = checkscorefile(name, debugoption('F'));
    ok = check <= 0;
    const int32_t savedkey = scramblekey;
    scramblekey = scramblekeyof(check);
    // The key is global, so this puts the old one back on every way out, early returns and
    // exceptions included.
    struct Keyback {
        int32_t key;
        ~Keyback() { scramblekey = key; }
    } keyback{savedkey};
    if (check > 0) {
        mergeerror(checkscorefilemessage(check, name));
        return;
    }
    std::error_code error;
    if (!std::filesystem::exists(name, error)) {
        mergeerror(loadstr(msgfilenotfound) + "'" + std::filesystem::path(name).filename().string() + "'");
        ok = false;
        return;
    }
    Tpagesetup page{};
    double scale = score.stavescale;
    uint8_t fonts = 0;
    uint16_t c = 0;
    const int header = readscoreheader(score, name, page, scale, fonts, c);
    scramblekey = scramblekeyof(check);
    if (header > 1) {
        const char *text = header == cfnotfound        ? "File not found"
                           : header == cfbadattributes ? "(File not readable, has wrong attributes."
                           : header == cfzerosize      ? " File not readable, has zero size"
                           : header == cfinvalid       ? "(File is not a valid Scorevane file"
                                                       : "File has impossible size";
        mergeerror(text);
        ok = false;
        return;
    }
    if (int32_t(score.stavecount) + c > maxmergedstaves) {
        mergeerror("There would be too many staves in the resulting file (" + std::to_string(score.stavecount + c) +
                   ")");
        ok = false;
        return;
    }
    if (!comparepagelayout(score.pagesetup, page, scale, score.stavescale)) {
        ok = false;
        return;
    }
    // From here a reader must set ok itself, once it has got far enough to change the score. A
    // return before that counts as failure.
    ok = false;
    const uint32_t before = score.stavecount;
    int version = scorefileversion;
    // A merge that fails part way leaves the score as it was.
    std::optional<Tedit> edit;
    try {
        if (check < 0) mergetagged(doc, session, position, name, ok, version, edit);
        else mergerecord(doc, session, position, name, ok, version, edit);
    } catch (const Ewrongfiletype &) {
        // mergerecord has already shown its message, or had the user's refusal, before it throws
        // this or the overflow, so neither handler shows another.
        ok = false;
    } catch (const Emusicoverflow &) {
        ok = false;
    } catch (const Ecutrecordfile &e) {
        mergeerror(e.what());
        ok = false;
    } catch (const std::exception &) {
        mergeerror(loadstr(msgreaderror) + name);
        ok = false;
    }
    if (!ok) {
        // Destroying the uncommitted edit is what takes the merge back. When the reader stopped
        // before opening one, this does nothing.
        edit.reset();
        return;
    }
    const uint16_t merged = uint16_t(score.stavecount - before);
    // The merged staves stand in the flattened column, on its one page; left
    // unpaged after the last stave, they gave the score a page total of 0.
    for (uint32_t t = position + 1u; t <= uint32_t(position) + merged; ++t) score.staves[t]->pagen = 1;
    // Only the new staves are converted, by the version of their own file.
    convertbyversion(score, version, uint16_t(position + 1), uint16_t(position + merged));
    uint8_t n = 0;
    mergeduplicatefonts(score, n);
    repaginate(doc, session, pageimageheight(score), Tedit::unrecorded);
    refreshbarnumbers(score, session);
    if (edit) edit->commit(Tedit::redrawnone);
}

// The open score, for callers not yet handed one.

} // namespace sv
