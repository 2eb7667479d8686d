// A page image and a page bitmap installed as the render targets, with a
// fresh score of one stave.
#pragma once

#include "../support/scoretest.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "render/draw.h"
#include "model/session.h"

#include <gtest/gtest.h>

namespace sv::test {

// Gives each test three bitmaps to draw on, the print one monochrome, and puts the global drawing
// and program state back both before and after, since the tests share it.
class RenderTest : public svtest::Scoretest {
protected:
    Bitmap page{300, 200};
    Bitmap print{900, 600, true};
    Bitmap dib{900, 600};

    void SetUp() override
    {
        initpresets();
        resetscore(doc, session);
        resetdrawstate();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        // Stave zero has to come first, so that the appended stave is the first real one.
        createstavezero(score);
        Tstaverecord *s = appendstave(score);
        s->sy = 100;
        s->lines = 5;
        // The targets are pointers into this object's bitmaps, so they are good only while the
        // test lives.
        setrendertargets(&page.canvas(), &print.canvas(), &dib.canvas());
    }
    void TearDown() override
    {
        resetdrawstate();
        resetprogramstate();
        session.editmode = session.previouseditmode = emnothing;
        resetscore(doc, session);
    }

    static void fill(Bitmap &b, uint32_t colour)
    {
        b.canvas().brush = Brush{colour, BrushStyle::Solid};
        b.canvas().FillRect(0, 0, b.width(), b.height());
    }
    // The box of pixels that differ from the colour.
    static QRect inkbox(Bitmap &b, uint32_t ground = 0xFFFFFF)
    {
        // Starts as a null rectangle, which united ignores; a bitmap without ink therefore gives
        // QRect().
        QRect box;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (b.canvas().pixel(x, y) != ground) box = box.united(QRect(x, y, 1, 1));
        return box;
    }
    static int count(Bitmap &b, uint32_t colour)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) n += b.canvas().pixel(x, y) == colour;
        return n;
    }
    // Switches global flags on and leaves them so; TearDown resets the state.
    void startrendering(int offsety = 0)
    {
        rendertobitmap = true;
        renderoffset = {0, static_cast<int16_t>(offsety)};
    }
};

} // namespace sv::test
