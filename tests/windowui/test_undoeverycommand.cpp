// Every command says in its row what it does to the score: nothing, one
// undo step that one Undo takes back to the byte, or a change kept without a
// step. The commands of the menus and of the object menus, run on fixtures
// where they apply, are held to what their rows say.
#include "layout/drawprep.h"
#include "../support/scoretest.h"
#include "windowfixture.h"

#include "dialogs/favfontform.h"
#include "dialogs/globalattform.h"
#include "dialogs/ornamentform.h"
#include "dialogs/systemwizarddialog.h"
#include "dialogs/tremulobeams.h"
#include "layout/undorestore.h"
#include "model/edit.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/selectiontests.h"
#include "model/undo.h"
#include "operations/curves.h"
#include "playback/ornaments.h"
#include "playback/ui/percmapform.h"
#include "render/tiedraw.h"
#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"
#include "window/commandregistry.h"
#include "window/commands_popup.h"

#include "dialogs/barform.h"
#include "dialogs/barlineattr.h"
#include "dialogs/doublehalve.h"
#include "dialogs/form8va.h"
#include "dialogs/layoutchange.h"
#include "dialogs/neatendialogs.h"
#include "dialogs/pianoredform.h"
#include "dialogs/swungdialog.h"
#include "dialogs/tidydialog.h"
#include "dialogs/vertjust.h"
#include "dialogs/xposeform.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/ui/radiogroup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
using Undoeverycommandtable = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

struct Case {
    const char *fixture;
    const char *command;
    uint16_t stave; // the cursor stave
    int answer;     // to the command's questions; 0 takes their default button
};

// Commands that need a question answered their own way or a cursor stave
// of their own; the sweeps below run every row on their fixtures besides.
const Case cases[] = {
    {"satb-treble-tenor-plain.svq", "NewstaveAbove", 2, 0},
    {"satb-treble-tenor-plain.svq", "NewstaveBelow", 2, 0},
    {"satb-treble-tenor-plain.svq", "acnewsystembelow", 1, 0},
    {"satb-treble-tenor-plain.svq", "acNewsystemabove", 1, 0},
    {"satb-treble-tenor-plain.svq", "AppendNewSystem", 1, 0},
    {"six-eight-and-common-time-plain.svq", "acDelsystem", 1, mrok},
    {"trio-treble-alto-bass-d-major-plain.svq", "Neatenwholescore1", 1, 0},
    {"keys-and-accidentals-two-staves-plain.svq", "micourtesykeysigchanges", 1, 0},
    {"trio-treble-alto-bass-d-major-plain.svq", "NeatenBars", 1, 0},
    {"trio-treble-alto-bass-d-major-plain.svq", "miNeatenthispage", 1, 0},
    {"satb-treble-tenor-plain.svq", "acJustifyall", 1, 0},
    {"satb-treble-tenor-plain.svq", "chopleft", 1, 0},
    {"six-eight-and-common-time-plain.svq", "acMoveFirstUp", 2, mryes},
    {"six-eight-and-common-time-plain.svq", "acMoveLastDown", 1, mryes},
    {"untidy-score-plain.svq", "acRefreshTAB", 2, 0},
};

// Rows marked as a step that the sweeps give no work to, their handlers
// read instead: each opens its edit as every step does.
const std::set<std::string> unreached = {
    // A hidden item; besides, opening a score sorts every stave, so one
    // opened afresh has nothing left to sort.
    "Sortstaveitem",
    // Offered only on a beamed pair of equal notes, which no fixture holds;
    // its command is acswung's, seen there.
    "miSwungDuplets",
};

// A click of the left button in the middle of a widget.
void userclick(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The form the user sees, its show-time filling done; null when the
// command showed another.
template <class Form> Form *shown(QDialog &form)
{
    auto *f = dynamic_cast<Form *>(&form);
    if (f) f->show();
    QCoreApplication::processEvents();
    return f;
}

// Typed over what the box held, key by key.
void typeinto(QLineEdit &box, const QString &text)
{
    box.setFocus();
    box.selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&box, &press);
    }
}

// The form's own button pressed: what its exec would return.
int press(QDialog &form, QAbstractButton *button)
{
    button->click();
    form.hide();
    return form.result();
}

// The first standard stave size below the score's, read from the hints
// the buttons show: the staves gain width.
void smallerstavesize(TPageLayout2 &f)
{
    const double factor = f.units() == 1 ? 25.4 : 1;
    for (QRadioButton *b : f.rbStave)
        if (b->toolTip().section(QRegularExpression(QStringLiteral("[\"m]")), 0, 0).toDouble() / factor <
            f.stavesize() - 0.001) {
            b->click();
            return;
        }
}

// Another fixture's name typed into the open dialog's name box, and Open
// pressed.
int typeotherscore(QDialog &form, const Tscore &)
{
    auto *f = shown<QFileDialog>(form);
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = form.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!f || !name || !buttons || !buttons->button(QDialogButtonBox::Open)) return mrcancel;
    typeinto(*name, QDir(QStringLiteral(SV_FIXTURES)).absoluteFilePath(QStringLiteral("one-note-plain.svq")));
    return press(form, buttons->button(QDialogButtonBox::Open));
}

// The wizard started from the current system, bar numbers of its first stave
// switched, and the system replaced by it.
int rebuildsystem(QDialog &form, const Tscore &)
{
    auto *wizard = shown<TSysWizdialog>(form);
    if (!wizard || !wizard->rbCurrent->isChecked()) return mrcancel;
    wizard->bbNext->click();
    wizard->cbBarnumbers->click();
    wizard->bbNext->click();
    return press(form, wizard->outputs.front());
}

int transposeup(QDialog &form, const Tscore &)
{
    auto *f = shown<TXposeForm>(form);
    if (!f) return int(mrcancel);
    f->seDistance->setValue(2); // a tone up
    return press(form, f->bbDoIt);
}

