/*
 * Edits the properties of the selected lines, one or many, with presets and a preview, and
 * supplies the routine that draws legs and arrow heads. FormActivate runs on the first show: it
 * loads the first line into the fields, then sets thickness and type to No change and sizes to 0
 * where a later line differs. After that the controls hold the state, and the getters translate it
 * into line codes. A change of type made from code must be followed by rgLinetypeClick, which
 * enables the right fields and loads the pedal sizes. filling_ keeps loading from altering those
 * sizes.
 */
#include "dialogs/linedialog.h"

#include "dialogs/previewimage.h"
#include "model/common.h"
#include "model/selection.h"
#include "render/draw.h"
#include "render/pagefurniture.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/ui/radiogroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

// Half the opening of a head in hundredths of a degree, by kind: kind 1 opens 15 degrees to each
// side of the line, kind 3 opens 45, which makes a right angle. Entry 0 lets the kinds index from
// 1.
const int arrowheadangles[5] = {0, 1500, 3000, 4500, 6000};

namespace {

constexpr uint32_t lineformcolour = 0xC8FFFF;
constexpr uint32_t nochangegrey = 0xC0C0C0;
constexpr int thicknessnochange = 127;
enum { endneither, endboth, endleft, endright };
// The first four must keep the numbers of the line styles linesolid to linegapped, because
// linestyle and setlinestyle pass index and code through unchanged. Pedalling and No change have
// codes of their own and are translated.
enum { typesolid, typedash, typewiggly, typegap, typepedal, typenochange };

// Which direction item each mode showed last; kept while the program runs.
int legsdirectionindex = 0, arrowsdirectionindex = 0;

// Turns stored flags, 2 for left plus 4 for right, into the rgEnd item. A value other than 0, 2 or
// 6 counts as right only.
int endsitem(int flags)
{
    switch (flags) {
    case 0: return endneither;
    case 6: return endboth;
    case 2: return endleft;
    default: return endright;
    }
}

int endsflags(int item)
{
    switch (item) {
    case endboth: return 6;
    case endleft: return 2;
    case endright: return 4;
    default: return 0;
    }
}

// Keeps the index and not the caption: item 2 of the old list becomes item 2 of the new one.
// setmode therefore sets its own index afterwards.
void setitems(TRadioGroup &g, std::initializer_list<const char *> captions)
{
    const int chosen = g.itemindex();
    while (g.itemcount() > 0) g.deleteitem(0);
    for (const char *c : captions) g.additem(QString::fromUtf8(c));
    g.setitemindex(chosen);
}

} // namespace

// Draws the end marks of a line from (x1, y1) to (x2, y2); the line itself is left to the caller.
// For legs, direction is 1 down, 2 up, 3 left, 4 right; for arrows it is the kind of head, 1 to 4.
// In ends, 2 marks the first point and 4 the second. A direction or length of 0 draws nothing, so
// callers need not test for it.
void drawlegsorarrows(Canvas &c, int x1, int y1, int x2, int y2, bool arrows, int direction, int ends, int length,
                      int width, uint32_t colour)
{
    if (length == 0 || direction == 0) return;
    const bool left = ends & 2, right = ends & 4;
    if (arrows) {
        if (direction < 1 || direction > 4) return;
        // The factor is 18000 / pi, from radians to hundredths of a degree. A level line from (10,
        // 40) to (200, 40) gives a = 0; with kind 2 the strokes at the left leave at 3000 and
        // -3000, those at the right at 21000 and 15000.
        const int a = int(std::lround(std::atan2(double(y2 - y1), double(x2 - x1)) * 5729.5779513082320875));
        const int h = arrowheadangles[direction];
        if (left) {
            drawlineatangle(c, x1, y1, length, a + h, width, Tink{colour, false});
            drawlineatangle(c, x1, y1, length, a - h, width, Tink{colour, false});
        }
        if (right) {
            // The half turn of 18000 points the strokes back along the line. The angles are not
            // brought into one turn: they can go down to -24000 at the left end and up to 42000
            // here, and drawlineatangle has to take them.
            drawlineatangle(c, x2, y2, length, a + h + 18000, width, Tink{colour, false});
            drawlineatangle(c, x2, y2, length, a - h + 18000, width, Tink{colour, false});
        }
        return;
    }
    // y grows downwards, so Down adds to it: a leg of 10 with direction 1 from (10, 40) ends at
    // (10, 50).
    const int dx = direction == 3 ? -length : direction == 4 ? length : 0;
    const int dy = direction == 1 ? length : direction == 2 ? -length : 0;
    if (left) drawline(c, x1, y1, x1 + dx, y1 + dy, width, 0, 0, linesolid, Tink{colour, false}, false);
    if (right) drawline(c, x2, y2, x2 + dx, y2 + dy, width, 0, 0, linesolid, Tink{colour, false}, false);
}


