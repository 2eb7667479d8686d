// The Tools menu's commands as the window runs them, on scores of several
// staves: what they leave in the score and what the page then shows.
#include "dialogfixture.h"

#include "dialogs/tabtoolsform.h"
#include "dialogs/tidydialog.h"
#include "dialogs/xposeform.h"
#include "layout/macrocommands.h"
#include "model/systems.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "window/commands_info.h"
#include "window/commands_musictools.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace sv;

class Toolsaudit : public svtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        resetmydialoglib();
        createsuppressedmessages();
    }
    void TearDown() override
    {
        resetmydialoglib();
        DialogTest::TearDown();
    }
    // Runs Tidy tools with exactly these passes over the range chosen.
    void tidy(int32_t bits, int range)
    {
        rundialog<TformTidy>([&] { window->action("acTidyTools")->trigger(); },
                             [&](TformTidy &d) {
                                 d.alloff->click();
                                 for (size_t b = 0; b < d.boxes.size(); ++b)
                                     if (bits >> b & 1) d.boxes[b]->setChecked(true);
                                 d.ranges[size_t(range)]->setChecked(true);
                                 d.cbReport->setChecked(true);
                                 d.ok->click();
                                 return d.result();
                             });
    }
    std::vector<int32_t> notexs(uint16_t s) const
    {
        std::vector<int32_t> v;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k)
            if (r.objects[k].typ == oknote) v.push_back(r.objects[k].x);
        return v;
    }
    svtest::Tidyframe tidyframe;
};

// The pixels a stave's margin label adds to the page drawn without it.
QImage labelink(TMDIChild &w, uint16_t s)
{
    w.screenmarks = 0;
    w.drawall(1);
    const QImage plain = w.pageimage.image().convertToFormat(QImage::Format_RGB32);
    w.screenmarks = 1;
    w.drawstaveinfo(s, Tink{0, false}, 0);
    const QImage marked = w.pageimage.image().convertToFormat(QImage::Format_RGB32);
    QImage ink(plain.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) ink.setPixel(x, y, 1);
    return ink;
}

// A lead sheet given a guitar TAB stave with note values through the TAB
// tools: the TAB stave's label says TAB once, and ends before the first
// rhythm symbol standing in the same rows.
TEST_F(Toolsaudit, ATabStavesLabelNamesItOnceAndClearsItsFirstRhythmSymbol)
{
    loadfixture("lead-sheet-e-minor-chord-names-plain.svq");
    score.staves[1]->sname = "Stave 1";
    session.currentstave = 1;
    rundialog<TTABtoolsform>([&] { miTABtoolsClick(*window); },
                             [](TTABtoolsform &d) {
                                 d.settuning(standardtunings[0].pitches);
                                 EXPECT_TRUE(d.durations());
                                 return int(mrok);
                             });
    ASSERT_EQ(score.stavecount, 2);
    ASSERT_EQ(score.staves[2]->stype, 3);
    EXPECT_EQ(score.staves[2]->sname.str(), "Stave 1 (TAB)") << "the stored name is the music stave's and TAB";

    // Names that differ only by the TAB word a TAB stave's mark already
    // shows draw the same label; on a music stave the word is the user's.
    struct Case {
        uint16_t stave;
        const char *name, *other;
        bool same;
    } cases[] = {
        {2, "Stave 1 (TAB)", "Stave 1", true},
        {2, " (TAB)", "", true},
        {1, "Stave 1 (TAB)", "Stave 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.other);
        const std::string keep = score.staves[c.stave]->sname.str();
        score.staves[c.stave]->sname = c.name;
        const QImage a = labelink(*window, c.stave);
        score.staves[c.stave]->sname = c.other;
        const QImage b = labelink(*window, c.stave);
        score.staves[c.stave]->sname = keep;
        EXPECT_EQ(a == b, c.same);
    }

    // The label's rows and right end, and the first ink of the page drawn
    // without it to the label's right in those rows.
    window->screenmarks = 0;
    window->drawall(1);
    const QImage plain = window->pageimage.image().convertToFormat(QImage::Format_RGB32);
    const QImage ink = labelink(*window, 2);
    int top = ink.height(), bottom = -1, left = ink.width(), right = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.pixelIndex(x, y)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "a label is drawn";
    const QRgb paper = plain.pixel(left, top);
    int firstink = plain.width();
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < firstink; ++x)
            if (plain.pixel(x, y) != paper) firstink = x;
    ASSERT_LT(firstink, plain.width()) << "a rhythm symbol stands in the label's rows";
    EXPECT_LT(right + 2, firstink) << "label from x " << left << " to " << right << ", rows " << top << " to "
                                   << bottom;
}

