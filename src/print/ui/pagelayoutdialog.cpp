/*
 * Runs the page layout dialog, where paper size, margins, gutter and stave size are edited beside
 * a scaled sample page. The working values are held in inches in page_ and stave_; the unit choice
 * affects only what is displayed and how typed text is read. Typed text reaches them through
 * readboxes and updatesize, while the radio groups and buttons change them directly, and both
 * routes end in showlayout, which refills the controls and can redraw the sample. The values saved
 * in showEvent serve Revert and also set the scale of the music in drawsample, so they have to be
 * taken before the first drawing. The free functions do the range, matching and size arithmetic,
 * and runpagelayoutdialog copies results back to the caller only after OK.
 */
#include "print/ui/pagelayoutdialog.h"

#include "layout/objectextents.h"
#include "layout/reflowlib.h"
#include "model/objects.h"
#include "model/modelhelpers.h"
#include "model/score.h"
#include "operations/staveservices.h"
#include "platform/printer.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sv {

// Sizes are in inches with the shorter side first. The position in this table is also the item
// index in rgPaper, and custompaper, the table's length, is the index of the Custom item added
// after them, so a new paper needs both to stay in step.
const std::array<Tpapersize, custompaper> standardpapersizes = {{
    {"A3", 297 / 25.4, 420 / 25.4},
    {"&A4", 210 / 25.4, 297 / 25.4},
    {"A5", 148 / 25.4, 210 / 25.4},
    {"A6", 105 / 25.4, 148 / 25.4},
    {"B4", 250 / 25.4, 353 / 25.4},
    {"B5", 176 / 25.4, 250 / 25.4},
    {"B4 (&JIS)", 257 / 25.4, 364 / 25.4},
    {"B5 (JIS)", 182 / 25.4, 257 / 25.4},
    {"&US Letter", 8.5, 11},
    {"US Legal", 8.5, 14},
    {"E&xecutive", 7.25, 10.5},
}};
// Inches, largest first. The index links three things: this size, its description below and the
// radio button rbStave with the same digit.
const std::array<double, 9> standardstavesizes = {0.36, 0.31, 0.28, 0.27, 0.25, 0.24, 0.22, 0.19, 0.15};
const std::array<const char *, 9> stavesizedescriptions = {
    "Instruction Large", "Instruction",       "Instrumental Parts", "Sheet music", "Choral music",
    "Full scores",       "Miniature Scores", "Pocket Editions",    "Tiny"};

namespace {

constexpr uint32_t samplecolour = 1390954;
constexpr uint32_t platecolour = 11468799;
const char *const rangemessage = "Values given are outside acceptable range";
const char *const boxmessage = "Box contains invalid numeric format or value out of acceptable range";

// The colour numbers hold red in the lowest byte, then green, then blue, the reverse of Qt's usual
// RGB order. For example 1390954 gives red 106, green 57, blue 21.
QColor tcolour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Compares in whole hundredths of an inch with 3 to spare, so that rounding in a printer's or a
// typed size does not hide a standard paper. A4 width, 8.268, becomes 827 and still matches a
// typed 8.25, which becomes 825.
bool samelength(double a, double b) { return std::abs(std::lround(a * 100) - std::lround(b * 100)) <= 3; }

// A decimal number with either separator; 0 when all of it reads, else the
// position of the first bad character.
int readnumber(std::string text, double &value)
{
    // A comma is turned into a point before parsing, so "12,5" reads as 12.5.
    std::replace(text.begin(), text.end(), ',', '.');
    int bad = 0;
    value = valreal(text, bad);
    // Empty text is reported as bad at position 1 whatever valreal made of it, so a cleared box
    // counts as an error and not as zero.
    return text.empty() ? 1 : bad;
}

// Rounds to the nearest whole number, halves away from zero; it turns scaled lengths into pixels.
int rnd(double x) { return int(std::lround(x)); }

} // namespace

// Finds the paper in either orientation, so a landscape A4 page still selects A4. The first match
// in table order wins, and custompaper comes back when none fits.
int matchingpaper(const Tpagesetup &setup)
{
    for (int i = 0; i < custompaper; ++i) {
        const Tpapersize &p = standardpapersizes[size_t(i)];
        if ((samelength(setup.width, p.width) && samelength(setup.height, p.height)) ||
            (samelength(setup.width, p.height) && samelength(setup.height, p.width)))
            return i;
    }
    return custompaper;
}

