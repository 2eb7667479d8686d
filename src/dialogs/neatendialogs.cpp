/*
 * Builds two option dialogs in code and presents their choices as plain numbers and flags. Radio
 * choices pass through checkedindex() and checkindex(), so the order of the captions given to
 * radiogroup() fixes the meaning of each number. The getters read the widgets live, so after a
 * cancel they still return what the user had entered; the result of the dialog tells whether to
 * use it. The stave dialog keeps OK disabled until an extent is picked, while the alignment dialog
 * has it enabled from the start.
 */
#include "dialogs/neatendialogs.h"

#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

namespace {

// Position of the checked button, or -1 when none is checked, as before the first choice.
template <size_t n>
int checkedindex(const std::array<QRadioButton *, n> &buttons)
{
    for (size_t i = 0; i < n; ++i)
        if (buttons[i]->isChecked()) return int(i);
    return -1;
}

// An index outside the array changes nothing, so -1 cannot clear a choice already made.
template <size_t n>
void checkindex(const std::array<QRadioButton *, n> &buttons, int i)
{
    if (i >= 0 && i < int(n)) buttons[size_t(i)]->setChecked(true);
}

// Creates the buttons, stores them in the caller's array and returns their group box. Buttons
// sharing the group box as parent exclude one another, which keeps two groups in one dialog
// independent. Object names are the group name plus the index, so "rgExtent" gives rgExtent0 to
// rgExtent3.
template <size_t n>
QGroupBox *radiogroup(QWidget *parent, const QString &title, const char *name,
                      std::array<QRadioButton *, n> &buttons, const std::array<const char *, n> &captions)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(group);
    for (size_t i = 0; i < n; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf8(captions[i]), group);
        buttons[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        layout->addWidget(buttons[i]);
    }
    return group;
}

QHBoxLayout *buttonrow(QPushButton *a, QPushButton *b, QPushButton *c)
{
    auto *row = new QHBoxLayout;
    // The stretch comes first and pushes the buttons to the far end of the row.
    row->addStretch();
    for (QPushButton *p : {a, b, c}) row->addWidget(p);
    return row;
}

} // namespace

TNeatendlg2::TNeatendlg2(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Neaten Stave(s)"));
    // No extent is checked to begin with, so extent() is -1 until the user or setextent() picks
    // one.
    auto *extentgroup = radiogroup<4>(this, QStringLiteral(" Extent "), "rgExtent", extents,
                                      {"This &system", "This &page", "All except &Last", "&Whole Score"});
    auto *spacinggroup =
        radiogroup<3>(this, QStringLiteral(" Left Spacing "), "rgSpacing", spacings, {"&Tight", "St&andard", "&Broad"});
    spacings[1]->setChecked(true);

    tbtype = new QSlider(Qt::Horizontal, this);
    tbtype->setObjectName(QStringLiteral("tbtype"));
    // The slider holds whole hundredths: the starting 50 reads back as 0.5 through notespacing().
    tbtype->setRange(0, 100);
    tbtype->setSingleStep(5);
    tbtype->setPageStep(5);
    tbtype->setTickInterval(5);
    tbtype->setTickPosition(QSlider::TicksBelow);
    tbtype->setValue(50);
    auto *spacinglabel = new QLabel(QStringLiteral("&Note Spacing"), this);
    spacinglabel->setBuddy(tbtype);
    auto *ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Durational"), this));
    ends->addStretch();
    ends->addWidget(new QLabel(QStringLiteral("Equal"), this));

    seProximity = new QSpinBox(this);
    seProximity->setObjectName(QStringLiteral("seProximity"));
    seProximity->setRange(0, 99);
    auto *proximitylabel = new QLabel(QStringLiteral("Pro&ximity"), this);
    proximitylabel->setBuddy(seProximity);
    auto *proximityrow = new QHBoxLayout;
    proximityrow->addWidget(proximitylabel);
    proximityrow->addWidget(seProximity);
    proximityrow->addStretch();

    cbRJ = new QCheckBox(QStringLiteral("With Right &Justify"), this);
    cbRJ->setObjectName(QStringLiteral("cbRJ"));
    cbTimeAlign = new QCheckBox(QStringLiteral("Time Align &First"), this);
    cbTimeAlign->setObjectName(QStringLiteral("cbTimeAlign"));

    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    // Matches the unset extent; the toggled connections at the end of the constructor switch it
    // on.
    ok->setEnabled(false);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    explain = makeexplainbutton(this);

    auto *right = new QVBoxLayout;
    right->addWidget(spacinglabel);
    right->addWidget(tbtype);
    right->addLayout(ends);
    right->addLayout(proximityrow);
    right->addWidget(spacinggroup);
    right->addWidget(cbRJ);
    right->addWidget(cbTimeAlign);
    auto *columns = new QHBoxLayout;
    columns->addWidget(extentgroup, 0, Qt::AlignTop);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttonrow(ok, cancel, explain));

    // toggled also fires when code checks a button, so setextent() enables OK just as a click
    // does.
    for (QRadioButton *b : extents) connect(b, &QRadioButton::toggled, ok, [this] { ok->setEnabled(extent() >= 0); });
    connect(ok, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
}

