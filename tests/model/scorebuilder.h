// Small scores built in memory for the model tests, and a recording stand-in
// for the score window and the frame.
#pragma once

#include "../support/scoretest.h"
#include "model/common.h"
#include "../support/heldscore.h"
#include "../support/scriptedhooks.h"
#include "services/mydialoglib.h"

#include <gtest/gtest.h>

#include <string>
#include <functional>
#include <vector>

namespace svtest {

// The recording hooks plus what the score model asks of the score window
// and the frame.
struct Recordinglinks : Scriptedhooks {
    std::vector<bool> modified;
    std::vector<bool> undoenabled;
    std::vector<int> modes;
    int statuslines = 0;
    int selectioncounts = 0;
    int toolstatuses = 0;
    bool window = true;
    bool hasscorewindow() override { return window; }
    void setmodified(bool m) override { modified.push_back(m); }
    void setmode(int m) override { modes.push_back(m); }
    void setundoenabled(bool e) override { undoenabled.push_back(e); }
    // Called at each status line shown, to note what it would say.
    std::function<void()> onstatusline;
    void showstatusline() override
    {
        ++statuslines;
        if (onstatusline) onstatusline();
    }
    void showselectioncount() override { ++selectioncounts; }
    void showtoolstatus() override { ++toolstatuses; }
    std::vector<int> gotostaves, shownpages, pagetabs;
    int32_t page = 0;
    void gotostave(uint16_t s) override { gotostaves.push_back(s); }
    void showpage(int32_t p) override { shownpages.push_back(p); page = p; }
    void rebuildpagetabs(int32_t count) override { pagetabs.push_back(count); }
    int32_t currentpage() override { return page; }
};

class ScoreTest : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::resetscore(doc, session);
        sv::createstavezero(score);
        sv::resetmydialoglib();
        sv::createsuppressedmessages();
        sv::installuihooks(&links);
    }
    void TearDown() override
    {
        sv::installuihooks(nullptr);
        sv::resetmydialoglib();
        sv::resetscore(doc, session);
    }

    std::vector<std::string> messagetexts() const
    {
        std::vector<std::string> v;
        for (const auto &m : links.messages) v.push_back(m.text);
        return v;
    }

    // A five-line stave at y = 100 x its number, music from x 10 to 1000.
    sv::Tstaverecord &addstave(bool joinnext = false)
    {
        sv::Tstaverecord *r = sv::appendstave(score);
        r->sy = 100 * score.stavecount;
        r->minx = 10;
        r->maxx = 1000;
        r->lines = 5;
        r->join = joinnext;
        return *r;
    }

    static sv::Tobjectrecord &add(sv::Tstaverecord &st, uint8_t kind, int x, int y = 0)
    {
        sv::Tobjectrecord &o = st.objects[++st.nobj];
        sv::initobjectkind(o, kind);
        o.x = int16_t(x);
        o.y = y;
        return o;
    }

    static sv::Tobjectrecord &addnote(sv::Tstaverecord &st, int x, int p, uint8_t d = 3)
    {
        sv::Tobjectrecord &o = add(st, sv::oknote, x, st.sy);
        o.note.p = int8_t(p);
        o.note.d = d;
        o.note.naccid = int8_t(sv::naccidnone);
        return o;
    }

    Recordinglinks links;
};

} // namespace svtest
