/*
 * Asks how a score is to be printed as a folded booklet, previews one sheet and starts the run.
 * showbookletdialog sets the score, session, printer and page count before exec, because showing
 * the dialog runs FormActivate, which reads the saved settings, selects the printer and draws the
 * first preview. Measures pass between the methods in millimetres but live as text in the edit
 * fields, where cbUnits decides how measure and showmeasure convert them. bbPrintClick gathers the
 * controls into a Tbookletoptions, saves them and hands them to printbooklet, with drawlayout as
 * its callback.
 */
#include "print/ui/formbooklet.h"

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "platform/filenames.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "print/ui/pdfexport.h"
#include "services/colourlib.h"
#include "services/library1.h"
#include "services/myini.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/ui/explainhelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

// FormActivate reads and bbPrintClick writes the settings under this section name; with another
// name the values users have saved would no longer be found.
const char *const section = "Booklet";

// Windows colour values are 0x00BBGGRR.
QColor bgr(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// A PDF file holds both sides of every sheet in order, as a two-sided
// printer prints them: two passes would need two files.
bool twosided(const std::string &printer)
{
    return printercanduplex(printer) || printer == platform::pdfprintername;
}

} // namespace

// Builds the controls; the saved values, the printer list and the first preview come later, in
// FormActivate. The signals are connected last, so nothing done while building reaches a slot.
TFormBooklet::TFormBooklet(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Booklet printing"));
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left);

    auto *printer = new QGroupBox(QStringLiteral(" Printer "));
    auto *pl = new QGridLayout(printer);
    auto *namelabel = new QLabel(QStringLiteral("&Name"));
    cbprinters = new QComboBox;
    cbprinters->setMinimumContentsLength(24);
    namelabel->setBuddy(cbprinters);
    labduplexYN = new QLabel;
    LabPages = new QLabel(QStringLiteral("0"));
    LabOutputSheets = new QLabel(QStringLiteral("0"));
    pl->addWidget(namelabel, 0, 0);
    pl->addWidget(cbprinters, 0, 1, 1, 3);
    pl->addWidget(labduplexYN, 1, 0, 1, 4);
    pl->addWidget(new QLabel(QStringLiteral("Input pages:")), 2, 0);
    pl->addWidget(LabPages, 2, 1);
    pl->addWidget(new QLabel(QStringLiteral("Output sheets before folding:")), 2, 2);
    pl->addWidget(LabOutputSheets, 2, 3);
    left->addWidget(printer);

    auto *layout = new QGroupBox(QStringLiteral(" Layout Options "));
    auto *ll = new QGridLayout(layout);
    auto *unitslabel = new QLabel(QStringLiteral("&Units:"));
    cbUnits = new QComboBox;
    cbUnits->addItems({QStringLiteral("mm"), QStringLiteral("mils")});
    unitslabel->setBuddy(cbUnits);
    ll->addWidget(unitslabel, 0, 0);
    ll->addWidget(cbUnits, 0, 1);
    edGutterMin = new QLineEdit;
    edTopMarg = new QLineEdit;
    edOuterMargin = new QLineEdit;
    const char *captions[3] = {"&Min gutter", "T&op Margin", "Out&er Margin"};
    QLineEdit *edits[3] = {edGutterMin, edTopMarg, edOuterMargin};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(captions[i]));
        label->setBuddy(edits[i]);
        edits[i]->setMaximumWidth(80);
        unitlabels[i] = new QLabel(QStringLiteral("mm"));
        ll->addWidget(label, i + 1, 0);
        ll->addWidget(edits[i], i + 1, 1);
        ll->addWidget(unitlabels[i], i + 1, 2);
    }
    left->addWidget(layout);

    auto *printing = new QGroupBox(QStringLiteral(" Printing Options "));
    auto *ol = new QVBoxLayout(printing);
    rbDuplex = new QRadioButton(QStringLiteral("&Duplex"));
    rbbothinorder = new QRadioButton(QStringLiteral("Non duplex: Pass &1"));
    rbBackReverse = new QRadioButton(QStringLiteral("Non duplex: Pass &2"));
    rbTest = new QRadioButton(QStringLiteral("&Setup test"));
    cbReversedPages = new QCheckBox(QStringLiteral("Pass 2 &Reversed"));
    cbBoxedpages = new QCheckBox(QStringLiteral("&Layout boxes only"));
    // The four method buttons end up with the group box as their parent, so Qt lets only one of
    // them be checked at a time; printmethod relies on that.
    for (QWidget *w : std::initializer_list<QWidget *>{rbDuplex, rbbothinorder, rbBackReverse, rbTest,
                                                       cbReversedPages, cbBoxedpages})
        ol->addWidget(w);
    left->addWidget(printing);

    auto *weight = new QGroupBox(QStringLiteral(" Paper Weight "));
    auto *wl = new QVBoxLayout(weight);
    auto *weights = new QButtonGroup(this);
    const char *weightcaptions[4] = {"Light (&70gm)", "Standard (&80gm)", "Quality (&90gm)", "Thin card (1&00gm)"};
    for (int i = 0; i < 4; ++i) {
        paperweights[i] = new QRadioButton(QString::fromLatin1(weightcaptions[i]));
        weights->addButton(paperweights[i], i);
        wl->addWidget(paperweights[i]);
    }
    paperweights[1]->setChecked(true);
    left->addWidget(weight);

    auto *right = new QVBoxLayout;
    main->addLayout(right);
    MemoDescribe = new QPlainTextEdit;
    MemoDescribe->setReadOnly(true);
    MemoDescribe->setMaximumHeight(110);
    ImLayout = new QLabel;
    ImLayout->setFixedSize(360, 260);
    preview_ = QImage(360, 260, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    right->addWidget(MemoDescribe);
    right->addWidget(ImLayout);
    right->addStretch(1);
    auto *buttons = new QHBoxLayout;
    bbPrint = new QPushButton(QStringLiteral("&Print"));
    bbAbort = new QPushButton(QStringLiteral("&Close"));
    bbExplain = makeexplainbutton(this);
    buttons->addWidget(bbExplain);
    buttons->addStretch(1);
    buttons->addWidget(bbPrint);
    buttons->addWidget(bbAbort);
    right->addLayout(buttons);
    layoutfixed();
    explanations();

    // activated comes from the user's choice alone, so refilling the list in FormActivate does not
    // run cbprintersChange.
    connect(cbprinters, &QComboBox::activated, this, &TFormBooklet::cbprintersChange);
    // currentIndexChanged also fires when code sets the index, which is why cbUnitsChange looks at
    // activating_.
    connect(cbUnits, &QComboBox::currentIndexChanged, this, &TFormBooklet::cbUnitsChange);
    cbUnits->installEventFilter(this);
    // setChecked does not send clicked, so setprintmethod and setduplexable move the choice
    // without touching the description or the preview.
    connect(rbDuplex, &QRadioButton::clicked, this, &TFormBooklet::rbDuplexClick);
    connect(rbbothinorder, &QRadioButton::clicked, this, &TFormBooklet::rbbothinorderClick);
    connect(rbBackReverse, &QRadioButton::clicked, this, &TFormBooklet::rbBackReverseClick);
    connect(rbTest, &QRadioButton::clicked, this, &TFormBooklet::rbTestClick);
    connect(bbPrint, &QPushButton::clicked, this, &TFormBooklet::bbPrintClick);
    // Close (and Esc) end the dialog with the result 3 of the old forms.
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(3); });
}

