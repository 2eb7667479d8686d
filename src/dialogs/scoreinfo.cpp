/*
 * Shows facts about a score, its page set-up and the printer on five tabs, and lets the user edit
 * the score's fonts. scorestatistics() does the counting in passes over the staves; the
 * constructor builds empty labels, and activate() fills them each time the dialog is shown. Font
 * edits go into the copy fonts_, not into the score, and fontschanged records that there were
 * some. The font list doubles as input: changefont() reads the font number back out of the
 * selected line, so the line format and that parsing must change together.
 */
#include "dialogs/scoreinfo.h"

#include "dialogs/favfontform.h"
#include "dialogs/smalldialogs.h"
#include "layout/pagination.h"
#include "model/conversions.h"
#include "model/score.h"
#include "model/objects.h"
#include "model/stavelookups.h"
#include "operations/textattributes.h"
#include "platform/canvas.h"
#include "platform/filenames.h"
#include "platform/printer.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

// Formats in the manner of printf; a result longer than 511 bytes is cut. Strings must be passed
// as char pointers.
std::string format(const char *pattern, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Staves with a page number outside 1 to this limit are left out of the figures per page.
constexpr int pagelimit = 10000;

} // namespace

// Gathers the figures in three passes: fonts used by text, then object and note totals, then
// staves and systems per system and page. Stave slots that are null are skipped in each pass.
Tscorestatistics scorestatistics(const Tscore &score)
{
    Tscorestatistics t;
    // Fonts 0 and 1 count as in use even if no text has them, so both are listed, perhaps with a
    // usage of 0.
    t.fonts.set(0);
    t.fonts.set(1);
    // Starts at stave 1, so text on stave 0, the header and footer, adds nothing to the font
    // figures.
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        for (int k = 1; k <= r.nobj; ++k) {
            const Tobjectrecord &o = r.objects[k];
            // A text continuation adds neither a font nor a use.
            if (!istextobject(o) || istextcontinuation(o)) continue;
            // Full text keeps its font number in a field of its own, so the type must be tested
            // before either is read.
            const uint8_t font = o.typ == okfulltext ? o.ftext.ffnt : o.text.font;
            t.fonts.set(font);
            ++t.usage[font];
        }
    }
    // Starts at 0, so the objects of the header and footer do enter the totals and the maxima.
    for (int s = 0; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        int32_t notes = 0;
        // Adds 1 for each object that is a note or a multirest, so a multirest counts as one
        // however many bars it stands for.
        for (int k = 1; k <= r.nobj; ++k) notes += r.objects[k].typ == oknote || ismultirest(r.objects[k]);
        t.objects += r.nobj;
        t.notes += notes;
        // Ties stay with the lower stave.
        if (notes > t.maxnotes) {
            t.maxnotes = notes;
            t.maxnotesstave = uint16_t(s);
        }
        if (r.nobj > t.maxobjects) {
            t.maxobjects = r.nobj;
            t.maxobjectsstave = uint16_t(s);
        }
    }
    // A linear guess at the saved size in bytes. With 100 objects, 3 fonts and 2 staves it is 591
    // + 8200 + 210 + 256 = 9257.
    t.estimate = 591 + 82 * t.objects + 70 * int64_t(t.fonts.count()) + 128 * int64_t(score.stavecount);

    // Length of the system being walked, counting the current stave. A stave with join set is
    // followed by another of the same system, so the joins true, true, false make one system of 3
    // staves.
    int32_t run = 1;
    // Indexed by the page number itself, which is why there is one slot more than the limit; slot
    // 0 stays unused.
    std::vector<int32_t> stavesper(pagelimit + 1), systemsper(pagelimit + 1);
    for (int s = 1; s <= score.stavecount; ++s) {
        if (!score.staves[s]) continue;
        const Tstaverecord &r = *score.staves[s];
        const bool onpage = r.pagen >= 1 && r.pagen <= pagelimit;
        if (onpage) ++stavesper[r.pagen];
        if (r.join) {
            ++run;
            continue;
        }
        // Reached at the last stave of a system only; the next system starts again from 1.
        t.stavespersystem = std::max(t.stavespersystem, run);
        run = 1;
        // The system is counted on the page of this, its last stave.
        if (onpage) ++systemsper[r.pagen];
    }
    // Page 1 is the starting point and a maximum is never below 1, even for an empty score. The
    // page numbers beside the maxima are set only when a later page beats it.
    t.maxstavesonpage = std::max(1, stavesper[1]);
    t.maxsystemsonpage = std::max(1, systemsper[1]);
    // A later page must have strictly more, so the earliest page wins a tie: 4, 6 and 6 staves on
    // pages 1 to 3 report page 2.
    for (int p = 2; p <= pagelimit; ++p) {
        if (stavesper[size_t(p)] > t.maxstavesonpage) {
            t.maxstavesonpage = stavesper[size_t(p)];
            t.stavesonpage = uint16_t(p);
        }
        if (systemsper[size_t(p)] > t.maxsystemsonpage) {
            t.maxsystemsonpage = systemsper[size_t(p)];
            t.systemsonpage = uint16_t(p);
        }
    }
    return t;
}

