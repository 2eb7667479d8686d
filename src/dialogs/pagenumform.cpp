/*
 * Builds the page numbering dialog and translates between its controls and the plain codes its
 * callers use for position, style and font. The constructor creates the controls, connects them
 * and then sets starting values through the public setters. Clicks and setters share enableoptions
 * and stylefont, so the enabled state and the sample font follow the controls whichever way they
 * were changed. Callers read the choices back through the getters, which look at the controls
 * directly, as no separate copy is kept.
 */
#include "dialogs/pagenumform.h"

#include "dialogs/buttonrow.h"
#include "model/common.h"
#include "render/pagefurniture.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>


namespace sv {

namespace {

// Position items in their order of the group against the codes.
constexpr int positioncodes[6] = {0, 3, 1, 4, 2, 5};

} // namespace

// Both page and pagecount serve to make the sample texts in the style group; neither is stored.
TFormPageNum::TFormPageNum(int page, int pagecount, QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Page Numbering"));
    rgOnoff = new TRadioGroup(QStringLiteral(" Page Numbering "), this);
    rgOnoff->setObjectName(QStringLiteral("rgOnoff"));
    rgOnoff->additem(QStringLiteral("O&N"));
    rgOnoff->additem(QStringLiteral("O&FF"));
    rgLocation = new TRadioGroup(QStringLiteral(" Location of Page Number "), this);
    rgLocation->setObjectName(QStringLiteral("rgLocation"));
    rgLocation->additem(QStringLiteral("&Same on each page"));
    rgLocation->additem(QStringLiteral("Alternating si&des"));
    rgPosition = new TRadioGroup(QStringLiteral(" Position "), this);
    rgPosition->setObjectName(QStringLiteral("rgPosition"));
    // The word for centre comes from the terminology setting, so the shortcut in the top item
    // falls on whatever letter that word starts with.
    const QString centre = QString::fromStdString(capitalisefirst(termcentre()));
    rgPosition->additem(QStringLiteral("&Top Left"));
    rgPosition->additem(QStringLiteral("&Bottom Left"));
    rgPosition->additem(QStringLiteral("Top &") + centre);
    rgPosition->additem(QStringLiteral("Bo&ttom ") + centre);
    rgPosition->additem(QStringLiteral("Top &Right"));
    rgPosition->additem(QStringLiteral("Botto&m Right"));
    rgPosition->setcolumns(3);
    rgStyle = new TRadioGroup(QStringLiteral(" St&yle "), this);
    rgStyle->setObjectName(QStringLiteral("rgStyle"));
    // Each style item is a real page number text made from a scratch set of options, differing in
    // pnstyle alone. The items are added in style order, so the item index is the style code that
    // numberstyle returns.
    Tscoreoptions sample{};
    sample.startpage = 1;
    for (uint8_t style = 0; style < 6; ++style) {
        sample.pnstyle = style;
        rgStyle->additem(QString::fromStdString(pagenumbertext(page, sample, pagecount)));
    }
    rgStyle->setcolumns(2);

    auto *options = new QGroupBox(QStringLiteral(" Options "), this);
    auto *grid = new QGridLayout(options);
    seFirst = new QSpinBox(options);
    seFirst->setObjectName(QStringLiteral("seFirst"));
    // The score keeps the number in 16 unsigned bits: a wider number would wrap.
    seFirst->setRange(0, 65535);
    labFirst = new QLabel(QStringLiteral("First page N&umber"), options);
    // As the label's buddy, the spin box receives the focus when the label's shortcut is pressed.
    labFirst->setBuddy(seFirst);
    cbFirstpage = new QCheckBox(QStringLiteral("&Page number on first page"), options);
    cbFirstpage->setObjectName(QStringLiteral("cbFirstpage"));
    cbBold = new QCheckBox(QStringLiteral("Bold font"), options);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbItalic = new QCheckBox(QStringLiteral("Italic font"), options);
    cbItalic->setObjectName(QStringLiteral("cbItalic"));
    grid->addWidget(labFirst, 0, 0);
    grid->addWidget(seFirst, 0, 1);
    grid->addWidget(cbFirstpage, 1, 0, 1, 2);
    grid->addWidget(cbBold, 2, 0);
    grid->addWidget(cbItalic, 2, 1);

    // The row has to be made before the connections below, which use bbOK and bbAbort.
    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Abort"), bbOK, bbAbort, bbExplain);

    auto *top = new QHBoxLayout;
    top->addWidget(rgOnoff);
    top->addWidget(rgLocation);
    auto *middle = new QHBoxLayout;
    middle->addWidget(rgStyle);
    middle->addWidget(options);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rgPosition);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(rgOnoff, &TRadioGroup::itemclicked, this, [this] { enableoptions(); });
    connect(rgLocation, &TRadioGroup::itemclicked, this, [this](int item) {
        rgPosition->setTitle(item == 1 ? QStringLiteral(" Position on first page ") : QStringLiteral(" Position "));
    });
    connect(cbBold, &QCheckBox::clicked, this, [this] { stylefont(); });
    connect(cbItalic, &QCheckBox::clicked, this, [this] { stylefont(); });
    // The dialog closes with the modal codes mrok and mrabort, so the caller should compare the
    // result with these rather than with Qt's Accepted and Rejected.
    connect(bbOK, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
    // The starting values come last because these setters reach into groups and boxes that must
    // already exist. Position 1 selects the top centre item.
    setnumberingon(false);
    setalternatelocation(false);
    setpnposition(1);
    setnumberstyle(0);
}

// Item 0 is on, so a group with nothing selected counts as off.
bool TFormPageNum::numberingon() const { return rgOnoff->itemindex() == 0; }

void TFormPageNum::setnumberingon(bool on)
{
    rgOnoff->setitemindex(on ? 0 : 1);
    enableoptions();
}

// Greys out everything but the on/off group itself. Disabled controls keep their values and the
// getters still report them, so a caller must look at numberingon first.
void TFormPageNum::enableoptions()
{
    const bool on = numberingon();
    for (QWidget *w : std::initializer_list<QWidget *>{seFirst, labFirst, cbFirstpage, rgLocation, rgPosition,
                                                       rgStyle, cbBold, cbItalic})
        w->setEnabled(on);
}

// The items pair top with bottom, while the codes run left to right along the top, 0 to 2, then
// along the bottom, 3 to 5. Item 3, bottom centre, thus gives code 4. No selection gives 0, top
// left.
int TFormPageNum::pnposition() const
{
    const int item = rgPosition->itemindex();
    return item < 0 ? 0 : positioncodes[item];
}

// Searches the table backwards: code 3 is found at item 1, bottom left. The codes are distinct, so
// at most one item matches, and an unknown code leaves the selection alone.
void TFormPageNum::setpnposition(int code)
{
    for (int item = 0; item < 6; ++item)
        if (positioncodes[item] == code) rgPosition->setitemindex(item);
}

int TFormPageNum::firstpagenumber() const { return seFirst->value(); }
// The spin box clamps to its range, so 70000 becomes 65535 and a negative number becomes 0.
void TFormPageNum::setfirstpagenumber(int n) { seFirst->setValue(n); }
bool TFormPageNum::onfirstpage() const { return cbFirstpage->isChecked(); }
void TFormPageNum::setonfirstpage(bool on) { cbFirstpage->setChecked(on); }
bool TFormPageNum::alternatelocation() const { return rgLocation->itemindex() == 1; }

// Sets the title here as well, so that it is right without relying on the click handler. When
// sides alternate, the chosen position applies to the first page.
void TFormPageNum::setalternatelocation(bool on)
{
    rgLocation->setitemindex(on ? 1 : 0);
    rgPosition->setTitle(on ? QStringLiteral(" Position on first page ") : QStringLiteral(" Position "));
}

int TFormPageNum::numberstyle() const { return std::max(0, rgStyle->itemindex()); }
void TFormPageNum::setnumberstyle(int style) { rgStyle->setitemindex(style); }
// Bold is bit 1 and italic is bit 2, so both together give 3.
int TFormPageNum::fontstyle() const { return (cbBold->isChecked() ? 1 : 0) | (cbItalic->isChecked() ? 2 : 0); }

// Bits above these two are ignored. The explicit stylefont call is needed because setChecked does
// not emit clicked, the signal that the handlers listen to.
void TFormPageNum::setfontstyle(int bits)
{
    cbBold->setChecked(bits & 1);
    cbItalic->setChecked(bits & 2);
    stylefont();
}

// Applies the two boxes to the font of the style group, so its sample numbers show the chosen
// look. Starting from the group's present font keeps its family and size.
void TFormPageNum::stylefont()
{
    QFont f = rgStyle->font();
    f.setBold(cbBold->isChecked());
    f.setItalic(cbItalic->isChecked());
    rgStyle->setFont(f);
}

} // namespace sv