// Forms that change nothing as they open: what a user fills in before the
// button they press, which the fill returns. Run when the sweep accepts a
// form, for every form the command shows.
const std::map<std::string, std::function<int(QDialog &, const Tscore &)>> formfills = {
    {"MergeFileBefore", typeotherscore},
    {"MergeFileAfter", typeotherscore},
    {"miMergeFileatEnd", typeotherscore},
    {"acSysWiz", rebuildsystem},
    // The barline the other way round: double, or single when it is double.
    {"mibarlineProperties",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tbarlineattr>(form);
         if (!f) return int(mrcancel);
         f->rgType->setitemindex(f->rgType->itemindex() == 1 ? 0 : 1);
         return press(form, f->bbOK);
     }},
    {"acTranspose", transposeup},
    {"acTransposepop", transposeup},
    // A font the text does not have yet: the face as it was keeps the text's font.
    {"miChoosefromanyfont",
     [](QDialog &form, const Tscore &) {
         auto *f = dynamic_cast<QFontDialog *>(&form);
         if (!f) return int(mrcancel);
         QFont font = f->currentFont();
         font.setPointSize(font.pointSize() + 7);
         f->setCurrentFont(font);
         return int(mrok);
     }},
    {"miDoubleHalvenotevalues",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tdoublehalve>(form);
         return f ? press(form, f->bbHalf) : int(mrcancel);
     }},
    {"miChoirtoPianoReduction",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tpianoredform>(form);
         return f ? press(form, f->bbReduce) : int(mrcancel);
     }},
    {"AlignNotes1",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TNotealigdlg>(form);
         if (!f) return int(mrcancel);
         f->ranges[2]->click(); // the whole score
         f->SeProximity->setValue(f->SeProximity->maximum()); // the widest the form allows
         return press(form, f->ok);
     }},
    {"acTidyTools",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TformTidy>(form);
         if (!f) return int(mrcancel);
         f->allon->click();
         f->ranges[3]->click(); // the whole score
         return press(form, f->ok);
     }},
    {"PageLayoutitem",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TPageLayout2>(form);
         if (!f) return int(mrcancel);
         // A quarter of an inch more top margin, in the unit the form shows.
         const double more = f->units() == 1 ? 6.35 : 0.25;
         typeinto(*f->edTop, QString::number(f->edTop->text().toDouble() + more));
         return press(form, f->bbOK);
     }},
    {"Stavesizeitem",
     [](QDialog &form, const Tscore &) {
         if (auto *f = shown<TPageLayout2>(form)) {
             smallerstavesize(*f);
             return press(form, f->bbOK);
         }
         // The staves take the new width, their objects spread over it.
         if (auto *f = shown<TLayoutchange>(form)) {
             f->choices[3]->click();
             return press(form, f->bbOK);
         }
         return int(mrcancel);
     }},
    {"AdjustStaveverticalspacing1",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TVertJust>(form);
         return f ? press(form, f->bbOK) : int(mrcancel);
     }},
    {"miForcebarnumbertobe",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tbarnumberform>(form);
         if (!f) return int(mrcancel);
         f->newsequence->click();
         typeinto(*f->edBarnum, QStringLiteral("40"));
         return press(form, f->ok);
     }},
    {"ac8va",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tform8va>(form);
         if (!f) return int(mrcancel);
         f->rgtype->itembutton(2)->click(); // an octave lower
         return press(form, f->bbOK);
     }},
    {"mi8vahere",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<Tform8va>(form);
         return f ? press(form, f->bbOK) : int(mrcancel);
     }},
    // The object made invisible, or visible again.
    {"acsetGA",
     [](QDialog &dialog, const Tscore &) {
         auto &form = dynamic_cast<TGlobalAttForm &>(dialog);
         form.rgInvisible->itembutton(form.rgInvisible->itemindex() == 0 ? 1 : 0)->click();
         form.bbOK->click();
         return form.result();
     }},
    // The first favourite font clicked.
    {"miChoosefromfavouritefonts",
     [](QDialog &dialog, const Tscore &) {
         auto &form = dynamic_cast<Tfavfontform &>(dialog);
         form.show();
         userclick(form.fonts[0]);
         form.hide();
         return form.result();
     }},
    // The first favourite font made the font of the score's first text, then
    // redefined, its uses in the score replaced each time as the question
    // offers by default.
    {"tbalterfavfont",
     [](QDialog &dialog, const Tscore &score) {
         auto &form = dynamic_cast<Tfavfontform &>(dialog);
         std::vector<QFont> choices;
         for (uint16_t s = 0; s <= score.stavecount && choices.empty(); ++s)
             for (int k = 1; score.staves[s] && k <= lastobject(*score.staves[s]) && choices.empty(); ++k)
                 if (const Tobjectrecord &o = score.staves[s]->objects[k]; o.typ == okfulltext)
                     choices.push_back(qfontof(score.scorefonts[o.ftext.ffnt]));
                 else if (o.typ == oktext || o.typ == okheadertext || o.typ == okfootertext)
                     choices.push_back(qfontof(score.scorefonts[o.text.font]));
         choices.emplace_back(QStringLiteral("DejaVu Serif"), 14);
         size_t chosen = 0;
         form.choosefont = [&](QFont &font) {
             font = choices[chosen++];
             return true;
         };
         form.show();
         for (size_t click = 0; click < choices.size(); ++click) userclick(form.fonts[0]);
         form.bbOK->click();
         return form.result();
     }},
    // A sharp above the ornament (below when it takes none above), or none
    // where there was one.
    {"miOrnamentProperties",
     [](QDialog &dialog, const Tscore &) {
         auto &form = dynamic_cast<TornamentForm &>(dialog);
         TRadioGroup *group = form.rgupacc->isEnabled() ? form.rgupacc : form.rglowacc;
         group->itembutton(group->itemindex() == 1 ? 0 : 1)->click();
         form.bbOK->click();
         return form.result();
     }},
    // Another count of tremolo beams than the pair has.
    {"acbeamtremulo",
     [](QDialog &dialog, const Tscore &) {
         auto &form = dynamic_cast<TTremulobeams &>(dialog);
         form.rgcount->itembutton(form.beamcount() == 2 ? 3 : 2)->click();
         form.bbOK->click();
         return form.result();
     }},
    // A drum other than the one the note's position plays now.
    {"miChangepercmap",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TPercmapform>(form);
         if (!f) return int(mrcancel);
         const uint8_t before = f->chosensound();
         for (int family = 0; family < f->tvinstrums->topLevelItemCount(); ++family)
             for (int i = 0; i < f->tvinstrums->topLevelItem(family)->childCount(); ++i) {
                 QTreeWidgetItem *drum = f->tvinstrums->topLevelItem(family)->child(i);
                 if (drum->data(0, Qt::UserRole).toInt() == before) continue;
                 f->tvinstrums->setCurrentItem(drum);
                 Q_EMIT f->tvinstrums->itemClicked(drum, 0);
                 return press(form, f->bbOK);
             }
         return press(form, f->bbCancel);
     }},
    {"tbswung",
     [](QDialog &form, const Tscore &) {
         auto *f = shown<TFormSwung>(form);
         if (!f) return int(mrcancel);
         f->rbtime2->click(); // jazz triplets
         return press(form, f->bbOK);
     }},
};