// Margins may be zero but not negative, and what they leave of the page must be more than nothing
// in both directions. A page 8.5 wide with left and right margins of 4 and a gutter of 0.5 fails,
// because exactly 0 is left. The stave size must lie above 0 and at most 1 inch.
bool pagelayoutvalid(const Tpagesetup &p, double stavesize)
{
    return p.width - p.leftm - p.rightm - p.gutm > 0 && p.height - p.topm - p.botm - p.headm - p.footm > 0 &&
           p.width > 0 && p.height > 0 && p.leftm >= 0 && p.topm >= 0 && p.rightm >= 0 && p.botm >= 0 &&
           p.gutm >= 0 && p.headm >= 0 && p.footm >= 0 && stavesize > 0 && stavesize <= 1;
}

// Accepts a plain number or a fraction, so "1/4" gives 0.25. Slashes before the first number and
// repeated slashes are skipped, and a trailing one is ignored, so "7/" reads as 7. A second
// fraction as in "1/4/2" fails, since "4/2" does not read as a number. On failure inches is left
// untouched.
bool readstavesizetext(const std::string &text, int units, double &inches)
{
    size_t start = text.find_first_not_of('/');
    if (start == std::string::npos) return false;
    const size_t slash = text.find('/', start);
    const std::string first = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    double value = 0;
    if (readnumber(first, value) != 0) return false;
    if (slash != std::string::npos) {
        const size_t rest = text.find_first_not_of('/', slash);
        if (rest != std::string::npos) {
            double divisor = 0;
            // A zero divisor is refused here, before the division below could produce an infinite
            // size.
            if (readnumber(text.substr(rest), divisor) != 0 || divisor == 0) return false;
            value /= divisor;
        }
    }
    // The conversion comes after the division, so with millimetres chosen "13/2" means 6.5 mm, or
    // about 0.256 inch.
    inches = units == 1 ? value / 25.4 : value;
    return true;
}

// Finds the stave size at which the rightmost measured object still fits between the side margins
// and the gutter. Returns 0 when there is nothing to measure, and can return a negative number if
// the margins leave no width, so the caller must test for a result above 0.
double largeststavesize(const Tscore &score, const Tpagesetup &setup)
{
    int32_t m = 0;
    bool any = false;
    // Staves are numbered from 1, and empty slots are skipped.
    for (uint16_t s = 1; s <= score.stavecount; ++s) {
        const Tstaverecord *r = score.staves[s].get();
        if (!r) continue;
        for (int k = 1; k <= lastobject(*r); ++k) {
            if (isunmeasuredtext(score, s, k)) continue;
            // The first measured object sets m outright; comparing it with the starting 0 would
            // hide a right edge that is negative.
            m = any ? std::max(m, objectrightx(score, s, k, false)) : objectrightx(score, s, k, false);
            any = true;
        }
    }
    // Also keeps the divisor below positive, since m + 5 can reach zero or less when the objects
    // lie far to the left.
    if (!any || m + 5 <= 0) return 0;
    const double width = setup.width - setup.leftm - setup.rightm - setup.gutm;
    // The 5 leaves a little room after the last object. Doubling m + 5 halves the size, and the
    // result is capped at 1, the largest stave pagelayoutvalid accepts.
    return std::min(1.0, width * 4 * linespacing[0] / (m + 5));
}

// Lengths count as changed only when they differ after rounding to a thousandth of an inch, and
// the stave size only beyond 0.002, so tiny differences from unit conversion are ignored. A width
// going from 8.2677 to 8.2681 is 8268 both times, hence no change.
bool pagelayoutchanged(const Tpagesetup &before, const Tpagesetup &after, double sizebefore, double sizeafter)
{
    const double a[9] = {before.width, before.height, before.topm, before.botm, before.rightm,
                         before.leftm, before.gutm,   before.headm, before.footm};
    const double b[9] = {after.width, after.height, after.topm, after.botm, after.rightm,
                         after.leftm, after.gutm,   after.headm, after.footm};
    bool changed = after.orientation != before.orientation || std::abs(sizeafter - sizebefore) > 0.002;
    for (int i = 0; i < 9; ++i)
        if (std::lround(a[i] * 1000) != std::lround(b[i] * 1000)) changed = true;
    return changed;
}

