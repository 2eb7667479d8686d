// Small scores built in memory for the model tests, and a recording stand-in
// for the score window and the frame.
#pragma once

#include "model/common.h"
#include "services/mydialoglib.h"
#include "services/uihooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svtest {

struct Recordinglinks : sv::Tuihooks {
    std::vector<sv::Tmessagerequest> boxes;
    std::vector<std::string> reportlines;
    std::vector<bool> modified;
    std::vector<bool> undoenabled;
    std::vector<int> modes;
    int statuslines = 0;
    bool window = true;
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        boxes.push_back(request);
        ticked = false;
        return sv::mrok;
    }
    bool hasscorewindow() override { return window; }
    void setmodified(bool m) override { modified.push_back(m); }
    void setmode(int m) override { modes.push_back(m); }
    void setundoenabled(bool e) override { undoenabled.push_back(e); }
    void showstatusline() override { ++statuslines; }
    void addreportline(const std::string &line) override { reportlines.push_back(line); }
};

class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sv::resetscore();
        sv::createstavezero();
        sv::resetmydialoglib();
        sv::createsuppressedmessages();
        sv::installuihooks(&links);
    }
    void TearDown() override
    {
        sv::installuihooks(nullptr);
        sv::resetmydialoglib();
        sv::resetscore();
    }

    std::vector<std::string> messagetexts() const
    {
        std::vector<std::string> v;
        for (const auto &b : links.boxes) v.push_back(b.text);
        return v;
    }

    // A five-line stave at y = 100 x its number, music from x 10 to 1000.
    sv::Tstaverecord &addstave(bool joinnext = false)
    {
        sv::Tstaverecord *r = sv::appendstave();
        r->sy = 100 * sv::stavecount;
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
