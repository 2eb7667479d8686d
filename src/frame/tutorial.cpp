// The tutorial panel. Lines are lines of the panel's font: the bookmark
// counts them from the top of the text.
#include "frame/tutorial.h"

#include "frame/framecommands.h"
#include "frame/mainform.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/terminology.h"
#include "window/mdichild.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace sv {

// Builds a rich text panel of adjustable height below the status line and drives it with four
// buttons and mouse events on that line. The panel's fixed height is its open or closed state:
// TutorialClick flips it, and most handlers return early while it is zero. Scrolling runs through
// the text's scroll bar and records the top line in the shared tutorbookmark, which the next
// opening restores. Dragging the status line moves a rubber band, and the height changes only on
// release.
TTutorialPanel::TTutorialPanel(TMainForm &form, QWidget *column) : QObject(&form), form_(form), column_(column)
{
    rttutor = new QTextBrowser(column);
    rttutor->setObjectName(QStringLiteral("rttutor"));
    rttutor->setReadOnly(true);
    rttutor->setFocusPolicy(Qt::NoFocus);
    rttutor->setTextInteractionFlags(Qt::NoTextInteraction);
    rttutor->setFixedHeight(0);
    rttutor->hide();
    // The column's layout must be a QVBoxLayout, as the cast is unchecked.
    static_cast<QVBoxLayout *>(column->layout())->addWidget(rttutor);

    // The pictures are looked up when the tutorial first opens: a start
    // that never shows the buttons does not wait for the icon theme.
    auto button = [this, &form](const char *name, const char *tip) {
        auto *b = new QToolButton(form.StatusLine);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedSize(24, 24);
        b->hide();
        // The buttons are filtered too, so that eventFilter sees the mouse enter them.
        b->installEventFilter(this);
        return b;
    };
    sbtoptut = button("sbtoptut", "Top of the tutorial");
    sbstup = button("sbstup", "Scroll up");
    sbstdn = button("sbstdn", "Scroll down");
    sbclosetut = button("sbclosetut", "Close the tutorial");
    connect(sbtoptut, &QToolButton::clicked, this, [this] { sbtoptutClick(); });
    connect(sbstup, &QToolButton::clicked, this, [this] { scrolllines(false); });
    connect(sbstdn, &QToolButton::clicked, this, [this] { scrolllines(true); });
    connect(sbclosetut, &QToolButton::clicked, this, [this] { TutorialClick(); });
    statusline_ = form.StatusLine;
    form.StatusLine->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the splitter cursor would
    // not show on hovering.
    form.StatusLine->setMouseTracking(true);
}

std::string TTutorialPanel::tutorialfile()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/Tutorial.RTF")).toStdString();
}

// Reads the height, not the visibility, so a change made by settutorheight counts at once.
bool TTutorialPanel::isopen() const { return rttutor->height() > 0; }

int TTutorialPanel::clientheight() const { return column_->height(); }

// If the resource cannot be opened, the text already shown stays.
void TTutorialPanel::loadtutorial(bool american)
{
    QFile text(american ? QStringLiteral(":/resources/texts/tutorial_us.txt")
                        : QStringLiteral(":/resources/texts/tutorial_uk.txt"));
    if (text.open(QIODevice::ReadOnly)) rttutor->setHtml(QString::fromUtf8(text.readAll()));
}

void TTutorialPanel::TutorialClick()
{
    QFile own(QString::fromStdString(tutorialfile()));
    // A readable file beside the program replaces the built-in text on each click; otherwise the
    // loaded text stays.
    if (own.open(QIODevice::ReadOnly)) rttutor->setText(QString::fromUtf8(own.readAll()));
    // This branch flips the state, so each isopen() below it sees the new one.
    if (isopen()) {
        savedheight = rttutor->height();
        settutorheight(0);
    } else {
        // The first opening takes half the client height, say 300 of 600; later ones take the
        // height saved at the last closing.
        settutorheight(savedheight > 0 ? savedheight : clientheight() / 2);
    }
    if (Tutorial) Tutorial->setText(isopen() ? QStringLiteral("Close tutorial") : QStringLiteral("Tutorial"));
    layouttutorbuttons();
    // The four icons are set together, so one null icon stands for all of them.
    if (isopen() && sbtoptut->icon().isNull()) {
        const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
            {sbtoptut, QStyle::SP_MediaSkipBackward}, {sbstup, QStyle::SP_ArrowUp},
            {sbstdn, QStyle::SP_ArrowDown}, {sbclosetut, QStyle::SP_DialogCloseButton}};
        for (const auto &[b, picture] : pictures) b->setIcon(b->style()->standardIcon(picture));
    }
    for (QToolButton *b : {sbtoptut, sbstup, sbstdn, sbclosetut}) {
        b->setEnabled(isopen());
        b->setVisible(isopen());
    }
    form_.StatusLine->setCursor(isopen() ? Qt::SplitVCursor : Qt::ArrowCursor);
    form_.defaults->setCursor(isopen() ? Qt::SplitVCursor : Qt::ArrowCursor);
    if (userlevel == 1) setuserlevelcommand(2, form_.scorechild());
    tutorial = true;
    if (TMDIChild *child = form_.scorechild()) child->setshowhints(false);
    if (isopen()) scrolltotutorline(tutorbookmark);
}