void TFormBooklet::explanations()
{
    const std::pair<QWidget *, const char *> texts[] = {
        {cbprinters, "The printer the booklet goes to"},
        {cbUnits, "Whether the margins below are in millimetres or thousandths of an inch"},
        {edGutterMin, "The least space between the two pages of a side, at the fold; sheets further inside "
                      "the booklet come closer to it"},
        {edTopMarg, "The space above the pages"},
        {edOuterMargin, "The space between each page and the outer edge of the sheet"},
        {rbDuplex, "Print both sides of every sheet in one run (only for a printer that prints on both sides)"},
        {rbbothinorder, "Print the first sides of the sheets; put the paper back in and print Pass 2 for the others"},
        {rbBackReverse, "Print the second sides of the sheets whose first sides Pass 1 printed"},
        {rbTest, "Print two test sheets to find out how your printer takes the paper back for the second pass"},
        {cbReversedPages, "Print the second sides in reverse order, last sheet first"},
        {cbBoxedpages, "Print numbered boxes where the pages go, instead of the music, to check the layout"},
        {paperweights[0], "The thicker the paper, the further each sheet inside the booklet is moved towards the fold"},
        {ImLayout, "One sheet as it will be printed, with the fold down the middle"},
        {bbPrint, "Print the booklet by the method chosen"},
        {bbAbort, "Close this window"}};
    for (const auto &[widget, text] : texts) widget->setToolTip(QString::fromLatin1(text));
    for (int i = 1; i < 4; ++i) paperweights[i]->setToolTip(paperweights[0]->toolTip());
    // The explain mode finds controls by name.
    const std::pair<QWidget *, const char *> names[] = {
        {cbprinters, "cbprinters"}, {cbUnits, "cbUnits"},         {edGutterMin, "edGutterMin"},
        {edTopMarg, "edTopMarg"},   {edOuterMargin, "edOuterMargin"}, {rbDuplex, "rbDuplex"},
        {rbbothinorder, "rbbothinorder"}, {rbBackReverse, "rbBackReverse"}, {rbTest, "rbTest"},
        {cbReversedPages, "cbReversedPages"}, {cbBoxedpages, "cbBoxedpages"}, {ImLayout, "ImLayout"},
        {bbPrint, "bbPrint"}, {bbAbort, "bbAbort"}};
    // Nothing ties these strings to the members when compiling: after a member is renamed, its
    // control still answers to the name given here.
    for (const auto &[widget, name] : names) widget->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < 4; ++i) paperweights[i]->setObjectName(QStringLiteral("rgpaperwt%1").arg(i));
}

