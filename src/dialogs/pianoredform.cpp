#include "dialogs/pianoredform.h"

#include "services/programsettings.h"
#include "layout/pagination.h"
#include "layout/pianoreduction.h"
#include "model/common.h"
#include "model/undo.h"
#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"
#include "model/edit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

Tpianoredform::Tpianoredform(TMDIChild &window, QWidget *parent) : TKitDialog(parent), window_(window)
{
    setWindowTitle(QStringLiteral("Piano Reduction"));
    rgExtent2 = new TRadioGroup(QStringLiteral(" Extent "), this);
    rgExtent2->setObjectName(QStringLiteral("rgExtent2"));
    rgExtent2->additem(QStringLiteral("C&urrent System"));
    rgExtent2->additem(QStringLiteral("W&hole Score"));
    rgExtent2->setitemindex(pianoextent == 0 ? 0 : 1);
    rgtype = new TRadioGroup(QStringLiteral(" Type "), this);
    rgtype->setObjectName(QStringLiteral("rgtype"));
    rgtype->additem(QStringLiteral("&SATB"));
    rgtype->additem(QStringLiteral("&TTBB"));
    rgtype->additem(QStringLiteral("Oth&er"));
    rgtype->setitemindex(reducetype >= 0 && reducetype <= 2 ? reducetype : 0);
    bbReduce = new QPushButton(QStringLiteral("Add &reduction"), this);
    bbReduce->setDefault(true);
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbExplain = makeexplainbutton(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgExtent2);
    groups->addWidget(rgtype);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbReduce, bbAbort, bbExplain}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    connect(bbReduce, &QPushButton::clicked, this, [this] { bbReduceClick(); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

Tpianoredform::~Tpianoredform()
{
    pianoextent = rgExtent2->itemindex() == 0 ? 0 : 1;
    reducetype = std::max(rgtype->itemindex(), 0);
}

void Tpianoredform::bbReduceClick()
{
    const bool whole = rgExtent2->itemindex() != 0;
    const uint16_t first = whole ? 1 : currentstave, last = whole ? stavecount : currentstave;
    if (isstave(first) && isstave(last)) {
        // The hourglass goes also when the reduction throws.
        struct Twait {
            Twait() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
            ~Twait() { QGuiApplication::restoreOverrideCursor(); }
        };
        Tedit edit(1, stavecount, uoeverystave);
        bool done = false;
        {
            const Twait wait;
            done = pianoreduction(first, last, uint8_t(std::max(rgtype->itemindex(), 0)));
        }
        if (done) {
            repaginate(pageimageheight(), Tedit::unrecorded);
            edit.commit(Tedit::redrawpage);
        }
    }
    done(mrok);
}

} // namespace sv
