/*
 * Shows the print dialog and passes the user's choice on to a print job, a booklet or a PDF file.
 * printpages checks that there is a printer, askprintchoice presets and runs the form, and after
 * OK the controls are copied into a Tprintchoice for runprintjob. The Booklet and PDF buttons do
 * their work from inside the dialog, and PDF then ends it as a cancel. The controls themselves
 * hold the choice, the setters refresh the status line, and filling_ marks changes that code
 * makes, so that they are not taken for the user's.
 */
#include "print/ui/formprint.h"

#include "model/common.h"
#include "model/score.h"
#include "model/session.h"
#include "platform/printer.h"
#include "print/printrun.h"
#include "print/ui/formbooklet.h"
#include "print/ui/pdfexport.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

namespace {

// Empty text, text that is not a whole number and a number too large for int all read as 0.
int number(const QLineEdit *e)
{
    bool ok = false;
    const int v = e->text().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

QImage TFormPrint::collatepicture(int index)
{
    // Sheets of a three-page score as they come out of the printer.
    const bool uncollated = index & 1, reverse = index & 2, odd = index & 4, even = index & 8;
    // Index 7 is 1 + 2 + 4, uncollated, reversed and odd only: the order 1, 3 is turned into 3, 1
    // and the sheets are 3, 3, 1, 1. Two copies are drawn whatever number is asked for.
    std::vector<int> order;
    for (int p = 1; p <= 3; ++p)
        if (!(odd && p % 2 == 0) && !(even && p % 2 != 0)) order.push_back(p);
    if (reverse) std::reverse(order.begin(), order.end());
    std::vector<int> sheets;
    // Uncollated puts the copies of a page side by side, 1 1 2 2 3 3; collated repeats the whole
    // set, 1 2 3 1 2 3.
    if (uncollated) {
        for (int p : order) sheets.insert(sheets.end(), {p, p});
    } else {
        for (int copy = 0; copy < 2; ++copy) sheets.insert(sheets.end(), order.begin(), order.end());
    }
    QImage image(112, 54, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    // Six sheets are set 100 / 6 = 16 pixels apart, so the last ends at 4 + 5 * 16 + 14 = 98,
    // inside the width of 112; four or two sheets stop at 18. With both the odd and the even bit
    // set no sheet is left, and the test avoids a division by zero.
    const int step = sheets.empty() ? 0 : std::min(18, 100 / static_cast<int>(sheets.size()));
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QRect sheet(4 + static_cast<int>(i) * step, 8 + static_cast<int>(i % 2) * 4, 14, 36);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(sheet);
        p.drawText(sheet, Qt::AlignCenter, QString::number(sheets[i]));
    }
    return image;
}

TFormPrint::TFormPrint(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Print"));
    auto *main = new QVBoxLayout(this);

    auto *printer = new QGroupBox(QStringLiteral(" Printer "));
    auto *pl = new QHBoxLayout(printer);
    auto *namelabel = new QLabel(QStringLiteral("&Name"));
    cbPrinters = new QComboBox;
    namelabel->setBuddy(cbPrinters);
    butProperties = new QPushButton(QStringLiteral("&Properties"));
    pl->addWidget(namelabel);
    pl->addWidget(cbPrinters, 1);
    pl->addWidget(butProperties);
    main->addWidget(printer);

    auto *middle = new QHBoxLayout;
    auto *range = new QGroupBox(QStringLiteral(" Print Range "));
    auto *rl = new QGridLayout(range);
    // These three buttons share one group box and the parity buttons share another, so Qt keeps
    // the two choices apart and lets one button be checked in each.
    rbAll = new QRadioButton(QStringLiteral("&All"));
    rbCurrent = new QRadioButton(QStringLiteral("Curr&ent Page only"));
    rbrange = new QRadioButton(QStringLiteral("Pa&ges"));
    edFrom = new QLineEdit;
    Edto = new QLineEdit;
    auto *fromlabel = new QLabel(QStringLiteral("&from:"));
    auto *tolabel = new QLabel(QStringLiteral("&to:"));
    fromlabel->setBuddy(edFrom);
    tolabel->setBuddy(Edto);
    rl->addWidget(rbAll, 0, 0, 1, 4);
    rl->addWidget(rbCurrent, 1, 0, 1, 4);
    rl->addWidget(rbrange, 2, 0);
    rl->addWidget(fromlabel, 2, 1);
    rl->addWidget(edFrom, 2, 2);
    rl->addWidget(tolabel, 2, 3);
    rl->addWidget(Edto, 2, 4);
    middle->addWidget(range);

    auto *copiesbox = new QGroupBox(QStringLiteral(" Copies "));
    auto *cl = new QGridLayout(copiesbox);
    auto *copieslabel = new QLabel(QStringLiteral("Number of &copies:"));
    secopies = new QSpinBox;
    // The spin box pulls a value set by code into this range, so copies() is at least 1 and
    // setcopies(0) gives 1.
    secopies->setRange(1, 9999);
    copieslabel->setBuddy(secopies);
    imcollate = new QLabel;
    imcollate->setFixedSize(112, 54);
    cl->addWidget(copieslabel, 0, 0);
    cl->addWidget(secopies, 0, 1);
    cl->addWidget(imcollate, 1, 0, 1, 2);
    middle->addWidget(copiesbox);
    main->addLayout(middle);

    auto *lower = new QHBoxLayout;
    auto *parity = new QGroupBox(QStringLiteral(" Print Page Numbers "));
    auto *yl = new QVBoxLayout(parity);
    rbevenodd = new QRadioButton(QStringLiteral("Both odd and e&ven"));
    rbEven = new QRadioButton(QStringLiteral("E&ven only"));
    rbodd = new QRadioButton(QStringLiteral("Odd onl&y"));
    for (QRadioButton *b : {rbevenodd, rbEven, rbodd}) yl->addWidget(b);
    lower->addWidget(parity);
    auto *tray = new QGroupBox(QStringLiteral(" Output tray "));
    auto *tl = new QVBoxLayout(tray);
    cbCollate = new QCheckBox(QStringLiteral("C&ollate"));
    cbReversed = new QCheckBox(QStringLiteral("&Reverse Order"));
    tl->addWidget(cbCollate);
    tl->addWidget(cbReversed);
    lower->addWidget(tray);
    main->addLayout(lower);

    auto *panel = new QFrame;
    auto *panellayout = new QVBoxLayout(panel);
    lab_ostatus = new QLabel;
    lab_ostatus->setWordWrap(true);
    QFont bold = lab_ostatus->font();
    bold.setBold(true);
    lab_ostatus->setFont(bold);
    panellayout->addWidget(lab_ostatus);
    main->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    bbBooklet = new QPushButton(QStringLiteral("&Booklet"));
    bbPDF = new QPushButton(QStringLiteral("P&DF"));
    bbOK = new QPushButton(QStringLiteral("O&K"));
    bbCancel = new QPushButton(QStringLiteral("Cance&l"));
    buttons->addWidget(bbBooklet);
    buttons->addWidget(bbPDF);
    buttons->addStretch(1);
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    main->addLayout(buttons);
    bbOK->setDefault(true);

    // Digits and backspace only, as typed.
    edFrom->installEventFilter(this);
    Edto->installEventFilter(this);

    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbCollate, &QCheckBox::clicked, this, &TFormPrint::cbCollateClick);
    connect(cbReversed, &QCheckBox::clicked, this, &TFormPrint::cbReversedClick);
    connect(secopies, &QSpinBox::valueChanged, this, &TFormPrint::secopiesChange);
    for (QRadioButton *b : {rbevenodd, rbEven, rbodd}) connect(b, &QRadioButton::clicked, this, &TFormPrint::rbevenoddClick);
    connect(rbAll, &QRadioButton::clicked, this, &TFormPrint::rbAllClick);
    connect(rbrange, &QRadioButton::clicked, this, &TFormPrint::rbAllClick);
    connect(rbCurrent, &QRadioButton::clicked, this, &TFormPrint::rbCurrentClick);
    // textEdited comes from typing alone, so the setText calls in setrangekind do not switch the
    // choice to Pages.
    connect(edFrom, &QLineEdit::textEdited, this, &TFormPrint::edFromChange);
    connect(Edto, &QLineEdit::textEdited, this, &TFormPrint::EdtoChange);
    connect(cbPrinters, &QComboBox::activated, this, &TFormPrint::cbPrintersChange);
    connect(butProperties, &QPushButton::clicked, this, &TFormPrint::butPropertiesClick);
    connect(bbBooklet, &QPushButton::clicked, this, &TFormPrint::bbBookletClick);
    connect(bbPDF, &QPushButton::clicked, this, &TFormPrint::bbPDFClick);
}

int TFormPrint::printerindex() const { return cbPrinters->currentIndex(); }
int TFormPrint::copies() const { return secopies->value(); }

void TFormPrint::setcopies(int n)
{
    // setValue sends valueChanged, which secopiesChange ignores while filling_ is on. The old
    // state is put back rather than cleared, so a call made while it is already on does not end it
    // early.
    const bool keep = filling_;
    filling_ = true;
    secopies->setValue(n);
    filling_ = keep;
    // A single page has no order to reverse, so the box is greyed while only the current page is
    // chosen.
    cbReversed->setEnabled(rangekind() != 1);
    updatecollateimage();
}

bool TFormPrint::collate() const { return cbCollate->isChecked(); }
void TFormPrint::setcollate(bool on)
{
    cbCollate->setChecked(on);
    updatecollateimage();
}
bool TFormPrint::reversed() const { return cbReversed->isChecked(); }
void TFormPrint::setreversed(bool on)
{
    cbReversed->setChecked(on);
    updatecollateimage();
}

// 0 is all pages, 1 the current page and 2 the typed range; with no button checked the answer is
// 0.
int TFormPrint::rangekind() const
{
    if (rbCurrent->isChecked()) return 1;
    if (rbrange->isChecked()) return 2;
    return 0;
}

// Checks the button and fills both edits from firstpagefield, lastpagefield or currentpagefield,
// which therefore have to be set first. A value other than 1 or 2 means all pages.
void TFormPrint::setrangekind(int k)
{
    const bool keep = filling_;
    filling_ = true;
    switch (k) {
    case 1:
        rbCurrent->setChecked(true);
        edFrom->setText(QString::number(currentpagefield));
        Edto->setText(QString::number(currentpagefield));
        break;
    case 2:
        rbrange->setChecked(true);
        setfrompage(firstpagefield);
        settopage(lastpagefield);
        break;
    default:
        rbAll->setChecked(true);
        edFrom->setText(QString::number(firstpagefield));
        Edto->setText(QString::number(lastpagefield));
        break;
    }
    filling_ = keep;
    rbEven->setEnabled(k != 1);
    rbodd->setEnabled(k != 1);
    // One page leaves no odd or even choice, so parity goes back to both while the other two
    // buttons are greyed. The call below then draws the picture for the settled state.
    if (k == 1) rbevenodd->setChecked(true);
    updatecollateimage();
}

int TFormPrint::frompage() const { return number(edFrom); }
void TFormPrint::setfrompage(int n)
{
    edFrom->setText(QString::number(n));
    updatestatus();
}
int TFormPrint::topage() const { return number(Edto); }
void TFormPrint::settopage(int n)
{
    Edto->setText(QString::number(n));
    updatestatus();
}

// The values work as bits: 1 is odd, 2 is even and 3 is both. 0 means no button is checked yet.
int TFormPrint::pageparity() const
{
    if (rbevenodd->isChecked()) return 3;
    if (rbodd->isChecked()) return 1;
    if (rbEven->isChecked()) return 2;
    return 0;
}

// A value other than 1 or 2 selects both: FormActivate passes 0, and pageparity() then answers 3.
void TFormPrint::setpageparity(int p)
{
    if (p == 1) rbodd->setChecked(true);
    else if (p == 2) rbEven->setChecked(true);
    else rbevenodd->setChecked(true);
    updatestatus();
}

// Adds up the bits collatepicture takes apart: 1 uncollated, 2 reversed, 4 odd only, 8 even only.
// A single copy has nothing to collate, so the first bit stays 0 for it. The status line is
// refreshed as well, so callers need no second call.
void TFormPrint::updatecollateimage()
{
    collateindex_ = ((copies() >= 2 && !collate()) ? 1 : 0) + (reversed() ? 2 : 0) + (pageparity() == 1 ? 4 : 0) +
                    (pageparity() == 2 ? 8 : 0);
    imcollate->setPixmap(QPixmap::fromImage(collatepicture(collateindex_)));
    updatestatus();
}

QString TFormPrint::statustext() const
{
    Tprintchoice c;
    c.copies = copies();
    c.rangekind = rangekind();
    c.currentpage = currentpagefield;
    c.frompage = frompage();
    c.topage = topage();
    c.collate = collate();
    c.reversed = reversed();
    c.parity = pageparity();
    return toqstring(printstatustext(c));
}

void TFormPrint::updatestatus() { lab_ostatus->setText(statustext()); }

void TFormPrint::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    FormActivate();
}