// SetFixedSize holds the dialog at the size its layout asks for, so the user cannot stretch it.
// layout() is null until the constructor has installed main, so this has to come after that.
void TFormBooklet::layoutfixed()
{
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Falls through to bmduplex, which is thus also the answer when no button is checked.
int TFormBooklet::printmethod() const
{
    if (rbbothinorder->isChecked()) return bmpass1;
    if (rbBackReverse->isChecked()) return bmpass2;
    if (rbTest->isChecked()) return bmtest;
    return bmduplex;
}

void TFormBooklet::setprintmethod(int method)
{
    QRadioButton *b = method == bmpass1 ? rbbothinorder : method == bmpass2 ? rbBackReverse
                                        : method == bmtest                  ? rbTest
                                                                            : rbDuplex;
    b->setChecked(true);
}

bool TFormBooklet::pass2reversed() const { return cbReversedPages->isChecked(); }
void TFormBooklet::setpass2reversed(bool on) { cbReversedPages->setChecked(on); }
bool TFormBooklet::boxesonly() const { return cbBoxedpages->isChecked(); }

double TFormBooklet::measure(const QLineEdit *edit, double fallback) const
{
    bool ok = false;
    double v = edit->text().trimmed().toDouble(&ok);
    if (!ok) v = 0;
    if (cbUnits->currentIndex() == 1) v /= 39.37;
    return v == 0 ? fallback : v;
}

// The inverse of measure, but mils are rounded to whole numbers: 8 mm is 314.96 mils, is shown as
// 315 and reads back as 8.001 mm. Code that needs the exact value has to hold it outside the
// field, as kept_ does.
void TFormBooklet::showmeasure(QLineEdit *edit, double mm)
{
    if (cbUnits->currentIndex() == 1)
        edit->setText(QString::number(std::lround(mm * 39.37)));
    else
        edit->setText(QString::number(mm, 'g', 6));
}

double TFormBooklet::mingutter() const { return measure(edGutterMin, 8); }
double TFormBooklet::topmargin() const { return measure(edTopMarg, 12); }
double TFormBooklet::outermargin() const { return measure(edOuterMargin, 8); }
void TFormBooklet::setmingutter(double mm) { showmeasure(edGutterMin, mm); }
void TFormBooklet::settopmargin(double mm) { showmeasure(edTopMarg, mm); }
void TFormBooklet::setoutermargin(double mm) { showmeasure(edOuterMargin, mm); }

// A sheet folded once carries four pages, so the count is rounded up: 10 pages take 3 sheets. The
// preview is not redrawn here; FormActivate draws it from pagecount_, so the count is set before
// the dialog is shown.
void TFormBooklet::setpagecount(int n)
{
    pagecount_ = n;
    LabPages->setText(QString::number(n));
    LabOutputSheets->setText(QString::number(divroundup(n, 4)));
}

// Notes the name and what the printer can do but does not select it; cbprintersChange and
// FormActivate do that.
void TFormBooklet::setprintername(const std::string &name)
{
    printername_ = name;
    setduplexable(twosided(name));
}

// On a two-sided printer Duplex is not only enabled but chosen, in place of the method picked
// before. FormActivate comes through here, so on such a printer a setprintmethod call made before
// the dialog is shown does not last.
void TFormBooklet::setduplexable(bool duplex)
{
    rbDuplex->setEnabled(duplex);
    labduplexYN->setText(duplex ? QStringLiteral("Printer can do duplex")
                                : QStringLiteral("Printer does not have duplex capability"));
    if (duplex) rbDuplex->setChecked(true);
}

// The two directions have resolutions of their own; both are 600 until FormActivate asks the
// printer.
int TFormBooklet::todevice(double mm, bool alongx) const { return bookletmmtodevice(mm, alongx ? dpix_ : dpiy_); }

Tbookletoptions TFormBooklet::options() const
{
    Tbookletoptions o;
    o.method = printmethod();
    o.pass2reversed = pass2reversed();
    o.boxesonly = boxesonly();
    o.mingutter = mingutter();
    o.topmargin = topmargin();
    o.outermargin = outermargin();
    for (int i = 0; i < 4; ++i)
        if (paperweights[i]->isChecked()) o.paperweight = i;
    return o;
}

// exec shows the dialog and so lands here: what FormActivate loads replaces values set earlier,
// while score, session and pagecount_ are left alone.
void TFormBooklet::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    FormActivate();
}

