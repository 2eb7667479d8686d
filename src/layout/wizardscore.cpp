/*
 * Carries staves from a stored score file into the wizard form, and from the form into a score in
 * memory. loadwizardsource checks the five-byte tag, takes the scramble key from its last byte,
 * and then reads tokens stave by stave until one is not joined to the next. buildwizardscore
 * empties the score and appends one record for each form stave. The two share the form's stave
 * numbering from 1, and join has the same meaning in both: on for each stave but the last of the
 * system.
 */
#include "layout/wizardscore.h"

#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/templates.h"
#include "layout/partcopies.h"
#include "layout/systemwizard.h"
#include "model/common.h"
#include "model/tempo.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace sv {

namespace {

bool yes(const std::string &value) { return !value.empty() && (value[0] == 'Y' || value[0] == 'y'); }

// The whole text must be a number that fits an int: with fallback 0, "12" gives 12, while "12x",
// "+12" and an empty text give 0.
int number(const std::string &value, int fallback)
{
    int v = fallback;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    return error == std::errc() && end == value.data() + value.size() ? v : fallback;
}

// A letter of a saved file's fifth character: "C".."M" plain, else a key.
bool scorefileletter(char c) { return (c >= 'C' && c <= 'Y') || (c >= 'a' && c <= 'y'); }

} // namespace

std::string wizarddefaultname(int k) { return termstavecap() + " " + std::to_string(k); }

void setdefaultwizardstave(TSysWizform &form, int k)
{
    Twizardstave st;
    st.name = wizarddefaultname(k);
    st.clef = clefnone;
    st.linecount = 5;
    st.barnumbers = k == 1;
    st.instrumentup = st.instrumentdown = 0;
    form.setwizardstave(k, st);
}

bool loadwizardsource(const std::string &file, TSysWizform &form)
{
    char head[5] = {};
    {
        std::ifstream in(file, std::ios::binary);
        in.read(head, 5);
        // A file shorter than five bytes fails the read and is refused here as well.
        if (!in || !isscorefiletag(head[0], head[1], head[2], head[3]) || !scorefileletter(head[4])) {
            showmessagebox("System Construction Wizard",
                           "This file is not a Scorevane 6/7/8 file: this wizard can only open files in the "
                           "SV6/SV7/SV8 format or later.",
                           mterror, mbok);
            return false;
        }
    }
    // Saved scores are scrambled: the key is the fifth character.
    const int32_t savedkey = scramblekey;
    // Letters C to M mean key 0; any other accepted letter is its own key, so "N" gives 78.
    scramblekey = head[4] >= 'C' && head[4] <= 'M' ? 0 : static_cast<unsigned char>(head[4]);
    // The key is a global, so the destructor puts the old one back on each way out, exceptions
    // included.
    struct Keyback {
        int32_t key;
        ~Keyback() { scramblekey = key; }
    } keyback{savedkey};
    std::ifstream in(file, std::ios::binary);
    // The first line holds the tag and is dropped; tokens start on the second.
    std::string line;
    std::getline(in, line);
    Tokenreader reader(in);
    std::string token;
    // Throwing at the end of the input is what ends the skipto loops in a file that lacks the word
    // they wait for.
    auto next = [&](bool lower) {
        if (!reader.next(token, lower)) throw Ebadfile("Unable to read file");
        return token;
    };
    auto skipto = [&](const char *word) {
        while (next(true) != word) {}
    };
    try {
        skipto("fileheader");
        skipto("score");
        int count = 0;
        while (next(true) != "staves") {}
        count = number(next(false), 0);
        form.setstavecount(1);
        setdefaultwizardstave(form, 1);
        for (;;) {
            skipto("stave");
            const int s = number(next(false), -1);
            if (s < 0) throw Ebadfile("Unable to read file");
            // Stave 0 is not a wizard stave, so the next skipto moves on past it.
            if (s == 0) continue;
            // Numbers may jump: with one stave in the form and s = 3, staves 2 and 3 both get
            // defaults before 3 is filled.
            if (s > form.stavecount()) {
                const int old = form.stavecount();
                form.setstavecount(s);
                for (int k = old + 1; k <= s; ++k) setdefaultwizardstave(form, k);
            }
            skipto("[");
            Twizardstave st = form.wizardstave(s);
            st.linecount = 5;
            st.clef = clefnone;
            st.instrumentup = 0;
            bool join = false, downgiven = false, clefseen = false, inclef = false;
            // Counts blocks open inside the stave's own, whose bracket skipto has already taken.
            // An inner "[" makes it 1, its "]" brings it back to 0, and the next "]" finds 0 and
            // ends the stave.
            int depth = 0;
            for (;;) {
                const std::string key = next(true);
                if (key == "[") {
                    ++depth;
                } else if (key == "]") {
                    if (depth-- == 0) break;
                    // The first clef object among the stave's objects decides.
                    if (inclef) clefseen = true;
                    inclef = false;
                } else if (depth == 0) {
                    if (key == "sname") st.name = unescapescoretext(next(false));
                    else if (key == "join") join = yes(next(false));
                    else if (key == "bracket") st.bracket = yes(next(false));
                    else if (key == "brace") st.brace = yes(next(false));
                    else if (key == "brackdown") st.bracketdown = yes(next(false));
                    else if (key == "bthru") st.barlinethrough = yes(next(false));
                    else if (key == "midiu") st.instrumentup = uint8_t(number(next(false), 0));
                    else if (key == "midid") {
                        st.instrumentdown = uint8_t(number(next(false), 0));
                        downgiven = true;
                    } else if (key == "xpose") st.transposition = int8_t(number(next(false), 0));
                    else if (key == "lines") st.linecount = uint8_t(number(next(false), 5));
                } else if (!clefseen) {
                    // Within an object typ has to come before clef and 8dn, which count only once
                    // inclef is set.
                    if (key == "typ") inclef = next(true) == "clef";
                    else if (inclef && key == "clef") {
                        const std::string code = ansiuppercase(next(false));
                        // A code that matches no keyword leaves the clef as it was, clefnone at
                        // first.
                        for (uint8_t c = 0; c < 8; ++c)
                            if (code == clefkeywords[c]) st.clef = c;
                    } else if (inclef && key == "8dn") st.clefoctave = yes(next(false));
                }
            }
            // Decided after the whole block is read, because midiu may come later than other keys.
            if (!downgiven) st.instrumentdown = st.instrumentup;
            if (st.clef != cleftreble) st.clefoctave = false;
            form.setwizardstave(s, st);
            // An unreadable count is 0, which stops the reading after the first stave even if it
            // is joined.
            if (!join || s >= count) break;
        }
    } catch (const std::exception &) {
        showinfomessage("Unable to read file");
        return false;
    }
    form.setnamesedited(false);
    return true;
}

