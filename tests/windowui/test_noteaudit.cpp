// Note, tuplet, tempo and object commands of the score window on systems of
// several staves: what each leaves on the stave, in the selection and in the
// undo journal, and the placing of a new tempo mark.
#include "../support/scoretest.h"
#include "window/mdichild.h"

#include "editfixture.h"

#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"
#include "dialogs/swungdialog.h"
#include "dialogs/tempodialog.h"
#include "dialogs/tupletform.h"
#include "model/compact.h"
#include "model/selection.h"
#include "model/staves.h"
#include "model/undo.h"
#include "operations/swing.h"
#include "playback/ui/percmapform.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "window/commands_notes.h"
#include "window/commands_popup.h"
#include "window/commands_sound.h"
#include "window/commands_stave.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace sv;
using svtest::add;
using svtest::note;

class Noteaudit : public svtest::Windowcommandtest {
protected:
    // Voice and piano over two systems, staves named Voice, Right and Left;
    // fill is given each stave and its part (0, 1, 2).
    void voiceandpianotwice(const std::function<void(Tstaverecord &, int)> &fill)
    {
        const char *names[] = {"Voice", "Right", "Left"};
        for (int system = 0; system < 2; ++system)
            for (int part = 0; part < 3; ++part) {
                Tstaverecord &r = stave(100 + 300 * system + 80 * part, part < 2);
                r.sname = names[part];
                fill(r, part);
            }
    }
    // The first note at x on stave s, 0 when none.
    int noteat(int s, int32_t x) const
    {
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x == x) return k;
        return 0;
    }
    // The stave's objects as kind@x, in stave order.
    std::string order(int s) const
    {
        std::string out;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) out += std::to_string(r.objects[k].typ) + "@" + std::to_string(r.objects[k].x) + " ";
        return out;
    }
};

// A voice and piano system: an accidental given from the note's menu or by
// its key is put in drawing order at once, as every edit leaves its stave,
// at the size of its note, the focus staying on the note.
TEST_F(Noteaudit, ANewNoteAccidentalIsPutInOrderAtItsNotesSize)
{
    Tstaverecord &voice = stave(100, true);
    note(voice, 150, 0, 3);
    note(voice, 250, 0, 3);
    Tstaverecord &right = stave(200, true);
    note(right, 150, -2, 3);
    note(right, 250, -2, 3);
    Tstaverecord &left = stave(300);
    note(left, 150, 2, 3);
    note(left, 250, 2, 3);
    open();
    voice.objects[3].note.nsize = 1; // a cue note
    const struct {
        int stave, x;
        const char *item; // none: the key
        int key;
        int8_t kind;
    } cases[] = {{1, 150, "miNoteSharp", 0, 1},   {2, 250, "miNoteFlat", 0, -1}, {3, 150, "minoteNatural", 0, 0},
                 {1, 250, nullptr, Qt::Key_S, 1}, {2, 150, nullptr, Qt::Key_V, -1}, {3, 250, nullptr, Qt::Key_N, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stave << " " << c.x << " " << (c.item ? c.item : "key"));
        Tstaverecord &r = *score.staves[c.stave];
        int k = 1;
        while (k < r.nobj && (r.objects[k].typ != oknote || r.objects[k].x != c.x)) ++k;
        ASSERT_EQ(r.objects[k].note.nalink, 0) << "no accidental yet";
        const int32_t x = c.x;
        const uint8_t size = r.objects[k].note.nsize;
        focus(c.stave, k);
        const int32_t steps = doc.journal.recordcount;
        if (c.item) {
            w->action(QString::fromLatin1(c.item))->trigger();
        } else {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, c.key, Qt::NoModifier, QString(QChar(char(c.key - Qt::Key_A + 'a'))));
                QCoreApplication::sendEvent(w.get(), &e);
            }
        }
        const std::string left_as = order(c.stave);
        const Tobjectrecord &n = r.objects[session.focusobject];
        ASSERT_EQ(n.typ, oknote);
        EXPECT_EQ(n.x, x);
        ASSERT_NE(n.note.nalink, 0);
        const Tobjectrecord &a = r.objects[n.note.nalink];
        EXPECT_EQ(a.typ, okaccidental);
        EXPECT_EQ(a.acc.atyp, c.kind);
        EXPECT_EQ(a.acc.asz, size);
        compactstave(score, session, uint16_t(c.stave), false);
        EXPECT_EQ(left_as, order(c.stave));
        EXPECT_EQ(doc.journal.recordcount, steps + 1);
    }
}

