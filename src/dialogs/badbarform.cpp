/*
 * Shows the problem bars held in midievents as one text line each and lets the user pick one, go
 * to it or print the list. FormShow builds the lines and clears the old choice, then selectline
 * turns the cursor's line into a stave, a bar and chosenproblem, and bbshowClick hands the stave
 * and bar to the showbar callback. Mouse, keyboard and buttons all end in these same methods. List
 * line n stands for midievents entry n + 1, so midievents must stay unchanged between FormShow and
 * a later selection.
 */
#include "dialogs/badbarform.h"

#include "dialogs/reportprint.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/score.h"
#include "services/library1.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

// Entry 0 of midievents is never listed, which leaves 0 free to mean that nothing is chosen.
int32_t chosenproblem = 0;

namespace {

QLabel *label(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    layout->addWidget(l);
    return l;
}

// The pattern must hold exactly one %s. A result longer than 299 characters is cut, not overrun.
// An s straight after the %s makes a plural: "%ss" with "bar" gives "bars".
std::string formatted(const char *pattern, const std::string &word)
{
    char text[300];
    std::snprintf(text, sizeof text, pattern, word.c_str());
    return text;
}

} // namespace

Tbadbarform::Tbadbarform(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tbadbarform"));
    setWindowTitle(QStringLiteral("Possible problem bars"));
    // This replaces all earlier window flags, so both have to be given in one call.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    Panprob = new QFrame(this);
    Panprob->setObjectName(QStringLiteral("Panprob"));
    auto *panel = new QVBoxLayout(Panprob);
    Label1 = label(Panprob, panel, "Label1", QString());
    Label2 = label(Panprob, panel, "Label2", QString());
    lab = label(Panprob, panel, "lab", QString());
    laberrorstring = label(Panprob, panel, "laberrorstring", QStringLiteral("Error count"));
    labAborted = label(Panprob, panel, "labAborted", QStringLiteral("CHECKING PROCESS WAS ABORTED!"));
    labAborted->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    labAborted->hide();
    layout->addWidget(Panprob);
    memobarlist = new QPlainTextEdit(this);
    memobarlist->setObjectName(QStringLiteral("memobarlist"));
    memobarlist->setReadOnly(true);
    memobarlist->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Mouse events of a text edit arrive at its viewport but key events at the edit itself, so the
    // filter has to sit on both.
    memobarlist->viewport()->installEventFilter(this);
    memobarlist->installEventFilter(this);
    layout->addWidget(memobarlist, 1);
    auto *buttons = new QHBoxLayout;
    bbshow = new QPushButton(QStringLiteral("&Show"), this);
    bbshow->setObjectName(QStringLiteral("bbshow"));
    bbshow->setEnabled(false);
    bbPrint = new QPushButton(QStringLiteral("&Print list"), this);
    bbPrint->setObjectName(QStringLiteral("bbPrint"));
    bbPrint->setEnabled(false);
    bbcancel = new QPushButton(QStringLiteral("&Close"), this);
    bbcancel->setObjectName(QStringLiteral("bbcancel"));
    bbExplain = makeexplainbutton(this);
    for (QPushButton *b : {bbshow, bbPrint, bbcancel, bbExplain}) {
        // With auto-default on, Enter would press the button that has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(bbshow, &QPushButton::clicked, this, [this] { bbshowClick(); });
    connect(bbPrint, &QPushButton::clicked, this, [this] { bbPrintClick(); });
    connect(bbcancel, &QPushButton::clicked, this, [this] { bbcancelClick(); });
    move(0, 0);
    resize(360, 360);
}

void Tbadbarform::showaborted(bool flag)
{
    labAborted->setVisible(flag);
    update();
}

// FormShow writes this label as well, so a caller's own text has to be set after it.
void Tbadbarform::setcaptionline(const std::string &text) { Label2->setText(toqstring(text)); }

void Tbadbarform::setfootline(const std::string &text) { lab->setText(toqstring(text)); }

// FormShow overwrites this text with its own count.
void Tbadbarform::seterrorcount(const std::string &text) { laberrorstring->setText(toqstring(text)); }

void Tbadbarform::FormShow(const Tdocument &doc)
{
    const Tscore &score = doc.score;
    path_ = doc.path;
    lines_.clear();
    const std::string stave = termstavecap(), bar = termbar();
    // Starts at 1 because entry 0 is not a problem; five entries in midievents therefore give four
    // lines.
    for (size_t i = 1; i < midievents.size(); ++i) {
        const Tbarerror &e = midievents[i];
        // A stave number that is not in this score must not index staves; its line shows page 0
        // instead.
        const int page = isstave(score, e.stave) ? score.staves[e.stave]->pagen : 0;
        lines_.push_back(stave + " " + std::to_string(e.stave) + " " + bar + " " + std::to_string(e.bar) + " (page " +
                         std::to_string(page) + ")");
    }
    QStringList text;
    for (const std::string &l : lines_) text << toqstring(l);
    memobarlist->setPlainText(text.join(QLatin1Char('\n')));
    const size_t count = lines_.size();
    seterrorcount(count == 1 ? "1 error." : std::to_string(count) + " errors.");
    Label1->setText(toqstring(formatted("The following %ss had problems:", bar)));
    setcaptionline(formatted("To see a %s, click it and select 'Show'", bar));
    bbPrint->setEnabled(count > 0);
    // Cleared before anything is selected, so an empty list leaves no choice from an earlier one.
    chosenstave = chosenbar = -1;
    chosenproblem = 0;
    bbshow->setEnabled(false);
    if (count > 0) {
        // Puts the cursor on the first line so that selectline chooses the first problem at once.
        memobarlist->moveCursor(QTextCursor::Start);
        selectline();
    }
}

void Tbadbarform::selectline()
{
    // The memo counts lines from 0 and gives a negative value when it has none; both ends are
    // checked before midievents is indexed.
    const int line = selectmemoline(memobarlist);
    if (line < 0 || size_t(line) >= lines_.size()) {
        bbshow->setEnabled(false);
        return;
    }
    const Tbarerror &e = midievents[size_t(line) + 1];
    chosenstave = e.stave;
    chosenbar = e.bar;
    chosenproblem = line + 1;
    bbshow->setEnabled(memobarlist->textCursor().hasSelection());
}

void Tbadbarform::bbshowClick()
{
    // Stave -1 means no choice, and calling an empty std::function would throw.
    if (chosenstave < 1 || !showbar) return;
    showbar(uint16_t(chosenstave), chosenbar);
}

void Tbadbarform::bbPrintClick()
{
    // Prints the lines and path kept by FormShow, not a fresh reading of midievents.
    if (lines_.empty()) return;
    printreport(this, path_, reportheading(path_, "Problem bars as of %s"), lines_);
}

void Tbadbarform::bbcancelClick()
{
    // The choice is dropped before hiding, so that the score window finds no problem chosen while
    // the list is away. The form itself stays alive for the next use.
    chosenstave = chosenbar = -1;
    chosenproblem = 0;
    hide();
}

void Tbadbarform::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same path as the Close button, so the choice is cleared too.
    if (event->key() == Qt::Key_Escape) {
        bbcancelClick();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only records the result; the window stays open, and the key does not reach the base
        // class.
        setResult(QDialog::Accepted);
        return;
    }
    TKitDialog::keyPressEvent(event);
}

bool Tbadbarform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memobarlist->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            // The filter runs before the edit has handled the event. Queuing the call lets the
            // edit finish first, so selectline reads the final cursor.
            QMetaObject::invokeMethod(this, [this] { selectline(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Selection and jump share one queued call, because bbshowClick needs the stave and
            // bar that selectline has just stored.
            QMetaObject::invokeMethod(this, [this] {
                selectline();
                bbshowClick();
            }, Qt::QueuedConnection);
        }
    } else if (watched == memobarlist && event->type() == QEvent::KeyRelease) {
        // The cursor already moved on the key press, so it can be read directly here.
        selectline();
    }
    return TKitDialog::eventFilter(watched, event);
}

Tbadbarform *badbarform()
{
    // A QPointer turns null when the main window deletes the form as its child, and the next call
    // then makes a new one.
    static QPointer<Tbadbarform> form;
    if (!form) {
        QWidget *owner = nullptr;
        // There is no break, so with several main windows the last one in the list becomes the
        // owner.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow")) owner = w;
        form = new Tbadbarform(owner);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return form.data();
}

} // namespace sv