void TTutorialPanel::settutorheight(int height)
{
    rttutor->setFixedHeight(std::max(0, height));
    rttutor->setVisible(height > 0);
    // The client's layout gives the height back to the score window.
    column_->layout()->activate();
}

int TTutorialPanel::firstvisibleline() const
{
    const int line = std::max(1, rttutor->fontMetrics().lineSpacing());
    return rttutor->verticalScrollBar()->value() / line;
}

int TTutorialPanel::linecount() const
{
    // The floor of 1 keeps the division valid. A document 805 high with a spacing of 16 gives 50
    // lines.
    const int line = std::max(1, rttutor->fontMetrics().lineSpacing());
    return std::max(1, int(rttutor->document()->size().height()) / line);
}

void TTutorialPanel::scrolltotutorline(int line)
{
    if (!isopen()) return;
    const int spacing = std::max(1, rttutor->fontMetrics().lineSpacing());
    if (line != firstvisibleline()) rttutor->verticalScrollBar()->setValue(line * spacing);
    // linecount is at least 1, so the clamp's upper bound never falls below 0.
    tutorbookmark = std::clamp(line, 0, linecount() - 1);
}

void TTutorialPanel::scrolllines(bool down)
{
    if (!isopen()) return;
    const int spacing = std::max(1, rttutor->fontMetrics().lineSpacing());
    for (int i = 0; i < 10; ++i) {
        // The pause falls between steps, nine times in all, so that the text glides.
        if (i > 0) waitseconds(0.05);
        QScrollBar *bar = rttutor->verticalScrollBar();
        bar->setValue(bar->value() + (down ? spacing : -spacing));
    }
    // Read back from the scroll bar, which stops at its ends, rather than counted from the steps.
    tutorbookmark = firstvisibleline();
}

void TTutorialPanel::sbtoptutClick()
{
    if (!isopen()) return;
    rttutor->verticalScrollBar()->setValue(0);
    tutorbookmark = 0;
}

void TTutorialPanel::layouttutorbuttons()
{
    const int width = form_.StatusLine->width();
    int left = width - 30;
    for (QToolButton *b : {sbclosetut, sbstdn, sbstup, sbtoptut}) {
        b->move(left, std::max(0, (form_.StatusLine->height() - 24) / 2));
        b->raise();
        left -= 25;
    }
}

void TTutorialPanel::StatusLineMouseDown(int y)
{
    if (!isopen()) return;
    dragging_ = true;
    starty_ = lasty_ = y;
    starttop_ = rttutor->y();
    // Created at the first press and then reused; the column owns it as its parent.
    if (!bar_) bar_ = new QRubberBand(QRubberBand::Line, column_);
    bar_->setGeometry(0, starttop_ - form_.Panel1->height(), column_->width(), 2);
    bar_->show();
}

void TTutorialPanel::StatusLineMouseMove(int y, bool held)
{
    if (!isopen()) return;
    form_.StatusLine->setCursor(Qt::SplitVCursor);
    if (!held || !dragging_ || !bar_) return;
    // The status line stays put during a drag, so differences between successive y values are the
    // true mouse travel.
    bar_->move(0, bar_->y() + y - lasty_);
    lasty_ = y;
}

void TTutorialPanel::StatusLineMouseUp(int y)
{
    if (!isopen() || !dragging_) return;
    dragging_ = false;
    if (bar_) bar_->hide();
    // Dragging up lowers y and enlarges the panel: height 200, pressed at 10 and released at -50,
    // gives 260. The minimum of 100 is applied last, so it wins over the two-thirds limit in a
    // client area under 150.
    const int height = std::max(100, std::min(clientheight() * 2 / 3, rttutor->height() + starty_ - y));
    settutorheight(height);
}

bool TTutorialPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer is null before the constructor sets it and again once the status line is
    // destroyed; events in either state are passed on untouched.
    if (!statusline_) return QObject::eventFilter(watched, event);
    if (watched == statusline_) {
        // Only mouse events are mouse events: look at the type before the cast.
        const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress: StatusLineMouseDown(int(mouse()->position().y())); break;
        case QEvent::MouseMove:
            StatusLineMouseMove(int(mouse()->position().y()), mouse()->buttons() & Qt::LeftButton);
            break;
        case QEvent::MouseButtonRelease: StatusLineMouseUp(int(mouse()->position().y())); break;
        case QEvent::Resize: layouttutorbuttons(); break;
        default: break;
        }
    } else if (event->type() == QEvent::Enter) {
        // Over a button the splitter cursor would mislead; the next move on the status line itself
        // brings it back.
        statusline_->setCursor(Qt::ArrowCursor);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sv