// Voice and piano: the note menu names the pitch the note sounds at once
// after its accidental is given, changed or deleted, for the note itself and
// for the note after it in the bar, whose pitches were asked for before.
TEST_F(Noteaudit, TheNoteMenuNamesThePitchAnAccidentalLeaves)
{
    voiceandpianotwice([](Tstaverecord &r, int) {
        note(r, 150, 0, 3);
        note(r, 250, 0, 3);
    });
    open();
    auto named = [&](int x) {
        EXPECT_TRUE(popupobjectmenu(*w, QPoint(10, 10), 2, noteat(2, x)));
        if (QMenu *m = w->menu(QStringLiteral("pumNote"))) m->hide();
        return w->action(QStringLiteral("minoteInfo"))->text().toStdString();
    };
    for (int x : {150, 250}) ASSERT_EQ(named(x), "Note name: B, midi pitch: 71");
    const struct {
        const char *item;
        const char *pitch;
        int8_t shown;
    } cases[] = {{"miNoteSharp", "72", 1}, {"miNoteFlat", "70", -1}, {"miDelNoteAcc", "71", int8_t(naccidnone)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        focus(2, noteat(2, 150));
        w->action(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(score.staves[2]->objects[noteat(2, 150)].note.naccid, c.shown);
        for (int x : {150, 250}) EXPECT_EQ(named(x), std::string("Note name: B, midi pitch: ") + c.pitch) << x;
    }
    // A note moved an octave by key: the menu names where it went.
    focus(2, noteat(2, 250));
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &e);
    }
    EXPECT_EQ(named(250), "Note name: B, midi pitch: 83");
}

// On a full stave neither the menu nor the key gives a note an accidental,
// and neither leaves an undo step behind.
TEST_F(Noteaudit, NoAccidentalOnAFullStaveAndNoStepLeft)
{
    Tstaverecord &r = stave(100, true);
    stave(200);
    for (int i = r.nobj; i < maxobjects; ++i) note(r, 40 + i * 2, i % 5, 3);
    open();
    ASSERT_EQ(r.nobj, maxobjects);
    for (const char *how : {"miNoteSharp", "key"}) {
        SCOPED_TRACE(how);
        focus(1, 2);
        const int32_t steps = doc.journal.recordcount;
        if (std::string(how) == "key") {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
                QCoreApplication::sendEvent(w.get(), &e);
            }
        } else {
            w->action(QString::fromLatin1(how))->trigger();
        }
        EXPECT_EQ(r.nobj, maxobjects);
        EXPECT_EQ(r.objects[2].note.nalink, 0);
        EXPECT_EQ(doc.journal.recordcount, steps);
    }
}