TLineDialog::TLineDialog(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okline, score, session, parent)
{
    setObjectName(QStringLiteral("TLineDialog"));
    setWindowTitle(QStringLiteral("Line Properties"));
    setfixedcolour(lineformcolour);

    sblegs = new QToolButton(this);
    sblegs->setObjectName(QStringLiteral("sblegs"));
    sblegs->setText(QStringLiteral("&Legs"));
    sbarrows = new QToolButton(this);
    sbarrows->setObjectName(QStringLiteral("sbarrows"));
    sbarrows->setText(QStringLiteral("&Arrows"));
    auto *modes = new QButtonGroup(this);
    for (QToolButton *b : {sblegs, sbarrows}) {
        b->setCheckable(true);
        modes->addButton(b);
    }
    connect(sblegs, &QToolButton::clicked, this, [this] {
        setmode(modelegs);
        drawpreview();
    });
    connect(sbarrows, &QToolButton::clicked, this, [this] {
        setmode(modearrows);
        drawpreview();
    });

    rglinethick = new TRadioGroup(QStringLiteral(" Line Thickness "), this);
    rglinethick->setObjectName(QStringLiteral("rglinethick"));
    for (const char *c : {"&Thinnest", "&1", "&2", "&3", "&4", "&5", "No &change"})
        rglinethick->additem(QString::fromLatin1(c));
    rgLinetype = new TRadioGroup(QStringLiteral("Line Ty&pe "), this);
    rgLinetype->setObjectName(QStringLiteral("rgLinetype"));
    rgLinetype->additem(QStringLiteral("No change"));

    gbdashgap = new QGroupBox(QStringLiteral(" Dash and Gap "), this);
    gbdashgap->setObjectName(QStringLiteral("gbdashgap"));
    seseg = new QSpinBox(gbdashgap);
    seseg->setObjectName(QStringLiteral("seseg"));
    seGap = new QSpinBox(gbdashgap);
    seGap->setObjectName(QStringLiteral("seGap"));
    for (QSpinBox *s : {seseg, seGap}) s->setRange(0, 100);
    lbseg = new QLabel(QStringLiteral("&Segment"), gbdashgap);
    lbseg->setBuddy(seseg);
    lbgap = new QLabel(QStringLiteral("Gap (&Q)"), gbdashgap);
    lbgap->setBuddy(seGap);
    auto *dash = new QGridLayout(gbdashgap);
    dash->addWidget(lbseg, 0, 0);
    dash->addWidget(seseg, 0, 1);
    dash->addWidget(lbgap, 1, 0);
    dash->addWidget(seGap, 1, 1);

    cbLegChange = new QCheckBox(QStringLiteral("Allo&w leg change"), this);
    cbLegChange->setObjectName(QStringLiteral("cbLegChange"));

    gblegs = new QGroupBox(QStringLiteral(" Leg Definition "), this);
    gblegs->setObjectName(QStringLiteral("gblegs"));
    rgcompass = new TRadioGroup(QStringLiteral(" Direction "), gblegs);
    rgcompass->setObjectName(QStringLiteral("rgcompass"));
    for (const char *c : {"&Down", "&Up", "&Left", "&Right"}) rgcompass->additem(QString::fromLatin1(c));
    rgEnd = new TRadioGroup(QStringLiteral(" Ends "), gblegs);
    rgEnd->setObjectName(QStringLiteral("rgEnd"));
    for (const char *c : {"Ne&ither", "&Both", "Left onl&y", "Ri&ght only"}) rgEnd->additem(QString::fromLatin1(c));
    seLeg = new QSpinBox(gblegs);
    seLeg->setObjectName(QStringLiteral("seLeg"));
    // QSpinBox clamps to its range, so setleglength(0) leaves 1; a line without legs is expressed
    // by the Ends group.
    seLeg->setRange(1, 50);
    seLeg->setValue(10);
    lbleg = new QLabel(QStringLiteral("Leg le&ngth"), gblegs);
    lbleg->setBuddy(seLeg);
    auto *legsgrid = new QGridLayout(gblegs);
    legsgrid->addWidget(rgcompass, 0, 0);
    legsgrid->addWidget(rgEnd, 0, 1);
    legsgrid->addWidget(lbleg, 1, 0, Qt::AlignRight);
    legsgrid->addWidget(seLeg, 1, 1);

    imshow = new TPreviewImage(220, 60, this);
    imshow->setObjectName(QStringLiteral("imshow"));

    auto presetbutton = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    bb1stbars = presetbutton("bb1stbars", "&First time bar");
    bb2ndbars = presetbutton("bb2ndbars", "2nd ti&me bar");
    bbTuplet = presetbutton("bbTuplet", "T&uplets");
    bbpedal = presetbutton("bbpedal", "Pedalling mark");
    bb8va = presetbutton("bb8va", "&8va mark");
    connect(bb1stbars, &QPushButton::clicked, this, [this] { preset(endboth, bar12leglength, typesolid, true); });
    connect(bb2ndbars, &QPushButton::clicked, this, [this] { preset(endleft, bar12leglength, typesolid, true); });
    connect(bbTuplet, &QPushButton::clicked, this, [this] {
        // preset comes first: it moves the type away from Pedalling, so the handler of seGap does
        // not take 20 for a new pedalwidth.
        preset(endboth, tupletleglength, typegap, false);
        seGap->setValue(20);
        drawpreview();
    });
    connect(bbpedal, &QPushButton::clicked, this, [this] {
        // This button bypasses preset: rgLinetypeClick fills in the pedal's sizes, end and
        // direction, and the chosen thickness stays.
        rgLinetype->setitemindex(typepedal);
        rgLinetypeClick();
        presetchosen_ = true;
        timebarpreset_ = false;
        ownleglength_ = true;
    });
    connect(bb8va, &QPushButton::clicked, this, [this] {
        preset(endright, 10, typedash, true);
        // Has to follow preset, which clears the flag.
        ownleglength_ = true;
        seseg->setValue(5);
        seGap->setValue(5);
        drawpreview();
    });

    makeexplainbutton();
    bbExplain->setText(QStringLiteral("Explain"));
    Bbabort = new QPushButton(QStringLiteral("Ab&ort"), this);
    Bbabort->setObjectName(QStringLiteral("Bbabort"));
    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    // 3 differs from both QDialog::Rejected (0) and QDialog::Accepted (1), so Abort can be told
    // from a plain reject.
    connect(Bbabort, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);

    // Changing a pedal notch changes the program's pedal sizes at once; what
    // the selection fills in (0 where the lines differ) is not a change.
    connect(seGap, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // Loading a pedal line sends the same signal as typing does, hence the test of filling_.
        // The spin box stops at 100, so the cast to int16_t loses nothing.
        if (linestyle() == linepedal && !filling_) pedalwidth = int16_t(v);
        drawpreview();
    });
    connect(seseg, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (linestyle() == linepedal && !filling_) pedalheight = int16_t(v);
        drawpreview();
    });
    connect(seLeg, qOverload<int>(&QSpinBox::valueChanged), this, [this] { drawpreview(); });
    connect(rgLinetype, &TRadioGroup::itemclicked, this, [this] { rgLinetypeClick(); });
    for (TRadioGroup *g : {rglinethick, rgcompass, rgEnd})
        connect(g, &TRadioGroup::itemclicked, this, [this] { drawpreview(); });

    auto *modebuttons = new QHBoxLayout;
    modebuttons->addWidget(sblegs);
    modebuttons->addWidget(sbarrows);
    modebuttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(rglinethick);
    left->addWidget(rgLinetype);
    left->addWidget(gbdashgap);
    left->addStretch();
    auto *presets = new QVBoxLayout;
    for (QPushButton *b : {bb1stbars, bb2ndbars, bbTuplet, bbpedal, bb8va}) presets->addWidget(b);
    presets->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(modebuttons);
    right->addWidget(cbLegChange);
    right->addWidget(gblegs);
    right->addWidget(imshow, 0, Qt::AlignHCenter);
    right->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right);
    middle->addLayout(presets);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(Bbabort);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(middle);
    all->addLayout(buttons);

    // The line type keeps its No change item: rebuilt after the drop.
    cbLegChange->setChecked(false);
    dropnochangeitems();
    // Qualified, because plain leglength is the member function here.
    seLeg->setValue(sv::leglength);
    setmode(modelegs);
    setitems(*rgLinetype, {"Solid", "Dash", "Wiggly", "With gap", "Pedalling", "No change"});
    bbpedal->setVisible(true);
}

