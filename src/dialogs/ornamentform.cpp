/*
 * Builds the dialog that chooses the accidentals around an ornament symbol and, for a trill, its
 * style and ending. setornament drives the rest: it stores the symbol, enables the radio groups
 * that apply, shows or hides the trill box and redraws. Call it before setbaroque or setfinalturn,
 * because both consult whether that box is hidden. The preview is repainted from the stored symbol
 * and the two radio selections, so whatever changes one of these must end in drawpreview.
 */
#include "dialogs/ornamentform.h"

#include "dialogs/previewimage.h"
#include "layout/objectextents.h"
#include "operations/glyphgeometry.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

constexpr uint8_t trillsign = 166;
constexpr uint8_t smallflat = 121;
// Height used once the trill box is hidden; the constructor starts from 388, which leaves room for
// it.
constexpr int shorterformheight = 340;
// The small accidental of each code: sharp, natural, flat.
constexpr uint8_t smallaccidentals[4] = {0, 122, 123, 121};

bool inlist(uint8_t symbol, std::initializer_list<uint8_t> list)
{
    return std::find(list.begin(), list.end(), symbol) != list.end();
}

} // namespace

// This list and the one for lower accidentals differ: 110, 129 and 161 take an accidental above
// but not below, and 130 takes one below but not above.
bool takesupperaccidental(uint8_t symbol)
{
    return inlist(symbol, {105, 106, 110, 120, 129, 136, 161, 166, 168});
}

bool takesloweraccidental(uint8_t symbol) { return inlist(symbol, {105, 106, 120, 130, 136, 166, 168}); }

