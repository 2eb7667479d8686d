// The score information window: counts, maxima, size estimate and fonts
// from a hand-made score, and the font change.
#include "../support/scoretest.h"
#include "dialogs/scoreinfo.h"

#include "dialogs/smalldialogs.h"
#include "model/common.h"
#include "model/conversions.h"
#include "services/mydialoglib.h"
#include "../support/recordbuilders.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTextBlock>

#include <cstdio>
#include <iterator>

namespace {

using namespace sv;

class Scoreinfo : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        resetscore(doc, session);
        initscoreoptions(score.scoreoptions);
        createstavezero(score);
        // Fonts 0, 1, 3 and 5 are the ones defined. Font 0 has a name of its own, so its line in
        // the font list can be told from the others.
        for (int n : {0, 1, 3, 5}) score.scorefonts[size_t(n)] = {true, n == 0 ? "Arial" : "Times New Roman", 12, 0, 0, 1};
    }
    void TearDown() override { resetscore(doc, session); }
    // Adds a text in the given font. A full text keeps its font number and attributes in ftext and
    // the other kinds keep them in text, so the kind decides which pair is written. A continuation
    // is a further piece of the text before it.
    static Tobjectrecord &text(Tstaverecord &r, uint8_t kind, uint8_t font, bool continuation = false)
    {
        Tobjectrecord &o = svtest::add(r, kind, 100, r.sy);
        if (kind == okfulltext) {
            o.ftext.ffnt = font;
            o.ftext.fatt = continuation ? tacontinuation : 0;
        } else {
            o.text.font = font;
            o.text.tatt = continuation ? tacontinuation : 0;
        }
        return o;
    }
    // Three staves and 20 objects in all: two header texts, on stave 1 six
    // notes and a text in two pieces, on stave 2 six notes and a full text,
    // on stave 3 three notes.
    void threestaves(uint8_t font)
    {
        // The header texts stand on stave 0 in font 5, which no other text uses, so a count that
        // wrongly took them in would show up as a use of font 5.
        for (int i = 0; i < 2; ++i) text(*score.staves[0], okheadertext, 5);
        Tstaverecord &a = svtest::plainstave(score, 100), &b = svtest::plainstave(score, 200), &c = svtest::plainstave(score, 300);
        // Joining stave 1 to stave 2 makes them one system and leaves stave 3 as another. That
        // gives at most two staves to a system and two systems on the page.
        a.join = true;
        for (int i = 0; i < 6; ++i) svtest::note(a, 60 + 20 * i, 0, 3), svtest::note(b, 60 + 20 * i, 0, 3);
        for (int i = 0; i < 3; ++i) svtest::note(c, 60 + 20 * i, 0, 3);
        text(a, oktext, font);
        text(a, oktext, font, true);
        text(b, okfulltext, font);
    }
    svtest::Scriptedhooks hooks;
};