// The three reference arguments are both the starting values and the results. Units are set before
// the page and stave, so that these are shown in the right unit.
bool runpagelayoutdialog(QWidget *parent, const Tscore *score, const QString &caption, bool scoreloaded, Tpagesetup &setup,
                         double &stavesize, int &units)
{
    TPageLayout2 dialog(parent);
    dialog.score = score;
    dialog.setWindowTitle(caption);
    dialog.setscoreloaded(scoreloaded);
    dialog.setunits(units);
    dialog.setpagelayout(setup);
    dialog.setstavesize(stavesize);
    applydialogcolours(&dialog);
    // OK closes with 1 and Abort with 2; for anything but 1 the caller's values stay as they were.
    if (dialog.exec() != 1) return false;
    setup = dialog.pagelayout();
    stavesize = dialog.stavesize();
    units = dialog.units();
    return true;
}

TPageLayout2::TPageLayout2(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Page Layout"));
    setMinimumSize(720, 540);

    rgPaper = new TRadioGroup(QStringLiteral("Standard Paper Si&zes"), this);
    rgPaper->setObjectName(QStringLiteral("rgPaper"));
    for (const Tpapersize &p : standardpapersizes) rgPaper->additem(QString::fromLatin1(p.caption));
    rgPaper->additem(QStringLiteral("Custom"));
    rgPaper->setcolumns(4);

    // Makes a named edit box; addbox below adds a label whose shortcut key moves the focus to that
    // box.
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(90);
        return e;
    };
    auto *gbpage = new QGroupBox(QStringLiteral("Page Layout"), this);
    auto *pagegrid = new QGridLayout(gbpage);
    int row = 0;
    // Uses row by reference, so each ++row between the calls moves the next pair of boxes down one
    // grid line.
    auto addbox = [&](QLineEdit *&edit, const char *name, const char *caption, QGridLayout *grid, int col) {
        edit = box(name);
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
    };
    addbox(edLength, "edLength", "Page Le&ngth", pagegrid, 0);
    addbox(edWidth, "edWidth", "Page &Width", pagegrid, 2);
    ++row;
    addbox(edTop, "edTop", "&Top Margin", pagegrid, 0);
    addbox(edBottom, "edBottom", "&Bottom", pagegrid, 2);
    ++row;
    addbox(edRight, "edRight", "Ri&ght", pagegrid, 0);
    addbox(edLeft, "edLeft", "&Left", pagegrid, 2);
    ++row;
    addbox(edHeader, "edHeader", "&Header Margin", pagegrid, 0);
    addbox(edFooter, "edFooter", "&Footer Margin", pagegrid, 2);
    ++row;
    auto *plate = new QFrame(this);
    plate->setObjectName(QStringLiteral("Plate"));
    plate->setFrameShape(QFrame::Panel);
    plate->setProperty("tag", 1);
    setwidgetcolour(plate, platecolour);
    auto *platelayout = new QGridLayout(plate);
    platelayout->addWidget(new QLabel(QStringLiteral("Plate"), plate), 0, 0);
    platelayout->addWidget(new QLabel(QStringLiteral("(printing area)"), plate), 1, 0);
    labPlatewidth = new QLabel(plate);
    labPlatewidth->setObjectName(QStringLiteral("labPlatewidth"));
    labPlateheight = new QLabel(plate);
    labPlateheight->setObjectName(QStringLiteral("labPlateheight"));
    platelayout->addWidget(labPlatewidth, 0, 1);
    platelayout->addWidget(labPlateheight, 1, 1);
    pagegrid->addWidget(plate, row, 0, 1, 3);
    bbMostspace = new QPushButton(QStringLiteral("M&ost space"), this);
    bbMostspace->setObjectName(QStringLiteral("bbMostspace"));
    pagegrid->addWidget(bbMostspace, row, 3);

    auto *gbstave = new QGroupBox(QStringLiteral("Stave Size"), this);
    auto *stavegrid = new QGridLayout(gbstave);
    auto *stavelabel = new QLabel(QStringLiteral("Sta&ve"), this);
    edStave = box("edStave");
    stavelabel->setBuddy(edStave);
    labUnit = new QLabel(QStringLiteral("inch"), this);
    labUnit->setObjectName(QStringLiteral("labUnit"));
    bbLargest = new QPushButton(QStringLiteral("Larg&est"), this);
    bbLargest->setObjectName(QStringLiteral("bbLargest"));
    stavegrid->addWidget(stavelabel, 0, 0);
    stavegrid->addWidget(edStave, 0, 1);
    stavegrid->addWidget(labUnit, 0, 2);
    stavegrid->addWidget(bbLargest, 0, 3, 1, 2);
    for (int d = 0; d < 9; ++d) {
        auto *b = new QRadioButton(QStringLiteral("&%1").arg(d), gbstave);
        b->setObjectName(QStringLiteral("rbStave%1").arg(d));
        // With automatic exclusion Qt would not let the checked button of a group be cleared. Here
        // showlayout must be able to leave all nine unchecked when the stave matches no standard
        // size.
        b->setAutoExclusive(false);
        // Five buttons go on the first line and four on the second: d = 7 lands in row 2, column
        // 2.
        stavegrid->addWidget(b, 1 + d / 5, d % 5);
        rbStave[size_t(d)] = b;
        connect(b, &QRadioButton::clicked, this, [this, d] {
            if (updating_) return;
            // Clicking a button that is already checked would switch it off, but the showlayout
            // run by setstavesize checks it again.
            setstavesize(standardstavesizes[size_t(d)]);
        });
    }

    rgUnits = new TRadioGroup(QStringLiteral("Units"), this);
    rgUnits->setObjectName(QStringLiteral("rgUnits"));
    rgUnits->additem(QStringLiteral("&inch"));
    rgUnits->additem(QStringLiteral("&mm"));
    rgUnits->setitemindex(0);

    auto *gbgutter = new QGroupBox(QStringLiteral("Gutter details"), this);
    auto *gutterlayout = new QHBoxLayout(gbgutter);
    auto *gutterlabel = new QLabel(QStringLiteral("Margin &size"), this);
    edGutter = box("edGutter");
    gutterlabel->setBuddy(edGutter);
    cbFacing = new QCheckBox(QStringLiteral("Fa&cing pages"), this);
    cbFacing->setObjectName(QStringLiteral("cbFacing"));
    gutterlayout->addWidget(gutterlabel);
    gutterlayout->addWidget(edGutter);
    gutterlayout->addWidget(cbFacing);

    rgOrientation = new TRadioGroup(QStringLiteral("Orientation"), this);
    rgOrientation->setObjectName(QStringLiteral("rgOrientation"));
    rgOrientation->additem(QStringLiteral("&Portrait"));
    rgOrientation->additem(QStringLiteral("Lan&dscape"));
    rgOrientation->setitemindex(0);

    bbExplain = makeexplainbutton(this);
    bbAbort = new QPushButton(QStringLiteral("Abort"), this);
    bbAbort->setObjectName(QStringLiteral("bbAbort"));
    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbRevert = new QPushButton(QStringLiteral("&Revert"), this);
    bbRevert->setObjectName(QStringLiteral("bbRevert"));

    imSample = new QLabel(this);
    imSample->setObjectName(QStringLiteral("imSample"));
    imSample->setMinimumSize(220, 220);
    imSample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imSample->setProperty("tag", 1);
    setwidgetcolour(imSample, samplecolour);

    auto *left = new QVBoxLayout;
    left->addWidget(rgPaper);
    left->addWidget(gbpage);
    left->addWidget(gbstave);
    auto *small = new QHBoxLayout;
    small->addWidget(rgUnits);
    small->addWidget(gbgutter);
    small->addWidget(rgOrientation);
    left->addLayout(small);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    for (QPushButton *b : {bbAbort, bbOK, bbRevert}) buttons->addWidget(b);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(imSample, 1);

    // Boxes are read one second after the last keystroke, because each edit restarts the timer.
    // Reading at every key would reject half-typed numbers and rewrite the box under the user's
    // cursor.
    typingtimer = new QTimer(this);
    typingtimer->setSingleShot(true);
    typingtimer->setInterval(1000);
    connect(typingtimer, &QTimer::timeout, this, &TPageLayout2::readboxes);
    // textEdited fires for the user's typing only, not for setText, so the refilling done by
    // showlayout does not start the timer.
    for (QLineEdit *e : {edLength, edWidth, edTop, edBottom, edRight, edLeft, edHeader, edFooter, edGutter, edStave})
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!updating_) typingtimer->start();
        });
    connect(rgPaper, &TRadioGroup::itemclicked, this, &TPageLayout2::paperclicked);
    connect(rgUnits, &TRadioGroup::itemclicked, this, [this](int item) { setunits(item); });
    connect(rgOrientation, &TRadioGroup::itemclicked, this, &TPageLayout2::orientationclicked);
    connect(cbFacing, &QCheckBox::clicked, this, [this](bool on) {
        if (!updating_) page_.facing = on;
    });
    connect(bbMostspace, &QPushButton::clicked, this, &TPageLayout2::mostspace);
    connect(bbLargest, &QPushButton::clicked, this, &TPageLayout2::largest);
    connect(bbRevert, &QPushButton::clicked, this, &TPageLayout2::revert);
    // What was typed just before OK counts too; a box that does not read,
    // or a layout out of range, keeps the dialog open with its message.
    connect(bbOK, &QPushButton::clicked, this, [this] {
        if (typingtimer->isActive() && !readboxes()) return;
        done(1);
    });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(2); });
    setscoreloaded(false);
    setstavehints();
    resize(sizeHint().expandedTo(minimumSize()));
}