int TLineDialog::linethickness() const { return groupchoice(*rglinethick, thicknessnochange); }
void TLineDialog::setlinethickness(int t) { setgroupchoice(*rglinethick, t, thicknessnochange); }

int TLineDialog::linestyle() const
{
    switch (rgLinetype->itemindex()) {
    case typepedal: return linepedal;
    case typesolid: case typedash: case typewiggly: case typegap: return rgLinetype->itemindex();
    default: return linenochange;
    }
}

void TLineDialog::setlinestyle(int code)
{
    if (code == linepedal) rgLinetype->setitemindex(typepedal);
    else if (code == linenochange) rgLinetype->setitemindex(typenochange);
    else if (code >= linesolid && code <= linegapped) rgLinetype->setitemindex(code);
}

int TLineDialog::segmentsize() const { return seseg->value(); }
void TLineDialog::setsegmentsize(int n) { seseg->setValue(n); }
int TLineDialog::gapsize() const { return seGap->value(); }
void TLineDialog::setgapsize(int n) { seGap->setValue(n); }
int TLineDialog::leglength() const { return seLeg->value(); }
void TLineDialog::setleglength(int n) { seLeg->setValue(n); }

// Returns 0 when no end has a mark, whatever direction is chosen, and otherwise the index plus
// one. In arrows mode the number is the kind of head, because the same group holds both, and
// drawpreview relies on that.
int TLineDialog::legdirection() const
{
    if (rgEnd->itemindex() <= endneither) return 0;
    return rgcompass->itemindex() + 1;
}