// Runs when exec shows the form, after askprintchoice has set it up: parity and copies are reset
// here, while collate, order and range stay as given.
void TFormPrint::FormActivate()
{
    cbPrinters->clear();
    for (const std::string &name : platform::printernames()) cbPrinters->addItem(QString::fromStdString(name));
    cbPrinters->setCurrentIndex(platform::currentprinterindex());
    setpageparity(0);
    setcopies(1);
    updatestatus();
}

// The box already has this state; setting it again is a way to redraw the picture and the status.
void TFormPrint::cbCollateClick() { setcollate(collate()); }
void TFormPrint::cbReversedClick() { setreversed(reversed()); }
void TFormPrint::secopiesChange()
{
    if (!filling_) setcopies(copies());
}
void TFormPrint::rbevenoddClick()
{
    setpageparity(pageparity());
    updatecollateimage();
}
void TFormPrint::rbAllClick() { updatestatus(); }
void TFormPrint::rbCurrentClick() { updatestatus(); }

void TFormPrint::edFromChange()
{
    if (filling_) return;
    rbrange->setChecked(true);
    updatestatus();
}

void TFormPrint::EdtoChange() { edFromChange(); }

// The message takes the place of the status line until the next updatestatus. The printer is not
// selected here; the choice leaves the dialog through printerindex().
void TFormPrint::cbPrintersChange()
{
    lab_ostatus->setText(toqstring(loadstr(platform::printerlandscape() ? 20063 : 20062)));
}