// The tuplet tool refused: the span is left as it was, the selection goes and
// the window is back in Music, as after Cancel.
TEST_F(Noteaudit, ATupletRefusedLeavesTheNotesAndEndsTheSelection)
{
    // The lower stave is one object short of full.
    for (int sy : {100, 200}) {
        Tstaverecord &r = stave(sy, sy == 100);
        note(r, 100, 0, 4).note.s = 1;
        note(r, 160, 2, 4).note.s = 1;
    }
    Tstaverecord &full = *score.staves[2];
    for (int i = 0; full.nobj < maxobjects - 1; ++i) note(full, 200 + i, i % 7 - 3, 3);
    open();
    ASSERT_EQ(full.nobj, maxobjects - 1);
    const struct {
        int stave, count;
        bool accept;
        const char *heading;
        std::string message;
    } cases[] = {
        {1, 6, true, "Tuplets", "Not enough room to put in 5 notes."},
        {2, 3, true, "Stave full", loadstr(904)},
        {1, 3, false, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stave << " " << c.count);
        Tstaverecord &r = *score.staves[c.stave];
        w->setmode(emselecting);
        select({{c.stave, 2}, {c.stave, 3}});
        hooks.messages.clear();
        const int objects = r.nobj;
        const int32_t steps = doc.journal.recordcount;
        const uint16_t dm = r.objects[2].note.dm;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *form = dynamic_cast<TFormTuplet *>(&d);
            if (!form || !c.accept) return int(QDialog::Rejected);
            form->settupletnumber(c.count);
            return int(QDialog::Accepted);
        };
        tbtupletClick(*w);
        TMDIChild::dialogrunner = nullptr;
        if (c.heading) {
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_EQ(hooks.messages[0].text, c.message);
            EXPECT_EQ(hooks.messages[0].heading, c.heading);
        }
        EXPECT_EQ(r.nobj, objects);
        EXPECT_EQ(r.objects[2].note.dm, dm);
        EXPECT_EQ(doc.journal.recordcount, steps);
        EXPECT_EQ(session.selectioncount, 0);
        EXPECT_EQ(session.editmode, emmusic);
    }
}

TEST_F(Noteaudit, TupletCommandsCarryTheirHints)
{
    stave(100);
    open();
    const std::pair<const char *, const char *> hints[] = {
        {"tbtuplet", "Creates an exact number of notes between two chosen notes"},
        {"tbtriplets", "Make triplets"},
        {"acTripletise", "Make triplet sound length (x2/3)"},
    };
    for (const auto &[name, hint] : hints) {
        QAction *a = w->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->toolTip().toStdString(), hint) << name;
    }
}

// A tempo mark asked for on the voice of voice and piano: the dialog starts
// at crotchet = 120, OK leaves its answer to be placed above the stave and
// tells a beginner how, Cancel leaves nothing pending; the selection goes.
TEST_F(Noteaudit, ANewTempoMarkIsAskedForThenLeftToPlace)
{
    stave(100, true);
    stave(200, true);
    stave(300);
    open();
    const struct {
        int level;
        bool ok, told;
    } cases[] = {{1, true, true}, {2, true, true}, {3, true, false}, {1, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.ok ? " OK" : " Cancel"));
        userlevel = c.level;
        hooks.messages.clear();
        session.currentstave = 1;
        session.cursorx = 220;
        select({{2, 1}});
        Ttempodata shown{};
        bool invisible = true;
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *form = dynamic_cast<Ttempodialog *>(&d);
            if (!form) return int(QDialog::Rejected);
            shown = form->gettempo();
            invisible = form->invisible();
            if (!c.ok) return int(QDialog::Rejected);
            form->seBPM->setValue(90);
            form->cbInvisible->setChecked(true);
            return int(QDialog::Accepted);
        };
        miAddTempoClick(*w);
        TMDIChild::dialogrunner = nullptr;
        EXPECT_EQ(shown.tdur, 3);
        EXPECT_EQ(shown.tdots, 0);
        EXPECT_EQ(shown.tbpm, 120);
        EXPECT_EQ(shown.tetyp, 0);
        EXPECT_FALSE(invisible);
        EXPECT_EQ(session.selectioncount, 0);
        EXPECT_EQ(session.inserting, c.ok);
        const Tobjectrecord &t = session.inserttemplate;
        if (c.ok) {
            EXPECT_EQ(t.typ, oktempo);
            EXPECT_EQ(t.tempo.tbpm, 90);
            EXPECT_TRUE(t.gaset & gainvisible);
            EXPECT_EQ(t.x, 220);
            EXPECT_EQ(t.y, score.staves[1]->sy - doublestavespacing(score, 1) - 30);
        } else {
            EXPECT_EQ(t.typ, oknothing);
        }
        std::string told = loadstr(1105);
        told.replace(told.find("%s"), 2, "tempo mark");
        ASSERT_EQ(hooks.messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(hooks.messages[0].text, told);
            EXPECT_EQ(hooks.messages[0].heading, "Tempo object addition");
        }
        if (session.inserting) w->startinsertion(false);
    }
}

