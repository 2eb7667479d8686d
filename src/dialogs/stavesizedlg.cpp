/*
 * Lets the user pick a stave size from a list or type one in inches or millimetres. The size is
 * held in inches throughout, and the units matter only when the box is written or read. Two flags
 * keep box and size in step: one marks the dialog's own writes so they do not count as typing, the
 * other says that the box still stands for the exact size it was given. The list selection follows
 * the box, either at once or after a pause in typing.
 */
#include "dialogs/stavesizedlg.h"

#include "dialogs/buttonrow.h"
#include "documents/openscore.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

Tstavesizedlg::Tstavesizedlg(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Set Stave Size"));
    rgSizes = new TRadioGroup(QString(), this);
    rgSizes->setObjectName(QStringLiteral("rgSizes"));
    // The order matters: an item's position is used as the index into standardstavesizes.
    for (const char *item :
         {"&0: Very large, eg children's instruction books.", "&1: Large: Other instruction books.",
          "&2: Moderate: Instrumental parts", "&3: Normal: Standard sheet music", "&4: Normal: Choral music",
          "&5: Small: eg Full scores", "&6: Small: miniature scores", "&7: Very small: pocket editions",
          "&8: Miniscule: virtually illegible"})
        rgSizes->additem(QString::fromLatin1(item));
    edSize = new QLineEdit(QStringLiteral("0.321"), this);
    edSize->setObjectName(QStringLiteral("edSize"));
    edSize->setMaximumWidth(100);
    labSize = new QLabel(this);
    labSize->setBuddy(edSize);
    rgUnits = new TRadioGroup(QStringLiteral("Units"), this);
    rgUnits->setObjectName(QStringLiteral("rgUnits"));
    rgUnits->additem(QStringLiteral("I&nch"));
    rgUnits->additem(QStringLiteral("&mm"));
    rgUnits->setcolumns(2);
    rgUnits->setitemindex(0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(70);

    auto *sizerow = new QHBoxLayout;
    sizerow->addWidget(labSize);
    sizerow->addWidget(edSize);
    sizerow->addWidget(rgUnits);
    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Cancel"), bbOK, bbCancel, bbExplain);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgSizes);
    layout->addLayout(sizerow);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);

    typingtimer = new QTimer(this);
    // Each edit restarts the one-second wait, so the list is matched once typing pauses and does
    // not jump about at every key.
    typingtimer->setSingleShot(true);
    typingtimer->setInterval(1000);
    connect(typingtimer, &QTimer::timeout, this, &Tstavesizedlg::selectmatching);
    connect(edSize, &QLineEdit::textChanged, this, [this] {
        if (writing_) return;
        showsgiven_ = false;
        typingtimer->start();
        // What is typed is the size: a change of units shows it converted.
        double inches = 0;
        // Text that does not read, such as a half-typed number, leaves the last readable size in
        // place for a change of units.
        if (readboxsize(inches)) size_ = inches;
    });
    connect(rgSizes, &TRadioGroup::itemclicked, this,
            [this](int item) { setstavesize(standardstavesizes[size_t(item)]); });
    connect(rgUnits, &TRadioGroup::itemclicked, this, [this] {
        // Writes the held size in the new unit instead of converting the rounded text, so
        // switching back and forth loses nothing.
        setstavesize(size_);
        selectmatching();
    });
    connect(bbOK, &QPushButton::clicked, this, [this] {
        // The test also stores the size it read. Unreadable text comes back as 0 and so fails like
        // a zero or negative size, and the dialog stays open.
        if (stavesize() > 0) {
            done(mrok);
            return;
        }
        showmessageboxover("Input error", "", "Bad number format in Size box", mterror, mbok, 0, 0, false, this);
    });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
    size_ = defaultstavesize;
}

void Tstavesizedlg::setunits(int units) { rgUnits->setitemindex(units == 1 ? 1 : 0); }

// With no unit selected the index is negative, and inches are assumed.
int Tstavesizedlg::units() const { return std::max(0, rgUnits->itemindex()); }

void Tstavesizedlg::setstavesize(double inches)
{
    size_ = inches;
    // setText emits textChanged immediately. Without the flag the handler would take this write
    // for typing, start the timer and replace the exact size with the rounded one.
    writing_ = true;
    edSize->setText(QString::fromStdString(
        realtostr(units() == 1 ? inches * 25.4 : inches, 1, units() == 1 ? 1 : 3)));
    writing_ = false;
    showsgiven_ = true;
}

bool Tstavesizedlg::readboxsize(double &inches) const
{
    // Millimetres are shown to a tenth: read back, 0.25 inch would come
    // out as 6.3 mm, no standard size. Until the user types, the box
    // stands for the size it was given.
    if (showsgiven_) {
        inches = size_;
        return true;
    }
    return readstavesizetext(edSize->text().toStdString(), units(), inches);
}

double Tstavesizedlg::stavesize()
{
    double inches = 0;
    // A failed read overwrites the held size with 0, unlike the typing handler, which keeps the
    // earlier one.
    size_ = readboxsize(inches) ? inches : 0;
    return size_;
}

void Tstavesizedlg::selectmatching()
{
    // A pending timer would only repeat the search made now.
    typingtimer->stop();
    double inches = 0;
    const bool read = readboxsize(inches);
    int item = -1;
    // The first size within the tolerance wins. If the box does not read or nothing matches, the
    // item stays -1 and the list selection is cleared.
    for (int n = 0; read && n < 9 && item < 0; ++n)
        if (std::abs(standardstavesizes[size_t(n)] - inches) <= 0.001) item = n;
    rgSizes->setitemindex(item);
}

void Tstavesizedlg::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    rgSizes->setTitle(QStringLiteral(" Standard music ") + QString::fromStdString(termstave()) +
                      QStringLiteral(" sizes "));
    labSize->setText(QStringLiteral("&") + QString::fromStdString(termstavecap()) + QStringLiteral(" size"));
    Memo1->setPlainText(QStringLiteral(
        "Choose your stave size from the standard stave sizes listed, or you can define your own by typing "
        "straight into the box. It's possible to change it later, but the more music there is on the score the "
        "more work it is."));
    // Rewrites the box in the current unit, replacing the constructor's sample text. Without a
    // size from the caller this is the default size set at construction.
    setstavesize(size_);
    selectmatching();
}

bool runstavesizedialog(double &size, QWidget *parent)
{
    Tstavesizedlg dialog(parent);
    // The units come first because setstavesize formats the box in the unit selected at that
    // moment.
    dialog.setunits(unitsoption);
    dialog.setstavesize(size);
    applydialogcolours(&dialog);
    // The caller's size is left untouched unless OK was accepted.
    if (dialog.exec() != mrok) return false;
    size = dialog.stavesize();
    return true;
}

} // namespace sv