// Justifying and aligning work on whole systems: a range that holds only
// part of a voice-and-piano system still moves the system as one, reports
// it, and is undone as one.
TEST_F(Toolsaudit, TidyingPartOfASystemMovesReportsAndUndoesTheWholeSystem)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    // The second system's left hand has its fourth note a hair right of its
    // column.
    score.staves[6]->objects[7].x += 3;
    struct Case {
        const char *what;
        uint16_t stave;
        int32_t bits;
        const char *report;
    } cases[] = {
        {"justify from the first piano's upper stave", 2, 4, "1 system justified."},
        {"align from the second voice", 4, 8, "Fixup Note Alignment: 1 note moved slightly."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = saved();
        const uint16_t voice = c.stave <= 3 ? 1 : 4;
        session.currentstave = c.stave;
        hooks.messages.clear();
        tidy(c.bits, 0);
        ASSERT_EQ(hooks.messages.size(), 1u);
        EXPECT_EQ(hooks.messages[0].text, c.report);
        EXPECT_FALSE(saved() == before) << "the system is changed";
        if (c.bits == 4) {
            EXPECT_NE(notexs(voice + 1).back(), 645) << "the piano is justified";
            EXPECT_EQ(notexs(voice).back(), notexs(voice + 1).back()) << "voice and piano keep their last column";
        }
        EXPECT_EQ(notexs(voice + 1), notexs(voice + 2)) << "the piano's hands keep their columns";
        hooks.answers.push_back(mrok);
        ASSERT_TRUE(window->acUndo->isEnabled());
        window->acUndo->trigger();
        EXPECT_TRUE(saved() == before) << "one Undo gives back every stave of the system";
    }
}

// Each tidy option a letter of its own, Alt and that key ticking it.
TEST_F(Toolsaudit, EveryTidyOptionHasItsAccessKey)
{
    TformTidy d;
    const char *keys[12] = {"Alt+R", "Alt+T", "Alt+J", "Alt+F", "Alt+I", "Alt+E",
                            "Alt+D", "Alt+G", "Alt+/", "Alt+C", "Alt+U", ""};
    for (size_t b = 0; b < d.boxes.size(); ++b)
        EXPECT_EQ(QKeySequence::mnemonic(d.boxes[b]->text()).toString().toStdString(), keys[b])
            << d.boxes[b]->text().toStdString();
}