TEST_F(Scoreinfo, CountsMaximaAndEstimateOfASmallScore)
{
    threestaves(1);
    const Tscorestatistics t = scorestatistics(score);
    // Two header texts, twelve notes on the joined staves, three on the last and three text pieces
    // make 20, so the objects of stave 0 are counted here.
    EXPECT_EQ(t.objects, 20);
    EXPECT_EQ(t.notes, 15);
    // Fonts 0 and 1 make the two. Font 0 is counted although no text uses it, and font 5 is not,
    // because only the header texts use it.
    EXPECT_EQ(t.fonts.count(), 2u);
    EXPECT_EQ(t.usage[1], 2) << "a text in two pieces counts once; header texts not at all";
    EXPECT_EQ(t.usage[5], 0);
    EXPECT_EQ(t.estimate, 2755);
    // 2755 bytes are about 2.7 kilobytes and come out as 3, not cut down to 2.
    EXPECT_EQ(t.kilobytes(), 3);
    EXPECT_EQ(t.maxnotes, 6);
    EXPECT_EQ(t.maxnotesstave, 1) << "a tie goes to the lower stave";
    // Stave 1 has six notes and both pieces of its text, which makes 8; stave 2 has seven objects.
    EXPECT_EQ(t.maxobjects, 8);
    EXPECT_EQ(t.maxobjectsstave, 1);
    EXPECT_EQ(t.stavespersystem, 2);
    EXPECT_EQ(t.maxstavesonpage, 3);
    EXPECT_EQ(t.maxsystemsonpage, 2);

    TInfoForm form(doc);
    // activate() fills in the labels, so they can be read without the window being shown.
    form.activate();
    EXPECT_EQ(form.windowTitle(), "Scorevane Information");
    const struct {
        QLabel *label;
        const char *text;
    } shown[] = {{form.labNstaves, "3"},     {form.labNobjects, "20"},           {form.LabNnotes, "15"},
                 {form.labNfonts, "2"},      {form.labfilesize2, "3"},           {form.labheadfoot, "2"},
                 {form.Labmaxnotes, "6"},    {form.labmaxnotesonstave, "on stave 1"}, {form.labmaxstaves, "2"}};
    for (const auto &s : shown) EXPECT_EQ(s.label->text(), QString::fromLatin1(s.text)) << s.text;
    // The free space is that of the file system holding the current folder,
    // named by its mount point.
    const QStorageInfo drive(QDir::currentPath());
    EXPECT_EQ(form.LABondrive->text(), QStringLiteral("bytes on drive ") + drive.rootPath());
    form.show();
    // The palette is read after show(), so a tint given to the window on opening would be caught
    // too.
    EXPECT_EQ(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button))
        << "the plain button colour, not the dialogs' tint";
    form.hide();
    // A label without a buddy shows its text as it stands: one ampersand.
    QStringList captions;
    for (const QLabel *l : form.findChildren<QLabel *>()) captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Objects on header & footer"))) << captions.join('|').toStdString();
}

// The score's own texts are single-byte; the file name is the file system's.
TEST_F(Scoreinfo, CreatorDateAndFileNameShowTheirLetters)
{
    threestaves(1);
    score.scoreoptions.maker = "J\xFCrgen M\xE9rou";
    // The literal is split after \xE9 because a hexadecimal escape takes in every hex digit that
    // follows it, and the c of "c." is one.
    score.scoreoptions.datestamp = "17 d\xE9" "c. 2026";
    // Here the u umlaut is the two UTF-8 bytes C3 BC, while in the creator's name it is the single
    // byte FC. Reading either text in the other's encoding would garble it.
    doc.path = "/tmp/Menuett f\xC3\xBCr K\xC3\xA4the.svq";
    TInfoForm form(doc);
    form.activate();
    EXPECT_EQ(form.LabUserNum->text(), QStringLiteral("Creator : J\u00FCrgen M\u00E9rou"));
    EXPECT_EQ(form.labdatestamp->text(), QStringLiteral("Date stamp : 17 d\u00E9c. 2026"));
    EXPECT_EQ(form.labfilename->text(), QStringLiteral("/tmp/Menuett f\u00FCr K\u00E4the.svq"));
}

TEST_F(Scoreinfo, FontsZeroAndOneAreAlwaysListed)
{
    threestaves(3);
    // This charset adds a description in brackets to the font's line. Its wording is left open, so
    // the test looks at the start and the end of that line.
    score.scorefonts[3].charset = 2;
    TInfoForm form(doc);
    form.activate();
    const QStringList lines = form.memofont->toPlainText().split(QLatin1Char('\n'));
    // Fonts 0 and 1 are listed with no uses at all and font 3 with its two. Font 5 is defined and
    // used by the header texts, yet gets no line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Font   0: Arial, size 12, Normal.     Usage count =   0  (Bar number font)");
    EXPECT_EQ(lines[1], "Font   1: Times New Roman, size 12, Normal.     Usage count =   0");
    EXPECT_TRUE(lines[2].startsWith("Font   3: Times New Roman, size 12, Normal (")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("). Usage count =   2"));
    EXPECT_EQ(form.labNfonts->text(), "3");
}