double TPageLayout2::factor() const { return units() == 1 ? 25.4 : 1.0; }

QString TPageLayout2::measure(double inches) const
{
    return QString::fromStdString(realtostr(inches * factor(), 1, units() == 1 ? 1 : 3));
}

void TPageLayout2::setstavesize(double size)
{
    stave_ = size;
    showlayout(false);
}

// 0 is inch and 1 is mm; a group with nothing selected, index -1, counts as inch.
int TPageLayout2::units() const { return std::max(0, rgUnits->itemindex()); }

// No stored length changes here. The group is set first because measure, factor and setstavehints
// read the unit back from it.
void TPageLayout2::setunits(int units)
{
    rgUnits->setitemindex(units == 1 ? 1 : 0);
    labUnit->setText(units == 1 ? QStringLiteral("mm") : QStringLiteral("inch"));
    showlayout(false);
    setstavehints();
}

void TPageLayout2::setscoreloaded(bool loaded)
{
    scoreloaded_ = loaded;
    bbLargest->setEnabled(loaded);
    imSample->setToolTip(loaded ? QStringLiteral("Margins show in red, current page is shown as a sample")
                                : QStringLiteral("No score loaded"));
}

void TPageLayout2::setstavehints()
{
    const QString mark = units() == 1 ? QStringLiteral("mm") : QStringLiteral("\"");
    for (int d = 0; d < 9; ++d)
        rbStave[size_t(d)]->setToolTip(
            QString::fromStdString(realtostr(standardstavesizes[size_t(d)] * factor(), 1, units() == 1 ? 1 : 2)) +
            mark + QStringLiteral(": ") + QString::fromLatin1(stavesizedescriptions[size_t(d)]));
}

