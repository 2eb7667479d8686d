/*
 * Shows the type, size and courtesy setting of the selected accidentals in three radio groups and
 * gives the choices back as codes, only reading the score. The constructor builds the groups and
 * drops their No change items when a single object is selected. The first show fills the groups
 * through FormActivate, which uses the setters to display values and the getters to compare the
 * remaining objects with what is displayed.
 */
#include "dialogs/accidattform.h"

#include "dialogs/attributefill.h"
#include "model/tristate.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr uint32_t accidentalformcolour = 0xC8FFFF;
constexpr int quartertoneitems = 9;
// Indexed by the item's place in rgType, so it must keep the order in which the constructor adds
// the captions: five plain types, then the four quarter tones.
const int8_t itemcodes[quartertoneitems] = {-2, -1, 0, 1, 2, 3, -3, 4, -4};

} // namespace

Taccidattform::Taccidattform(const Tscore &score, const Tsession &session, bool quartertones, QWidget *parent)
    : TAttributeDialog(okaccidental, score, session, parent)
{
    setObjectName(QStringLiteral("Taccidattform"));
    setWindowTitle(QStringLiteral("Accidental Attributes"));
    setfixedcolour(accidentalformcolour);
    rgType = new TRadioGroup(QStringLiteral(" Type "), this);
    rgType->setObjectName(QStringLiteral("rgType"));
    for (const char *c : {"&Double Flat", "&Flat", "Nat&ural", "Sha&rp", "Do&uble Sharp"})
        rgType->additem(QString::fromLatin1(c));
    if (quartertones)
        for (const QString &c : {QStringLiteral("\u00BC tone sharp"), QStringLiteral("\u00BC tone flat"),
                                 QStringLiteral("\u00BE tone sharp"), QStringLiteral("\u00BE tone flat")})
            rgType->additem(c);
    // Added last, so it stands at index 5 without quarter tones and at 9 with them; the code finds
    // it by caption.
    rgType->additem(QStringLiteral("No c&hange"));
    rgSize = new TRadioGroup(QStringLiteral(" Size "), this);
    rgSize->setObjectName(QStringLiteral("rgSize"));
    for (const char *c : {"N&ormal", "&Small", "No chan&ge"}) rgSize->additem(QString::fromLatin1(c));
    rgcourtesy = new TRadioGroup(QStringLiteral(" Courtesy  "), this);
    rgcourtesy->setObjectName(QStringLiteral("rgcourtesy"));
    for (const char *c : {"&No", "&Yes", "No chang&e"}) rgcourtesy->additem(QString::fromLatin1(c));

    makeguidebutton(QStringLiteral("Give access to the guide on accidentals"));
    makeexplainbutton();
    makeokcancel(this, bbOK, bbCancel, QStringLiteral("O&K"), false);

    auto *right = new QVBoxLayout;
    right->addWidget(rgSize);
    right->addWidget(rgcourtesy);
    right->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgType);
    groups->addLayout(right);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttonrow({bbGuide, bbExplain}, {bbCancel, bbOK}));
    resize(449, 259);
    // Must follow the creation of all three groups, because it works on the radio groups that
    // exist at the call.
    dropnochangeitems();
}

int Taccidattform::accidentalkind() const
{
    const int i = rgType->itemindex();
    if (i < 0 || i == nochangeitem(*rgType)) return signednochange;
    // A list with quarter tones has at least nine items even after losing No change; a shorter one
    // has no type from index 5 on. In the long list item 6 gives -3.
    if (i >= 5 && rgType->itemcount() < quartertoneitems) return signednochange;
    return i < quartertoneitems ? itemcodes[i] : signednochange;
}

void Taccidattform::setaccidentalkind(int kind)
{
    if (kind == signednochange) {
        // When the item has been dropped this selects nothing, which accidentalkind also reads as
        // No change.
        rgType->setitemindex(nochangeitem(*rgType));
        return;
    }
    const int n = nochangeitem(*rgType);
    // The number of real types. Kind 4 has place 7: with only five types offered, No change is
    // chosen instead, or nothing if that item is gone. A kind missing from the table leaves the
    // group as it was.
    const int offered = n < 0 ? rgType->itemcount() : n;
    for (int i = 0; i < quartertoneitems; ++i)
        if (itemcodes[i] == kind) {
            // A quarter tone the list does not offer leaves the type alone.
            rgType->setitemindex(i < offered ? i : n);
            return;
        }
}

int Taccidattform::accidentalsize() const
{
    const int i = rgSize->itemindex();
    return i == 1 ? 1 : i == 2 ? sizenochange : 0;
}

void Taccidattform::setaccidentalsize(int size)
{
    rgSize->setitemindex(size == 0 ? 0 : size == 1 ? 1 : size == sizenochange ? 2 : -1);
}

// Here the item index is the code itself, No being 0 and Yes 1, unlike the groups read by
// tristatechoice, where Yes comes first.
uint8_t Taccidattform::courtesychoice() const { return uint8_t(groupchoice(*rgcourtesy, tristatenochange)); }

void Taccidattform::setcourtesychoice(uint8_t choice) { setgroupchoice(*rgcourtesy, choice, tristatenochange); }

void Taccidattform::FormActivate()
{
    // Set first, so that an empty selection or an unreadable first object leaves all three at No
    // change.
    setaccidentalsize(sizenochange);
    setaccidentalkind(signednochange);
    setcourtesychoice(tristatenochange);
    Tobjectrecord o;
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, o)) return;
    setaccidentalsize(o.acc.asz);
    setaccidentalkind(o.acc.atyp);
    setcourtesychoice(booltotristate(o.acc.abrk));
    // The getter reads the control, so the first object's values must be shown before this. Each
    // attribute is tested alone: objects of different sizes can still show their common type.
    if (anyotherdiffers(score(), session(), [this](const Tobjectrecord &a) { return accidentalsize() != a.acc.asz; }))
        setaccidentalsize(sizenochange);
    if (anyotherdiffers(score(), session(), [this](const Tobjectrecord &a) { return accidentalkind() != a.acc.atyp; }))
        setaccidentalkind(signednochange);
    if (anyotherdiffers(score(), session(), [this](const Tobjectrecord &a) { return courtesychoice() != booltotristate(a.acc.abrk); }))
        setcourtesychoice(tristatenochange);
}

void Taccidattform::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Only the first show fills the groups; showing the dialog again keeps the user's choices.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
    bbOK->setFocus();
}

} // namespace sv