// Input boxes likewise: what a user types over the value the box shows.
const std::map<std::string, std::function<std::string(const std::string &)>> inputfills = {
    {"miEdittext", [](const std::string &text) { return text + " sempre"; }},
    {"miMultibarrestvalue", [](const std::string &bars) { return std::string(bars == "4" ? "6" : "4"); }},
    // The gap between systems a strong repagination, or one after deleting
    // staves, asks for.
    {"miStrongRepaginate", [](const std::string &) { return std::string("40"); }},
    {"acDelEmptyStaves", [](const std::string &) { return std::string("40"); }},
};

// The rows that act on the selection or on the focus object: the selection
// sweep gives them their state, and sees them there.
const std::set<std::string> selectionrows = {
    "acDeleteBlk", "acDeleteOb", "acAlignV", "acAlignH", "acChgAttr", "acCrossStaveBeam", "acbeamtremulo",
    "tbtuplet", "tbtriplets", "tbquintuplet", "tbduplet", "tbslur", "tbslurover", "miSwungDuplets", "acswung",
    "miflatcurve", "miInvertCurve", "miPedallingLine", "miCentertext", "tbalterfavfont", "tbswung", "acMerge2curves",
};

// The buttons of the line and curve modes: the drawing-mode sweep enters
// the modes and sees them there.
const std::set<std::string> drawingmodebuttons = {"tbsolidline", "acDash", "acWiggly", "aclineBreak",
                                                  "tbendcurvemode"};

// The items of the object menus and of their submenus.
std::set<std::string> objectmenuitems(TMDIChild &w)
{
    std::set<std::string> names;
    std::vector<QMenu *> menus;
    for (int kind = 0; kind < 256; ++kind)
        if (QMenu *m = w.menu(QString::fromLatin1(objectmenuname(uint8_t(kind))))) menus.push_back(m);
    while (!menus.empty()) {
        QMenu *m = menus.back();
        menus.pop_back();
        for (QAction *a : m->actions())
            if (a->menu()) menus.push_back(a->menu());
            else if (!a->isSeparator()) names.insert(a->objectName().toStdString());
    }
    return names;
}

// The first line where the documents differ, empty when they are the same.
std::string firstdifference(const std::string &a, const std::string &b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return {};
    const size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return a.substr(from, a.find('\n', at) - from) + " | " + b.substr(from, b.find('\n', at) - from);
}