// The order matters: showmeasure looks at cbUnits, so the unit is set before the measures, and the
// printer is selected and turned to landscape before its metrics are read.
void TFormBooklet::FormActivate()
{
    // Setting cbUnits below would otherwise run cbUnitsChange, which fills the fields from kept_
    // before cbUnitsEnter has put the current measures there.
    activating_ = true;
    const std::string stored = readsettingstring(section, "Printer", defaultprinter);
    const int units = int(std::clamp<int64_t>(readsettingint(section, "Units", 0), 0, 1));
    cbUnits->setCurrentIndex(units);
    setpass2reversed(readsettingbool(section, "ReverseOrder", false));
    setmingutter(readsettingint(section, "Mingutter", 8000) / 1000.0);
    setoutermargin(readsettingint(section, "OuterMargin", 12000) / 1000.0);
    // Measures are stored as whole thousandths of a millimetre, 8000 for 8 mm. This one is held in
    // a variable too, because a field showing mils would round it.
    const double top = readsettingint(section, "TopMargin", 8000) / 1000.0;
    settopmargin(top);
    // The clamp keeps a stored number inside the four-element array: 7 would check the last
    // button.
    paperweights[std::clamp<int64_t>(readsettingint(section, "PaperWt", 1), 0, 3)]->setChecked(true);
    // The saved printer goes before the one given to showbookletdialog, unless the text read is
    // empty.
    if (!stored.empty()) printername_ = stored;

    cbprinters->clear();
    const std::vector<std::string> names = platform::printernames();
    for (const std::string &n : names) cbprinters->addItem(QString::fromStdString(n));
    if (std::find(names.begin(), names.end(), printername_) != names.end() &&
        printername_ != platform::currentprintername())
        platform::selectprinter(printername_);
    cbprinters->setCurrentIndex(platform::currentprinterindex());
    platform::setprinterlandscape(true);
    const platform::Pagemetrics m = platform::currentpagemetrics();
    // A printer that reports no resolution counts as 600 dots per inch, so todevice does not work
    // with zero.
    dpix_ = m.dpix > 0 ? m.dpix : 600;
    dpiy_ = m.dpiy > 0 ? m.dpiy : 600;
    setduplexable(twosided(printername_));
    setmingutter(8);
    setoutermargin(12);
    drawlayout(bookletpagecount(pagecount_), 1);
    // The box opens in millimetres: the measures are shown again in them,
    // from the millimetres themselves (a 315-mil gutter would otherwise read
    // as 315 mm, and a round trip through whole mils would show 8.001).
    cbUnits->setCurrentIndex(0);
    setmingutter(8);
    settopmargin(top);
    setoutermargin(12);
    for (QLabel *l : unitlabels) l->setText(QStringLiteral("mm"));
    rbBackReverse->setEnabled(pagecount_ >= 3);
    activating_ = false;
}