// Builds one line of the font list. Each form starts with "Font", the padded number and a colon,
// which changefont() relies on. The plain form leaves out the character set and the note on the
// bar number font.
std::string fontline(const Tscorefont &f, int number, uint16_t usage, bool plain)
{
    const std::string style = fontstylenames(f.style);
    // A character set of 0 is the default one, as 1.
    if (plain || f.charset <= 1)
        return format("Font %3d: %s, size %d, %s.     Usage count = %3d", number, f.name.c_str(), int(f.size),
                      style.c_str(), int(usage)) +
               (!plain && number == 0 ? "  (Bar number font)" : "");
    return format("Font %3d: %s, size %d, %s (%s). Usage count = %3d", number, f.name.c_str(), int(f.size),
                  style.c_str(), charsetname(f.charset).c_str(), int(usage));
}

// Builds the tabs with fixed captions and empty value labels, and connects the buttons. No figure
// of the score is read here; that waits for activate().
TInfoForm::TInfoForm(const Tdocument &doc, QWidget *parent) : TKitDialog(parent), doc_(doc), score_(doc.score)
{
    setWindowTitle(QStringLiteral("Scorevane Information"));
    tabs = new QTabWidget(this);
    auto label = [](QWidget *page, QGridLayout *grid, int row, int column, const QString &text = {}) {
        auto *l = new QLabel(text, page);
        grid->addWidget(l, row, column);
        return l;
    };

    auto *document = new QWidget(tabs);
    auto *dgrid = new QGridLayout(document);
    labfilename = label(document, dgrid, 0, 0);
    // Placing the label again, now across four columns, gives a long path room.
    dgrid->addWidget(labfilename, 0, 0, 1, 4);
    LabUserNum = label(document, dgrid, 1, 0);
    labProgver = label(document, dgrid, 1, 2);
    LabFileVer = label(document, dgrid, 2, 0);
    labdatestamp = label(document, dgrid, 2, 2);
    const char *counts[] = {"Staves:", "Systems:", "Pages:", "Objects on header & footer", "Total notes:",
                            "Total objects:", "Fonts used:", "File size when saved:"};
    // Runs parallel to counts: entry i is the member that receives the value label for caption i.
    // Pointers to the members are used so that the loop can store into them.
    QLabel **countlabels[] = {&labNstaves, &labNsystems, &labNPages, &labheadfoot,
                              &LabNnotes,  &labNobjects, &labNfonts, &labfilesize2};
    for (int i = 0; i < 8; ++i) {
        label(document, dgrid, 3 + i, 0, QString::fromLatin1(counts[i]));
        *countlabels[i] = label(document, dgrid, 3 + i, 1);
        (*countlabels[i])->setObjectName(QString::fromLatin1(counts[i]));
    }
    label(document, dgrid, 10, 2, QStringLiteral("Kb (est)"));
    label(document, dgrid, 3, 2, QStringLiteral("MAXIMA"));
    label(document, dgrid, 4, 2, QStringLiteral("Staves per system"));
    labmaxstaves = label(document, dgrid, 4, 3);
    label(document, dgrid, 5, 2, QStringLiteral("Staves on a page"));
    labmaxstavesonpage = label(document, dgrid, 5, 3);
    labstaveonpage = label(document, dgrid, 5, 4);
    label(document, dgrid, 6, 2, QStringLiteral("Systems on a page"));
    Labmaxsystems = label(document, dgrid, 6, 3);
    labmaxsysonpage = label(document, dgrid, 6, 4);
    label(document, dgrid, 7, 2, QStringLiteral("Objects on a stave"));
    Labmaxobjects = label(document, dgrid, 7, 3);
    labonstave = label(document, dgrid, 7, 4);
    label(document, dgrid, 8, 2, QStringLiteral("Notes on a stave"));
    Labmaxnotes = label(document, dgrid, 8, 3);
    labmaxnotesonstave = label(document, dgrid, 8, 4);
    label(document, dgrid, 11, 0, QStringLiteral("Drive free space:"));
    labdiskfree = label(document, dgrid, 11, 1);
    LABondrive = label(document, dgrid, 11, 2);
    tabs->addTab(document, QStringLiteral("&Document"));

    auto *fonts = new QWidget(tabs);
    memofont = new QPlainTextEdit(fonts);
    memofont->setObjectName(QStringLiteral("memofont"));
    memofont->setReadOnly(true);
    memofont->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memofont->setLineWrapMode(QPlainTextEdit::NoWrap);
    memofont->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sbchange = new QPushButton(QStringLiteral("&Change"), fonts);
    auto *flayout = new QVBoxLayout(fonts);
    flayout->addWidget(memofont);
    flayout->addWidget(sbchange, 0, Qt::AlignLeft);
    tabs->addTab(fonts, QStringLiteral("&Fonts"));

    auto *pagesize = new QWidget(tabs);
    auto *pgrid = new QGridLayout(pagesize);
    // The order is fixed by activate(), which fills these rows by index: 0 to 8 from the page
    // set-up, 9 and 10 stave sizes, 11 facing pages, 12 and 13 the paper.
    const char *rows[] = {"Page Width", "Page Length", "Top", "Bottom", "Left", "Right", "Gutter",
                          "Header Margin", "Footer Margin", "Stave Size", "Min stave size", "Facing Pages?",
                          "Paper Width", "Paper Length"};
    label(pagesize, pgrid, 0, 1, QStringLiteral("inches"));
    label(pagesize, pgrid, 0, 2, QStringLiteral("mm"));
    for (int i = 0; i < 14; ++i)
        pagerows.push_back({label(pagesize, pgrid, i + 1, 0, QString::fromLatin1(rows[i])),
                            label(pagesize, pgrid, i + 1, 1), label(pagesize, pgrid, i + 1, 2)});
    tabs->addTab(pagesize, QStringLiteral("&Page size"));

    auto *settings = new QWidget(tabs);
    auto *sgrid = new QGridLayout(settings);
    label(settings, sgrid, 0, 0, QStringLiteral("Spacing:"));
    labspacing = label(settings, sgrid, 0, 1);
    label(settings, sgrid, 1, 0, QStringLiteral("Pulse:"));
    labpulse = label(settings, sgrid, 1, 1);
    sgrid->setRowStretch(2, 1);
    tabs->addTab(settings, QStringLiteral("&Settings"));

    auto *printer = new QWidget(tabs);
    auto *prgrid = new QGridLayout(printer);
    const char *prcaptions[] = {"Printer:", "Resolution:", "Page height:", "Page width:", "Top margin:",
                                "Bottom margin:", "Left margin:", "Right margin:"};
    // Must keep the order of prcaptions, as the loop pairs the two by index.
    QLabel **prlabels[] = {&Labprintname, &labresolution, &LabPght, &LabPgWid, &LabTM, &LABBM, &LabLM, &LabRM};
    for (int i = 0; i < 8; ++i) {
        label(printer, prgrid, i, 0, QString::fromLatin1(prcaptions[i]));
        *prlabels[i] = label(printer, prgrid, i, 1);
    }
    LabUnitsare = label(printer, prgrid, 8, 0);
    tabs->addTab(printer, QStringLiteral("P&rinter"));

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    bbwhat = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(bbwhat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Held in a function object so that the way the font dialog is run can be replaced;
    // changefont() does nothing with the font when it is empty.
    runchange = [](QDialog &d) { return d.exec(); };
    // OK closes with mrcancel, so the result says nothing about font edits; fontschanged does.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrcancel); });
    connect(sbchange, &QPushButton::clicked, this, [this] { changefont(); });
    connect(memofont, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Selecting the line moves the caret again: only a bare caret counts.
        if (!memofont->textCursor().hasSelection()) selectmemoline(memofont);
    });
}

