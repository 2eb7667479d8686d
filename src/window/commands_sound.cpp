#include "window/commands_sound.h"

#include "layout/barqueries.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/undo.h"
#include "operations/playinchords.h"
#include "playback/midiout.h"
#include "playback/midiservices.h"
#include "services/programstate.h"
#include "services/uihooks.h"
#include "window/edittransaction.h"
#include "window/mdichild.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <mutex>

namespace sv {

namespace {

void forgetheldkeys(TMDIChild &w)
{
    w.heldkeys.reset();
    w.heldpressed = 0;
    w.heldreleased = 0;
}

void echo(TMDIChild &w, uint8_t status, int data1, int data2)
{
    if (!midioutput) return;
    w.sendfeedback(status, data1, data2);
}

struct Tplayinbutton {
    const char *name;
    int tag;
    const char *hint;
    const char *caption;
};

const Tplayinbutton octavebuttons[] = {
    {"tbmidoctm2", -2, "Set the keyboard two octaves low", "-2"},
    {"tbmidoctm1", -1, "Set the keyboard one octaves low", "-1"},
    {"tbmidoct0", 0, "Set the keyboard at pitch", "0"},
    {"tbmidoctp1", 1, "Set the keyboard one octaves high", "+1"},
    {"tbmidoctp2", 2, "Set the keyboard two octaves high", "+2"},
};
const Tplayinbutton spacingbuttons[] = {
    {"tbmidisp1", 20, "Close note spacing", "Close"},
    {"tbmidisp1_5", 30, "Medium note spacing", "Medium"},
    {"tbmidisp2", 40, "Wide note spacing", "Wide"},
    {"tbmidisptab", -1, "Note spacing in tabs", "Tabs"},
};
const Tplayinbutton stembuttons[] = {
    {"tbmidistemup", 0, "Set stems up", "Up"},
    {"tbmidistemdown", 1, "Set stems down", "Down"},
    {"tbmidistemauto", 3, "Set stem by note position", "Auto"},
    {"tbmidistemboth", 5, "Divide stems as for parts", "Parts"},
    {"tbhymnstem", 6, "Stems as hymn tune", "Hymn"},
};

QActionGroup *makebuttons(TMDIChild &w, const Tplayinbutton *buttons, size_t n, int down,
                          void (*clicked)(TMDIChild &, int))
{
    auto *group = new QActionGroup(&w);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (size_t i = 0; i < n; ++i) {
        const Tplayinbutton &b = buttons[i];
        auto *a = new QAction(QString::fromLatin1(b.caption), &w);
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromLatin1(b.hint));
        a->setStatusTip(QString::fromLatin1(b.hint));
        a->setCheckable(true);
        a->setChecked(b.tag == down);
        a->setData(b.tag);
        group->addAction(a);
        if (w.toolbarMidiIn) w.toolbarMidiIn->addAction(a);
        const int tag = b.tag;
        QObject::connect(a, &QAction::triggered, &w, [&w, a, tag, clicked] {
            a->setChecked(true); // a grouped button stays down when pressed again
            clicked(w, tag);
        });
    }
    if (w.toolbarMidiIn) w.toolbarMidiIn->addSeparator();
    return group;
}

void octaveclick(TMDIChild &, int tag) { keyboardoctave = tag; }
void spacingclick(TMDIChild &w, int tag) { w.midinotespacing = tag; }
void stemclick(TMDIChild &w, int tag)
{
    if (tag == playinstemhymn) tbhymnstemClick(w);
    else w.midistemchoice = uint8_t(tag);
}

bool hymnbuttondown(TMDIChild &w)
{
    const QAction *a = w.action(QStringLiteral("tbhymnstem"));
    return a && a->isChecked();
}

// The "S&et" menu on the Tools menu's item: the Midi Input command and the
// default note length, stem direction and keyboard octave.
void makesetmenu(TMDIChild &w)
{
    QAction *item = w.action(QStringLiteral("miSet"));
    if (!item) return;
    auto *set = new QMenu(&w);
    set->setObjectName(QStringLiteral("miSetmenu"));
    item->setMenu(set);
    if (w.acMidiIn) {
        auto *midi = set->addAction(QStringLiteral("Midi Input"));
        midi->setObjectName(QStringLiteral("miMidiInput"));
        QObject::connect(midi, &QAction::triggered, &w, [&w] { acMidiInExecute(w); });
    }
    struct Item {
        const char *name, *caption;
        int tag;
    };
    // Each item is ticked, as its menu opens, when its tag is the current value.
    auto submenu = [&](const char *title, std::initializer_list<Item> items, int (*current)(),
                       void (*clicked)(TMDIChild &, int)) {
        QMenu *m = set->addMenu(QString::fromLatin1(title));
        for (const Item &i : items) {
            QAction *a = m->addAction(QString::fromLatin1(i.caption));
            a->setObjectName(QString::fromLatin1(i.name));
            a->setCheckable(true);
            a->setData(i.tag);
            const int tag = i.tag;
            QObject::connect(a, &QAction::triggered, &w, [&w, tag, clicked] { clicked(w, tag); });
        }
        QObject::connect(m, &QMenu::aboutToShow, &w, [m, current] {
            for (QAction *a : m->actions()) a->setChecked(a->data().toInt() == current());
        });
    };
    submenu("Default Note Length",
            {{"miSetBreve", "Breve (&1)", 1}, {"miSetSemibreve", "Semibreve (&2)", 2}, {"miSetMinim", "Minim ", 3},
             {"miSetCrotchet", "Crotchet", 4}, {"miSetQuaver", "Quaver", 5}, {"miSetSemiquaver", "Semiquaver", 6},
             {"miSetDemisemiquaver", "Demisemiquaver", 7}, {"miHemidemisemiquaver", "Hemidemisemiquaver", 8}},
            [] { return int(defaultnote.d) + 1; },
            [](TMDIChild &w, int tag) { w.setdefaultlength(uint8_t(tag - 1)); });
    submenu("Default Stem Direction",
            {{"miSetAutomatic", "Automatic (&I)", 3}, {"miSetUp", "Up (&J)", 0}, {"miSetDown", "Down (&P)", 1},
             {"miNone", "None (&O)", 2}},
            [] { return int(defaultnote.s); }, [](TMDIChild &w, int tag) { w.setstemdirection(uint8_t(tag)); });
    submenu("Midi Input Octave shift",
            {{"miMidOcp3", "+3", 3}, {"miMidOcp2", "+2", 2}, {"miMidOcp1", "+1", 1}, {"miMidOc0", "At pitch", 0},
             {"miMidOcm1", "-1", -1}, {"miMidOcm2", "-2", -2}, {"miMidOcm3", "-3", -3}},
            [] { return int(keyboardoctave); }, [](TMDIChild &, int tag) { keyboardoctave = tag; });
}

} // namespace

