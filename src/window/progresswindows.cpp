/*
 * Builds three small report dialogs and updates them as a caller feeds in text and progress. A
 * click on the button of the first two merely raises a flag, which the caller has to poll; showing
 * the window again clears it, so it must be read before then. Most setters of these two repaint at
 * once, because a busy caller may not return to the event loop for some time. The third dialog
 * shows either a text or a tick, and closes by timer, by key or by a click on the tick.
 */
#include "window/progresswindows.h"

#include "services/colourlib.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "services/ui/dialogkit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

// The colour value keeps red in its lowest byte, while a style sheet wants red first, so the bytes
// are taken from the low end up: 0x00A5FF becomes #ffa500.
QString hexcolour(uint32_t c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(c >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(c >> 16 & 0xFF, 2, 16, QLatin1Char('0'));
}

void gaugecolours(QProgressBar *gauge, uint32_t chunk)
{
    gauge->setStyleSheet(QStringLiteral("QProgressBar { background: white; border: 1px solid grey; }"
                                        "QProgressBar::chunk { background: %1; }")
                             .arg(hexcolour(chunk)));
}

QLabel *boldlabel(QWidget *parent, bool wrap)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wrap);
    return label;
}

QProgressBar *makegauge(QWidget *parent)
{
    auto *gauge = new QProgressBar(parent);
    gauge->setRange(0, 100);
    gauge->setTextVisible(false);
    return gauge;
}

} // namespace

TformProgress::TformProgress(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Progress"));
    // With CustomizeWindowHint the title bar gets just what is listed, so there is no close button
    // and the user's way to stop is the button below.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Labprogress = boldlabel(this, true);
    // Room for two lines is kept from the start, so a text that wraps once fits without more
    // height.
    Labprogress->setMinimumHeight(2 * Labprogress->fontMetrics().height());
    label2 = boldlabel(this, false);
    gauge = makegauge(this);
    butAbort = new QPushButton(QStringLiteral("Abort!"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Labprogress);
    layout->addWidget(label2);
    layout->addWidget(gauge);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butAbort);
    layout->addLayout(buttons);
    // The window stays open and nothing is interrupted. The click arrives only when events are
    // processed, so a long operation must let that happen before it asks aborted().
    QObject::connect(butAbort, &QPushButton::clicked, this, [this] { aborted_ = true; });
    resize(320, 150);
}

void TformProgress::setprogresstext(const std::string &text)
{
    Labprogress->setText(toqstring(text));
    // setText merely schedules a paint; repaint draws now, even if the caller does not return to
    // the event loop.
    Labprogress->repaint();
}

// Unlike setprogresstext this does not force a repaint, so the new text appears with the next
// paint event.
void TformProgress::setdetailtext(const std::string &text) { label2->setText(toqstring(text)); }

void TformProgress::setprogress(int value)
{
    // QProgressBar ignores a value outside its range, so without the clamp 130 would leave the bar
    // where it stood instead of filling it.
    gauge->setValue(std::clamp(value, 0, 100));
    gauge->repaint();
}

// Despite the name, true shows and enables the button and false hides it.
void TformProgress::hideabort(bool abortable)
{
    butAbort->setVisible(abortable);
    butAbort->setEnabled(abortable);
}

// Runs at each showing, so a reused window starts with no abort pending and takes up the main
// form's present colour.
void TformProgress::showEvent(QShowEvent *event)
{
    aborted_ = false;
    unsetCursor();
    applydialogcolours(this);
    gaugecolours(gauge, darkencolour(dialogcolour(mainformcolour), 0.5));
    butAbort->setFocus();
    QDialog::showEvent(event);
}

void TformProgress::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Drawn after the dialog's own painting and before the child widgets, which Qt paints on top
    // later.
    paintdialog(this);
}

TInfobox::TInfobox(QWidget *owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    // Lets the background painted by paintdialog show through behind the picture, and likewise
    // behind the text.
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(QFont(QStringLiteral("Arial")));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    gauge = makegauge(this);
    butCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // The button starts hidden and nothing in this class shows it, so a caller that wants
    // cancelling has to do so.
    butCancel->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(gauge);
    layout->addWidget(butCancel, 0, Qt::AlignHCenter);
    QObject::connect(butCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    applydialogcolours(this);
    gaugecolours(gauge, darkencolour(dialogcolour(mainformcolour), 0.8));
    resize(300, 110);
}

void TInfobox::settext(const std::string &text)
{
    Label1->setText(toqstring(text));
    Label1->repaint();
}

void TInfobox::setfraction(double fraction)
{
    // For example 0.426 gives 42.6 and so 43, while 1.2 gives 120 and is held at 100.
    gauge->setValue(std::clamp(int(roundeven(fraction * 100)), 0, 100));
    gauge->repaint();
}

void TInfobox::refreshgauge() { gauge->repaint(); }

void TInfobox::showEvent(QShowEvent *event)
{
    cancelled_ = false;
    QDialog::showEvent(event);
}

void TInfobox::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    paintdialog(this);
}

Tinfosimple::Tinfosimple(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    labmessage = boldlabel(this, true);
    // This replaces the whole font set by boldlabel, so bold is asked for again; -1 leaves the
    // point size at its default. The minimum height below must be measured after it.
    labmessage->setFont(QFont(QStringLiteral("Arial"), -1, QFont::Bold));
    labmessage->setMinimumHeight(2 * labmessage->fontMetrics().height());
    auto *panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto *picture = new QLabel(QStringLiteral("\u2139"), panel);
    labactivity = boldlabel(panel, false);
    labactivity->setFont(QFont(QStringLiteral("Arial"), -1, QFont::Bold));
    Image1 = new QLabel(QStringLiteral("\u2714"), panel);
    Image1->hide();
    // A QLabel has no clicked signal, so the click on the tick is caught in eventFilter.
    Image1->installEventFilter(this);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(picture);
    row->addWidget(labactivity, 1);
    row->addWidget(Image1, 1, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labmessage);
    layout->addWidget(panel);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { close(); });
    resize(320, 130);
}

void Tinfosimple::setmessage(const std::string &text) { labmessage->setText(toqstring(text)); }

void Tinfosimple::setactivity(const std::string &text)
{
    // The text is stored even when the label is hidden behind the tick, because activity() and
    // showEvent read it back from there.
    labactivity->setText(toqstring(text));
    const bool ok = toqstring(text).left(2).toUpper() == QStringLiteral("OK");
    Image1->setVisible(ok);
    labactivity->setVisible(!ok);
}

std::string Tinfosimple::activity() const { return fromqstring(labactivity->text()); }

// The closing timer is started here alone, from the text present at that moment, so an "OK" must
// be set before the window is shown for it to close after 2 seconds. Any other text stops a timer
// left from an earlier showing.
void Tinfosimple::showEvent(QShowEvent *event)
{
    Timer1->setInterval(2000);
    if (labactivity->text().left(2).toUpper() == QStringLiteral("OK")) Timer1->start();
    else Timer1->stop();
    setwidgetcolour(this, dialogcolour(mainformcolour));
    QDialog::showEvent(event);
}

void Tinfosimple::keyPressEvent(QKeyEvent *event)
{
    // Any key closes the window; accepting the event keeps it from going on to the parent.
    event->accept();
    close();
}

bool Tinfosimple::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) close();
    return QDialog::eventFilter(watched, event);
}

} // namespace sv