class Undoeverycommand : public svtest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // As the program starts: the curve commands reach the renderer's tie geometry.
        installtiedrawers();
    }
    void TearDown() override
    {
        resetcurves();
        TMDIChild::dialogrunner = nullptr;
        installsyswizardhooks(nullptr);
        resetundo(doc);
        resetmydialoglib();
        WindowTest::TearDown();
    }
    // The score as the program writes it, without the header's time lines.
    std::string document()
    {
        const std::string scratch = scratchdir.filePath(QStringLiteral("score.svq")).toStdString();
        writepreparedscorefile(score, scratch, Tsavescope::whole(score));
        QFile f(QString::fromStdString(scratch));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        f.close();
        QFile::remove(QString::fromStdString(scratch));
        return text;
    }
    // The fixture opened afresh at a cursor stave, drawn and saved; in a new
    // window unless asked to keep the one there is.
    void openat(const QString &fixture, uint16_t stave, bool newwindow = true)
    {
        resetmydialoglib();
        ASSERT_TRUE(svtool::openscore(doc, session, fixture.toStdString())) << fixture.toStdString();
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal); // the reader closes the journal
        if (newwindow || !window) open();
        session.editmode = emmusic;
        session.currentstave = stave;
        // Opening settles the glyphs the records keep for rests.
        writebacklayout(score, session);
        window->drawall(1);
        markscoresaved(doc);
    }
    // Runs a command, its forms given the answer and its questions their
    // default answers, and holds what it did against its row's undo kind.
    // True when it changed the saved document.
    bool runandundo(const Tcommandrow &row, QAction *command, int formanswer)
    {
        const int32_t records = doc.journal.recordcount;
        const std::string saved = document();
        formsshown = 0;
        TMDIChild::dialogrunner = [this, formanswer, &row](QDialog &form) {
            ++formsshown;
            const auto fill = formfills.find(row.name);
            return formanswer == mrok && fill != formfills.end() ? fill->second(form, score) : formanswer;
        };
        hooks.answers.clear();
        // Input boxes are forms too; accepted, they take what the row's user types.
        hooks.inputanswers.clear();
        hooks.typeinto = [this, formanswer, name = std::string(row.name)](
                             const svtest::Scriptedhooks::Input &box) -> std::optional<std::string> {
            ++formsshown;
            const auto fill = inputfills.find(name);
            if (formanswer != mrok || fill == inputfills.end()) return std::nullopt;
            return fill->second(box.value);
        };
        command->trigger();
        // A command that begins an insertion changes nothing until the
        // object is placed; Escape leaves it.
        if (session.inserting) window->escapekey();
        if (document() == saved) return false;
        switch (row.undo) {
        case Tundokind::none:
            ADD_FAILURE() << "changed the score, marked as changing nothing: " << firstdifference(document(), saved);
            break;
        case Tundokind::nostep:
            // What it keeps without a step is modified until saved, whatever
            // Undo does with a step it took besides.
            if (doc.journal.recordcount == records) break;
            undolaststep(doc, session);
            EXPECT_TRUE(scoremodified(doc)) << "marked as keeping a change without a step";
            break;
        case Tundokind::step:
            EXPECT_GT(doc.journal.recordcount, records) << "changed without an undo step";
            EXPECT_FALSE(editopen(doc));
            undolaststep(doc, session); // the Undo command, past its confirmation box
            EXPECT_EQ(firstdifference(document(), saved), "");
            EXPECT_FALSE(scoremodified(doc)) << "back at the saved position";
            EXPECT_EQ(doc.journal.recordcount, records) << "one step";
            break;
        }
        return true;
    }
    int formsshown = 0;
    QTemporaryDir scratchdir; // of this run alone: other programs run this test too
};

// The sweeps below see every other row marked as a step take one.
TEST_F(Undoeverycommandtable, EveryCaseIsAOneStepRow)
{
    for (const Case &c : cases) {
        const Tcommandrow *row = commandrow(c.command);
        ASSERT_NE(row, nullptr) << c.command;
        EXPECT_EQ(row->undo, Tundokind::step) << c.command;
        EXPECT_FALSE(unreached.count(c.command)) << c.command;
    }
    for (const std::string &name : unreached) {
        const Tcommandrow *row = commandrow(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->undo, Tundokind::step) << name;
    }
}

TEST_F(Undoeverycommand, OneUndoGivesTheSavedDocumentBack)
{
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.command);
        resetmydialoglib();
        ASSERT_TRUE(svtool::openscore(doc, session, fixtures.filePath(QString::fromLatin1(c.fixture)).toStdString()));
        createsuppressedmessages();
        doc.journal.levels = 20;
        undoopen(doc.journal); // the reader closes the journal
        open();
        session.editmode = emmusic;
        session.currentstave = c.stave;
        // Opening settles the glyphs the records keep for rests.
        writebacklayout(score, session);
        window->drawall(1);
        markscoresaved(doc);
        const int32_t records = doc.journal.recordcount;
        const std::string saved = document();
        QAction *command = window->action(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        // A form the command opens is cancelled at once, never left waiting.
        TMDIChild::dialogrunner = [](QDialog &) { return int(mrcancel); };
        hooks.answers.clear();
        if (c.answer) hooks.answers.assign(4, c.answer);
        command->trigger();
        EXPECT_NE(firstdifference(document(), saved), "") << "the command changed the score";
        EXPECT_TRUE(scoremodified(doc));
        EXPECT_FALSE(editopen(doc));
        undolaststep(doc, session); // the Undo command, past its confirmation box
        EXPECT_EQ(firstdifference(document(), saved), "");
        EXPECT_FALSE(scoremodified(doc)) << "back at the saved position";
        EXPECT_EQ(doc.journal.recordcount, records) << "the command was one step";
    }
}