// The name and the duplex state follow the list at once. The list was filled when the dialog was
// shown, so the printer is looked up again before it is selected.
void TFormBooklet::cbprintersChange()
{
    const std::string name = cbprinters->currentText().toStdString();
    setprintername(name);
    if (platform::isprinterinstalled(name)) platform::selectprinter(name);
}

// Sees the event before cbUnits does, while the fields and the unit still agree. FocusIn covers
// arrival by keyboard, the mouse press a click on a box that already has the focus. The event is
// passed on, so the list still opens.
bool TFormBooklet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbUnits && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        cbUnitsEnter();
    return TKitDialog::eventFilter(watched, event);
}

void TFormBooklet::cbUnitsEnter()
{
    kept_[0] = mingutter();
    kept_[1] = topmargin();
    kept_[2] = outermargin();
}

// cbUnits shows the new unit here while the fields hold numbers in the old one; reading them now
// would take 8 mm for 8 mils, about 0.2 mm. They are rewritten from kept_ instead, so stepping
// back and forth with the keyboard starts from the same millimetres and adds no rounding.
void TFormBooklet::cbUnitsChange()
{
    if (activating_) return;
    setmingutter(kept_[0]);
    settopmargin(kept_[1]);
    setoutermargin(kept_[2]);
    for (QLabel *l : unitlabels) l->setText(cbUnits->currentText());
}

void TFormBooklet::rbDuplexClick()
{
    MemoDescribe->setPlainText(QStringLiteral(
        "Duplex (double-sided printing) is the simplest method of all if your printer supports it. The printer "
        "prints double sided documents ready to be folded into a booklet."));
    // The outermost sheet is shown: the last page of the booklet lies to the left of page 1.
    drawlayout(bookletpagecount(pagecount_), 1);
}

void TFormBooklet::rbbothinorderClick()
{
    MemoDescribe->setPlainText(QStringLiteral(
        "If your printer does not enable double-sided printing (\"duplex\") then you must put the documents through "
        "in two passes. This creates the first pass. When done you can put the paper back in the printer to do the "
        "second side."));
    drawlayout(bookletpagecount(pagecount_), 1);
}

void TFormBooklet::rbBackReverseClick()
{
    MemoDescribe->setPlainText(
        QStringLiteral("This creates the second side of the score whose first sides you printed with the 'Pass 1' above."));
    drawlayout(bookletpagecount(pagecount_), 1);
}

void TFormBooklet::rbTestClick()
{
    MemoDescribe->setPlainText(QStringLiteral(
        "A test of an 8-page document, to test the creation in two passes as above.\nYou may need to test this the "
        "\"Reversed pass 2\" option set to see what works for your printer.\nPress print to start."));
    // The test has eight pages whatever the length of the score, so its outer sheet pairs 8 with
    // 1.
    drawlayout(8, 1);
}