// Two voices on the right hand of a piano: reversing the stems of an
// unbeamed note turns its own chord only, a beamed note its whole group,
// and a group beamed across to the left hand is left alone.
// Voice and piano: R over a voice note gives it tremolo strokes as a step of
// its own, so Undo takes the strokes back and leaves the accidental given
// to the piano just before.
TEST_F(Noteaudit, TremoloStrokesByKeyAreTheirOwnUndoStep)
{
    voiceandpianotwice([](Tstaverecord &r, int) {
        note(r, 150, 0, 3);
        note(r, 250, 2, 3);
    });
    open();
    focus(2, noteat(2, 150));
    w->action(QStringLiteral("miNoteSharp"))->trigger();
    ASSERT_NE(score.staves[2]->objects[noteat(2, 150)].note.nalink, 0);
    const int32_t steps = doc.journal.recordcount;
    focus(1, noteat(1, 150));
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
        QCoreApplication::sendEvent(w.get(), &e);
    }
    const Tnotedata &voice = score.staves[1]->objects[noteat(1, 150)].note;
    ASSERT_NE(voice.tbars, 0);
    EXPECT_TRUE(voice.strem);
    EXPECT_EQ(doc.journal.recordcount, steps + 1);
    undolaststep(doc, session);
    EXPECT_EQ(score.staves[1]->objects[noteat(1, 150)].note.tbars, 0);
    EXPECT_FALSE(score.staves[1]->objects[noteat(1, 150)].note.strem);
    EXPECT_NE(score.staves[2]->objects[noteat(2, 150)].note.nalink, 0) << "the piano's accidental stays";
}

TEST_F(Noteaudit, ReversingStemsTurnsTheChordOrTheBeamGroupOnly)
{
    Tstaverecord &right = stave(100, true);
    Tstaverecord &left = stave(200);
    auto put = [](Tstaverecord &r, int x, int p, uint8_t d, uint8_t s) {
        note(r, x, p, d).note.s = s;
        return int(r.nobj);
    };
    int lone = put(right, 150, 0, 3, 0), mate = put(right, 150, 2, 3, 0), under = put(right, 150, -4, 3, 1);
    int q1 = put(right, 200, 0, 4, 0), q2 = put(right, 230, 1, 4, 0), q2under = put(right, 230, -4, 4, 1);
    int far = put(right, 300, 0, 4, 0);
    int below = put(left, 330, 2, 4, 0);
    right.objects[q1].note.b_rt = uint8_t(q2);
    right.objects[q2].note.b_lf = uint8_t(q1);
    right.objects[far].note.b_rt = uint8_t(below);
    right.objects[far].note.bodn = true;
    left.objects[below].note.b_lf = uint8_t(far);
    left.objects[below].note.b_bup = true;
    open();
    // Found again after opening, which puts the staves in drawing order.
    auto at = [](const Tstaverecord &r, int x, int p) {
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x == x && r.objects[k].note.p == p) return k;
        return 0;
    };
    lone = at(right, 150, 0), mate = at(right, 150, 2), under = at(right, 150, -4);
    q1 = at(right, 200, 0), q2 = at(right, 230, 1), q2under = at(right, 230, -4), far = at(right, 300, 0);
    below = at(left, 330, 2);
    auto stems = [&] {
        std::string out;
        for (int k : {lone, mate, under, q1, q2, q2under, far}) out += std::to_string(right.objects[k].note.s);
        return out + "/" + std::to_string(left.objects[below].note.s);
    };
    const struct {
        int focus;
        const char *after;
        bool step;
    } cases[] = {
        {lone, "1110010/0", true},     // the chord turns, the lower voice's note stays
        {q2, "0011110/0", true},       // both quavers of the group, not the lower voice
        {far, "0010010/0", false},    // beamed across the staves: nothing
    };
    const std::string before = stems();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focus);
        focus(1, c.focus);
        const int32_t steps = doc.journal.recordcount;
        w->action(QStringLiteral("miReversestemofall"))->trigger();
        EXPECT_EQ(stems(), c.after);
        EXPECT_EQ(doc.journal.recordcount, steps + (c.step ? 1 : 0));
        if (c.step) undolaststep(doc, session);
        EXPECT_EQ(stems(), before);
    }
}

