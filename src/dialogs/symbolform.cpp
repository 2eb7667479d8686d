/*
 * Shows the music symbols as one large picture in a scroll box and ends the dialog with the number
 * of the symbol clicked. buildpalette() flows the bitmaps into rows for the present width and
 * records where each one lies in cells; symbolat() looks a point up there, for choose() as well as
 * for the hints. The picture is therefore made again when the form is shown or resized and when a
 * scroll bar changes the room across. Position, size and the hint setting live in program-wide
 * variables, which the constructor and showEvent() read and hideEvent() and the hint box write.
 * symbolform() hands out the one shared form.
 */
#include "dialogs/symbolform.h"

#include "services/programsettings.h"
#include "model/presets.h"
#include "model/session.h"
#include "model/toolstate.h"
#include "platform/resources.h"
#include "services/programstate.h"
#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <optional>

namespace sv {

namespace {

constexpr int palettetag = 14435;
constexpr int rowheight = 64;
constexpr int leftmargin = 10;
// Milliseconds, as QToolTip::showText() takes them: a hint stays for up to ten seconds.
constexpr int hintpause = 10000;
constexpr uint32_t palettecolour = 0xC0C0C0;
constexpr uint32_t hintcolour = 0xFFFF00; // blue-green-red, as colours are kept

// The numbers stand in the order in which the palette shows them, left to right and top to bottom,
// so moving a number here moves its cell.
std::vector<uint8_t> buildorder()
{
    std::vector<uint8_t> v;
    // Both ends belong to the run: run(8, 17) adds ten numbers. The counter is an int, since a
    // uint8_t could never pass an end of 255.
    const auto run = [&v](int from, int to) {
        for (int n = from; n <= to; ++n) v.push_back(uint8_t(n));
    };
    for (int n : {65, 66, 75, 221, 222, 223, 76, 215, 126, 127, 136, 106, 168, 105, 120, 110, 108, 107, 130, 129,
                  161, 164, 162, 125, 128, 115, 116, 158, 213, 214, 146, 242, 134, 135, 166, 180, 243, 36, 137, 70,
                  227, 133, 104, 216, 93, 94, 147, 219, 220, 217, 218, 163, 39, 40, 224, 225, 159})
        v.push_back(uint8_t(n));
    run(138, 143);
    for (int n : {160, 99, 144, 145, 167, 100, 37, 38, 179}) v.push_back(uint8_t(n));
    run(169, 178);
    run(181, 189);
    run(8, 17);
    run(244, 253);
    run(190, 205);
    for (int n : {210, 211, 212}) v.push_back(uint8_t(n));
    run(206, 209);
    for (int n : {71, 73, 74, 78, 98, 131, 132, 124, 81, 82, 83, 3, 2, 1, 119, 226, 7, 6, 4, 19, 20, 21, 156, 22, 23,
                  24, 26, 27})
        v.push_back(uint8_t(n));
    run(148, 155);
    run(44, 48);
    for (int n : {117, 118, 228, 229, 121, 122, 123, 49, 50}) v.push_back(uint8_t(n));
    run(52, 56);
    run(57, 64);
    for (int n : {79, 80, 89, 90}) v.push_back(uint8_t(n));
    run(111, 114);
    return v;
}

// A span of symbol numbers with one name, both ends included; a single symbol has from equal to
// to.
struct Tnamedrange {
    int from, to;
    const char *name;
};

const Tnamedrange hintnames[] = {
    {65, 66, "Fermata"},          {75, 75, "Marcato"},         {221, 223, "Marcato"},
    {76, 76, "Accent"},           {215, 215, "Organ pedal mark"}, {126, 126, "Up bow"},
    {127, 127, "Down bow"},       {136, 136, "Turn."},         {168, 168, "Reverse turn"},
    {105, 106, "Inverted turn"},  {120, 120, "Inverted turn"}, {107, 108, "Baroque trill"},
    {110, 110, "Baroque trill"},  {130, 130, "Lower mordent"}, {129, 129, "Upper mordent"},
    {161, 161, "Inverted long mordent"}, {164, 164, "Slide"},  {162, 162, "Appoggiatura"},
    {125, 125, "Breath mark"},    {128, 128, "Breath mark"},   {115, 116, "Segno"},
    {158, 158, "Segno"},          {213, 213, "Da Capo"},       {214, 214, "Dal Segno"},
    {146, 146, "Octave sign"},    {242, 242, "Octave sign"},   {134, 134, "Pedal down"},
    {135, 135, "Pedal release"},  {166, 166, "Trill sign"},    {180, 180, "Trill extension"},
    {36, 36, "Repeat beat"},      {137, 137, "Multiple bar rest"}, {227, 227, "Caesura"},
    {133, 133, "Harmonic"},       {147, 147, "Divisi"},        {217, 218, "Vertical arrow"},
    {39, 39, "Bar line"},         {40, 40, "Double bar line"}, {224, 224, "Broken bar line"},
    {225, 225, "Half bar line"},  {159, 159, "Pianississimo"}, {138, 138, "Pianissimo"},
    {139, 139, "Piano"},          {140, 140, "Mezzo piano"},   {141, 141, "Mezzo forte"},
    {142, 142, "Forte"},          {143, 143, "Fortissimo"},    {160, 160, "Fortississimo"},
    {144, 145, "Sforzando"},      {167, 167, "Sforzando"},     {37, 38, "Augmentation dot"},
    {179, 179, "Augmentation dot"}, {169, 178, "Digit"},       {181, 189, "Digit"},
    {8, 17, "Digit"},             {244, 253, "Digit"},         {190, 212, "Figured bass"},
    {71, 71, "Staccato"},         {73, 73, "Staccatissimo"},   {74, 74, "Staccatissimo"},
    {78, 78, "Tenuto"},           {81, 81, "Hornpipe rhythm"}, {82, 82, "Swing rhythm"},
    {83, 83, "Cancel swing rhythm"}, {3, 3, "Treble clef"},    {2, 2, "Bass clef"},
    {1, 1, "Tenor clef"},         {119, 119, "Neutral clef"},  {226, 226, "Neutral clef"},
    {7, 7, "Small treble clef"},  {6, 6, "Small bass clef"},   {4, 4, "Small alto clef"},
    {19, 19, "Common time"},      {20, 20, "Alla breve"},      {148, 155, "Note"},
    {21, 27, "Note"},             {156, 156, "Note"},          {44, 44, "Flat"},
    {45, 45, "Double flat"},      {46, 46, "Sharp"},           {47, 47, "Double sharp"},
    {48, 48, "Natural"},          {117, 118, "Quarter-tone sign"}, {228, 229, "Quarter-tone sign"},
    {121, 121, "Small flat"},     {122, 122, "Small sharp"},   {123, 123, "Small natural"},
    {49, 56, "Rest"},             {57, 64, "Small note"},      {79, 80, "Tiny note"},
    {89, 90, "Tiny note"},        {111, 114, "Harp muffle sign"},
};

// The width expected before the bitmap is loaded, for the line break in buildpalette(). 86 is two
// plain cells of 43 and must agree with the width set there for 81 to 83.
int nominalwidth(uint8_t symbol) { return symbol >= 81 && symbol <= 83 ? 86 : 43; }

TSymbolForm *palette = nullptr;

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<uint8_t> &paletteorder()
{
    static const std::vector<uint8_t> order = buildorder();
    return order;
}

// The first range that holds the number gives the name: 174 lies in 169 to 178 and is a "Digit". A
// number in no range, such as 99, becomes "Symbol 99".
std::string symbolname(uint8_t symbol)
{
    for (const Tnamedrange &r : hintnames)
        if (symbol >= r.from && symbol <= r.to) return r.name;
    return "Symbol " + std::to_string(symbol);
}

// form_ is kept apart from the parent, because the scroll area takes the label over as its own
// child in setWidget().
TSymbolImage::TSymbolImage(TSymbolForm *form) : QLabel(form), form_(form)
{
    setObjectName(QStringLiteral("symbolimage"));
    setProperty("tag", palettetag);
    setToolTip(QStringLiteral("Choose your symbol!"));
    // The picture has to start at the label's corner, since mouse positions in the label are
    // looked up unchanged as positions in the picture.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TSymbolImage::mouseReleaseEvent(QMouseEvent *event)
{
    form_->choose(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

bool TSymbolImage::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Returning true without showing anything also holds back the label's fixed tool tip,
        // which QLabel would otherwise show.
        if (!form_->cbhints->isChecked()) return true;
        QRect cell;
        const std::string text = form_->symbolhint(help->pos(), cell);
        QPalette colours = QToolTip::palette();
        // The lowest byte is red: 0xFFFF00 gives red 0, green 255 and blue 255, a cyan. The tool
        // tip palette belongs to the whole program, so hideEvent() puts the former one back.
        colours.setColor(QPalette::ToolTipBase, QColor(hintcolour & 0xFF, (hintcolour >> 8) & 0xFF, hintcolour >> 16));
        QToolTip::setPalette(colours);
        // The tip goes away once the pointer leaves the cell, so the next cell can bring up its
        // own hint.
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), this, cell, hintpause);
        return true;
    }
    return QLabel::event(event);
}

TSymbolForm::TSymbolForm(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("TSymbolForm"));
    setWindowTitle(QStringLiteral("Select Symbol"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setwidgetcolour(this, palettecolour);
    scrollbox = new QScrollArea(this);
    scrollbox->setObjectName(QStringLiteral("scrollbox"));
    scrollbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    symbolimage = new TSymbolImage(this);
    scrollbox->setWidget(symbolimage);
    scrollbox->viewport()->installEventFilter(this);

    cbMany = new QCheckBox(QStringLiteral("&More than one"), this);
    cbMany->setObjectName(QStringLiteral("cbMany"));
    cbMany->setToolTip(QStringLiteral("Check for many placings of the one symbol"));
    cbhints = new QCheckBox(QStringLiteral("&With Hints"), this);
    cbhints->setObjectName(QStringLiteral("cbhints"));
    cbhints->setChecked(true);
    labhint = new QLabel(this);
    labhint->setObjectName(QStringLiteral("labhint"));
    QFont italic = labhint->font();
    italic.setItalic(true);
    labhint->setFont(italic);
    // Its text must not hold the form wide: the hint is hidden instead.
    labhint->setMinimumWidth(1);
    bbExplain = new QPushButton(QStringLiteral("Explain"), this);
    bbExplain->setToolTip(QStringLiteral("Double click here to find out what this button does."));
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    // 2 tells an abort from the 1 with which choose() ends the dialog.
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(2); });
    connect(bbExplain, &QPushButton::clicked, this, [this] {
        // Makes choose() swallow the next click on the picture, so that asking for help about it
        // does not pick a symbol. It is set even when the form is not on the primary monitor and
        // help mode is not entered.
        explainclicked_ = true;
        if (!isonprimarymonitor()) return;
        auto *help = TMFMHelp::of(this);
        if (!help) help = new TMFMHelp(this);
        help->collectexplanations();
        help->enterhelpmode();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so loading the box in showEvent()
    // does not write the setting back.
    connect(cbhints, &QCheckBox::clicked, this, [this](bool on) { symbolformhints = on; });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbMany);
    bottom->addWidget(cbhints);
    // The buttons keep to the right edge and the hint stands before them,
    // whether it shows or not.
    bottom->addStretch(1);
    bottom->addWidget(labhint);
    bottom->addWidget(bbExplain);
    bottom->addWidget(bbAbort);
    auto *all = new QVBoxLayout(this);
    all->addWidget(scrollbox, 1);
    all->addLayout(bottom);
    // A saved size of 0 or less counts as none and gives 600 by 440.
    resize(symbolformwidth > 0 ? symbolformwidth : 600, symbolformheight > 0 ? symbolformheight : 440);
    move(symbolformleft, symbolformtop);
}

bool TSymbolForm::morethanone() const { return cbMany->isChecked(); }

void TSymbolForm::setmorethanone(bool on) { cbMany->setChecked(on); }

namespace {
// Switch 94 of the debug set; switches are numbered from the blank, so this
// is the last printable character.
constexpr char everysymbolswitch = char(32 + 94);
} // namespace

// Lays out and paints the whole picture. It measures the scroll box's viewport, so the layout must
// be up to date before the call; showEvent() and resizeEvent() activate it first.
void TSymbolForm::buildpalette()
{
    cells.fill(Timageinfo{});
    for (int n = 81; n <= 83; ++n) cells[size_t(n)].width = 86;
    paletteset.reset();
    order.clear();
    if (debugoption(everysymbolswitch)) {
        // With the debug switch on, all 256 numbers are laid out in numeric order. The counter is
        // an int because a uint8_t would wrap at 255 and never end.
        for (int n = 0; n < 256; ++n) order.push_back(uint8_t(n));
    } else {
        for (uint8_t n : paletteorder())
            if (!paletteset.test(n)) order.push_back(n);
    }
    for (uint8_t n : order) paletteset.set(n);

    const int width = std::max(60, scrollbox->viewport()->width());
    const int perrow = std::max(1, (width - 1) / 44);
    // Rounds up, so a part-filled last row gets its height: with 13 to a row, 130 symbols need 10
    // rows and 131 need 11.
    const int rows = (int(order.size()) + perrow - 1) / perrow;
    QImage picture(width, rowheight * rows, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    int x = leftmargin, y = 0;
    int w = 43, h = rowheight;
    for (size_t i = 0; i < order.size(); ++i) {
        const uint8_t n = order[i];
        // Breaks the row before a symbol that is too wide for the rest of it. At width 600 and x
        // 526 a plain symbol ends at 569 and stays, while a double one would end at 612 and moves
        // down.
        if (i + 1 < order.size() && x + nominalwidth(n) > width) {
            x = leftmargin;
            y += rowheight;
        }
        const QImage bitmap = bitmapresource(symbolbitmapname(n)).convertToFormat(QImage::Format_RGB32);
        // The rhythm signs take a double cell whatever the width of their picture.
        w = std::max(bitmap.width(), cells[n].width);
        h = bitmap.isNull() ? rowheight : bitmap.height();
        // Black ink onto the white cell, whatever the bitmap's own white.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        if (!bitmap.isNull()) p.drawImage(x, y, bitmap);
        // Back to normal painting for the frame; its grey would otherwise be combined with the ink
        // beneath and vanish on black.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Timageinfo &c = cells[n];
        c.left = x;
        c.top = y;
        c.right = x + w;
        c.bottom = y + h;
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel larger than its size, so the 1 taken off
        // keeps the frame inside the cell.
        p.drawRect(x, y, w - 1, h - 1);
        x += w;
        // Closes the row when another cell of this width would not fit. At width 600, thirteen
        // cells of 43 bring x to 569, past 557, and columns becomes 559 / 43 = 13.
        if (x > width - w) {
            columns = std::max(1, (x - leftmargin) / w);
            x = leftmargin;
            y += h;
        }
    }
    p.end();
    symbolimage->setPixmap(QPixmap::fromImage(picture));
    symbolimage->resize(picture.size());
    // The size of the symbol laid out last stands for the grid that symbolhint() and the wheel
    // steps reckon with.
    cellwidth = w;
    cellheight = h;
    symbolimage->setCursor(Qt::PointingHandCursor);
}

// The point is in the picture's own coordinates. A point in no cell, such as one in the left
// margin, gives 0.
uint8_t TSymbolForm::symbolat(QPoint p) const
{
    for (int n = 0; n < 256; ++n)
        if (cells[size_t(n)].contains(p.x(), p.y())) return uint8_t(n);
    return 0;
}

// The name comes from the recorded cells, but the rectangle from an even grid: with cells of 43 by
// 64, the point (100, 70) is column 2, row 1, and cell starts at (96, 64). Double cells shift
// their neighbours off that grid, so cell serves to place the tip's area and not to find the
// symbol.
std::string TSymbolForm::symbolhint(QPoint p, QRect &cell) const
{
    const int column = (p.x() - leftmargin) / std::max(1, cellwidth);
    const int row = p.y() / std::max(1, cellheight);
    cell = QRect(column * cellwidth + leftmargin, row * cellheight, cellwidth, cellheight);
    const uint8_t n = symbolat(p);
    if (debugoption(everysymbolswitch)) return "Symbol " + std::to_string(n) + " " + symbolbitmapname(n);
    return symbolname(n);
}

void TSymbolForm::choose(QPoint p, bool ctrl)
{
    if (explainclicked_) {
        explainclicked_ = false;
        return;
    }
    // A click beside the cells stores 0 and still ends the dialog with 1.
    chosen_ = symbolat(p);
    // Ctrl with the click works like ticking "More than one". It has to be set before done(), so
    // that morethanone() already tells it when the dialog ends.
    if (ctrl) cbMany->setChecked(true);
    done(1);
}

void TSymbolForm::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Silver whatever the program's dialog colour.
    setwidgetcolour(this, palettecolour);
    // Kept only if nothing is saved yet, so a second show event cannot replace the program's
    // palette with the hint colours.
    if (!savedhints_) savedhints_ = QToolTip::palette();
    // Gives the scroll box its final size now, as buildpalette() takes the row width from it.
    if (layout()) layout()->activate();
    buildpalette();
    // Both boxes are loaded afresh at each showing, so a tick that Ctrl left behind gives way to
    // symbolsmany.
    setmorethanone(symbolsmany);
    cbhints->setChecked(symbolformhints);
    labhint->setText(QStringLiteral("Hint: This whole form can be resized to fit your monitor better."));
    placehint();
    scrollbox->setFocus();
}

void TSymbolForm::hideEvent(QHideEvent *event)
{
    // The frame writes where the user left the palette when the program ends.
    symbolformleft = pos().x();
    // pos() and the inner width and height are the values that move() and resize() take in the
    // constructor.
    symbolformtop = pos().y();
    symbolformwidth = width();
    symbolformheight = height();
    if (savedhints_) {
        QToolTip::setPalette(*savedhints_);
        savedhints_.reset();
    }
    TKitDialog::hideEvent(event);
}

void TSymbolForm::resizeEvent(QResizeEvent *event)
{
    TKitDialog::resizeEvent(event);
    // The scroll box takes its new size first.
    if (layout()) layout()->activate();
    // The number of cells across depends on the width, so the picture and the recorded rectangles
    // have to change together.
    buildpalette();
    placehint();
}

void TSymbolForm::placehint()
{
    // Shown only where the whole text fits between "With Hints" and Explain.
    const int gap = layout() ? layout()->spacing() : 0;
    // With the hint box ending at 220, Explain starting at 500 and a gap of 6, room is 500 - 6 -
    // 225 = 269, and a text of 268 pixels still shows.
    const int room = bbExplain->geometry().left() - gap - (cbhints->geometry().right() + 5);
    labhint->setVisible(labhint->fontMetrics().horizontalAdvance(labhint->text()) < room);
}

bool TSymbolForm::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll bar that comes or goes changes the room across: the cells
    // flow again so that none hides under it.
    if (watched == scrollbox->viewport() && event->type() == QEvent::Resize && isVisible() &&
        symbolimage->width() != std::max(60, scrollbox->viewport()->width())) {
        // The test above uses the same lower limit of 60 as buildpalette(); without it a narrower
        // viewport would never match the picture and would repaint at each resize.
        buildpalette();
        // The event is passed on, as the viewport still has to handle its own resize.
        return false;
    }
    if (watched == scrollbox->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // Qt counts 120 to a notch, negative towards the user: -240 is -2 notches and moves the
        // bar forward by two cells, 128 pixels at a cell height of 64. A sideways turn has no y
        // part, so x is taken.
        const int notches = (delta.y() ? delta.y() : delta.x()) / 120;
        if (notches == 0) return true;
        // Shift turns the wheel sideways, by a cell's width.
        const bool across = wheel->modifiers() & Qt::ShiftModifier;
        QScrollBar *bar = across ? scrollbox->horizontalScrollBar() : scrollbox->verticalScrollBar();
        const int step = across ? cellwidth : cellheight;
        // The bar stops at its ends: at the bottom the picture may stand at
        // any offset, and the way back up must still reach the first row.
        bar->setValue(std::clamp(bar->value() - notches * step, bar->minimum(), bar->maximum()));
        // Stops the event here; the scroll area would otherwise add its own scrolling to this
        // step.
        return true;
    }
    return TKitDialog::eventFilter(watched, event);
}

// Makes the form on the first call, which needs the application object to exist. It has no parent
// to delete it, so it goes when the application is about to quit, while widgets can still be
// destroyed; the pointer is cleared so that it is not left dangling.
TSymbolForm &symbolform()
{
    if (!palette) {
        palette = new TSymbolForm;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete palette;
            palette = nullptr;
        });
    }
    return *palette;
}

} // namespace sv