// Copies page_ and stave_ into all the controls. When they are not valid it shows the message and
// returns before touching a control, so the user can correct the text already there. Pass true for
// sample to redraw the picture as well.
void TPageLayout2::showlayout(bool sample)
{
    if (!valid()) {
        showinfomessage(rangemessage);
        return;
    }
    // While this is set the paper, stave, facing and typing handlers return without acting, so
    // filling the controls is not taken for user input.
    updating_ = true;
    const Tpagesetup &p = page_;
    edWidth->setText(measure(p.width));
    edLength->setText(measure(p.height));
    edTop->setText(measure(p.topm));
    edBottom->setText(measure(p.botm));
    edRight->setText(measure(p.rightm));
    edLeft->setText(measure(p.leftm));
    edGutter->setText(measure(p.gutm));
    edFooter->setText(measure(p.footm));
    edHeader->setText(measure(p.headm));
    const QString mark = units() == 1 ? QStringLiteral("mm") : QStringLiteral("\"");
    labPlatewidth->setText(QStringLiteral("Width ") + measure(p.width - p.leftm - p.rightm - p.gutm) + mark);
    labPlateheight->setText(QStringLiteral("Height ") + measure(p.height - p.topm - p.botm - p.headm - p.footm) +
                            mark);
    cbFacing->setChecked(p.facing);
    edStave->setText(measure(stave_));
    // The paper choice is derived from the measurements each time, so typing a size that matches a
    // standard paper selects it and other sizes select Custom.
    rgPaper->setitemindex(matchingpaper(p));
    for (int d = 0; d < 9; ++d)
        rbStave[size_t(d)]->setChecked(std::abs(stave_ - standardstavesizes[size_t(d)]) < 0.001);
    updating_ = false;
    // Set after updating_ is cleared; orientationclicked does nothing when the chosen item already
    // agrees with the page. A square page counts as portrait.
    landscape_ = p.height < p.width;
    rgOrientation->setitemindex(landscape_ ? 1 : 0);
    if (sample) drawsample();
}