// Two voices on a stave: the triplet, quintuplet and duplet buttons give
// their ratio to the picked notes and their own chords, not to the other
// voice at the same x, mark the group, and are taken back as one step.
TEST_F(Noteaudit, TupletButtonsRatioThePickedChordsOnly)
{
    Tstaverecord &r = stave(100, true);
    stave(200);
    for (const auto &[x, p, d] : {std::tuple{150, 0, 4}, {150, 2, 4}, {180, 1, 4}, {210, 2, 4}, {150, -4, 3}})
        note(r, x, p, uint8_t(d)).note.dm = 0x0101;
    open();
    // Found after opening, which puts the stave in drawing order.
    auto at = [&r](int x, int p) {
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote && r.objects[k].x == x && r.objects[k].note.p == p) return k;
        return 0;
    };
    const int a = at(150, 0), amate = at(150, 2), b = at(180, 1), c = at(210, 2), lower = at(150, -4);
    for (int k : {a, amate, b, c}) r.objects[k].note.s = 0;
    r.objects[lower].note.s = 1;
    r.objects[a].note.b_rt = uint8_t(b);
    r.objects[b].note.b_lf = uint8_t(a);
    r.objects[b].note.b_rt = uint8_t(c);
    r.objects[c].note.b_lf = uint8_t(b);
    const struct {
        uint8_t a, b, n;
    } cases[] = {{3, 2, 3}, {5, 4, 5}, {2, 3, 2}};
    for (const auto &t : cases) {
        SCOPED_TRACE(int(t.n));
        w->setmode(emselecting);
        select({{1, a}, {1, b}, {1, c}});
        const int objects = r.nobj;
        const int32_t steps = doc.journal.recordcount;
        maketuplets(*w, t.a, t.b, t.n);
        int notes = 0, marks = 0;
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (k > objects) ++marks;
            if (o.typ != oknote) continue;
            ++notes;
            const bool lowervoice = o.x == 150 && o.note.p == -4;
            EXPECT_EQ(o.note.dm, lowervoice ? 0x0101 : uint16_t(t.a | t.b << 8)) << "p " << int(o.note.p);
        }
        EXPECT_EQ(notes, 5);
        EXPECT_GE(marks, 1) << "the group is marked";
        EXPECT_EQ(session.selectioncount, 0);
        EXPECT_EQ(session.editmode, emmusic);
        EXPECT_EQ(doc.journal.recordcount, steps + 1);
        undolaststep(doc, session);
        EXPECT_EQ(r.nobj, objects);
        for (int k : {a, amate, b, c, lower}) EXPECT_EQ(r.objects[k].note.dm, 0x0101) << k;
    }
}

// Voice and piano over two systems: the enharmonic change of the right
// hand's six flats follows that part into the next system, leaves the voice
// and the left hand alone, and is undone as one step.
TEST_F(Noteaudit, EnharmonicKeyChangeFollowsItsPartIntoTheNextSystem)
{
    voiceandpianotwice([](Tstaverecord &r, int) {
        add(r, okkeysig, 50, r.sy).keysig.ks = -6;
        note(r, 150, 1, 3);
    });
    open();
    auto keys = [this] {
        std::string out;
        for (int s = 1; s <= score.stavecount; ++s) out += std::to_string(score.staves[s]->objects[2].keysig.ks) + " ";
        return out;
    };
    const std::string before = keys();
    ASSERT_EQ(before, "-6 -6 -6 -6 -6 -6 ");
    focus(2, 2);
    ASSERT_FALSE(canundo(doc.journal));
    w->action(QStringLiteral("miksEnharmonicChange"))->trigger();
    EXPECT_EQ(keys(), "-6 6 -6 -6 6 -6 ");
    EXPECT_TRUE(w->modified());
    undolaststep(doc, session);
    EXPECT_EQ(keys(), before);
    EXPECT_FALSE(canundo(doc.journal));
}