void buildwizardscore(Tscore &score, const TSysWizform &form, uint8_t spacing)
{
    freestaves(score);
    createstavezero(score);
    score.pagesetup = defaultpagesetup;
    setstavescale(score, defaultstavesize);
    setmusicdefaults(score.scoreoptions, spacing);
    score.scoreoptions.fileversion = 801;
    const int n = form.stavecount();
    for (int i = 1; i <= n; ++i) {
        Tstaverecord *st = appendstave(score);
        if (!st) break;
        const Twizardstave &w = form.wizardstave(i);
        // Staves stand 50 apart: 67, 117, 167 and so on.
        st->sy = 67 + 50 * (i - 1);
        st->minx = 25;
        // The floor of 26 keeps the right end beyond minx, 25, however narrow the plate is.
        st->maxx = int16_t(std::max<int32_t>(score.scoreoptions.platewidth - 5, 26));
        st->bracket = w.bracket;
        st->brackdown = w.bracketdown;
        st->brace = w.brace;
        st->sqbrace = w.squarebrace;
        st->bthru = w.barlinethrough;
        // Joins each stave to the one below, which makes them all one system; the last has none to
        // join.
        st->join = i < n;
        st->sname = w.name;
        st->midiU = w.instrumentup;
        st->midiD = w.instrumentdown;
        st->pagen = 1;
        st->staveno = int16_t(i);
        st->size = 0;
        st->lines = w.linecount;
        st->stype = w.stavetype;
        st->invisible = false;
        st->xpose = w.transposition;
        st->showbn = w.barnumbers;
        if (w.clef != clefnone) {
            // The count is raised before it is used as index, so nobj is also the index of the
            // last object.
            Tobjectrecord &o = st->objects[++st->nobj];
            initobjectkind(o, okclef);
            o.x = int16_t(st->minx + 20);
            o.y = st->sy;
            o.clef.clef = w.clef;
            // The octave mark goes with the treble clef alone, as in loadwizardsource.
            o.clef.dn8 = w.clef == cleftreble && w.clefoctave;
        }
    }
    wizardscore = true;
    isnewscore = false;
}

// The open score, for callers not yet handed one.

} // namespace sv