// Reads one box into the working values and returns 0, or a nonzero code when the text does not
// read, in which case the old value stays. Box numbers run from 1 to 10, where 10 is the stave and
// the others follow the order of the fields array; a number outside that range would index past
// it.
int TPageLayout2::updatesize(const QString &text, int box)
{
    if (box == 10) {
        double size = 0;
        if (!readstavesizetext(text.toStdString(), units(), size)) return 10;
        setstavesize(size);
        return 0;
    }
    double value = 0;
    if (const int bad = readnumber(text.toStdString(), value); bad != 0) return bad;
    if (units() == 1) value /= 25.4;
    // This order must agree with the numbers paired with the boxes in readboxes: 4 is the right
    // margin, 5 the bottom and 6 the left. The value is stored before any range test, which is
    // left to showlayout.
    double *fields[] = {&page_.width, &page_.height, &page_.topm, &page_.rightm, &page_.botm,
                        &page_.leftm, &page_.gutm,   &page_.headm, &page_.footm};
    *fields[box - 1] = value;
    return 0;
}

// Returns true only if every box read and the resulting layout is valid; OK relies on this to
// decide whether the dialog may close.
bool TPageLayout2::readboxes()
{
    typingtimer->stop();
    // The stave comes last for a reason: reading it runs setstavesize, and its showlayout refills
    // all the boxes from page_. Placed earlier, it would overwrite typed text not yet read.
    const std::pair<QLineEdit *, int> boxes[] = {{edTop, 3},    {edBottom, 5}, {edLeft, 6},   {edRight, 4},
                                                 {edLength, 2}, {edWidth, 1},  {edHeader, 8}, {edFooter, 9},
                                                 {edGutter, 7}, {edStave, 10}};
    const double limit = std::max(width(), height());
    bool allread = true;
    for (const auto &[edit, number] : boxes) {
        const int result = updatesize(edit->text(), number);
        double value = 0;
        const bool outside = result == 0 && number != 10 && readnumber(edit->text().toStdString(), value) == 0 &&
                             (value < 0 || value / factor() > limit);
        if (result != 0) allread = false;
        if (result != 0 || outside) showinfomessage(boxmessage);
    }
    // An invalid layout says so here and keeps what was typed.
    if (allread) showlayout(true);
    return allread && valid();
}

// Custom has no size of its own, so choosing it changes nothing. A standard paper is always set
// upright, the shorter side as width, and showlayout then moves the orientation group to match.
void TPageLayout2::paperclicked(int item)
{
    if (updating_ || item < 0 || item >= custompaper) return;
    const Tpapersize &p = standardpapersizes[size_t(item)];
    page_.width = std::min(p.width, p.height);
    page_.height = std::max(p.width, p.height);
    showlayout(true);
}

void TPageLayout2::orientationclicked(int item)
{
    // Acts only when the item disagrees with the page's present shape, so choosing the same
    // orientation twice does not turn the page back. A square page is left alone.
    if ((page_.width > page_.height && item == 0) || (page_.width < page_.height && item == 1)) {
        Tpagesetup turned = page_;
        swaporientation(turned, uint8_t(item));
        platform::setprinterlandscape(item == 1);
        page_ = turned;
        landscape_ = item == 1;
        showlayout(true);
    }
}