TEST_F(Scoreinfo, ChangeRedefinesTheFontOnTheCaretLineAndAlwaysMarksModified)
{
    threestaves(3);
    const struct {
        int line;
        bool ok;
        const char *chosen; // null: OK with the font left as it was
        const char *name;
        bool changed;
    } cases[] = {{2, true, "Courier New", "Courier New", true},
                 {2, true, nullptr, "Times New Roman", true},
                 {2, false, "Courier New", "Times New Roman", false},
                 {-1, true, "Courier New", "Times New Roman", false}};
    for (const auto &c : cases) {
        score.scorefonts[3].name = "Times New Roman";
        TInfoForm form(doc);
        form.activate();
        int marked = 0;
        form.setmodified = [&marked] { ++marked; };
        // Takes the place of running the change dialog. It checks what the dialog was opened with,
        // makes the case's choice and returns the button. The cast is to a reference, so a dialog
        // of another type would throw instead of passing unnoticed.
        form.runchange = [&c](QDialog &d) {
            auto &change = dynamic_cast<TChangefont &>(d);
            EXPECT_EQ(change.fontnumber, 3);
            EXPECT_EQ(change.description->text(), "Font 3: Times New Roman, size 12, Normal");
            if (c.chosen) change.font.setFamily(QString::fromLatin1(c.chosen));
            return c.ok ? int(mrok) : int(mrabort);
        };
        QTextCursor caret(c.line >= 0 ? form.memofont->document()->findBlockByNumber(c.line)
                                      : form.memofont->document()->firstBlock());
        // With no font number to read on the caret's line, the click has to give one message and
        // leave the fonts as they are.
        if (c.line < 0) form.memofont->setPlainText(QStringLiteral("no number here"));
        else form.memofont->setTextCursor(caret);
        hooks.messages.clear();
        form.sbchange->click();
        // The form changes its own list of fonts. The score's list keeps the old name, and
        // fontschanged says that there is something to apply.
        EXPECT_EQ(form.fonts()[3].name, c.name) << c.line << c.ok;
        EXPECT_EQ(score.scorefonts[3].name, "Times New Roman") << "the window applies the change";
        EXPECT_EQ(form.fontschanged, c.changed);
        EXPECT_EQ(marked, 1) << "even when nothing changed";
        EXPECT_EQ(hooks.messages.size(), c.line < 0 ? 1u : 0u);
    }
}

// Each row of the Page size tab: its caption, the inches and the millimetres.
TEST_F(Scoreinfo, PageSizeTabShowsEveryMeasureInInchesAndMillimetres)
{
    threestaves(1);
    // Every measure has a value of its own, so two rows mixed up would be noticed. In this record
    // the right margin, 0.6, comes before the left one, 0.7.
    score.pagesetup = Tpagesetup{8.5, 11.0, 0.5, 0.8, 0.6, 0.7, 0.1, 0.2, 0.3, true, 0};
    score.stavescale = 0.25;
    TInfoForm form(doc);
    form.activate();
    char minimum[2][16];
    // The smallest stave size follows from the page setup, so it is calculated here and not
    // written into the table. Inches take three decimals and this row's millimetres two.
    std::snprintf(minimum[0], sizeof minimum[0], "%5.3f", pagebitmapscale(score.pagesetup));
    std::snprintf(minimum[1], sizeof minimum[1], "%5.2f", pagebitmapscale(score.pagesetup) * 25.4);
    const struct {
        const char *caption, *inches, *mm;
    } rows[] = {{"Page Width", "8.500", "215.9"},   {"Page Length", "11.000", "279.4"},
                {"Top", "0.500", " 12.7"},          {"Bottom", "0.800", " 20.3"},
                {"Left", "0.700", " 17.8"},         {"Right", "0.600", " 15.2"},
                {"Gutter", "0.100", "  2.5"},       {"Header Margin", "0.200", "  5.1"},
                {"Footer Margin", "0.300", "  7.6"}, {"Stave Size", "0.250", " 6.35"},
                {"Min stave size", minimum[0], minimum[1]}, {"Facing Pages?", "Yes", ""}};
    // The tab has more rows than the table, so the count is a lower limit that makes the indexing
    // below valid. The last row is looked up from the end.
    ASSERT_GE(form.pagerows.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(form.pagerows[i][0]->text(), QString::fromLatin1(rows[i].caption)) << i;
        EXPECT_EQ(form.pagerows[i][1]->text(), QString::fromLatin1(rows[i].inches)) << rows[i].caption;
        EXPECT_EQ(form.pagerows[i][2]->text(), QString::fromLatin1(rows[i].mm)) << rows[i].caption;
    }
    EXPECT_EQ(form.pagerows.back()[0]->text(), "Paper Length");
}

} // namespace
