/*
 * Offers the pipe-music options as check boxes, all ticked at first, for the caller to read once
 * the dialog has closed. OK closes it with result 1 and Cancel with 2. Remove only clears the
 * boxes and leaves the dialog open, so OK must follow before the caller sees result 1 with nothing
 * chosen.
 */
#include "dialogs/ghbdialog.h"

#include "services/ui/explainhelp.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

TGHBopts::TGHBopts(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Scottish Pipes"));
    auto *layout = new QVBoxLayout(this);
    // Makes one ticked box and adds it to the layout at once, so the order of the calls is the
    // order on screen.
    auto box = [this, layout](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        layout->addWidget(b);
        return b;
    };
    cbsmallup = box("cbsmallup", "Grace notes stem up");
    cbsmallshort = box("cbsmallshort", "Grace notes 3 beams");
    cblargedown = box("cblargedown", "Large notes stem down");
    cbkeysig = box("cbkeysig", "Implied 2# key sig");
    cbsound = box("cbsound", "Sound = Bagpipe");
    cbtemper = box("cbtemper", "Temperament = GHB");
    cbup1 = box("cbup1", "Transpose + 1");
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    remove = new QPushButton(QStringLiteral("Remove"), this);
    explain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    buttons->addWidget(explain);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    // QDialog's own reject gives 0, not 2, so a caller should test for 1 rather than compare with
    // one cancel value.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(remove, &QPushButton::clicked, this, [this] { resetall(); });
}

bool TGHBopts::gracestemup() const { return cbsmallup->isChecked(); }
bool TGHBopts::gracethreebeams() const { return cbsmallshort->isChecked(); }
bool TGHBopts::largenotesstemdown() const { return cblargedown->isChecked(); }
bool TGHBopts::impliedkeysig() const { return cbkeysig->isChecked(); }
bool TGHBopts::bagpipesound() const { return cbsound->isChecked(); }
bool TGHBopts::ghbtemperament() const { return cbtemper->isChecked(); }
bool TGHBopts::transposeupone() const { return cbup1->isChecked(); }

bool TGHBopts::nothingchosen() const
{
    // The temperament is left out on purpose of this test: with only cbtemper ticked the result is
    // still true. A new formatting option has to be added both here and in resetall.
    return !gracestemup() && !gracethreebeams() && !largenotesstemdown() && !bagpipesound() && !impliedkeysig() &&
           !transposeupone();
}

void TGHBopts::resetall()
{
    // Clears the temperament as well, so afterwards nothingchosen is true and ghbtemperament
    // false.
    for (QCheckBox *b : {cbsmallup, cbsmallshort, cblargedown, cbkeysig, cbsound, cbtemper, cbup1}) b->setChecked(false);
}

} // namespace sv