int TNeatendlg2::extent() const { return checkedindex(extents); }
void TNeatendlg2::setextent(int e) { checkindex(extents, e); }
double TNeatendlg2::notespacing() const { return tbtype->value() / 100.0; }
// Rounded and not truncated: 0.29 * 100 comes out just under 29 in floating point, and a plain
// cast would store 28. The slider holds values outside 0 to 100 at its limits.
void TNeatendlg2::setnotespacing(double fraction) { tbtype->setValue(int(std::lround(fraction * 100))); }
int TNeatendlg2::proximity() const { return seProximity->value(); }
// The spin box limits the value to 0..99.
void TNeatendlg2::setproximity(int value) { seProximity->setValue(value); }
int TNeatendlg2::leftspacing() const { return checkedindex(spacings); }
void TNeatendlg2::setleftspacing(int value) { checkindex(spacings, value); }
bool TNeatendlg2::rightjustify() const { return cbRJ->isChecked(); }
void TNeatendlg2::setrightjustify(bool on) { cbRJ->setChecked(on); }
bool TNeatendlg2::timealignfirst() const { return cbTimeAlign->isChecked(); }
void TNeatendlg2::settimealignfirst(bool on) { cbTimeAlign->setChecked(on); }

TNotealigdlg::TNotealigdlg(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Note Alignment Tool"));
    auto *optionsgroup = new QGroupBox(QStringLiteral(" Options "), this);
    // A box of its own for the two radio buttons; they exclude each other through this shared
    // parent.
    auto *method = new QGroupBox(QStringLiteral(" Method "), optionsgroup);
    rbAverage = new QRadioButton(QStringLiteral("A&verage position"), method);
    rbAverage->setObjectName(QStringLiteral("rbAverage"));
    rbAverage->setChecked(true);
    rbTop = new QRadioButton(QStringLiteral("Use &Leftmost note"), method);
    rbTop->setObjectName(QStringLiteral("rbTop"));
    auto *methodlayout = new QVBoxLayout(method);
    methodlayout->addWidget(rbAverage);
    methodlayout->addWidget(rbTop);
    cbGrace = new QCheckBox(QStringLiteral("Include &Grace notes"), optionsgroup);
    cbGrace->setObjectName(QStringLiteral("cbGrace"));
    SeProximity = new QSpinBox(optionsgroup);
    SeProximity->setObjectName(QStringLiteral("SeProximity"));
    // Zero cannot be entered here, unlike in the stave dialog, whose range starts at 0.
    SeProximity->setRange(1, 20);
    SeProximity->setValue(5);
    auto *proximitylabel = new QLabel(QStringLiteral("&Proximity"), optionsgroup);
    proximitylabel->setBuddy(SeProximity);
    auto *proximityrow = new QHBoxLayout;
    proximityrow->addWidget(proximitylabel);
    proximityrow->addWidget(SeProximity);
    proximityrow->addStretch();
    auto *optionslayout = new QVBoxLayout(optionsgroup);
    optionslayout->addWidget(method);
    optionslayout->addWidget(cbGrace);
    optionslayout->addLayout(proximityrow);

    // Nothing is checked here, so extent() returns -1 until a range is set or clicked.
    auto *rangegroup = radiogroup<3>(this, QStringLiteral(" Extent "), "rgrange", ranges,
                                     {"Current &Stave", "&Current System", "&Whole Score"});
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    abort = new QPushButton(QStringLiteral("&Abort"), this);
    explain = makeexplainbutton(this);
    auto *columns = new QHBoxLayout;
    columns->addWidget(optionsgroup);
    columns->addWidget(rangegroup, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttonrow(ok, abort, explain));
    connect(ok, &QPushButton::clicked, this, [this] { done(mrok); });
    // Closes with mrabort, where the stave dialog's second button gives mrcancel; a caller that
    // tests for one must not expect the other.
    connect(abort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

int TNotealigdlg::extent() const { return checkedindex(ranges); }
void TNotealigdlg::setextent(int e) { checkindex(ranges, e); }

} // namespace sv