TornamentForm::TornamentForm(QWidget *parent) : TAttributeDialog(oksymbol, parent)
{
    setObjectName(QStringLiteral("TornamentForm"));
    setWindowTitle(QStringLiteral("Ornament Options"));
    // The order of the items is the accidental code itself, 0 to 3, and also the index into
    // smallaccidentals, so the two must change together. The first item is selected before the
    // click handler is connected, since drawpreview needs imshow, which is created further down.
    const auto accidentalgroup = [this](const char *caption, const char *name) {
        auto *g = new TRadioGroup(QString::fromLatin1(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        for (const char *c : {"None", "Sharp", "Natural", "Flat"}) g->additem(QString::fromLatin1(c));
        g->setitemindex(0);
        connect(g, &TRadioGroup::itemclicked, this, [this] { drawpreview(); });
        return g;
    };
    rgupacc = accidentalgroup(" Upper accidental ", "rgupacc");
    rglowacc = accidentalgroup(" Lower accidental ", "rglowacc");
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    imshow = new TPreviewImage(59, 93, panel);
    imshow->setObjectName(QStringLiteral("imshow"));
    auto *panellayout = new QVBoxLayout(panel);
    panellayout->addWidget(imshow);
    gbTrillstuff = new QGroupBox(QStringLiteral(" Trill options "), this);
    gbTrillstuff->setObjectName(QStringLiteral("gbTrillstuff"));
    cbbaroque = new QCheckBox(QStringLiteral("Baroque"), gbTrillstuff);
    cbbaroque->setObjectName(QStringLiteral("cbbaroque"));
    cbturnatend = new QCheckBox(QStringLiteral("With final turn"), gbTrillstuff);
    cbturnatend->setObjectName(QStringLiteral("cbturnatend"));
    auto *trill = new QVBoxLayout(gbTrillstuff);
    trill->addWidget(cbbaroque);
    trill->addWidget(cbturnatend);

    makeexplainbutton();
    bbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setDefault(true);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });

    auto *groups = new QVBoxLayout;
    groups->addWidget(rgupacc);
    groups->addWidget(rglowacc);
    auto *top = new QHBoxLayout;
    top->addLayout(groups);
    top->addWidget(panel, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(gbTrillstuff);
    all->addStretch();
    all->addLayout(buttons);
    resize(291, 388);
    drawpreview();
}

void TornamentForm::setornament(uint8_t symbol)
{
    symbol_ = symbol;
    rgupacc->setEnabled(takesupperaccidental(symbol));
    rglowacc->setEnabled(takesloweraccidental(symbol));
    const bool trill = symbol == trillsign;
    gbTrillstuff->setVisible(trill);
    if (!trill) resize(width(), shorterformheight);
    drawpreview();
}

// An item index below zero, meaning no selection, is reported as 0, so the result can index
// smallaccidentals without a further check.
int TornamentForm::upperaccidental() const { return std::max(0, rgupacc->itemindex()); }

// A code outside 0 to 3 leaves the current selection as it was.
void TornamentForm::setupperaccidental(int code)
{
    if (code >= 0 && code <= 3) rgupacc->setitemindex(code);
    drawpreview();
}

int TornamentForm::loweraccidental() const { return std::max(0, rglowacc->itemindex()); }

void TornamentForm::setloweraccidental(int code)
{
    if (code >= 0 && code <= 3) rglowacc->setitemindex(code);
    drawpreview();
}

// Asks isHidden rather than isVisible, because a box that setornament has shown does not count as
// visible until the dialog itself is on screen, and the setters may be called before that.
bool TornamentForm::trilloptionsshown() const { return !gbTrillstuff->isHidden(); }

bool TornamentForm::baroque() const { return cbbaroque->isChecked() && trilloptionsshown(); }

// Also resets the final turn to the opposite of the style: baroque on clears it, baroque off sets
// it. A caller that wants another combination must therefore call setfinalturn afterwards. With
// the trill box hidden the turn box ends up checked, yet finalturn still answers false.
void TornamentForm::setbaroque(bool on)
{
    if (trilloptionsshown()) cbbaroque->setChecked(on);
    cbturnatend->setChecked(!baroque());
}

bool TornamentForm::finalturn() const { return cbturnatend->isChecked() && trilloptionsshown(); }

void TornamentForm::setfinalturn(bool on) { cbturnatend->setChecked(on && trilloptionsshown()); }

void TornamentForm::drawpreview()
{
    Canvas &c = imshow->canvas();
    clearpreview(c);
    const int w2 = c.width() / 2, h2 = c.height() / 2;
    const int ornamenth2 = symbolheight(symbol_) / 2;
    // Draws a symbol so that the glyph centre of centreof lands on x, y. The accidentals all pass
    // the flat as centreof, so they share one offset instead of each being centred on its own
    // shape.
    const auto place = [&c](uint8_t symbol, uint8_t centreof, int x, int y) {
        const QPoint centre = symbolglyphcentre(centreof);
        drawpalettesymbol(c, symbol, x - centre.x(), y - centre.y(), Tink{inkcolour, false}, false, 1);
    };
    place(symbol_, symbol_, w2, h2);
    // Measured from the middle of the canvas. With h2 at 46 and a symbol 20 high, the upper
    // accidental is placed at 46 - 10 - 14 = 22 and the lower one at 46 + 10 + 9 = 65. Symbol 110
    // uses a gap of 4, which brings its accidental closer.
    if (upperaccidental() > 0)
        place(smallaccidentals[upperaccidental()], smallflat, w2,
              h2 - ornamenth2 - (symbol_ == 110 ? 4 : 14));
    if (loweraccidental() > 0)
        place(smallaccidentals[loweraccidental()], smallflat, w2, h2 + ornamenth2 + 9);
    imshow->update();
}

void TornamentForm::bbOKClick()
{
    // Equal boxes are the unusual cases: baroque with a turn, or modern without one. Baroque alone
    // or a turn alone is accepted without a question. Any answer but OK returns here and leaves
    // the dialog open with its settings intact.
    if (trilloptionsshown() && cbbaroque->isChecked() == cbturnatend->isChecked()) {
        const std::string text =
            cbbaroque->isChecked()
                ? "It is normal for a trill to end on the main note. This combination would not since baroque "
                  "trills with a turn would end on the note above.\r\rPlease confirm your choice"
                : "It is normal for a trill to end on the main note. This combination would not.\rModern trills "
                  "would require a turn at the end for this.\r\rPlease confirm your choice.";
        if (showmessagebox("Ornament properties", text, mtconfirmation, mbok | mbno) != mrok) return;
    }
    accept();
}

} // namespace sv
