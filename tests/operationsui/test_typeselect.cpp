/*
 * Checks the dialog that picks one kind of object out of a selection. A test fills stave 1 and the
 * session's selection through select, builds the dialog on score and session, and either activates
 * it to read which buttons are enabled or runs it and clicks. The dialog answers twice: exec
 * returns 1 for a choice and 2 for a cancel, and chosenkind holds the kind.
 */
#include "../support/scoretest.h"
#include "operations/ui/typeselect.h"

#include "model/common.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

using namespace sv;

namespace {

class Typeselect : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        createstavezero(score);
        Tstaverecord *r = appendstave(score);
        r->sy = 100;
    }
    void TearDown() override { resetscore(doc, session); }
    // The selection becomes one object of each kind on stave 1.
    void select(std::initializer_list<uint8_t> kinds)
    {
        Tstaverecord &r = *score.staves[1];
        // Entry 0 of the selection is a blank one; the selected objects start at entry 1, and
        // selectioncount leaves the blank out.
        session.selection.assign(1, Tselectionentry{});
        for (uint8_t k : kinds) {
            Tobjectrecord &o = r.objects[++r.nobj];
            initobjectkind(o, k);
            o.x = int16_t(10 * r.nobj);
            session.selection.push_back(Tselectionentry{1, r.nobj, 0});
        }
        session.selectioncount = int32_t(kinds.size());
    }
    // Captions come in the order of this list, not of the selection, so a curve and a line are
    // expected as Lines before Curves.
    static std::vector<QString> enabled(Ttypeselect &d)
    {
        std::vector<QString> v;
        for (QPushButton *b : {d.ButNotes, d.ButAccids, d.ButClefs, d.ButKeysigs, d.ButLines, d.ButHairpins,
                               d.ButCurves, d.ButText, d.butTempo})
            if (b->isEnabled()) v.push_back(b->text());
        return v;
    }
};

} // namespace

TEST_F(Typeselect, ButtonsFollowTheKindsSelected)
{
    struct Case {
        std::initializer_list<uint8_t> kinds;
        std::vector<QString> buttons;
    };
    const Case cases[] = {
        {{oknote, okaccidental, oknote}, {"&Notes", "&Accidentals"}},
        {{okfootertext, oktempo}, {"&Text", "T&empo Marks"}},
        {{oktimesig, okarpeggiando, oksymbol}, {}},
        {{okcurve, okline}, {"&Lines", "C&urves"}},
        {{okclef, okkeysig, okhairpin, oktext}, {"&Clefs", "&Key signatures", "&Hairpins", "&Text"}},
    };
    for (const Case &c : cases) {
        // Without the reset, the objects of the former case would stay on stave 1.
        resetscore(doc, session);
        createstavezero(score);
        appendstave(score)->sy = 100;
        select(c.kinds);
        Ttypeselect d(score, session);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Object type selection"));
        EXPECT_TRUE(enabled(d).empty()) << "all disabled until shown";
        // The dialog is not shown here, so its activation is called by hand.
        d.FormActivate();
        EXPECT_EQ(enabled(d), c.buttons);
    }
}

TEST_F(Typeselect, AButtonReturnsItsKindAndCancelNothing)
{
    select({okfootertext, oktempo, okcurve});
    struct Case {
        QPushButton *Ttypeselect::*button;
        uint8_t kind;
    };
    // The text button answers okfulltext although the selected text is a footer text.
    for (const Case &c : {Case{&Ttypeselect::ButText, okfulltext}, Case{&Ttypeselect::butTempo, oktempo},
                          Case{&Ttypeselect::ButCurves, okcurve}, Case{&Ttypeselect::bbabort, oknothing}}) {
        Ttypeselect d(score, session);
        // exec blocks, so the click is queued beforehand and runs once the dialog's event loop
        // turns.
        QTimer::singleShot(0, &d, [&] { (d.*c.button)->click(); });
        const int result = d.exec();
        EXPECT_EQ(result, c.kind == oknothing ? 2 : 1);
        EXPECT_EQ(d.chosenkind, c.kind);
    }
    // Closing the window is Cancel too.
    Ttypeselect d(score, session);
    QTimer::singleShot(0, &d, [&] { d.reject(); });
    // A plain QDialog returns 0 after reject; this one gives 2, as its Cancel button does.
    EXPECT_EQ(d.exec(), 2);
    EXPECT_EQ(d.chosenkind, oknothing);
}
