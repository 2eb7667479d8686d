/*
 * Builds the About dialog, with its Program and System pages, and a separate window showing an
 * explanation read from a resource. The About constructor lays out the widgets and fills the
 * version texts handed to it, while the system name and memory figures wait for FormActivate,
 * which showEvent calls at every show. The logo and the version label are plain labels, so their
 * clicks come through eventFilter, which leads on to the message boxes.
 */
#include "dialogs/aboutbox.h"

#include "platform/process.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/osversion.h"
#include "services/programsettings.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

namespace {

// Local to this file and used only in the message of versionlabelClick, so changing it alters no
// reading or writing of files.
constexpr int fileformatgeneration = 801;

// Painted anew at each call; the constructor uses it once at full size and once scaled down. A
// pixmap needs the QApplication to exist first.
QPixmap logo()
{
    QPixmap p(64, 64);
    p.fill(QColor(0x80, 0x00, 0x00));
    QPainter painter(&p);
    painter.setPen(Qt::white);
    QFont f(QStringLiteral("Times New Roman"));
    // A size in pixels, not points, keeps the letters in proportion to the 64 pixel square at
    // every screen resolution.
    f.setPixelSize(30);
    f.setBold(true);
    f.setItalic(true);
    painter.setFont(f);
    painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("SV"));
    return p;
}

// The loaded string serves as a printf format with one argument, so the only conversion it may
// hold is a single %s. Results longer than 511 bytes are cut.
std::string filled(int number, const std::string &value)
{
    char text[512];
    std::snprintf(text, sizeof text, loadstr(number).c_str(), value.c_str());
    return text;
}

} // namespace

std::string megabytestext(uint64_t bytes)
{
    // Counts tenths of a megabyte in whole numbers; adding 524288, half the divisor, rounds to the
    // nearest tenth. 1610612736 bytes give 15360 tenths, shown as "1,536.0 MB".
    const uint64_t tenths = (bytes * 10 + 524288) / 1048576;
    std::string whole = std::to_string(tenths / 10);
    // Commas go in from the right, so an insertion does not shift the places still to come:
    // "1234567" becomes "1234,567", then "1,234,567". The test i > 0 keeps "536" from getting a
    // leading comma.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(size_t(i), ",");
    return whole + "." + std::to_string(tenths % 10) + " MB";
}

TAboutBox::TAboutBox(const Taboutversions &versions, int page, QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    aboutImage = new QLabel(this);
    aboutImage->setPixmap(logo());
    aboutImage->setFrameStyle(QFrame::Panel | QFrame::Raised);
    aboutImage->setLineWidth(2);
    // A QLabel has no clicked signal; the filter lets the dialog see its mouse events.
    aboutImage->installEventFilter(this);

    PageControl1 = new QTabWidget(this);
    auto *program = new QWidget;
    auto *name = new QLabel(QStringLiteral("Scorevane"), program);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPixelSize(24);
    big.setBold(true);
    big.setItalic(true);
    name->setFont(big);
    name->setStyleSheet(QStringLiteral("color: red"));
    auto *platforms =
        new QLabel(QStringLiteral("for Windows 95, 98, ME, XP, Vista, Windows 7 and whatever comes out next..."), program);
    platforms->setWordWrap(true);
    versionlabel = new QLabel(toqstring(filled(1, versions.versionlabel)), program);
    QFont bold = versionlabel->font();
    bold.setBold(true);
    versionlabel->setFont(bold);
    versionlabel->installEventFilter(this);
    memo = new QPlainTextEdit(program);
    memo->setReadOnly(true);
    QStringList lines{QStringLiteral("Scorevane"), toqstring(filled(2, "27 Dec 2010")),
                      toqstring(versions.internalversiontext), toqstring(versions.engineversiontext)};
    if (!versions.learnedfiletext.empty()) lines << toqstring(versions.learnedfiletext);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    // Counts the entries, not the lines as displayed. There are four without the learned file
    // text, so the bar appears just when that text is given.
    memo->setVerticalScrollBarPolicy(lines.size() >= 5 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    smalllogo = new QLabel(program);
    smalllogo->setPixmap(logo().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *pl = new QVBoxLayout(program);
    auto *heading = new QHBoxLayout;
    heading->addWidget(name);
    heading->addStretch();
    heading->addWidget(smalllogo, 0, Qt::AlignTop);
    pl->addLayout(heading);
    pl->addWidget(platforms);
    pl->addWidget(versionlabel);
    pl->addWidget(memo);
    PageControl1->addTab(program, QStringLiteral("&Program"));

    auto *system = new QWidget;
    // This label and the two memory labels stay empty until FormActivate fills them.
    labwindows = new QLabel(system);
    labwindows->setWordWrap(true);
    labtotal = new QLabel(system);
    labavailable = new QLabel(system);
    auto *sl = new QVBoxLayout(system);
    sl->addWidget(new QLabel(QStringLiteral("Windows Version:"), system));
    sl->addWidget(labwindows);
    sl->addWidget(labtotal);
    sl->addWidget(labavailable);
    sl->addStretch();
    PageControl1->addTab(system, QStringLiteral("&System"));
    // Any page number other than 1 opens the Program page.
    PageControl1->setCurrentIndex(page == 1 ? 1 : 0);
    // The chosen page's tab reads in bold.
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));

    auto *rights = new QLabel(toqstring(filled(3, "Scorevane")), this);
    rights->setWordWrap(true);
    rights->setStyleSheet(QStringLiteral("color: purple; font-size: 8pt"));
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setDefault(true);
    bbOK->setToolTip(QStringLiteral("Leave this screen"));
    bbExplain = new QPushButton(QStringLiteral("Explain"), this);
    bbExplain->setObjectName(QStringLiteral("bbExplain"));
    bbExplain->setToolTip(QStringLiteral("Press this button twice for an explanation of its function"));
    // Closes with 1, the value of QDialog::Accepted, whereas Escape goes through reject and gives
    // 0.
    QObject::connect(bbOK, &QPushButton::clicked, this, [this] { done(1); });
    QObject::connect(bbExplain, &QPushButton::clicked, this, [this] { bbExplainClick(); });

    auto *top = new QHBoxLayout;
    top->addWidget(aboutImage, 0, Qt::AlignTop);
    top->addWidget(PageControl1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbExplain);
    buttons->addWidget(bbOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rights);
    layout->addLayout(buttons);
    resize(520, 380);
}

