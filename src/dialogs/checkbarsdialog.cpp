/*
 * Asks how far a bar length check should reach and whether braced staves count as one part. The
 * caller reads the answers through extent() and separateparts() after the dialog closes with mrok.
 * The two questions are linked: choosing an extent examines the staves it covers and sets the
 * grouping anew, so a grouping picked by hand holds only until the extent is clicked again.
 */
#include "dialogs/checkbarsdialog.h"

#include "model/common.h"
#include "model/score.h"
#include "model/systems.h"
#include "operations/queries.h"
#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Radio buttons exclude each other among those with the same parent, so giving each pair its own
// group box keeps the two questions independent.
QRadioButton *radio(QWidget *parent, QVBoxLayout *layout, const char *name, const char *caption)
{
    auto *b = new QRadioButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    layout->addWidget(b);
    return b;
}

} // namespace


Tformcheckbars::Tformcheckbars(Tscore &score, QWidget *parent, uint16_t shownpage)
    : TKitDialog(parent), score_(score), shownpage_(shownpage)
{
    setObjectName(QStringLiteral("Tformcheckbars"));
    setWindowTitle(QStringLiteral("Check bar lengths"));
    auto *layout = new QVBoxLayout(this);
    rgExtent = new QGroupBox(QStringLiteral(" Extent "), this);
    rgExtent->setObjectName(QStringLiteral("rgExtent"));
    auto *e = new QVBoxLayout(rgExtent);
    rbpage = radio(rgExtent, e, "rbpage", "This &page");
    rbwhole = radio(rgExtent, e, "rbwhole", "&Whole Score");
    rgparttype = new QGroupBox(QStringLiteral(" Keyboard parts "), this);
    rgparttype->setObjectName(QStringLiteral("rgparttype"));
    auto *p = new QVBoxLayout(rgparttype);
    rbseparate = radio(rgparttype, p, "rbseparate", "All staves are s&eparate parts");
    rbbraced = radio(rgparttype, p, "rbbraced", "&Regard braced staves as one part");
    // setChecked() does not emit clicked, so these defaults stand without the score being
    // examined.
    rbpage->setChecked(true);
    rbseparate->setChecked(true);
    layout->addWidget(rgExtent);
    layout->addWidget(rgparttype);
    auto *buttons = new QHBoxLayout;
    bbCheck = new QPushButton(QStringLiteral("&Check"), this);
    bbCheck->setObjectName(QStringLiteral("bbCheck"));
    bbCheck->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbExplain = makeexplainbutton(this);
    buttons->addWidget(bbCheck);
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbExplain);
    layout->addLayout(buttons);
    connect(rbpage, &QRadioButton::clicked, this, [this] { extentclick(); });
    connect(rbwhole, &QRadioButton::clicked, this, [this] { extentclick(); });
    connect(bbCheck, &QPushButton::clicked, this, [this] { checkclick(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
}

int Tformcheckbars::extent() const { return rbwhole->isChecked() ? 1 : 0; }

// Item 1 selects the whole score and any other value the page. extentclick() is called directly
// because setting the button from code does not trigger the connected slot.
void Tformcheckbars::setextent(int item)
{
    (item == 1 ? rbwhole : rbpage)->setChecked(true);
    extentclick();
}

bool Tformcheckbars::separateparts() const { return rbseparate->isChecked(); }

void Tformcheckbars::setbracedgrouping(bool flag) { (flag ? rbseparate : rbbraced)->setChecked(true); }

void Tformcheckbars::setgroupingfromrange(uint16_t first, uint16_t last)
{
    setbracedgrouping(anystavebraced(score_, first, last));
}

// The range ends one stave before the last: if the page's last stave is 5, the staves up to 4 are
// examined. The tests for 0 keep the unsigned value from wrapping to 65535 when there are no
// staves.
void Tformcheckbars::extentclick()
{
    if (extent() == 0) {
        const uint16_t last = laststaveonpage(score_, shownpage_);
        setgroupingfromrange(firststaveonpage(score_, shownpage_), last > 0 ? uint16_t(last - 1) : 0);
    } else {
        setgroupingfromrange(1, score_.stavecount > 0 ? uint16_t(score_.stavecount - 1) : 0);
    }
}

void Tformcheckbars::checkclick()
{
    done(mrok);
}

} // namespace sv