// Every command a fixture's menus offer, run at a cursor stave: a change
// to the saved document must be one its row marks, and one Undo gives a
// step's change back to the byte. Every row marked as a step outside the
// object menus is seen so here or in the table above.
TEST_F(Undoeverycommand, EveryCommandThatChangesTheScoreIsUndoneWhole)
{
    struct Place {
        const char *fixture;
        uint16_t stave;
    };
    const Place places[] = {{"trio-treble-alto-bass-d-major-plain.svq", 1},
                            {"satb-treble-tenor-plain.svq", 2},
                            {"six-eight-and-common-time-plain.svq", 1},
                            // At a system whose notes are out of time.
                            {"untidy-score-plain.svq", 6}};
    // File commands write or read other files, unless a fill names the file
    // they read; these two wait for a name.
    const std::set<std::string> skipped = {"acSave", "miGotoStaveNamed"};
    // The program's own wizard, as the frame installs it.
    installsystemwizarddialog();
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    std::set<std::string> seen;
    for (const Case &c : cases) seen.insert(c.command);
    int changed = 0;
    for (const Place &p : places)
        for (const Tcommandrow &row : commandrows()) {
            if (!row.handler || row.handler == inert ||
                (row.place >= 1000 && row.place < 2000 && !formfills.count(row.name)) || skipped.count(row.name))
                continue;
            SCOPED_TRACE(std::string(p.fixture) + " " + row.name);
            // A form cancelled changes nothing; accepted as it opens, it may.
            auto run = [&](int formanswer) {
                openat(fixtures.filePath(QString::fromLatin1(p.fixture)), p.stave);
                QAction *command = window->action(QString::fromLatin1(row.name));
                // Items the menus offer advanced users alone are run at their level.
                if (row.enabled && !row.enabled(window->menustate())) {
                    userlevel = 2;
                    window->applymenurules();
                }
                return command && command->isEnabled() && runandundo(row, command, formanswer);
            };
            if (!run(mrcancel) && (!formsshown || !run(mrok))) continue;
            ++changed;
            seen.insert(row.name);
        }
    // Rows whose work the places above lack, each on a fixture that has it:
    // a page of three systems, or the pointer left where the user pressed
    // (a right press on an empty place of the stave, the pointer over a
    // barline).
    struct Pointed {
        const char *fixture;
        uint16_t stave;
        const char *command;
        QPoint at; // on the page; none for no press
        Qt::MouseButton button;
    };
    const Pointed pointed[] = {
        {"oboe-missing-later-plain.svq", 1, "AdjustStaveverticalspacing1", {}, Qt::NoButton},
        {"trio-treble-alto-bass-d-major-plain.svq", 1, "mi8vahere", {480, 100}, Qt::RightButton},
        {"trio-treble-alto-bass-d-major-plain.svq", 1, "ac8va", {480, 100}, Qt::RightButton},
        {"trio-treble-alto-bass-d-major-plain.svq", 1, "miForcebarnumbertobe", {300, 100}, Qt::NoButton},
    };
    for (const Pointed &p : pointed) {
        SCOPED_TRACE(std::string(p.fixture) + " " + p.command);
        const Tcommandrow *row = commandrow(p.command);
        ASSERT_NE(row, nullptr);
        auto mouse = [this](QEvent::Type type, QPoint at, Qt::MouseButton button) {
            const QPointF global = window->MainImage->mapToGlobal(QPointF(at));
            QCursor::setPos(global.toPoint());
            QMouseEvent e(type, QPointF(at), global, button,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(window->MainImage, &e);
        };
        auto run = [&](int formanswer) {
            openat(fixtures.filePath(QString::fromLatin1(p.fixture)), p.stave);
            if (!p.at.isNull()) {
                // Unlocked for editing, as the hover finds objects only then.
                QAction *unlock = window->action(QStringLiteral("acToggleEdit"));
                if (!unlock->isChecked()) unlock->trigger();
                mouse(QEvent::MouseMove, p.at, Qt::NoButton);
                if (p.button != Qt::NoButton) {
                    mouse(QEvent::MouseButtonPress, p.at, p.button);
                    mouse(QEvent::MouseButtonRelease, p.at, p.button);
                    // The pop-up the press opened is left for the command.
                    for (QMenu *m : window->findChildren<QMenu *>()) m->hide();
                }
            }
            QAction *command = window->action(QString::fromLatin1(p.command));
            return command && command->isEnabled() && runandundo(*row, command, formanswer);
        };
        if (!run(mrcancel) && (!formsshown || !run(mrok))) continue;
        ++changed;
        seen.insert(p.command);
    }
    EXPECT_GT(changed, 40) << changed;
    const std::set<std::string> objectitems = objectmenuitems(*window);
    for (const Tcommandrow &row : commandrows())
        if (row.undo == Tundokind::step && !objectitems.count(row.name) && !selectionrows.count(row.name) &&
            !drawingmodebuttons.count(row.name))
            EXPECT_EQ(seen.count(row.name), 1u - unreached.count(row.name))
                << row.name << (unreached.count(row.name) ? " is seen now: take it off the unreached list"
                                                          : " is marked as a step and was never seen taking one");
}

// Every item an object menu offers, for an object of each sort the fixtures
// hold, opened as a right click opens it: a change to the saved document
// must be one its row marks, and one Undo gives a step's change back to the
// byte.
TEST_F(Undoeverycommand, EveryObjectMenuItemIsUndoneWhole)
{
    struct Target {
        QString fixture;
        uint16_t stave;
        int k;
        std::string sort;
    };
    // The first object of each sort: its menu, and for notes and texts
    // what changes the menu's items.
    auto sortof = [](const Tobjectrecord &o) {
        std::string sort = objectmenuname(o.typ);
        if (o.typ == oknote) sort += o.note.rest ? " rest" : " note";
        if (o.typ == oksymbol && o.sy == 137) sort += " multi-bar rest";
        if (o.typ == oksymbol && isornamentsymbol(o.sy)) sort += " ornament";
        if (o.typ == okline && o.line.ltyp == linepedal) sort += " pedalling";
        if (sort == "pumtext") sort += " " + std::to_string(o.typ);
        return sort;
    };
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    std::vector<Target> targets;
    std::set<std::string> sorts;
    // Every object of the fixture made for the object menus, whose objects
    // are chosen so that every item finds work; then the first object of
    // each sort on the others.
    QStringList names = fixtures.entryList({QStringLiteral("*.svq")});
    names.move(names.indexOf(QStringLiteral("objects-of-every-menu-plain.svq")), 0);
    // Its companion holds what those lack: quarter tones, percussion, a slur,
    // a chord name, curves that meet.
    names.move(names.indexOf(QStringLiteral("objects-of-every-menu-more-plain.svq")), 1);
    for (const QString &name : names) {
        const QString file = fixtures.filePath(name);
        if (!svtool::openscore(doc, session, file.toStdString())) continue; // some are damaged on purpose
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            for (int k = 1; score.staves[s] && k <= lastobject(*score.staves[s]); ++k) {
                const Tobjectrecord &o = score.staves[s]->objects[k];
                if (objectmenuname(o.typ)[0] && (sorts.insert(sortof(o)).second || names.indexOf(name) < 2))
                    targets.push_back({file, s, k, sortof(o)});
            }
    }
    std::set<std::string> seen;
    int ran = 0;
    for (const Target &t : targets) {
        // The menu opened on the object, as the right button opens it.
        auto rightclick = [&]() -> QMenu * {
            // One window, as in the program: the fixture is opened again and
            // the menu opened on the object again for every item.
            openat(t.fixture, t.stave, false);
            window->setfocusopen(true); // as the pointer's hover on the object left it
            if (!popupobjectmenu(*window, QPoint(10, 10), t.stave, t.k)) return nullptr;
            QMenu *m = window->menu(QString::fromLatin1(objectmenuname(score.staves[t.stave]->objects[t.k].typ)));
            m->hide();
            return m;
        };
        std::vector<std::string> offered;
        std::vector<QMenu *> menus = {rightclick()};
        ASSERT_NE(menus.back(), nullptr) << t.sort;
        while (!menus.empty()) {
            QMenu *m = menus.back();
            menus.pop_back();
            for (QAction *a : m->actions())
                if (a->menu()) menus.push_back(a->menu());
                else if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                    offered.push_back(a->objectName().toStdString());
        }
        for (const std::string &name : offered) {
            SCOPED_TRACE(t.sort + " on " + t.fixture.toStdString() + " " + name);
            const Tcommandrow *row = commandrow(name);
            ASSERT_NE(row, nullptr);
            if (row->handler == inert) continue;
            auto run = [&](int formanswer) {
                EXPECT_NE(rightclick(), nullptr);
                QAction *command = window->action(QString::fromLatin1(name));
                EXPECT_TRUE(command && command->isEnabled());
                return command && runandundo(*row, command, formanswer);
            };
            ++ran;
            if (run(mrcancel) || (formsshown && run(mrok))) seen.insert(row->name);
        }
        for (QMenu *m : window->findChildren<QMenu *>()) m->hide();
    }
    std::string found;
    for (const std::string &sort : sorts) found += sort + "; ";
    EXPECT_GE(targets.size(), 17u) << found;
    EXPECT_GT(ran, 200) << ran;
    for (const std::string &name : objectmenuitems(*window)) {
        const Tcommandrow *row = commandrow(name);
        if (row && row->undo == Tundokind::step && !selectionrows.count(name))
            EXPECT_EQ(seen.count(name), 1u - unreached.count(name))
                << name << (unreached.count(name) ? " is seen now: take it off the unreached list"
                                                  : " is marked as a step and was never seen taking one");
    }
}

// The rows that act on what the user picked, run where the window leaves
// them after a click on an object or after shift-clicks over the notes of a
// bar (or of the bar on two staves, or over every object of it): a change to the saved document must be one its row marks,
// and one Undo gives a step's change back to the byte.
TEST_F(Undoeverycommand, EverySelectionCommandIsUndoneWhole)
{
    enum Pick { focus, notes, twostaves, objects, pair, run };
    struct Place {
        const char *fixture;
        uint16_t stave;
    };
    const Place places[] = {{"satb-treble-tenor-plain.svq", 1},
                            {"objects-of-every-menu-plain.svq", 1},
                            {"objects-of-every-menu-plain.svq", 2},
                            {"trio-treble-alto-bass-d-major-plain.svq", 1},
                            {"objects-of-every-menu-more-plain.svq", 1}};
    const QDir fixtures(QStringLiteral(SV_FIXTURES));
    // The objects of each bar of stave s, notes alone if asked.
    auto bars = [this](uint16_t s, bool notesonly) {
        std::vector<std::vector<int>> found(1);
        for (int k = 1; s <= score.stavecount && score.staves[s] && k <= lastobject(*score.staves[s]); ++k) {
            const Tobjectrecord &o = score.staves[s]->objects[k];
            if (o.typ == okbarline) found.emplace_back();
            else if (objectmenuname(o.typ)[0] && (!notesonly || (o.typ == oknote && !o.note.rest)))
                found.back().push_back(k);
        }
        return found;
    };
    // The fixture opened again and the object clicked: the right button's
    // path, which fills the focus as the left one does, its menu left shut.
    auto click = [&](const Place &p, uint16_t s, int k) {
        openat(fixtures.filePath(QString::fromLatin1(p.fixture)), p.stave, false);
        window->setfocusopen(true);
        if (!popupobjectmenu(*window, QPoint(10, 10), s, k)) return false;
        for (QMenu *m : window->findChildren<QMenu *>()) m->hide();
        return true;
    };
    // As a shift-click selects in music mode and adds in the Selecting mode.
    auto shiftclicks = [&](const Place &p, const std::vector<std::pair<uint16_t, int>> &picks) {
        if (picks.empty() || !click(p, picks.front().first, picks.front().second)) return false;
        window->setmode(emselecting);
        for (const auto &[s, k] : picks) changeselection(score, session, s, k, 1, 0);
        // As the release that made the selection brings its tools up to date.
        window->enableselectiontools();
        return session.selectioncount == int32_t(picks.size());
    };
    std::set<std::string> seen;
    int ran = 0;
    for (const Place &p : places) {
        ASSERT_TRUE(svtool::openscore(doc, session, fixtures.filePath(QString::fromLatin1(p.fixture)).toStdString()));
        const uint16_t next = p.stave + 1;
        std::vector<std::pair<Pick, std::vector<std::pair<uint16_t, int>>>> states;
        for (const std::vector<int> &bar : bars(p.stave, false))
            for (int k : bar) states.push_back({focus, {{p.stave, k}}});
        const auto onstave = bars(p.stave, true), onnext = bars(next, true), all = bars(p.stave, false);
        for (size_t b = 0; b < all.size(); ++b)
            for (Pick pick : {notes, twostaves, objects}) {
                std::vector<std::pair<uint16_t, int>> picks;
                for (int k : pick == objects ? all[b] : onstave[b]) picks.emplace_back(p.stave, k);
                if (pick == twostaves && b < onnext.size())
                    for (int k : onnext[b]) picks.emplace_back(next, k);
                if (!picks.empty() && (pick != twostaves || picks.size() > onstave[b].size()))
                    states.push_back({pick, picks});
            }
        // The two-note tools: each two neighbouring notes of a bar, and the
        // bar's first notes on this stave and the next.
        for (size_t b = 0; b < onstave.size(); ++b) {
            for (size_t i = 1; i < onstave[b].size(); ++i)
                states.push_back({pair, {{p.stave, onstave[b][i - 1]}, {p.stave, onstave[b][i]}}});
            if (!onstave[b].empty() && b < onnext.size() && !onnext[b].empty())
                states.push_back({pair, {{p.stave, onstave[b][0]}, {next, onnext[b][0]}}});
        }
        // The ends of two curves that meet: the last anchor of one and the
        // first of the next.
        for (int a = 1; score.staves[p.stave] && a <= lastobject(*score.staves[p.stave]); ++a)
            for (int b = 1; b <= lastobject(*score.staves[p.stave]); ++b) {
                const Tobjectrecord &end = score.staves[p.stave]->objects[a], &start = score.staves[p.stave]->objects[b];
                if (end.typ == okcurve && start.typ == okcurve && end.curve.c_lf && !end.curve.c_rt &&
                    start.curve.c_rt && !start.curve.c_lf && std::abs(start.x - end.x) < 25 &&
                    std::abs(start.y - end.y) < 25)
                    states.push_back({pair, {{p.stave, a}, {p.stave, b}}});
            }
        // The first run of notes and rests whose columns add up to a
        // quintuplet.
        if (score.staves[p.stave]) {
            const Tstaverecord &r = *score.staves[p.stave];
            std::vector<int> column;
            for (int k = 1; k <= lastobject(r); ++k)
                if (r.objects[k].typ == oknote) column.push_back(k);
            bool found = false;
            for (size_t i = 0; i < column.size() && !found; ++i) {
                int32_t units = 0, columns = 0;
                for (size_t j = i; j < column.size() && j < i + 16 && !found; ++j) {
                    if (j == i || r.objects[column[j]].x != r.objects[column[j - 1]].x) {
                        units += tupletunits(r.objects[column[j]].note.d);
                        ++columns;
                    }
                    if (columns >= 2 && units % 5 == 0) {
                        std::vector<std::pair<uint16_t, int>> picks;
                        for (size_t m = i; m <= j; ++m) picks.emplace_back(p.stave, column[m]);
                        states.push_back({run, picks});
                        found = true;
                    }
                }
            }
        }
        for (const auto &state : states)
            for (const std::string &name : selectionrows) {
                // Named, not bound: clang 14 does not let a lambda capture a binding.
                const Pick pick = state.first;
                const auto &picks = state.second;
                const Tcommandrow *row = commandrow(name);
                ASSERT_NE(row, nullptr) << name;
                SCOPED_TRACE(std::string(p.fixture) + " stave " + std::to_string(p.stave) + " pick " +
                             std::to_string(int(pick)) + " of " + std::to_string(picks.size()) + " " + name);
                auto run = [&](int formanswer) {
                    formsshown = 0;
                    const bool made = pick == focus ? click(p, picks.front().first, picks.front().second)
                                                    : shiftclicks(p, picks);
                    EXPECT_TRUE(made);
                    QAction *command = window->action(QString::fromLatin1(row->name));
                    if (!made || !command || !command->isEnabled()) return false;
                    ++ran;
                    return runandundo(*row, command, formanswer);
                };
                if (run(mrcancel) || (formsshown && run(mrok))) seen.insert(name);
            }
    }
    std::string found;
    for (const std::string &name : seen) found += name + " ";
    EXPECT_GT(ran, 20) << ran;
    for (const std::string &name : selectionrows)
        EXPECT_EQ(seen.count(name), 1u - unreached.count(name))
            << name << (unreached.count(name) ? " is seen now: take it off the unreached list"
                                              : " is marked as a step and was never seen taking one")
            << "; seen: " << found;
}

// The buttons of the line and curve modes, pressed where they act: a line
// style on the line the pointer left open before the Line mode was entered,
// the end of the Curve mode after points were placed with the mouse. A
// change to the saved document must be one its row marks, and one Undo
// gives a step's change back to the byte.
TEST_F(Undoeverycommand, EveryDrawingModeButtonIsUndoneWhole)
{
    const QString file = QDir(QStringLiteral(SV_FIXTURES)).filePath(QStringLiteral("objects-of-every-menu-plain.svq"));
    ASSERT_TRUE(svtool::openscore(doc, session, file.toStdString()));
    std::vector<std::pair<uint16_t, int>> lines;
    for (uint16_t s = 1; s <= score.stavecount; ++s)
        for (int k = 1; score.staves[s] && k <= lastobject(*score.staves[s]); ++k)
            if (score.staves[s]->objects[k].typ == okline) lines.emplace_back(s, k);
    ASSERT_GE(lines.size(), 2u);
    // The line opened as a click on it opens it, then the Line mode entered.
    auto openline = [&](uint16_t s, int k) {
        if (window) window->setmode(emmusic); // the mode the last press left
        openat(file, s, false);
        window->setfocusopen(true);
        if (!popupobjectmenu(*window, QPoint(10, 10), s, k)) return false;
        for (QMenu *m : window->findChildren<QMenu *>()) m->hide();
        window->action(QStringLiteral("acLinemode"))->trigger();
        return session.editmode == emline && window->session().focusopen && session.focusstave == s && session.focusobject == k;
    };
    struct Style {
        const char *button;
        uint8_t ltyp;
    };
    const Style styles[] = {{"tbsolidline", 0}, {"acDash", 1}, {"acWiggly", 2}, {"aclineBreak", 3}};
    std::set<std::string> seen;
    for (const auto &[s, k] : lines)
        for (const Style &style : styles) {
            SCOPED_TRACE(std::string(style.button) + " on line " + std::to_string(k) + " of stave " +
                         std::to_string(s));
            const Tcommandrow *row = commandrow(style.button);
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(openline(s, k));
            const uint8_t was = score.staves[s]->objects[k].line.ltyp;
            QAction *button = window->action(QString::fromLatin1(style.button));
            ASSERT_TRUE(button && button->isEnabled());
            if (runandundo(*row, button, mrcancel)) {
                seen.insert(style.button);
            } else {
                EXPECT_EQ(was, style.ltyp) << "only a line of that style is left as it was";
            }
            // What the press leaves, seen before it is undone.
            ASSERT_TRUE(openline(s, k));
            button->trigger();
            const Tlinedata &l = score.staves[s]->objects[k].line;
            EXPECT_EQ(l.ltyp, style.ltyp);
            EXPECT_EQ(window->linestyle, style.ltyp);
            if (style.ltyp == 1) {
                EXPECT_EQ(std::vector<int>({l.seg, l.gap}), std::vector<int>({0, 5}));
            }
            if (style.ltyp == 3) {
                EXPECT_EQ(std::vector<int>({l.seg, l.gap, l.leg, l.wend, l.legdir}),
                          std::vector<int>({0, 20, 15, 6, 1}));
            }
            EXPECT_EQ(session.editmode, emline) << "the mode stays for the next line";
        }

    // The curve: three points clicked on the cursor stave in the Curve mode.
    const Tcommandrow *end = commandrow("tbendcurvemode");
    ASSERT_NE(end, nullptr);
    auto placepoints = [&] {
        window->setmode(emmusic);
        openat(file, 1, false);
        window->action(QStringLiteral("acCurve"))->trigger();
        const int32_t y = score.staves[1]->sy + 8;
        for (int32_t x : {200, 260, 320}) {
            window->MainImageMouseDown(0, TMDIChild::ssleft, x, y);
            window->MainImageMouseUp(0, TMDIChild::ssleft, x, y);
        }
        return session.editmode == emcurve && session.tools.curvepointcount == 3;
    };
    ASSERT_TRUE(placepoints());
    EXPECT_FALSE(scoremodified(doc)) << "points placed are not yet in the score";
    EXPECT_FALSE(window->modified()) << "the window's mark is the document's";
    EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral(" (modified)"))) << "a curve in hand changes nothing";
    QAction *finish = window->action(QStringLiteral("tbendcurvemode"));
    ASSERT_TRUE(finish && finish->isEnabled());
    if (runandundo(*end, finish, mrcancel)) seen.insert(end->name);
    // The curve anchors of the stave, each as its x and its neighbours' x.
    auto anchors = [this] {
        std::multiset<std::vector<int>> found;
        const Tstaverecord &r = *score.staves[1];
        auto xof = [&r](int k) { return k > 0 && k <= lastobject(r) ? int(r.objects[k].x) : -1; };
        for (int k = 1; k <= lastobject(r); ++k)
            if (r.objects[k].typ == okcurve)
                found.insert({r.objects[k].x, xof(r.objects[k].curve.c_lf), xof(r.objects[k].curve.c_rt)});
        return found;
    };
    ASSERT_TRUE(placepoints());
    const std::multiset<std::vector<int>> before = anchors();
    finish->trigger();
    EXPECT_EQ(session.editmode, emmusic);
    std::multiset<std::vector<int>> made = anchors();
    for (const std::vector<int> &a : before)
        if (made.count(a)) made.erase(made.find(a));
    EXPECT_EQ(made, (std::multiset<std::vector<int>>{{200, -1, 260}, {260, 200, 320}, {320, 260, -1}}));

    for (const std::string &name : drawingmodebuttons)
        EXPECT_EQ(seen.count(name), 1u - unreached.count(name))
            << name << (unreached.count(name) ? " is seen now: take it off the unreached list"
                                              : " is marked as a step and was never seen taking one");
}