// Fills the labels before the base class handles the event. Showing the dialog again starts from
// the score's fonts, so edits held in fonts_ must be collected before that. The palette is set
// last, after anything the base class does.
void TInfoForm::showEvent(QShowEvent *event)
{
    activate();
    TKitDialog::showEvent(event);
    // A report of plain facts: the desktop's button colour, no tint or tiling.
    QPalette plain = palette();
    plain.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(plain);
}

// Calls QDialog directly and so passes over any painting of TKitDialog's own.
void TInfoForm::paintEvent(QPaintEvent *event) { QDialog::paintEvent(event); }

// Reads everything afresh from the score, the disk and the printer. The statistics come before the
// font list and the counts that use them, and the printer's measures come last, because the
// function returns early when there is no printer.
void TInfoForm::activate()
{
    fontschanged = false;
    // A working copy: changefont() writes here and leaves the score's own fonts alone.
    fonts_ = score_.scorefonts;
    labfilename->setText(platform::filenametext(doc_.path));
    const Tscoreoptions &options = score_.scoreoptions;
    const std::string maker = options.maker.str();
    LabUserNum->setText(maker.empty() ? QStringLiteral("Creator not known") : toqstring("Creator : " + maker));
    labProgver->setText(qs("Program version: " + options.progver.str()));
    LabFileVer->setText(options.fileversion == 0 ? QStringLiteral("File version not known")
                                                 : QStringLiteral("File version : %1").arg(options.fileversion));
    const std::string stamp = options.datestamp.str();
    labdatestamp->setText(stamp.empty() ? QStringLiteral("Date stamp: none") : toqstring("Date stamp : " + stamp));

    stats_ = scorestatistics(score_);
    memofont->clear();
    QStringList lines;
    // The position in the table is the font number, so only the numbers marked in use get a line.
    for (int n = 0; n < 256; ++n)
        if (stats_.fonts.test(size_t(n))) lines << qs(fontline(fonts_[size_t(n)], n, stats_.usage[size_t(n)], false));
    memofont->setPlainText(lines.join(QLatin1Char('\n')));

    labNstaves->setText(qs(int64commatext(score_.stavecount, 0)));
    // The system number of the last stave is the number of systems; an empty score has no last
    // stave and gives 0.
    labNsystems->setText(qs(int64commatext(score_.stavecount > 0 ? systemnumber(score_, score_.stavecount) : 0, 0)));
    labNobjects->setText(QString::number(stats_.objects));
    LabNnotes->setText(QString::number(stats_.notes));
    Labmaxnotes->setText(QString::number(stats_.maxnotes));
    labmaxnotesonstave->setText(QStringLiteral("on stave %1").arg(stats_.maxnotesstave));
    Labmaxobjects->setText(QString::number(stats_.maxobjects));
    labonstave->setText(QStringLiteral("on stave %1").arg(stats_.maxobjectsstave));
    labNfonts->setText(QString::number(stats_.fonts.count()));
    labNPages->setText(QString::number(score_.scorepagecount));
    labheadfoot->setText(QString::number(score_.staves[0] ? score_.staves[0]->nobj : 0));
    labfilesize2->setText(QString::number(stats_.kilobytes()));
    labmaxstaves->setText(QString::number(stats_.stavespersystem));
    labmaxstavesonpage->setText(QString::number(stats_.maxstavesonpage));
    labstaveonpage->setText(QStringLiteral("on page %1").arg(stats_.stavesonpage));
    Labmaxsystems->setText(QString::number(stats_.maxsystemsonpage));
    labmaxsysonpage->setText(QStringLiteral("on page %1").arg(stats_.systemsonpage));

    // Measures the file system of the current working directory, which need not be the one holding
    // the score.
    const QStorageInfo drive(QDir::currentPath());
    if (drive.isValid() && drive.isReady() && drive.bytesTotal() > 0) {
        labdiskfree->setText(qs(int64commatext(drive.bytesAvailable(), 0)));
        // A drive here is the file system the folder lies on, named by
        // where it is mounted.
        LABondrive->setText(QStringLiteral("bytes on drive ") + drive.rootPath());
    } else {
        labdiskfree->setText(QStringLiteral("No disk in drive"));
        LABondrive->clear();
    }

    // Writes one row from a value in inches: 8.5 shows as 8.500 and, at 25.4 mm to the inch, as
    // 215.9. A yes or no text takes the place of the number and empties the mm column.
    const auto row = [this](size_t i, double inches, const char *mmformat, const QString &yesno = {}) {
        pagerows[i][1]->setText(yesno.isEmpty() ? qs(format("%5.3f", inches)) : yesno);
        pagerows[i][2]->setText(yesno.isEmpty() ? qs(format(mmformat, inches * 25.4)) : QString());
    };
    const Tpagesetup &setup = score_.pagesetup;
    // In the order of the first nine captions, top and bottom before left and right, then the
    // gutter.
    const double measures[] = {setup.width,  setup.height, setup.topm,  setup.botm, setup.leftm,
                               setup.rightm, setup.gutm,   setup.headm, setup.footm};
    for (size_t i = 0; i < 9; ++i) row(i, measures[i], "%5.1f");
    row(9, score_.stavescale, "%5.2f");
    // The smallest stave size the page image of this page set-up allows.
    row(10, pagebitmapscale(setup), "%5.2f");
    row(11, 0, "", setup.facing ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The second argument 1 asks for inches, which row() needs to work out the mm.
    row(12, pagedata.pagemeasure(0, 1), "%5.1f");
    row(13, pagedata.pagemeasure(1, 1), "%5.1f");

    const char *spacings[] = {"Very close", "Close", "Normal", "Wide", "Very wide"};
    // Spacing counts from 1, so 3 is "Normal"; a value outside 1 to 5 leaves the label blank.
    labspacing->setText(options.spacing >= 1 && options.spacing <= 5
                            ? QString::fromLatin1(spacings[options.spacing - 1])
                            : QString());
    const char *british[] = {"Breve", "Semibreve", "Minim", "Crotchet", "Quaver", "Semiquaver", "Demisemiquaver",
                             "Hemidemisemiquaver"};
    const char *american[] = {"Double whole note", "Whole note", "Half note", "Quarter note", "Eighth note",
                              "Sixteenth note", "Thirty-second note", "Sixty-fourth note"};
    // Pulse counts from 0 and picks from either list: 3 is "Crotchet", or "Quarter note" when
    // language is 1. Above 7 the label is blank.
    labpulse->setText(options.pulse <= 7
                          ? QString::fromLatin1((language == 1 ? american : british)[options.pulse])
                          : QString());

    int32_t dpix = 0, dpiy = 0;
    pagedata.resolution(dpix, dpiy);
    labresolution->setText(QStringLiteral("%1 x %2").arg(dpix).arg(dpiy));
    const int index = platform::currentprinterindex();
    QLabel *measurelabels[] = {LabPght, LabPgWid, LabLM, LabTM, LABBM, LabRM};
    // Selectors for pagemeasure, paired by index with measurelabels: 1 height, 0 width, 3 left, 2
    // top, 5 bottom, 4 right. Reordering one list means reordering the other.
    const uint8_t selectors[] = {1, 0, 3, 2, 5, 4};
    // Without a printer the measures are blanked, so that none remain from an earlier showing.
    if (index < 0) {
        for (QLabel *l : measurelabels) l->clear();
        LabUnitsare->clear();
        Labprintname->setText(QStringLiteral("No printer defined"));
        return;
    }
    const bool inches = unitsoption == 0;
    for (size_t i = 0; i < 6; ++i) {
        const double v = pagedata.pagemeasure(selectors[i], inches ? 1 : 0);
        measurelabels[i]->setText(inches ? qs(format("%5.3f\"", v)) : qs(format("%5.2f", v)));
    }
    LabUnitsare->setText(inches ? QStringLiteral("Units are inches") : QStringLiteral("Units are mm"));
    const auto names = platform::printernames();
    // The index is checked against the list of names, which is fetched separately and may be
    // shorter.
    Labprintname->setText(size_t(index) < names.size() ? qs(names[size_t(index)]) : QStringLiteral("No printer defined"));
}

// Edits the font on the selected line of the list. The number is read from the line's text, the
// dialog starts from that entry of fonts_, and on mrok the entry is changed and the list written
// anew.
void TInfoForm::changefont()
{
    const int line = selectmemoline(memofont);
    const QString text = line >= 0 ? memofont->document()->findBlockByNumber(line).text() : QString();
    // Takes the text before the first colon and squeezes the padding: "Font  12" becomes "Font
    // 12", whose second word is 12. Without the squeezing, the extra blanks would make the second
    // section empty.
    const QString head = text.section(QLatin1Char(':'), 0, 0).simplified();
    bool good = false;
    const int number = head.section(QLatin1Char(' '), 1, 1).toInt(&good);
    // An empty list or a line without a number fails here, and the range check keeps the index
    // inside the table.
    if (!good || number < 0 || number > 255) {
        showmessagebox("", "Click on one of the fonts listed and then press this box to change that font definition.",
                       mtinformation, mbok);
    } else {
        Tscorefont &f = fonts_[size_t(number)];
        TChangefont change(this);
        change.font = qfontof(f);
        change.fontnumber = number;
        change.description->setText(
            qs(format("Font %d: %s, size %d, %s", number, f.name.c_str(), int(f.size), fontstylenames(f.style).c_str())));
        if (runchange && runchange(change) == mrok) {
            f.name = change.font.family().toStdString();
            // Qt gives a point size of -1 for a font set in pixels; the old size is then kept.
            if (change.font.pointSize() > 0) f.size = change.font.pointSize();
            // Packs the four Qt attributes into the score's style bits; the character set of the
            // entry is left as it was.
            f.style = uint8_t((change.font.bold() ? fontbold : 0) | (change.font.italic() ? fontitalic : 0) |
                              (change.font.underline() ? fontunderline : 0) |
                              (change.font.strikeOut() ? fontstrikeout : 0));
            QStringList lines;
            // The same fonts as before are listed, since an edit changes a definition and not
            // which numbers are in use; the usage counts still hold too.
            for (int n = 0; n < 256; ++n)
                if (stats_.fonts.test(size_t(n)))
                    lines << qs(fontline(fonts_[size_t(n)], n, stats_.usage[size_t(n)], true));
            memofont->setPlainText(lines.join(QLatin1Char('\n')));
            fontschanged = true;
        }
    }
    if (setmodified) setmodified();
}

} // namespace sv