void TFormPrint::butPropertiesClick()
{
    // The listed printer is selected first, so that the properties are opened for it. The index is
    // checked against a fresh list of names, and it is -1 when the box is empty.
    const std::vector<std::string> names = platform::printernames();
    const int i = printerindex();
    if (i >= 0 && i < static_cast<int>(names.size())) platform::selectprinter(names[i]);
    platform::editprinterproperties(this);
}

// Opens over this dialog, which is still there afterwards. lastpagefield serves as the page count
// because pages are numbered from 1.
void TFormPrint::bbBookletClick()
{
    if (score && session)
        showbookletdialog(*score, *session, cbPrinters->currentText().toStdString(), lastpagefield, this);
}

void TFormPrint::bbPDFClick()
{
    // savepagesaspdf takes neither copies nor parity, so a choice of several copies, or of odd or
    // even pages alone, has to be confirmed before it is dropped. An answer other than yes goes
    // back to the dialog.
    if ((copies() > 1 || pageparity() == 1 || pageparity() == 2)
        && showmessagebox(loadstr(msgcreatingpdffile), loadstr(msgonecopyquestion), mtwarning, mbyes | mbabort)
               != mryes)
        return;
    // In a score of 12 pages All gives 1 to 12, the current page 5 gives 5 to 5, and Pages gives
    // the two numbers in the edits.
    int first = 1, last = lastpagefield;
    if (rangekind() == 1) first = last = currentpagefield;
    else if (rangekind() == 2) {
        first = frompage();
        last = topage();
    }
    if (showmessagebox(loadstr(msgcreatepdf), pdfrangequestion(first, last, lastpagefield), mtconfirmation,
                       mbyes | mbno)
        != mryes)
        return;
    if (score && session) savepagesaspdf(*score, *session, this, path, first, last);
    // Ending as a cancel makes askprintchoice return false, so no print on paper follows the file.
    reject();
}