bool ishymnpair(uint16_t s)
{
    if (!isstave(s)) return false;
    uint16_t first = s, last = s;
    braceextent(s, first, last);
    return last - first == 1 && !staves[s]->brackdown;
}

bool isbraceupper(uint16_t s)
{
    return isstave(s) && staves[s]->brace && !staves[s]->brackdown;
}

void midiinputevent(TMDIChild &w, int, uint8_t status, uint8_t key, uint8_t velocity)
{
    if (editmode != emkeyboard || status == 0xFE || !isstave(currentstave)) return;
    const Tstaverecord &r = *staves[currentstave];
    const int32_t margin = keyboardspacing ? keyboardspacing : 30;
    const int32_t left = firstmusicx(currentstave, currentstave);
    if (status == 0x90 && (cursorx < left || cursorx > r.maxx - 10 - margin)) {
        uihooks().beep();
        return;
    }
    std::unique_lock<std::mutex> lock;
    if (w.midiinlock) lock = std::unique_lock<std::mutex>(*w.midiinlock);
    if (status == 0x90 && velocity == 0) status = 0x80;
    if (status == 0x90) {
        const bool feedback = w.feedbackon();
        if (feedback) selectmidioutput(TMDIChild::feedbackdevice);
        const int shifted = key + 12 * keyboardoctave;
        if (shifted >= 0 && shifted <= 255) {
            w.heldkeys.set(size_t(shifted));
            ++w.heldpressed;
        }
        if (feedback && midioutput) {
            echo(w, 0xC0, r.midiU == 0 ? 0 : r.midiU - 1, 0);
            echo(w, 0x90, key + r.xpose, 60);
        }
    } else if (status == 0x80) {
        if (cursorx >= left && cursorx <= r.maxx - 10 - keyboardspacing && keyboardfeedback)
            selectmidioutput(TMDIChild::feedbackdevice);
        if (keyboardfeedback && midioutput) echo(w, 0x80, key + r.xpose, 60);
        // A key that could not be held is not counted when it is let go
        // either, so that the chord still completes.
        const int shifted = key + 12 * keyboardoctave;
        if (w.heldkeys.any() && shifted >= 0 && shifted <= 255) {
            ++w.heldreleased;
            if (w.heldreleased == w.heldpressed) {
                w.heldpressed = 0;
                w.heldreleased = 0;
                if (w.timeredraw) w.timeredraw->start();
            }
        }
    }
}