// A four-part choir whose repeat barlines stand on the soprano stave only:
// the stave menu of the alto offers the first- and second-time bars by the
// repeat barlines either side of the press; plain barlines do not count.
TEST_F(Noteaudit, TimeBarItemsFollowTheRepeatsAroundThePress)
{
    Tstaverecord &soprano = stave(100, true);
    for (const auto &[x, kind] : {std::pair{150, 1}, {200, 2}, {350, 3}, {420, 1}})
        add(soprano, okbarline, x, soprano.sy).barline.btyp = uint8_t(kind);
    stave(180, true);
    stave(260, true);
    stave(340);
    open();
    const struct {
        int x;
        bool first, second;
    } cases[] = {
        {100, false, true},  // before the repeat start: no repeat behind
        {300, true, false},  // inside the repeat
        {350, true, true},   // on the repeat end
        {450, false, true},  // after it: nothing ahead but a plain barline
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        session.currentstave = 2;
        w->mousedownpoint = QPoint(c.x, 180);
        pumstavePopup(*w);
        EXPECT_EQ(w->action(QStringLiteral("miMake1sttimebar"))->isEnabled(), c.first);
        EXPECT_EQ(w->action(QStringLiteral("miMake2ndtimebar"))->isEnabled(), c.second);
    }
}

// Voice and piano over two systems, a beamed quaver pair on every stave:
// the Swung Duplets ranges reach the duplet, its stave, the staves of its
// name, its system or the whole score, each taken back as one step.
TEST_F(Noteaudit, SwungDupletRangesReachTheirStaves)
{
    voiceandpianotwice([](Tstaverecord &r, int part) {
        for (int x : {150, 180, 250, 280}) note(r, x, part, 4).note.dm = 0x0101;
    });
    open();
    for (int s = 1; s <= score.stavecount; ++s)
        for (int k : {2, 4}) {
            Tnotedata &a = score.staves[s]->objects[k].note, &b = score.staves[s]->objects[k + 1].note;
            a.b_rt = uint8_t(k + 1);
            b.b_lf = uint8_t(k);
        }
    // Per stave: 2 both pairs swung, 1 the focus pair only, 0 none.
    const struct {
        int range;
        const char *reached;
    } cases[] = {{0, "010000"}, {1, "020000"}, {2, "020020"}, {3, "222000"}, {4, "222222"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        focus(2, 3); // the second note of the right hand's first pair
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *form = dynamic_cast<TFormSwung *>(&d);
            if (!form) return int(QDialog::Rejected);
            form->setrange(c.range);
            form->rbtime1->click(); // hornpipe
            return int(QDialog::Accepted);
        };
        acswungExecute(*w);
        TMDIChild::dialogrunner = nullptr;
        std::string reached;
        for (int s = 1; s <= score.stavecount; ++s) {
            const Tstaverecord &r = *score.staves[s];
            const bool first = r.objects[2].note.dm == swingratio(75), second = r.objects[4].note.dm == swingratio(75);
            reached += first && second ? '2' : first ? '1' : second ? '?' : '0';
        }
        EXPECT_EQ(reached, c.reached);
        undolaststep(doc, session);
        for (int s = 1; s <= score.stavecount; ++s)
            for (int k = 2; k <= 5; ++k) EXPECT_EQ(score.staves[s]->objects[k].note.dm, 0x0101) << s << " " << k;
        EXPECT_FALSE(canundo(doc.journal));
    }
}

// A first-note share typed under "Other" that leaves one of the notes no
// length, or less than none, changes nothing on any stave; one inside the
// pair swings the whole score.
TEST_F(Noteaudit, ASwungShareOutsideThePairChangesNothing)
{
    voiceandpianotwice([](Tstaverecord &r, int part) {
        for (int x : {150, 180}) note(r, x, part, 4).note.dm = 0x0101;
    });
    open();
    for (int s = 1; s <= score.stavecount; ++s) {
        score.staves[s]->objects[2].note.b_rt = 3;
        score.staves[s]->objects[3].note.b_lf = 2;
    }
    const struct {
        int share;
        uint16_t first, second;
    } cases[] = {{0, 0x0101, 0x0101}, {100, 0x0101, 0x0101}, {150, 0x0101, 0x0101}, {64, swingratio(64), swingratio(36)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.share);
        focus(2, 3);
        w->setmodified(false);
        TMDIChild::dialogrunner = [&](QDialog &d) {
            auto *form = dynamic_cast<TFormSwung *>(&d);
            if (!form) return int(QDialog::Rejected);
            form->setrange(4);
            form->setswingratio(c.share);
            return int(QDialog::Accepted);
        };
        acswungExecute(*w);
        TMDIChild::dialogrunner = nullptr;
        for (int s = 1; s <= score.stavecount; ++s) {
            EXPECT_EQ(score.staves[s]->objects[2].note.dm, c.first) << s;
            EXPECT_EQ(score.staves[s]->objects[3].note.dm, c.second) << s;
        }
        EXPECT_EQ(w->modified(), c.first != 0x0101);
        if (canundo(doc.journal)) undolaststep(doc, session);
    }
}