// Replaces the whole page setup with the one derived from the current printer, but only after the
// user has confirmed the warning.
void TPageLayout2::mostspace()
{
    const std::string text =
        "This button sets the paper size to the smallest margins that THIS printer can handle. It could give you "
        "problems later on trying to print on other printers which cannot handle the same margin settings.\nIt's "
        "not really a good idea to maximise like this: I recommend 0.5\" (13mm) margin on all sides for safety.\n\n"
        "Do you still wish to do this?";
    if (showmessagebox("Page margin change", text, mtwarning, mbyes | mbabort) != mryes) return;
    Tpagedata printer;
    printer.refreshfromprinter();
    Tpagesetup record{};
    pagesetupfromprinter(printer, record);
    // The record is turned when Landscape is selected, so the dialog's orientation survives the
    // replacement.
    if (rgOrientation->itemindex() == 1) swaporientation(record, 1);
    page_ = record;
    typingtimer->stop();
    showlayout(true);
}

void TPageLayout2::largest()
{
    // The calculation uses page_, and showlayout is about to refill the boxes, so a pending timed
    // read is cancelled.
    typingtimer->stop();
    const double size = score ? largeststavesize(*score, page_) : 0;
    // A result of 0 or less means no size could be worked out, and the present stave size is kept.
    if (size > 0) stave_ = size;
    showlayout(true);
}

// Goes back to the values the dialog was shown with; units are not part of what is restored.
void TPageLayout2::revert()
{
    page_ = savedpage_;
    stave_ = savedstave_;
    showlayout(true);
}

void TPageLayout2::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Taken after the caller's setters have run and before showlayout(true), because drawsample
    // already needs both saved values.
    savedpage_ = page_;
    savedstave_ = stave_;
    validating_ = true;
    // Stricter than setscoreloaded: there must also be a score with at least one object on its
    // staves, otherwise there is nothing to measure.
    bbLargest->setEnabled(scoreloaded_ && score && anystavehasobjects(*score, 1, score->stavecount));
    landscape_ = rgOrientation->itemindex() == 1;
    showlayout(true);
}

void TPageLayout2::resizeEvent(QResizeEvent *event)
{
    TKitDialog::resizeEvent(event);
    // Resizing before the dialog is visible draws nothing; showEvent makes the first drawing once
    // the saved values exist.
    if (isVisible()) drawsample();
}

void TPageLayout2::keyPressEvent(QKeyEvent *event)
{
    // Plain F5 redraws the sample; every other key goes on to the base class, so its own key
    // handling keeps working.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        drawsample();
        return;
    }
    TKitDialog::keyPressEvent(event);
}

// drawsample calls editcursor with false before it takes the score's picture; closing calls it
// with true. The hook may be unset, hence the test.
void TPageLayout2::done(int result)
{
    if (editcursor) editcursor(true);
    TKitDialog::done(result);
}