void timeredrawTimer(TMDIChild &w)
{
    if (w.timeredraw) w.timeredraw->stop();
    if (!isstave(currentstave)) return;
    const uint16_t cs = currentstave;
    if (cursorx < firstmusicx(cs, cs) || cursorx > staves[cs]->maxx - 10) {
        uihooks().beep();
        forgetheldkeys(w);
        return;
    }
    const bool hymn = hymnbuttondown(w);
    w.midihymn = hymn ? 1 : 0;
    uint16_t target = cs;
    if (hymn) {
        uint16_t last = cs;
        braceextent(cs, target, last);
    }
    const bool split = hymn && staves[target]->join && isstave(uint16_t(target + 1));
    const uint8_t stem = hymn ? playinstemhymn : w.midistemchoice;
    Tpitchset keys;
    {
        std::unique_lock<std::mutex> lock;
        if (w.midiinlock) lock = std::unique_lock<std::mutex>(*w.midiinlock);
        keys = w.heldkeys;
    }
    Tedit edit(w, target, split ? uint16_t(target + 1) : target, split ? uorange : uoinplace);
    w.showeditcursor(false, false);
    const uint8_t duration = uint8_t(std::clamp(w.keyboardduration, 0, 7));
    if (split) splitchordtostaves(target, cursorx, keys, stem, duration);
    else if (!enterchordnotes(target, cursorx, keys, stem, duration)) {
        // A stave with no room for the chord keeps what it had.
        uihooks().beep();
        edit.abandon();
        forgetheldkeys(w);
        w.showeditcursor(true, true);
        return;
    }
    const Tstaverecord &t = *staves[target];
    int32_t x = cursorx;
    if (w.midinotespacing > 0) {
        x += w.midinotespacing;
    } else {
        // To the next clef or note position of the system, else 30 on.
        uint16_t first = target, last = target;
        systemextent(target, first, last);
        int32_t next = INT32_MAX;
        for (uint16_t s = first; s <= last; ++s) {
            const Tstaverecord &st = *staves[s];
            for (int k = 1; k <= lastobject(st); ++k) {
                const Tobjectrecord &o = st.objects[k];
                if ((o.typ == okclef || o.typ == oknote) && !objectisfullbarrest(o) && o.x > x) next = std::min<int32_t>(next, o.x);
            }
        }
        x = next == INT32_MAX ? x + 30 : next;
        if (x > t.maxx - 10) x = t.maxx;
    }
    x += std::min<int32_t>(keyboardspacing, t.maxx - x);
    cursorx = x;
    edit.commit();
    w.showeditcursor(true, true);
    forgetheldkeys(w);
}

void acMidiInExecute(TMDIChild &w)
{
    if (!w.midiinlock) {
        w.setmode(emmusic);
        return;
    }
    w.setmode(editmode == emkeyboard ? emmusic : emkeyboard);
    if (editmode == emkeyboard) showkeyboardoctave(w);
}

void showkeyboardoctave(TMDIChild &w)
{
    for (const Tplayinbutton &b : octavebuttons)
        if (QAction *a = w.action(QString::fromLatin1(b.name))) a->setChecked(b.tag == keyboardoctave);
}

void tbhymnstemClick(TMDIChild &w)
{
    if (!ishymnpair(currentstave)) return;
    if (!isbraceupper(currentstave) && !isfirstofsystem(currentstave)) w.setcurrentstave(uint16_t(currentstave - 1), true);
    w.midihymn = 1;
}

void installsoundcommands(TMDIChild &w)
{
    makebuttons(w, octavebuttons, std::size(octavebuttons), keyboardoctave, octaveclick);
    makebuttons(w, spacingbuttons, std::size(spacingbuttons), 30, spacingclick);
    makebuttons(w, stembuttons, std::size(stembuttons), 3, stemclick);
    if (w.acMidiIn) {
        w.acMidiIn->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F2));
        w.acMidiIn->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(w.acMidiIn, &QAction::triggered, &w, [&w] { acMidiInExecute(w); });
    }
    if (QAction *hidden = w.action(QStringLiteral("miKeyboardin")))
        QObject::connect(hidden, &QAction::triggered, &w, [&w] { acMidiInExecute(w); });
    if (w.timeredraw) QObject::connect(w.timeredraw, &QTimer::timeout, &w, [&w] { timeredrawTimer(w); });
    makesetmenu(w);
}

} // namespace sv