// A drum kit under a voice over three systems, congas in the last: a drum
// sound given to a note of the kit reaches the kit's later staves, not its
// earlier ones nor the congas, and one Undo takes it back from them all.
TEST_F(Noteaudit, APercussionSoundReachesThePartsLaterStaves)
{
    const char *names[] = {"Voice", "Drum kit", "Voice", "Drum kit", "Voice", "Congas", "Drum kit"};
    for (int s = 0; s < 7; ++s) {
        Tstaverecord &r = stave(100 + 100 * s, s % 2 == 0 && s < 6);
        r.sname = names[s];
        r.stype = s % 2 == 0 && s < 6 ? 0 : 1;
        note(r, 150, 2, 3);
    }
    open();
    hooks.answers = {mrok, mrok, mrok};
    auto give = [&](int s, uint8_t sound) {
        focus(s, 2);
        TMDIChild::dialogrunner = [sound](QDialog &d) {
            auto *form = dynamic_cast<TPercmapform *>(&d);
            if (!form) return int(QDialog::Rejected);
            form->selectsound(sound);
            form->bbOKClick();
            return int(QDialog::Accepted);
        };
        miChangepercmapClick(*w);
        TMDIChild::dialogrunner = nullptr;
    };
    // Per stave, the entry of the notes' head and place.
    auto entries = [&] {
        std::string out;
        for (int s = 1; s <= score.stavecount; ++s) out += std::to_string(score.staves[s]->percmap[0][2 + 5]) + " ";
        return out;
    };
    give(2, 38);
    EXPECT_EQ(entries(), "0 38 0 38 0 0 38 ");
    give(4, 42);
    EXPECT_EQ(entries(), "0 38 0 42 0 0 42 ");
    undolaststep(doc, session);
    EXPECT_EQ(entries(), "0 38 0 38 0 0 38 ");
    undolaststep(doc, session);
    EXPECT_EQ(entries(), "0 0 0 0 0 0 0 ");
}

// The size submenu ticks the one size nearest the symbol's, and only it.
TEST_F(Noteaudit, TheSizeNearestTheSymbolsIsTicked)
{
    Tstaverecord &r = stave(100);
    const struct {
        int16_t omag;
        const char *ticked;
    } cases[] = {{0, "s100"}, {12, "s110"}, {14, "s115"}, {7, "s105"},  {-12, "s90"},
                 {-13, "s85"}, {-25, "s75"}, {40, "s125"}, {-3, "s95"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) add(r, oksymbol, 40 + 30 * r.nobj, r.sy - 20).sy = 166;
    open();
    const char *items[] = {"s75", "s80", "s85", "s90", "s95", "s100", "s105", "s110", "s115", "s120", "s125"};
    for (int k = 2; k <= r.nobj; ++k) {
        const auto &c = cases[k - 2];
        SCOPED_TRACE(c.omag);
        r.objects[k].omag = c.omag;
        ASSERT_TRUE(popupobjectmenu(*w, QPoint(10, 10), 1, k));
        w->menu(QStringLiteral("pumSymbol"))->hide();
        std::string ticked;
        for (const char *item : items)
            if (w->action(QString::fromLatin1(item))->isChecked()) ticked += item;
        EXPECT_EQ(ticked, c.ticked);
    }
}

} // namespace