// Draws one landscape sheet into preview_ and from there onto ImLayout. It serves the method
// buttons and, through the callback in bbPrintClick, the print run.
void TFormBooklet::drawlayout(int leftpage, int rightpage)
{
    platform::setprinterlandscape(true);
    const platform::Pagemetrics m = platform::currentpagemetrics();
    // Without a paper size the divisions below would be by zero; the picture shown before stays.
    if (m.physicalwidth <= 0 || m.physicalheight <= 0) return;
    const int rightmargin = m.physicalwidth - m.printablewidth - m.offsetx;
    const int bottommargin = m.physicalheight - m.printableheight - m.offsety;
    int w = ImLayout->width(), h = ImLayout->height();
    const double scale = std::min(double(h) / m.physicalheight, double(w) / (m.physicalwidth / 2.0));
    // The whole landscape sheet fits the picture box, in its own shape.
    if (double(w) / h > double(m.physicalwidth) / m.physicalheight)
        w = 2 * int(std::lround(h * double(m.physicalwidth) / m.physicalheight / 2));
    else
        h = int(std::lround(w * double(m.physicalheight) / m.physicalwidth));
    // A sheet 4 wide to 3 high keeps the height of the 360 by 260 box and becomes 2 * round(173.3)
    // = 346 wide, an even number that the fold halves exactly. A sheet of 297 by 210 keeps the
    // width and becomes 360 by 255. The minimum of 1 avoids a null image, which cannot be painted
    // on.
    preview_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    preview_.fill(Qt::white);
    QPainter p(&preview_);
    const QRect box(QPoint(int(std::lround(scale * bottommargin)), int(std::lround(scale * m.offsetx))),
                    QPoint(w - 1 - int(std::lround(scale * m.offsety)), h - 1 - int(std::lround(scale * rightmargin))));
    // Blue, since the blue byte is the high one; the fold line below is red.
    p.setPen(bgr(0xFF0000));
    p.drawRect(box);
    QPen fold(bgr(0x0000FF));
    fold.setDashPattern({5, 5});
    p.setPen(fold);
    p.drawLine(w / 2, 0, w / 2, h);
    QFont font(QStringLiteral("Georgia"));
    font.setPointSize(40);
    font.setItalic(true);
    p.setFont(font);
    // A number outside 1 to pagecount_ has no page in the score and gets the second grey: with a
    // score of 3 pages, the 8 of the test sheet does.
    auto number = [&](int page, const QRect &part) {
        p.setPen(bgr(page >= 1 && page <= pagecount_ ? 0x808080 : lightencolour(0xC0C0C0, 0.5)));
        p.drawText(part, Qt::AlignCenter, QString::number(page));
    };
    number(leftpage, QRect(QPoint(box.left(), box.top()), QPoint(w / 2, box.bottom())));
    number(rightpage, QRect(QPoint(w / 2, box.top()), QPoint(box.right(), box.bottom())));
    p.end();
    ImLayout->setPixmap(QPixmap::fromImage(preview_));
}

// The choices are saved before anything can stop the print, so they are kept even without a score
// or when no file name is given.
void TFormBooklet::bbPrintClick()
{
    const Tbookletoptions o = options();
    writesettingstring(section, "Printer", printername_);
    writesettingint(section, "Units", cbUnits->currentIndex());
    writesettingbool(section, "ReverseOrder", o.pass2reversed);
    // Multiplied to match the division in FormActivate: 8 mm is written as 8000, and 315 mils as
    // 8001.
    writesettingint(section, "Mingutter", int32_t(std::lround(o.mingutter * 1000)));
    writesettingint(section, "OuterMargin", int32_t(std::lround(o.outermargin * 1000)));
    writesettingint(section, "TopMargin", int32_t(std::lround(o.topmargin * 1000)));
    writesettingint(section, "PaperWt", o.paperweight);
    if (!score || !session) return;
    // The PDF printer writes a file: the user names it, as for any print to it.
    const bool tofile = platform::currentprintername() == platform::pdfprintername &&
                        platform::printeroutputfile().empty();
    // An output file that is already set is used without asking. The name dialog starts in
    // filedirectory if that folder still exists, otherwise in the documents folder.
    if (tofile) {
        const std::string folder = !filedirectory.empty() && QDir(platform::filenametext(filedirectory)).exists()
                                       ? filedirectory
                                       : platform::documentsfolderpath();
        const std::string file = pdfnamedialog(this, "Booklet.pdf", folder);
        if (file.empty()) return;
        platform::setprinteroutputfile(file);
    }
    // A named object rather than a temporary: it lives until the function returns and so spans the
    // whole of printbooklet. It is told whether this click set the file name.
    const platform::Tprintfileforone forget{tofile};
    printbooklet(*score, *session, o, pagecount_, [this](int l, int r) { drawlayout(l, r); });
}

// The form keeps bare pointers to score and session; exec returns only when the dialog has closed,
// so the caller's objects outlast them. The name and the page count are set first because
// FormActivate uses both during exec.
void showbookletdialog(Tscore &score, const Tsession &session, const std::string &printername, int pagecount,
                       QWidget *owner)
{
    TFormBooklet form(owner);
    form.score = &score;
    form.session = &session;
    form.setprintername(printername);
    form.setpagecount(pagecount);
    form.exec();
}

} // namespace sv