void TLineDialog::setlegdirection(int d) { rgcompass->setitemindex(d - 1); }
int TLineDialog::legends() const { return endsflags(rgEnd->itemindex()); }
void TLineDialog::setlegends(int flags) { rgEnd->setitemindex(endsitem(flags)); }

int TLineDialog::arrowkind() const
{
    if (!arrowsmode_ || rgEnd->itemindex() <= endneither) return 0;
    return rgcompass->itemindex() + 1;
}

void TLineDialog::setarrowmode(int code)
{
    setmode(code != 0 ? 1 : 0);
    if (code != 0 && code < rgEnd->itemcount()) rgEnd->setitemindex(code);
}

bool TLineDialog::legchangeallowed() const { return cbLegChange->isChecked(); }
void TLineDialog::setlegchangeallowed(bool on) { cbLegChange->setChecked(on); }

void TLineDialog::setmode(int mode)
{
    arrowsmode_ = mode == modearrows;
    sblegs->setChecked(!arrowsmode_);
    sbarrows->setChecked(arrowsmode_);
    for (QPushButton *b : {bb1stbars, bb2ndbars, bbTuplet, bbpedal}) b->setVisible(!arrowsmode_);
    if (!arrowsmode_) {
        gblegs->setTitle(QStringLiteral(" Legs "));
        lbleg->setText(QStringLiteral("Leg le&ngth"));
        // The index has to be read before the group is refilled and given the index of the other
        // mode.
        arrowsdirectionindex = rgcompass->itemindex();
        rgcompass->setTitle(QStringLiteral(" Leg Definition "));
        setitems(*rgcompass, {"&Down", "Up (&z)", "L&eft", "&Right"});
        rgcompass->setitemindex(legsdirectionindex);
        setlegdirection(legdirection());
    } else {
        gblegs->setTitle(QStringLiteral(" Arrows "));
        lbleg->setText(QStringLiteral("Arrow le&ngth"));
        legsdirectionindex = rgcompass->itemindex();
        rgcompass->setTitle(QStringLiteral(" Arrow Type "));
        setitems(*rgcompass, {"&Very sharp", "Sharp (&w)", "Squar&e ", "Blunt (&d)"});
        rgcompass->setitemindex(arrowsdirectionindex);
    }
}