// What the filled forms of the sweep ask for is what the commands do: the
// score named in the merge dialog goes before or after the cursor's system,
// and the wizard changes the stave that was changed on it.
TEST_F(Undoeverycommand, FilledFormsDoWhatTheyAsk)
{
    installsystemwizarddialog();
    auto names = [this] {
        std::vector<std::string> found;
        // A name, marked when the stave shows bar numbers.
        for (uint16_t s = 1; s <= score.stavecount; ++s)
            found.push_back(score.staves[s]->sname.str() + (score.staves[s]->showbn ? "#" : ""));
        return found;
    };
    const QString trio =
        QDir(QStringLiteral(SV_FIXTURES)).filePath(QStringLiteral("trio-treble-alto-bass-d-major-plain.svq"));
    ASSERT_TRUE(svtool::openscore(doc, session, trio.toStdString()));
    const std::vector<std::string> was = names();
    ASSERT_EQ(was.size(), 3u);
    std::vector<std::string> flipped = was;
    flipped[0] = score.staves[1]->sname.str() + (score.staves[1]->showbn ? "" : "#");
    struct Case {
        const char *command;
        uint16_t stave;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"MergeFileBefore", 1, {"", was[0], was[1], was[2]}},
        {"MergeFileAfter", 3, {was[0], was[1], was[2], ""}},
        {"acSysWiz", 1, flipped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        openat(trio, c.stave);
        userlevel = 2;
        window->applymenurules();
        int forms = 0;
        TMDIChild::dialogrunner = [&](QDialog &form) {
            ++forms;
            return formfills.at(c.command)(form, score);
        };
        window->action(QString::fromLatin1(c.command))->trigger();
        EXPECT_EQ(forms, 1);
        EXPECT_EQ(names(), c.names);
        EXPECT_TRUE(scoremodified(doc));
    }
}

} // namespace
