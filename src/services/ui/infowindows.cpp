/*
 * Provides three long-lived dialogs, reached through reportform, flashform and exceptionform,
 * whose state stays between uses. A report is started, filled line by line and then run by the
 * caller. showflash sets the text and starts the timer, while the caller shows the window and the
 * timer slot hides it. showexception picks the message and shows the exception window, whose
 * version text is put together at show time. Numbered texts come from loadstr and are converted
 * for Qt by toqstring.
 */
#include "services/ui/infowindows.h"

#include "platform/canvas.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/messageform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sv {

std::string programversiontext;

namespace {

QString text(int n) { return toqstring(loadstr(n)); }

void setcolour(QLabel *label, QColor colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// With pixels 0 the font keeps the default size, as the plain labels of the exception window do.
QFont arial(int pixels, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    if (pixels > 0) f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

TReportform::TReportform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(text(7130));
    setFixedSize(592, 463);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(panel);
    memo_ = new QPlainTextEdit(panel);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setFont(arial(13));
    memo_->setReadOnly(true);
    layout->addWidget(memo_);
    auto *close = new QPushButton(toqstring(buttoncaption(2)), panel);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(mrok); });
    layout->addWidget(close, 0, Qt::AlignHCenter);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

// Empties the window for a new report. The font chosen for the last one stays, as the form is
// reused.
void TReportform::startreport(const std::string &caption)
{
    memo_->clear();
    setWindowTitle(toqstring(caption));
}

void TReportform::addline(const std::string &line) { memo_->appendPlainText(toqstring(line)); }

void TReportform::setfontsize(int points)
{
    QFont f = memo_->font();
    f.setPointSize(points);
    memo_->setFont(f);
}

void TReportform::setfixedpitch(bool fixed)
{
    QFont f = fixed ? QFont(fixedpitchfamily()) : QFont(QStringLiteral("Arial"));
    // A font sized in pixels has a point size of -1, like the 13-pixel one from the constructor,
    // so 10 points stand in. A size set by setfontsize is kept.
    f.setPointSizeF(memo_->font().pointSizeF() > 0 ? memo_->font().pointSizeF() : 10);
    f.setFixedPitch(fixed);
    memo_->setFont(f);
}

TFlashform::TFlashform(QWidget *parent) : TKitDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(text(7101));
    setwidgetcolour(this, dialogcolour(mainformcolour));
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(panel);
    label_ = new QLabel(panel);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    resize(360, 120);
    timer_.setInterval(3000);
    // The timer would repeat, so Timer1Timer stops it: one start gives one hide after 3 seconds.
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &TFlashform::Timer1Timer);
}

void TFlashform::showflash(const std::string &message)
{
    label_->setText(toqstring(message));
    // Painted at once, so a window already on screen changes its text even if the caller stays
    // busy and runs no event loop.
    label_->repaint();
    // Starting a running timer begins the 3 seconds again, so a new message gets its full time.
    timer_.start();
}

void TFlashform::Timer1Timer()
{
    timer_.stop();
    hide();
}

void TFlashform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // The window's own rule, after the kit's colours: a white panel.
    setwidgetcolour(label_->parentWidget(), 0xFFFFFF);
}

void TFlashform::changeEvent(QEvent *event)
{
    // Activation gives a fresh 3 seconds: a window activated 2 seconds after its message stays
    // until second 5.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) timer_.start();
    TKitDialog::changeEvent(event);
}

TExceptionForm::TExceptionForm(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(text(7131));
    setFixedSize(464, 431);
    setFont(arial(0));
    auto *layout = new QVBoxLayout(this);
    auto *drat = new QLabel(text(7132), this);
    drat->setFont(arial(19, true));
    setcolour(drat, QColor(128, 0, 128));
    layout->addWidget(drat);
    auto *caused = new QLabel(text(7133), this);
    caused->setFont(arial(0, true));
    layout->addWidget(caused);
    // Left empty here; setmessage fills it, and version_ below gets its text in showEvent.
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("labMessage"));
    message_->setFont(arial(16, true));
    setcolour(message_, Qt::red);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto *something = new QLabel(text(7134), this);
    something->setFont(arial(0, false, true));
    setcolour(something, Qt::red);
    layout->addWidget(something);
    auto *contact = new QLabel(text(7135), this);
    contact->setAlignment(Qt::AlignCenter);
    layout->addWidget(contact);
    auto *support = new QLabel(text(7136), this);
    support->setFont(arial(11));
    support->setWordWrap(true);
    setcolour(support, QColor(128, 0, 0));
    layout->addWidget(support);
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("labVersion"));
    version_->setFont(arial(11));
    version_->setAlignment(Qt::AlignRight);
    setcolour(version_, QColor(0, 0, 128));
    layout->addWidget(version_);
    auto *button = new QPushButton(text(7140), this);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] { done(mrok); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
}

void TExceptionForm::setmessage(const std::string &message) { message_->setText(toqstring(message)); }

void TExceptionForm::showEvent(QShowEvent *event)
{
    // Built at show time because this form can exist before programversiontext is set. While that
    // is empty, text 7142 takes its place.
    QString v = text(7137) + toqstring(loadstr(msgprogramname)) + QLatin1Char('\n')
                + (programversiontext.empty() ? text(7142) : toqstring(programversiontext)) + text(7138) + text(7139);
    version_->setText(v);
    TKitDialog::showEvent(event);
}

namespace {

// Created on first use and kept until the program ends.
template <typename Form>
Form &residentform()
{
    // Centred on the main window when first shown, like every dialog.
    static Form *form = new Form;
    // The static belongs to the template's instance, so the three forms have one object each.
    // Nothing here deletes it, and callers hold a reference without owning it.
    return *form;
}

} // namespace

TReportform &reportform() { return residentform<TReportform>(); }
TFlashform &flashform() { return residentform<TFlashform>(); }
TExceptionForm &exceptionform() { return residentform<TExceptionForm>(); }

void showexception(const std::string &message)
{
    const std::string incorrect = "The parameter is incorrect";
    // rfind at position 0 is a starts-with test: "The parameter is incorrect." is replaced by the
    // msgoutofresources text, while the same words after a prefix stay as they are.
    exceptionform().setmessage(message.rfind(incorrect, 0) == 0 ? loadstr(msgoutofresources) : message);
    exceptionform().show();
}

} // namespace sv