// Enables the size fields the type uses and adapts their captions: Wiggly has a segment only, With
// gap a gap only, Dash and Pedalling both, Solid and No change neither. Pedalling also overwrites
// the sizes, the ends, the direction and the leg length.
void TLineDialog::rgLinetypeClick()
{
    const int type = rgLinetype->itemindex();
    const bool gap = type == typedash || type == typegap || type == typepedal;
    const bool segment = type == typedash || type == typewiggly || type == typepedal;
    seGap->setEnabled(gap);
    lbgap->setEnabled(gap);
    seseg->setEnabled(segment);
    lbseg->setEnabled(segment);
    gbdashgap->setEnabled(gap || segment);
    if (type == typepedal) {
        // Must come before the indexes set below: item 1 of rgcompass is Up in legs mode but Sharp
        // in arrows mode.
        setmode(modelegs);
        seGap->setValue(pedalwidth);
        seseg->setValue(pedalheight);
        // The closing leg is as long as the notch is high, as far as the range of seLeg, 1 to 50,
        // allows: 60 becomes 50.
        seLeg->setValue(seseg->value());
        rgEnd->setitemindex(endright);
        rgcompass->setitemindex(1);
        gbdashgap->setTitle(QStringLiteral("Pedalling shape"));
        lbseg->setText(QStringLiteral("Width&s"));
        lbgap->setText(QStringLiteral("Height (&Q)"));
    } else {
        gbdashgap->setTitle(QStringLiteral("Dash and gap"));
        lbseg->setText(QStringLiteral("&Segment"));
        lbgap->setText(QStringLiteral("Gap (&Q)"));
    }
    drawpreview();
}

// Fills in a standard line in legs mode. setmode runs first because it puts a remembered direction
// into rgcompass, which index 0, Down, then replaces. A button that needs other sizes or
// ownleglength_ sets them after this call.
void TLineDialog::preset(int ends, int length, int type, bool timebar)
{
    setmode(modelegs);
    rgEnd->setitemindex(ends);
    seLeg->setValue(length);
    rglinethick->setitemindex(1);
    rgLinetype->setitemindex(type);
    rgLinetypeClick();
    rgcompass->setitemindex(0);
    timebarpreset_ = timebar;
    presetchosen_ = true;
    ownleglength_ = false;
    drawpreview();
}

