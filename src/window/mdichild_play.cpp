// The score window's playback commands and the follow marker that shows,
// while the play window plays, which part of the score is sounding.
#include "window/mdichild.h"

#include "layout/drawprep.h"
#include "model/chordsets.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "platform/sequencer.h"
#include "playback/performance.h"
#include "render/draw.h"
#include "render/notedraw.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/uihooks.h"
#include "window/playwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QToolBar>

#include <cmath>

namespace sv {

namespace {

// A vertical band of the page image, xor-combined so that drawing it again
// removes it; over paper it shows in the colour itself.
void xorband(int32_t x, int32_t width, int32_t y1, int32_t y2, uint32_t colour)
{
    Canvas *c = pageimagecanvas();
    if (!c) return;
    Penbrushscope keep(*c);
    c->pen.mode = PenMode::Xor;
    c->pen.width = 1;
    c->pen.style = PenStyle::Solid;
    c->pen.color = (colour ^ papercolour) & 0xFFFFFF;
    for (int32_t i = 0; i < width; ++i) {
        c->MoveTo(x + i, y1);
        c->LineTo(x + i, y2);
    }
}

// Style 0's bar at the left of the system of stave s.
void leftbar(const Tscore &score, uint16_t s, uint32_t colour)
{
    uint16_t first = 0, last = 0;
    systemextent(score, s, first, last);
    if (!isstave(score, first) || !isstave(score, last)) return;
    xorband(0, 8, score.staves[first]->sy - 16, score.staves[last]->sy + 16, colour);
}

} // namespace

TPlayForm &TMDIChild::playwindowform()
{
    if (!playform) playform = new TPlayForm(*this);
    return *playform;
}

void TMDIChild::createplayactions()
{
    auto make = [this](QAction *&a, const char *name, const QString &caption, const QKeySequence &keys) {
        if (!a) {
            a = new QAction(caption, this);
            a->setObjectName(QLatin1String(name));
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        if (!keys.isEmpty()) a->setShortcut(keys);
    };
    make(acsound, "acsound", QStringLiteral("&Play"), QKeySequence(Qt::Key_F2));
    make(acPlaystave, "acPlaystave", QString(), {});
    make(acPlaysystem, "acPlaysystem", QStringLiteral("Play system"), {});
    make(acPlayAll, "acPlayAll", QStringLiteral("Play whole score"), {});
    make(miPlayagain, "miPlayagain", QStringLiteral("Play &again"), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    make(tbMidiOff, "tbMidiOff", QStringLiteral("Turn off Midi Input"), {});
    if (toolbarMidiIn) toolbarMidiIn->addAction(tbMidiOff);
    connect(acPlaystave, &QAction::triggered, this, [this] { acPlaystaveExecute(); });
}

// ---- Commands

void TMDIChild::acsoundExecute()
{
    TPlayForm &form = playwindowform();
    // F2 stops what plays: dropping the pending note stops it too, and must
    // not make the key start it again.
    const bool wasplaying = form.playing;
    // The pending note is not in the score: it goes, as with Escape.
    if (session().inserting) escapekey();
    if (form.isVisible()) {
        if (wasplaying) {
            if (form.playing) form.stopplayback();
        } else {
            form.startplayback();
        }
        return;
    }
    form.show();
    // Placed once, with the size showing gave it; later the user's place stays.
    if (!playwindowshown) form.placeattopright();
    playwindowshown = true;
}

void TMDIChild::acPlaystaveExecute()
{
    playwindowform().setrange(0);
    playwindowform().startplayback();
}

void TMDIChild::acPlaysystemExecute()
{
    playwindowform().setrange(2);
    playwindowform().startplayback();
}

void TMDIChild::acPlayAllExecute()
{
    playwindowform().setrange(3);
    playwindowform().startplayback();
}

void TMDIChild::miPlayagainClick()
{
    if (!playwindowshown) {
        showmessagebox("Play",
                       "This is a \"play again\" command. Please use the normal \"play\" first.\r\rThe settings you "
                       "use will then be remembered for this command here.",
                       mterror, mbok, 0);
        return;
    }
    focussuppressed = true;
    playwindowform().startplayback();
}

void TMDIChild::tbMidiOffClick()
{
    setmode(emmusic);
}

void TMDIChild::setmidiinput(bool on)
{
    midiinenabled = on;
    if (acMidiIn) acMidiIn->setVisible(on);
}

// ---- The follow marker

void TMDIChild::afterplaying(uint16_t s)
{
    // A note begun while the music played stays on the stave it was begun on.
    if (session().inserting) return;
    Tscore &sc = score();
    if (s == 0) s = sc.stavecount;
    uint16_t first = 0, last = 0;
    systemextent(sc, s, first, last);
    if (isstave(sc, first)) session().currentstave = first;
}

void TMDIChild::colourplayednotes(uint16_t first, uint16_t last, int32_t x, bool invert)
{
    // Inverted: combined by exclusive-or, so that drawing again gives the
    // notes back; over black ink they show in the indicator colour.
    const uint32_t colour = invert ? playsettings.bouncecolour ^ 0xFFFFFF : playsettings.bouncecolour;
    if (!isstave(score(), first)) return;
    const Tpagelayout laid = layoutstaves(score(), session(), first, last, 1u << oknote);
    const Tscore &drawn = laid.score();
    for (uint16_t s = first; s <= last; ++s) {
        if (!isstave(drawn, s)) continue;
        Tobjectset notes, rests;
        notesatx(drawn, s, x, notes);
        restsatx(drawn, s, x, rests);
        for (int i = 1; i < 256; ++i) {
            if (rests[size_t(i)]) drawrest(drawn, s, i, Tink{colour, invert});
            else if (notes[size_t(i)]) drawnotehead(drawn, s, i, Tink{colour, invert});
        }
    }
}

void TMDIChild::drawmarker(uint16_t first, uint16_t last, int32_t x)
{
    Tscore &sc = score();
    if (!isstave(sc, first) || !isstave(sc, last)) return;
    const uint32_t colour = playsettings.bouncecolour;
    switch (playsettings.bouncestyle) {
    case 0:
        if (first != lastmarkedstave) xorband(0, 8, sc.staves[first]->sy - 16, sc.staves[last]->sy + 16, colour);
        break;
    case 1: xorband(x, 2, sc.staves[first]->sy - 32, sc.staves[last]->sy + 32, colour); break;
    case 2:
        if (Canvas *c = pageimagecanvas())
            xorbitmapresource(*c, "marker", x + 2, std::max(sc.staves[first]->miny - 10, sc.staves[first]->sy - 48),
                              colour, 1.0f);
        break;
    case 3: colourplayednotes(first, last, x, true); break;
    case 4: colourplayednotes(first, last, x, false); break;
    default: break;
    }
    repaintpage();
    lastmarkedstave = first;
}

void TMDIChild::playmarker(bool run, uint16_t startstave, const std::vector<Tplayposition> &positions)
{
    if (run && markerrunning) {
        // Started again while the marker follows: the run already under way
        // takes the new events, so that one marker shows, not two.
        markerrestart.pending = true;
        markerrestart.startstave = startstave;
        markerrestart.positions = std::make_shared<const std::vector<Tplayposition>>(positions);
        return;
    }
    Tscore &sc = score();
    uint16_t marked = 0;
    if (run) {
        const QPointer<TMDIChild> alive(this);
        markerrunning = true;
        std::shared_ptr<const std::vector<Tplayposition>> restarted;
        const std::vector<Tplayposition> *table = &positions;
        const int64_t frequency = platform::performancefrequency();
        showeditcursor(false, false);
        drawfocus(false);
        focussuppressed = true;
        const int32_t style = playsettings.bouncestyle;
        // The marks of the system marked last go before another system (on
        // another page, perhaps) is brought on screen.
        const auto unmark = [&] {
            if (marked == 0) return;
            if (style == 0) leftbar(sc, marked, playsettings.bouncecolour);
            if (style == 4) redrawsystem(marked);
        };
        for (;;) {
            uint16_t startfirst = 0, startlast = 0;
            systemextent(sc, startstave, startfirst, startlast);
            if (startfirst != marked) {
                unmark(); // an earlier run's, while its page is shown
                marked = 0;
            }
            int64_t target = platform::performancecounter();
            // The cursor stays under a note being written.
            if (!session().inserting) gotostave(startstave, true, true);
            if (style == 0) {
                // The start system's bar is the mark of its first event: drawn
                // again it would go, and stay away while that system plays.
                if (startfirst != marked) {
                    leftbar(sc, startstave, playsettings.bouncecolour);
                    repaintpage();
                }
                lastmarkedstave = marked = startfirst;
            }
            const std::vector<Tplayposition> &events = *table;
            for (size_t i = 0; i < events.size(); ++i) {
                uint16_t first = 0, last = 0;
                systemextent(sc, events[i].stave, first, last);
                if (first != marked) {
                    unmark();
                    makeStaveNumberOnScreen(first);
                    marked = first;
                }
                drawmarker(first, last, events[i].x);
                if (i + 1 >= events.size()) break;
                const double spc = events[i].secondspercrotchet;
                target +=
                    int64_t(std::nearbyint((events[i + 1].time * spc - events[i].time * spc) * double(frequency)));
                while (platform::performancecounter() < target && playform && playform->playing &&
                       !markerrestart.pending)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (!alive) return; // the window closed while the music played
                drawmarker(first, last, events[i].x);
                if (!playform || !playform->playing || markerrestart.pending) break;
            }
            if (!markerrestart.pending || !playform || !playform->playing) break;
            restarted = std::move(markerrestart.positions);
            table = restarted.get();
            startstave = markerrestart.startstave;
            markerrestart = {};
        }
        markerrunning = false;
        markerrestart = {};
        focussuppressed = false;
    }
    afterplaying(marked);
    waitseconds(0.4);
    if (marked != 0) {
        uint16_t first = 0, last = 0;
        systemextent(sc, marked, first, last);
        redrawstaves(first, last);
    }
    showeditcursor(true, false);
    drawfocus(true);
    repaintpage();
}

} // namespace sv