// Draws the page to scale, puts the score's picture in it at the size the new stave would give,
// marks what runs off the paper and adds the margin lines on top. Without a loaded score a fixed
// picture fills the label instead.
void TPageLayout2::drawsample()
{
    typingtimer->stop();
    const QColor area = tcolour(samplecolour);
    const Tpagesetup &p = page_;
    // The 24 pixels are the 12-pixel border on each side, matching the offset used when the image
    // is placed at the end.
    const int w = imSample->width() - 24, h = imSample->height() - 24;
    if (p.width <= 0 || p.height <= 0 || w <= 0 || h <= 0) {
        sample_ = QImage();
        imSample->setPixmap(QPixmap());
        return;
    }
    if (!scoreloaded_) {
        sample_ = QImage(QStringLiteral(":/resources/pictures/bmwood.png"));
        imSample->setPixmap(QPixmap::fromImage(sample_.scaled(imSample->size())));
        return;
    }
    const double aspect = p.width / p.height;
    // Takes the full height if the page then fits the width, otherwise the height that goes with
    // the full width. With 400 by 300 pixels and a page of 8.5 by 11, the height is 300, s is
    // about 27.27 pixels per inch and the paper is 232 pixels wide.
    const int ph = double(w) / h >= aspect ? h : rnd(w / aspect);
    const double s = ph / p.height;
    // Ratio of the new stave size to the one at opening. Going from 0.25 to 0.275 gives 1.1, so
    // music 7.5 inches wide is drawn 8.25 inches wide. An unset saved size falls back to 1.
    const double r = savedstave_ > 0 ? stave_ / savedstave_ : 1;
    // The image takes the full width w, not just the paper's, so there is room to show music
    // running past the right edge.
    sample_ = QImage(w, ph, QImage::Format_RGB32);
    sample_.fill(area);
    QPainter painter(&sample_);
    painter.fillRect(QRect(0, 0, rnd(s * p.width), rnd(s * p.height)), Qt::white);

    const Tpagesetup &o = savedpage_;
    const int top = rnd((p.topm + p.headm) * s) + 1;
    const int left = rnd(s * (p.leftm + p.gutm) + 1);
    // The music's extent comes from the saved page, not the edited one: changing margins moves the
    // picture, and only the stave ratio resizes it. This is how an overflow becomes visible.
    const int right = left + rnd(s * r * (o.width - o.leftm - o.rightm - o.gutm)) - 2;
    const int bottom = top + rnd(s * r * (o.height - o.topm - o.botm - o.footm - o.headm)) - 2;
    if (editcursor) editcursor(false);
    if (scorepicture) {
        const QImage music = scorepicture();
        if (!music.isNull() && right > left && bottom > top)
            painter.drawImage(QRect(left, top, right - left, bottom - top), music);
    }
    // Qt allows one active painter on an image, so this one ends before the pixels are edited and
    // the second painter starts.
    painter.end();

    // Music beyond the paper is shown darkened, its end torn.
    const int paperright = rnd(s * p.width);
    int cut = right;
    for (int y = std::max(0, rnd((p.topm + p.headm) * s)); y < std::min(bottom, sample_.height()); ++y) {
        for (int x = std::max(0, paperright); x < std::min(right, sample_.width()); ++x) {
            const QColor c = sample_.pixelColor(x, y);
            // Background pixels are skipped, so only the music's rectangle darkens: white 255
            // becomes 155, and channels below 100 stop at 0.
            if (c != area)
                sample_.setPixelColor(x, y, QColor(std::max(0, c.red() - 100), std::max(0, c.green() - 100),
                                                   std::max(0, c.blue() - 100)));
        }
        // Applies only when the music runs past the image itself. Each odd row picks a new cut
        // that clears 1 to 5 pixels at the right, and the even row after it reuses that cut, which
        // makes the ragged edge.
        if (sample_.width() < right) {
            if (y % 2 == 1) cut = sample_.width() - 1 - QRandomGenerator::global()->bounded(5);
            for (int x = std::max(0, cut); x < sample_.width(); ++x) sample_.setPixelColor(x, y, area);
        }
    }

    // The red lines are drawn after the darkening so that it cannot alter them. The header, footer
    // and gutter lines are left out when their width is 0, where they would add nothing to the
    // page or margin line.
    QPainter lines(&sample_);
    lines.setPen(QPen(Qt::red, 1));
    auto at = [s](double inches) { return rnd(inches * s); };
    const int pw = at(p.width), full = at(p.height);
    lines.drawLine(0, at(p.topm), pw, at(p.topm));
    if (p.headm > 0) lines.drawLine(0, at(p.topm + p.headm), pw, at(p.topm + p.headm));
    lines.drawLine(0, at(p.height - p.botm), pw, at(p.height - p.botm));
    if (p.footm > 0)
        lines.drawLine(at(p.leftm + p.gutm), at(p.height - p.botm - p.footm), at(p.width - p.leftm),
                       at(p.height - p.botm - p.footm));
    if (p.gutm > 0) lines.drawLine(at(p.gutm), 0, at(p.gutm), full);
    lines.drawLine(at(p.leftm + p.gutm), 0, at(p.leftm + p.gutm), full);
    lines.drawLine(at(p.width - p.rightm), 0, at(p.width - p.rightm), full);
    lines.end();

    QPixmap shown(imSample->size());
    shown.fill(area);
    QPainter onto(&shown);
    onto.drawImage(12, 12, sample_);
    onto.end();
    imSample->setPixmap(shown);
}

} // namespace sv