// Reads the figures afresh at each call, so the available memory is that of the latest show and
// not of the construction.
void TAboutBox::FormActivate()
{
    labwindows->setText(toqstring(windowsversionname()));
    const platform::Memoryfigures m = platform::memoryfigures();
    labtotal->setText(QStringLiteral("Total physical memory ") + toqstring(megabytestext(m.totalphysical)));
    labavailable->setText(QStringLiteral("Available now ") + toqstring(megabytestext(m.availablephysical)));
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the event, so the labels already have their texts when
    // the box appears.
    FormActivate();
    TKitDialog::showEvent(event);
    // The box in the program's plain dialog colour, its pages in the frame's.
    setwidgetcolour(this, defaultformcolour);
    // Set after the box's colour, so that the pages' own colour is the last one applied to them.
    setwidgetcolour(PageControl1, dialogcolour(mainformcolour));
}

void TAboutBox::aboutImageClick() { showmessagebox("Tollanby Software", loadstr(msgcompanylogo), mtinformation, mbok); }

void TAboutBox::versionlabelClick()
{
    showmessagebox("Scorevane", "File version " + std::to_string(fileformatgeneration), mtinformation, mbok);
}

void TAboutBox::bbExplainClick()
{
    explaindialog(this);
}

// Receives only the keys that the focused control leaves unhandled. Page Down does the same as a
// click on the logo; keys not named here, such as Enter for the default button, must reach the
// base class.
void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown) aboutImageClick();
    else if (event->key() == Qt::Key_Escape) reject();
    else TKitDialog::keyPressEvent(event);
}

// Acts on the release of any mouse button. The result comes from the base class and the events
// handled here are not swallowed, so the labels still receive them unless the base filter stops
// them.
bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == aboutImage) {
        // Pressed look: the raised edge goes and the logo moves down right.
        if (event->type() == QEvent::MouseButtonPress) {
            aboutImage->setFrameStyle(QFrame::NoFrame);
            aboutImage->setContentsMargins(2, 2, 0, 0);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The raised look returns before the message opens, so the logo does not stay pressed
            // behind it.
            aboutImage->setFrameStyle(QFrame::Panel | QFrame::Raised);
            aboutImage->setContentsMargins(0, 0, 0, 0);
            aboutImageClick();
        }
    } else if (watched == versionlabel && event->type() == QEvent::MouseButtonRelease) {
        versionlabelClick();
    }
    return TKitDialog::eventFilter(watched, event);
}

TUserExplainform::TUserExplainform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("User options"));
    richedit = new QTextBrowser(this);
    richedit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFile text(QStringLiteral(":/resources/texts/userexplain.txt"));
    // If the resource cannot be opened the window still appears, with an empty text.
    if (text.open(QIODevice::ReadOnly)) richedit->setHtml(QString::fromUtf8(text.readAll()));
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    QObject::connect(bbOK, &QPushButton::clicked, this, [this] { done(1); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(richedit);
    layout->addWidget(bbOK, 0, Qt::AlignRight);
    // Puts the keyboard on OK instead of the text, so the space bar closes the window at once.
    bbOK->setFocus();
    resize(480, 400);
}

} // namespace sv
