/*
 * Fills three radio groups from the selected clefs and translates between item positions and the
 * codes kept in the score. The constructor only builds the widgets; the first show runs
 * FormActivate, which loads the first selected clef and then turns a group to No change where
 * another clef differs. Setting the type also steers the octave group, so the type has to be set
 * before the octave mark.
 */
#include "dialogs/clefattr.h"

#include "dialogs/attributefill.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>


namespace sv {

namespace {

constexpr int kindnochange = 4;
constexpr int octavenochange = 3;

// The switch in clefkind and the table in setclefkind rely on this order; if a caption moves, both
// must follow.
const char *const typecaptions[] = {"&Treble", "&Bass", "&Alto", "Teno&r", "Ne&utral 1", "Neutral &2",
                                    "No c&hange"};

} // namespace

int octavemarkcode(const Tclefdata &c) { return c.up8 ? 2 : c.dn8 ? 1 : 0; }


Tclefattr::Tclefattr(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okclef, score, session, parent)
{
    setObjectName(QStringLiteral("Tclefattr"));
    setWindowTitle(QStringLiteral("Clef Attributes"));
    rgTYpe = new TRadioGroup(QStringLiteral(" Type "), this);
    rgTYpe->setObjectName(QStringLiteral("rgTYpe"));
    filltypeitems();
    rgSize = new TRadioGroup(QStringLiteral(" Size "), this);
    rgSize->setObjectName(QStringLiteral("rgSize"));
    for (const char *c : {"&Normal", "&Small", "N&o change"}) rgSize->additem(QString::fromLatin1(c));
    rgOct = new TRadioGroup(QStringLiteral(" Octave indication "), this);
    rgOct->setObjectName(QStringLiteral("rgOct"));
    for (const char *c : {"Non&e", "&Down", "&Up", "No chan&ge"}) rgOct->additem(QString::fromLatin1(c));
    // The kind just clicked is set again only for its effect on the octave group.
    connect(rgTYpe, &TRadioGroup::itemclicked, this, [this] { setclefkind(clefkind()); });

    makeexplainbutton();
    makeguidebutton(QStringLiteral("Press to access the good notation guide to clefs"));
    makeokcancel(this, bbOK, bbCancel, QStringLiteral("O&K"), false);

    auto *right = new QVBoxLayout;
    right->addWidget(rgSize);
    right->addWidget(rgOct);
    right->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgTYpe);
    groups->addLayout(right);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttonrow({bbExplain, bbGuide}, {bbCancel, bbOK}));
    resize(352, 308);
    dropnochangeitems();
}

void Tclefattr::filltypeitems()
{
    while (rgTYpe->itemcount() > 0) rgTYpe->deleteitem(0);
    for (const char *c : typecaptions) rgTYpe->additem(QString::fromLatin1(c));
}

int Tclefattr::clefkind() const
{
    switch (rgTYpe->itemindex()) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    case 5: return 6;
    default: return kindnochange;
    }
}

void Tclefattr::setclefkind(int kind)
{
    // Indexed by kind, the inverse of the switch in clefkind: kind 4 goes to item 6, No change,
    // and the neutral kinds 5 and 6 go to items 4 and 5.
    static const int items[] = {0, 1, 2, 3, 6, 4, 5};
    if (kind >= 0 && kind <= 6) rgTYpe->setitemindex(items[kind]);
    const bool octave = kind < 4 || kind > 6;
    rgOct->setEnabled(octave);
    // A type left as it is leaves the marks too: a disabled group showing
    // "None" would take every mark away.
    if (!octave) rgOct->setitemindex(kind == kindnochange ? nochangeitem(*rgOct) : 0);
}

int Tclefattr::clefsize() const
{
    const int i = rgSize->itemindex();
    return i == 0 ? 0 : i == 1 ? 1 : sizenochange;
}

void Tclefattr::setclefsize(int size)
{
    if (size == 0 || size == 1) rgSize->setitemindex(size);
    else if (size == sizenochange) rgSize->setitemindex(nochangeitem(*rgSize));
}

int Tclefattr::octavemark() const { return groupchoice(*rgOct, octavenochange); }

void Tclefattr::setoctavemark(int mark) { setgroupchoice(*rgOct, mark, octavenochange); }

void Tclefattr::FormActivate()
{
    filltypeitems();
    setoctavemark(octavenochange);
    setclefsize(sizenochange);
    setclefkind(kindnochange);
    Tobjectrecord o;
    // With nothing selected the three groups stay at No change as set above.
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, o)) return;
    setclefkind(o.clef.clef);
    setclefsize(o.clef.csize);
    // Comes after setclefkind, which for a neutral clef has just put this group at None; the other
    // way round the clef's own mark would be overwritten.
    setoctavemark(octavemarkcode(o.clef));
    // The first clef's value is read back from the group. With a treble and a bass selected,
    // clefkind() is 0 and the other clef has 1, so the type becomes No change and the octave group
    // is disabled with it.
    if (anyotherdiffers(score(), session(), [this](const Tobjectrecord &c) { return clefkind() != c.clef.clef; }))
        setclefkind(kindnochange);
    if (anyotherdiffers(score(), session(), [this](const Tobjectrecord &c) { return clefsize() != c.clef.csize; }))
        setclefsize(sizenochange);
    // A type shown as No change keeps the marks as they are.
    if (clefkind() == kindnochange ||
        anyotherdiffers(score(), session(), [this](const Tobjectrecord &c) { return octavemark() != octavemarkcode(c.clef); }))
        setoctavemark(octavenochange);
}

void Tclefattr::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Showing the dialog again after hiding it keeps what the user has picked.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
