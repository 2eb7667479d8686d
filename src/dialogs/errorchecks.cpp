/*
 * Builds two windows: one chooses error checks and a range, the other is a list window that stays
 * around. TformErrors keeps its state in the widgets themselves, so errorchecks() and range() read
 * the buttons and their setters write them. The caller sets them before showing the dialog and
 * reads them after mrok. TErrorlistForm is reached through errorlistform(), which hands out the
 * same window until that window is destroyed.
 */
#include "dialogs/errorchecks.h"

#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Hidden boxes start checked as well, and isChecked() ignores visibility, so errorchecks() on a
// fresh dialog returns 15, with all four bits set.
QCheckBox *box(QWidget *parent, QVBoxLayout *layout, const char *name, const char *caption, bool shown)
{
    auto *b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setChecked(true);
    b->setVisible(shown);
    layout->addWidget(b);
    return b;
}

QPushButton *button(QWidget *parent, QHBoxLayout *layout, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TformErrors::TformErrors(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TformErrors"));
    setWindowTitle(QStringLiteral("Error checks"));
    auto *layout = new QVBoxLayout(this);
    gbErrors = new QGroupBox(QStringLiteral(" Errors to report "), this);
    auto *el = new QVBoxLayout(gbErrors);
    labnote = new QLabel(QStringLiteral("There's room for more operations here... please write in with suggestions."),
                         gbErrors);
    labnote->setWordWrap(true);
    el->addWidget(labnote);
    cbbadattach = box(gbErrors, el, "cbbadattach", "Objects attached to wrong staves", true);
    // The checks below have no report yet: their boxes stay hidden.
    cboverlap = box(gbErrors, el, "cboverlap", "Staves are too close", false);
    cb3 = box(gbErrors, el, "cb3", "", false);
    cb4 = box(gbErrors, el, "cb4", "", false);
    layout->addWidget(gbErrors);
    rgRange = new QGroupBox(QStringLiteral(" Range "), this);
    rgRange->setObjectName(QStringLiteral("rgRange"));
    auto *rl = new QVBoxLayout(rgRange);
    // The stave item takes its word from the terminology, with the ampersand in front so that its
    // first letter becomes the shortcut.
    const QString items[4] = {toqstring("This &" + termstave()), QStringLiteral("This s&ystem"),
                              QStringLiteral("This &page"), QStringLiteral("&Whole score")};
    // Qt makes radio buttons with the same parent exclusive, so no button group is needed. The
    // index here is the value range() returns.
    for (int i = 0; i < 4; ++i) {
        rbrange[i] = new QRadioButton(items[i], rgRange);
        rbrange[i]->setObjectName(QStringLiteral("rbrange%1").arg(i));
        rl->addWidget(rbrange[i]);
    }
    // Starting with one button checked means range() finds a choice from the outset; checking
    // another then releases this one.
    rbrange[0]->setChecked(true);
    layout->addWidget(rgRange);
    auto *buttons = new QHBoxLayout;
    bbOK = button(this, buttons, "bbOK", "&OK");
    bbOK->setDefault(true);
    bbAbort = button(this, buttons, "bbAbort", "&Abort");
    bbExplain = makeexplainbutton(this);
    buttons->addWidget(bbExplain);
    layout->addLayout(buttons);
    connect(bbOK, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

uint8_t TformErrors::errorchecks() const
{
    uint8_t bits = 0;
    // The order of this array fixes the bit numbers and must match the one in seterrorchecks().
    // The first and third boxes checked give 1 + 4 = 5.
    const QCheckBox *boxes[4] = {cbbadattach, cboverlap, cb3, cb4};
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked()) bits |= uint8_t(1u << i);
    return bits;
}

void TformErrors::seterrorchecks(uint8_t bits)
{
    QCheckBox *boxes[4] = {cbbadattach, cboverlap, cb3, cb4};
    // The shift binds before the &, so this tests bit i. A value of 5 checks boxes 0 and 2 and
    // clears the others, hidden ones included; bits above 3 are ignored.
    for (int i = 0; i < 4; ++i) boxes[i]->setChecked(bits >> i & 1);
}

int TformErrors::range() const
{
    for (int i = 0; i < 4; ++i)
        if (rbrange[i]->isChecked()) return i;
    return 0;
}

void TformErrors::setrange(int item)
{
    // An item outside 0 to 3 leaves the present choice as it is.
    if (item >= 0 && item < 4) rbrange[item]->setChecked(true);
}

TErrorlistForm::TErrorlistForm(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TErrorlistForm"));
    setWindowTitle(QStringLiteral("Possible problems"));
    // This call replaces the whole set of window flags. Together with the non-modal setting below,
    // it gives a small window that floats above the score while the user goes on working.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    auto *pl = new QVBoxLayout(panel);
    laberrorcount = new QLabel(QStringLiteral("Error count"), panel);
    labinstruction = new QLabel(QStringLiteral("To see an error, click it and select Show"), panel);
    labfoot = new QLabel(QStringLiteral("To erase the error marks, press F5 (Page>Refresh)"), panel);
    for (QLabel *l : {laberrorcount, labinstruction, labfoot}) pl->addWidget(l);
    layout->addWidget(panel);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The stretch of 1 gives the list the spare height when the window grows.
    layout->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    // Nothing fills the list yet: Show and Print list stay off rather than
    // look as if they did something.
    bbShow = button(this, buttons, "bbShow", "&Show");
    bbShow->setEnabled(false);
    bbPrint = button(this, buttons, "bbPrint", "&Print list");
    bbPrint->setEnabled(false);
    bbExplain = makeexplainbutton(this);
    buttons->addWidget(bbExplain);
    bbClose = button(this, buttons, "bbClose", "&Close");
    bbClose->setDefault(true);
    layout->addLayout(buttons);
    // Close just hides the window, so its contents remain and errorlistform() returns the same one
    // next time.
    connect(bbClose, &QPushButton::clicked, this, &QWidget::hide);
    move(0, 0);
}

TErrorlistForm *errorlistform()
{
    // The QPointer turns null when the window is destroyed, for instance along with its owner, and
    // the next call then makes a new one instead of returning a dangling pointer.
    static QPointer<TErrorlistForm> form;
    if (!form) {
        // The main window is found by its class name among the top-level widgets; if several
        // match, the last one wins. With none, the form is made without an owner.
        QWidget *owner = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow")) owner = w;
        form = new TErrorlistForm(owner);
    }
    return form.data();
}

} // namespace sv