void TLineDialog::drawpreview()
{
    Canvas &c = imshow->canvas();
    const int thickness = linethickness(), style = linestyle();
    if (thickness == thicknessnochange || style == linenochange) {
        fillpreview(c, nochangegrey);
        imshow->update();
        return;
    }
    fillpreview(c, papercolour);
    const int w = c.width();
    const int length = leglength(), direction = legdirection();
    if (style == linepedal) {
        // With a gap of 20, a segment of 10 and a canvas 220 wide, the level parts run from 10 to
        // 100 and from 120 to 210 at y 40, and the two strokes between them meet at (110, 30).
        // Halving drops an odd pixel: a gap of 15 is drawn 14 wide.
        const int middle = w / 2, half = gapsize() / 2, y = 40;
        const int top = y - segmentsize();
        drawline(c, 10, y, middle - half, y, thickness, 0, 0, linesolid, Tink{inkcolour, false}, false);
        drawline(c, middle + half, y, w - 10, y, thickness, 0, 0, linesolid, Tink{inkcolour, false}, false);
        drawline(c, middle - half, y, middle, top, thickness, 0, 0, linesolid, Tink{inkcolour, false}, false);
        drawline(c, middle + half, y, middle, top, thickness, 0, 0, linesolid, Tink{inkcolour, false}, false);
        // The pedal's leg goes up at the right end whatever the direction, which only has to be
        // nonzero.
        if (length != 0 && direction != 0)
            drawline(c, w - 10, y, w - 10, y - length, thickness, 0, 0, linesolid, Tink{inkcolour, false}, false);
        imshow->update();
        return;
    }
    drawline(c, 10, 40, w - 10, 20, thickness, segmentsize(), gapsize(), style, Tink{inkcolour, false}, false);
    drawlegsorarrows(c, 10, 40, w - 10, 20, arrowsmode_, direction, legends(), length, thickness, inkcolour);
    imshow->update();
}

void TLineDialog::FormActivate()
{
    if (session().selectioncount < 1) return;
    filling_ = true;
    setlegchangeallowed(session().selectioncount == 1);
    Tobjectrecord o;
    if (getselectedobject(score(), session(), 1, o) && o.typ == okline) {
        const Tlinedata &l = o.line;
        setarrowmode(l.arrowtype);
        setlinethickness(l.ldep);
        setlinestyle(l.ltyp);
        // For a pedal line this loads the program's sizes and a standard end and leg, so the
        // line's own values have to be set after it.
        rgLinetypeClick();
        setsegmentsize(l.seg);
        setgapsize(l.gap);
        setlegdirection(l.legdir);
        setlegends(l.wend);
        if (legends() != 0) setleglength(l.leg);
    }
    // Each flag drops at the first difference, so a field that already shows its marker is not
    // compared again: with thicknesses 1, 2, 1 the second line gives No change and the third is
    // skipped for thickness.
    bool thick = true, arrow = true, type = true, seg = true, gap = true, legs = true;
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != okline) continue;
        const Tlinedata &l = o.line;
        if (thick && l.ldep != linethickness()) {
            setlinethickness(thicknessnochange);
            thick = false;
        }
        if (arrow && l.arrowtype != arrowkind()) {
            setmode(modelegs);
            arrow = false;
        }
        if (type && l.ltyp != linestyle()) {
            setlinestyle(linenochange);
            rgLinetypeClick();
            type = false;
        }
        if (seg && l.seg != segmentsize()) {
            setsegmentsize(0);
            seg = false;
        }
        if (gap && l.gap != gapsize()) {
            setgapsize(0);
            gap = false;
        }
        if (legs && (l.wend != legends() || l.legdir != legdirection() || l.leg != leglength())) {
            setlegchangeallowed(true);
            legs = false;
        }
    }
    filling_ = false;
    // A spin box redraws only when its value changes, so the final state is drawn here.
    drawpreview();
}

void TLineDialog::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Fills the fields once, so showing the dialog again keeps what was entered.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