bool TFormPrint::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key. Keys without text, such as the arrows, get through, as do
    // backspace and 0 to 9; isDigit also accepts the digits of other scripts, hence the limit of
    // 128.
    if ((watched == edFrom || watched == Edto) && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text != QStringLiteral("\b") && !(text.size() == 1 && text[0].isDigit() &&
                                                                  text[0].unicode() < 128))
            return true;
    }
    // Entering the from field is enough to choose Pages; Edto does so once something is typed in
    // it.
    if (watched == edFrom && event->type() == QEvent::FocusIn && !filling_) {
        rbrange->setChecked(true);
        updatestatus();
    }
    return TKitDialog::eventFilter(watched, event);
}

// c is written only after OK. After a cancel or a PDF it is left alone and the result is false.
bool askprintchoice(Tscore &score, const Tsession &session, const std::string &path, int currentpage,
                    Tprintchoice &c, QWidget *owner)
{
    TFormPrint form(owner);
    form.path = path;
    form.score = &score;
    form.session = &session;
    // The three page fields come before setrangekind, which copies them into the edits.
    form.firstpagefield = 1;
    form.lastpagefield = score.scorepagecount;
    form.currentpagefield = currentpage;
    form.setcopies(1);
    form.setcollate(true);
    form.setreversed(false);
    form.setfrompage(1);
    form.settopage(score.scorepagecount);
    form.setrangekind(0);
    if (form.exec() != QDialog::Accepted) return false;
    c.printerindex = form.printerindex();
    c.copies = form.copies();
    c.collate = form.collate();
    c.reversed = form.reversed();
    c.rangekind = form.rangekind();
    c.frompage = form.frompage();
    c.topage = form.topage();
    c.parity = form.pageparity();
    c.currentpage = currentpage;
    c.pagecount = score.scorepagecount;
    return true;
}

// Without a printer the dialog does not open at all. After OK the job gets the choice and the file
// name without its folder: "scores/trio.abc" gives "trio.abc".
void printpages(Tscore &score, const Tsession &session, const std::string &path, int currentpage,
                QWidget *owner)
{
    if (noprinter()) {
        showmessagebox(loadstr(msgnoprinter), loadstr(msgnoprinterdriver), mterror, mbok);
        return;
    }
    Tprintchoice c;
    if (!askprintchoice(score, session, path, currentpage, c, owner)) return;
    runprintjob(score, session, c, QFileInfo(QString::fromStdString(path)).fileName().toStdString());
}

} // namespace sv
