// A score window over a hand-made score: staves at given heights on given
// pages, systems bound by the join flag, message boxes scripted.
#pragma once

#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "../support/recordbuilders.h"
#include "../tools/scoreread.h"
#include "documents/readwrite.h"
#include "../support/scriptedhooks.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/presets.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/programstate.h"
#include "model/session.h"
#include "model/undo.h"
#include "window/windowhooks.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace svtest {

class WindowTest : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::initpresets();
        sv::resetscore(doc, session);
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        sv::resetdrawstate();
        sv::resetscorewindowstate();
        sv::resetwindowfiling();
        sv::initscoreoptions(score.scoreoptions);
        sv::createstavezero(score);
        sv::setstavescale(score, 0.25);
        score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, false, 0};
        session.editmode = sv::emmusic;
    }
    void TearDown() override
    {
        window.reset();
        sv::resetwindowfiling();
        sv::resetdrawstate();
        sv::resetscore(doc, session);
    }

    // A five-line stave at y on page p from x 20 to 500, bound to the next
    // one when join.
    sv::Tstaverecord &stave(int y, int page = 1, bool join = false)
    {
        sv::Tstaverecord &r = plainstave(score, y, page);
        r.join = join;
        add(r, sv::okclef, 30, r.sy).clef.clef = 0;
        return r;
    }
    void extents()
    {
        for (int s = 1; s <= score.stavecount; ++s) sv::computestaveextents(score, *score.staves[s]);
    }
    sv::TMDIChild &open(const char *caption = "song.SVQ")
    {
        window.reset(); // one window at a time, as in the program
        window = std::make_unique<sv::TMDIChild>(QString::fromLatin1(caption), owneddocument, ownedsession);
        // The score is made by hand: the loader's start-up timer stays off.
        if (window->activatetimer) window->activatetimer->stop();
        window->resize(900, 700);
        window->show();
        EXPECT_TRUE(window->setuppageimage());
        return *window;
    }
    QImage page() const { return window->pageimage.image().convertToFormat(QImage::Format_RGB32); }
    // A fixture score opened as the program opens it, with a fresh journal
    // of 20 steps, in a new window.
    void loadfixture(const char *fixture)
    {
        ASSERT_TRUE(svtool::openscore(doc, session, std::string(SV_FIXTURES "/") + fixture));
        // Opening a score starts its own journal.
        sv::resetundo(doc);
        doc.journal.levels = 20;
        sv::undoopen(doc.journal);
        open();
    }
    // Runs the command with the dialog of type D answered by the script.
    template <class D> void rundialog(const std::function<void()> &command, const std::function<int(D &)> &script)
    {
        int shown = 0;
        sv::TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *dialog = dynamic_cast<D *>(&d);
            if (!dialog) return int(QDialog::Rejected);
            ++shown;
            dialog->show();
            return script(*dialog);
        };
        command();
        sv::TMDIChild::dialogrunner = nullptr;
        EXPECT_EQ(shown, 1);
    }

    Scriptedhooks hooks;
    std::unique_ptr<sv::TMDIChild> window;
};

// The tidy choices the frame keeps between runs.
struct Tidyframe : sv::Tframehooks {
    uint8_t range = 1;
    int32_t actions = 0;
    bool report = true;
    Tidyframe() { sv::installframehooks(this); }
    ~Tidyframe() override { sv::installframehooks(nullptr); }
    void tidysettings(uint8_t &r, int32_t &a, bool &w) override
    {
        r = range;
        a = actions;
        w = report;
    }
    void settidysettings(uint8_t r, int32_t a, bool w) override
    {
        range = r;
        actions = a;
        report = w;
    }
};

// A score file opened as the program opens it and written again as plain
// text, without the header lines that tell the time and the memory.
inline std::string rereadscore(sv::Tdocument &doc, sv::Tsession &session, const std::string &file,
                               const std::string &scratch)
{
    EXPECT_TRUE(svtool::openscore(doc, session, file)) << file;
    sv::writepreparedscorefile(doc.score, scratch, sv::Tsavescope::whole(doc.score));
    QFile f(QString::fromStdString(scratch));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::string text;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
    return text;
}

// Counts the pixels that differ between two images of one size.
inline int differing(const QImage &a, const QImage &b, int fromrow = 0, int torow = -1)
{
    if (a.size() != b.size()) return -1;
    if (torow < 0) torow = a.height() - 1;
    int n = 0;
    for (int y = fromrow; y <= torow; ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace svtest
