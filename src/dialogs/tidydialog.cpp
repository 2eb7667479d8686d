/*
 * Builds the dialog that picks clean-up operations, a range and whether to report, and turns its
 * boxes into a bit set and back. The constructor makes the widgets, gives OK and Abort different
 * result codes and routes the two switch buttons through setoperations. The setters load a choice
 * and the getters read it straight from the widgets, which are its only store. A box's index in
 * the array is its bit number, whatever its place on screen.
 */
#include "dialogs/tidydialog.h"

#include "services/terminology.h"
#include "services/ui/explainhelp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// This box is made like the others but stays hidden, and both operations and setoperations pass
// over it, so it can be neither chosen nor reported.
constexpr int uniformbit = 10;

} // namespace

TformTidy::TformTidy(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Tidy Tools"));
    const QString bar = QString::fromStdString(termbar()), stave = QString::fromStdString(termstave());
    // Indexed by bit number and not by screen order, so a caption must keep its slot when the
    // display order below is changed.
    const QString captions[12] = {QStringLiteral("Put full &rest in empty ") + bar + QStringLiteral("s"),
                                  QStringLiteral("S&tart of ") + stave,
                                  QStringLiteral("&Justify last barline to the right"),
                                  QStringLiteral("&Fix up note alignment (proximity 5)"),
                                  QStringLiteral("Opt&imise Stems"),
                                  QStringLiteral("N&eaten Accidentals"),
                                  QStringLiteral("&Delete full %1 rests").arg(bar),
                                  QStringLiteral("Neaten Systems on pa&ge"),
                                  QStringLiteral("Place inter-system separators (&//)"),
                                  QStringLiteral("&Correct Chord Emphases"),
                                  QStringLiteral("&Uniform internal system "),
                                  QStringLiteral("Neaten Hyphens in Lyrics")};
    auto *operationsgroup = new QGroupBox(QStringLiteral(" Operations  "), this);
    auto *grid = new QVBoxLayout(operationsgroup);
    // The passes that tidy single staves first, those of whole systems and
    // pages under "Final Operations".
    for (int b : {6, 0, 5, 2, 3, 1, 11, 4}) {
        boxes[size_t(b)] = new QCheckBox(captions[b], operationsgroup);
        grid->addWidget(boxes[size_t(b)]);
    }
    grid->addWidget(new QLabel(QStringLiteral("Final Operations"), operationsgroup));
    // With the list above, this covers each index from 0 to 11 once. An index left out would stay
    // a null pointer, which the naming loop below, operations and setoperations would then call
    // through.
    for (int b : {7, 8, 9, 10}) {
        boxes[size_t(b)] = new QCheckBox(captions[b], operationsgroup);
        grid->addWidget(boxes[size_t(b)]);
    }
    boxes[uniformbit]->hide();
    for (size_t b = 0; b < boxes.size(); ++b) boxes[b]->setObjectName(QStringLiteral("cbop%1").arg(b));
    allon = new QPushButton(QStringLiteral("All o&n"), this);
    alloff = new QPushButton(QStringLiteral("All o&ff"), this);
    auto *switches = new QHBoxLayout;
    switches->addWidget(allon);
    switches->addWidget(alloff);
    grid->addLayout(switches);

    auto *rangegroup = new QGroupBox(QStringLiteral(" Range "), this);
    rangegroup->setObjectName(QStringLiteral("rgRange"));
    auto *rangelayout = new QVBoxLayout(rangegroup);
    const QString rangecaptions[4] = {QStringLiteral("This &") + stave, QStringLiteral("This s&ystem"),
                                      QStringLiteral("This &page"), QStringLiteral("W&hole score")};
    for (size_t i = 0; i < ranges.size(); ++i) {
        ranges[i] = new QRadioButton(rangecaptions[i], rangegroup);
        ranges[i]->setObjectName(QStringLiteral("rbrange%1").arg(i));
        rangelayout->addWidget(ranges[i]);
    }
    ranges[1]->setChecked(true);
    cbReport = new QCheckBox(QStringLiteral("&With report"), this);
    cbReport->setObjectName(QStringLiteral("cbReport"));
    cbReport->setChecked(true);
    rangelayout->addStretch();
    rangelayout->addWidget(cbReport);

    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    abort = new QPushButton(QStringLiteral("&Abort"), this);
    explain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    buttons->addWidget(explain);
    auto *columns = new QHBoxLayout;
    columns->addWidget(operationsgroup);
    columns->addWidget(rangegroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // OK ends with 1, the value of QDialog::Accepted, but Abort ends with 3, so a caller must test
    // for 1 and not merely for a non-zero result.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(abort, &QPushButton::clicked, this, [this] { done(3); });
    // -1 has every bit set, so all the visible boxes are ticked; setoperations still leaves the
    // hidden one clear.
    connect(allon, &QPushButton::clicked, this, [this] { setoperations(-1); });
    connect(alloff, &QPushButton::clicked, this, [this] { setoperations(0); });
}

// Boxes 0 and 2 ticked give 1 + 4 = 5. All visible boxes ticked give 3071, the twelve low bits
// without bit 10.
int32_t TformTidy::operations() const
{
    int32_t bits = 0;
    for (size_t b = 0; b < boxes.size(); ++b)
        if (b != uniformbit && boxes[b]->isChecked()) bits |= int32_t(1) << b;
    return bits;
}

// Sets or clears each box, so nothing of the earlier choice remains. The shift binds tighter than
// the &, so 5 ticks boxes 0 and 2 alone. Bits above 11 have no box and are ignored.
void TformTidy::setoperations(int32_t bits)
{
    for (size_t b = 0; b < boxes.size(); ++b) boxes[b]->setChecked(b != uniformbit && (bits >> b & 1));
}

// Radio buttons under one parent exclude each other and the constructor checks one, so the loop
// finds it; the final return covers the case of none.
uint8_t TformTidy::range() const
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i]->isChecked()) return uint8_t(i);
    return 0;
}

// The value is unsigned, so one comparison guards the array; 4 or more leaves the present choice
// alone.
void TformTidy::setrange(uint8_t r)
{
    if (r < ranges.size()) ranges[r]->setChecked(true);
}

bool TformTidy::withreport() const { return cbReport->isChecked(); }

void TformTidy::setwithreport(bool on) { cbReport->setChecked(on); }

} // namespace sv