// A stave deleted by the command list after a scan import leaves the
// systems around it as they were, whichever stave of its system it was.
TEST_F(Toolsaudit, DeletingAStaveByCommandLeavesTheOtherSystemsApart)
{
    struct Case {
        const char *line;
        std::vector<std::pair<int, int>> systems;
    } cases[] = {
        {"DELSTAVE 4", {{1, 3}, {4, 5}}}, // the second system's voice
        {"delstave 3", {{1, 2}, {3, 5}}}, // the first system's left hand
        {"DELSTAVE 2", {{1, 2}, {3, 5}}}, // the first system's right hand
        {"DELSTAVE 1", {{1, 2}, {3, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(svtool::openscore(doc, session, SV_FIXTURES "/voice-and-piano-key-change-plain.svq"));
        play1macro(doc, session, c.line);
        ASSERT_EQ(score.stavecount, 5);
        std::vector<std::pair<int, int>> systems;
        for (uint16_t s = 1; s <= score.stavecount;) {
            uint16_t first = 0, last = 0;
            systemextent(score, s, first, last);
            systems.emplace_back(first, last);
            s = uint16_t(last + 1);
        }
        EXPECT_EQ(systems, c.systems);
    }
}

// The music tools and the repairs: each in its menu by its caption, and the
// hints the status line shows for them.
TEST_F(Toolsaudit, TheMusicToolsAndRepairsSitInTheirMenusWithTheirHints)
{
    stave(100);
    extents();
    debugoptions.set(size_t('+' - ' '));
    TMDIChild &w = open();
    debugoptions.reset();
    struct Item {
        const char *name, *menu, *caption, *hint;
    } items[] = {
        {"miDeleteoffscreenobjects", "MItoolsOther", "Delete off-screen objects", nullptr},
        {"miSeparateHyphensinLyrics", "MItoolsOther", "Separate hyphens in lyrics", nullptr},
        {"acUniformHairpins", "MItoolsOther", "Uniform hairpins", nullptr},
        {"miDelDuplicFermata", "MItoolsOther", "Delete duplicate fermata",
         "Scanning soimetimes produces multiple fermata. Delete them here."},
        {"acHuntthepiano", "MItoolsOther", "Hunt the piano", nullptr},
        {"micourtesykeysigchanges", "MItoolsOther", "Add courtesy keysig changes at stave end", nullptr},
        {"miCompressFontlist", "MItoolsOther", "Compress font list", nullptr},
        {"miGuesstexttypesfromscratch", "MItoolsOther", "Guess text types from scratch",
         "Text is classified by the program according to function. This will re-evaluate the functions"},
        {"miChoirtoPianoReduction", "MItoolsOther", "Choir to piano reduction", nullptr},
        {"miDoubleHalvenotevalues", "MItoolsOther", "Double/halve note values", nullptr},
        {"acTidyTools", "Tools1", "Ti&dy tools...", "Tools to tidy the score"},
        {"acTranspose", "Tools1", "&Transpose/change clef", nullptr},
        {"acTransposepop", "pumstave", "Transpose/change clef...", nullptr},
        {"acPartExtract", "Tools1", "Part &extraction wizard", nullptr},
        {"FormatforGHB1", nullptr, "Format for &GHB", "GHB is Great Highland bagpipes"},
    };
    for (const Item &i : items) {
        SCOPED_TRACE(i.name);
        QAction *a = w.action(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), i.caption);
        if (i.menu) EXPECT_TRUE(w.menu(QString::fromLatin1(i.menu))->actions().contains(a));
        if (i.hint) EXPECT_EQ(a->statusTip().toStdString(), i.hint);
    }
}

// The information items stand in the menus of what they tell about; the
// barline's own menu tells about that barline.
TEST_F(Toolsaudit, InformationItemsSitInTheMenusOfWhatTheyDescribe)
{
    Tstaverecord &r = stave(100);
    Tobjectrecord &b = svtest::add(r, okbarline, 200, r.sy);
    b.barline.bn = 3;
    extents();
    TMDIChild &w = open();
    struct Item {
        const char *name, *menu;
    } items[] = {
        {"InformationItem", "File1"},
        {"InformationItem", "pumpage"},
        {"midiagnostic", "pumpage"},
        {"mibarInformation", "pumbarline"},
    };
    for (const Item &i : items)
        EXPECT_TRUE(w.menu(i.menu)->actions().contains(w.action(i.name))) << i.name << " in " << i.menu;
    EXPECT_EQ(w.action("midiagnostic")->statusTip().toStdString(), "page setup");

    session.selectioncount = 0;
    session.focusstave = 1;
    session.focusobject = r.nobj;
    hooks.messages.clear();
    mibarInformationClick(w);
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, barlineinformation(score, 1, r.nobj));
    EXPECT_NE(hooks.messages[0].text.find("Bar number        = 3"), std::string::npos);
}

// Transposing and the TAB tools are chosen with every stave's name in the
// margin; afterwards the page is back to the marks the user had.
TEST_F(Toolsaudit, StaveChoosingDialogsShowTheStaveNamesWhileOpen)
{
    loadfixture("voice-and-piano-key-change-plain.svq");
    session.currentstave = 1;
    window->screenmarks = 0;
    window->drawall(1);
    const QImage plain = page();
    // The voice's label stands above its stave, where nothing else is drawn.
    const auto names = [&] { return svtest::differing(page(), plain, 0, 150 - 17); };
    ASSERT_EQ(names(), 0) << "no names without the marks";
    struct Case {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"transpose, cancelled",
         [this, &names] {
             rundialog<TXposeForm>([this] { acTransposeExecute(*window); },
                                   [&](TXposeForm &) {
                                       EXPECT_GT(names(), 0);
                                       return int(QDialog::Rejected);
                                   });
         }},
        {"TAB tools, cancelled",
         [this, &names] {
             rundialog<TTABtoolsform>([this] { miTABtoolsClick(*window); },
                                      [&](TTABtoolsform &) {
                                          EXPECT_GT(names(), 0);
                                          return int(mrcancel);
                                      });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(window->screenmarks, 0);
        EXPECT_TRUE(page() == plain) << "the names go with the dialog";
    }
}

} // namespace
