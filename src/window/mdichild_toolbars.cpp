// The tool bar of each edit mode, the empty bar's help line, the text tool
// bar's font lists, and the running hints over the page.
#include "window/mdichild.h"
#include "layout/objectreport.h"
#include "window/commands_toolbar.h"

#include "layout/partcopies.h"
#include "model/toolstate.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "platform/canvas.h"
#include "services/uihooks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace sv {

namespace {

// The property under which makebar() keeps a bar's colour and toolbarcolour() reads it back.
const char *colourproperty = "svcolour";

// Colours are held with red in the lowest byte and blue in the third. 0xC0FFFF thus gives red 255,
// green 255 and blue 192, a pale yellow.
QColor qcolour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}

// Each bar fades from its colour to white along its length.
class Tbargradient : public QObject {
public:
    using QObject::QObject;
    // Returning true for a paint event replaces the bar's own painting with the fade; other events
    // pass through. The cast relies on makebar() being the place that installs this filter, on a
    // QToolBar.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint) return false;
        auto *bar = static_cast<QToolBar *>(watched);
        const QRect r = bar->rect();
        // A bar wider than tall fades from left to right, any other from top to bottom.
        const bool across = r.width() > r.height();
        QLinearGradient fade(r.topLeft(), across ? r.topRight() : r.bottomLeft());
        fade.setColorAt(0, bar->palette().color(QPalette::Window));
        fade.setColorAt(1, Qt::white);
        QPainter(bar).fillRect(r, fade);
        return true;
    }
};

// Makes a bar that starts hidden; showmodetoolbars() decides later which ones appear. The filter
// is a child of the bar and is deleted with it.
QToolBar *makebar(TMDIChild *w, const char *name, uint32_t colour, Qt::Orientation orientation = Qt::Horizontal)
{
    auto *bar = new QToolBar(w);
    bar->setObjectName(QLatin1String(name));
    bar->setOrientation(orientation);
    bar->setMovable(false);
    bar->setAutoFillBackground(true);
    // The number is kept as given beside the palette colour, so toolbarcolour() returns the same
    // value that was passed in.
    bar->setProperty(colourproperty, colour);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, qcolour(colour));
    bar->setPalette(p);
    bar->installEventFilter(new Tbargradient(bar));
    bar->hide();
    return bar;
}

// The object name matters: createmodecontrols() finds buttons again by it. An empty text is for a
// button that takes its text from an action set later.
QToolButton *makebutton(QToolBar *bar, const char *name, const QString &text, bool checkable = false)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}

// The font sizes offered at the start. setupcomboboxesintoolbar() adds another when the default
// font has a size that is not listed.
const int sizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 40, 50};

} // namespace

// Gives 0 for a null bar, and also for a bar without the property, since an unset property
// converts to 0.
uint32_t TMDIChild::toolbarcolour(const QToolBar *bar)
{
    return bar ? bar->property(colourproperty).toUInt() : 0;
}

// Builds in a fixed order: the bars, then their controls, then the actions, and last the links
// from buttons to actions. The links need both ends to exist.
void TMDIChild::createmodecontrols()
{
    ToolBar1 = makebar(this, "ToolBar1", 0xE0E0E0);
    toolbartext = makebar(this, "toolbartext", 0xC0FFFF);
    ToolBarLine = makebar(this, "ToolBarLine", 0xFFE0C0);
    ToolBarCurve = makebar(this, "ToolBarCurve", 0xE0C0FF);
    ToolBarHairpin = makebar(this, "ToolBarHairpin", 0xC0FFC0);
    toolbarMidiIn = makebar(this, "toolbarMidiIn", 0xFFC0FF);
    ToolBarempty = makebar(this, "ToolBarempty", 0x00FF00);
    toolbarblockactions = makebar(this, "toolbarblockactions", 0xE0E0E0);
    ToolBarLeft = makebar(this, "ToolBarLeft", 0xE0E0E0, Qt::Vertical);

    // The side bar's tools have their buttons here too, given their commands
    // below; the three text buttons side by side.
    makebutton(ToolBar1, "tbText", QString());
    tbLyric0 = makebutton(ToolBar1, "tbLyric0", QStringLiteral("Lyric"));
    for (const char *name : {"tbChordname", "tbLine", "tbCurve", "tbHairpin", "tbSymbol", "tbBlock", "tbmidiin"})
        makebutton(ToolBar1, name, QString());
    tbstrings = makebutton(ToolBar1, "tbstrings", QStringLiteral("Strings"));
    tbnotepos = makebutton(ToolBar1, "tbnotepos", QStringLiteral("Align"));
    tblyric2 = makebutton(ToolBar1, "tblyric2", QStringLiteral("Lyrics"));
    tbChordname2 = makebutton(ToolBar1, "tbChordname2", QStringLiteral("Chords"));
    // Held in a local because its action is attached further down, after createmodeactions().
    QToolButton *tbattributes = makebutton(ToolBar1, "tbattributes", QString());
    tbtuplet = makebutton(ToolBar1, "tbtuplet", QStringLiteral("Tuplet"));
    tbtriplets = makebutton(ToolBar1, "tbtriplets", QStringLiteral("Triplets"));
    tbslur = makebutton(ToolBar1, "tbslur", QStringLiteral("Slur"));
    tbslurover = makebutton(ToolBar1, "tbslurover", QStringLiteral("Slur over"));
    for (QToolButton *b : {tbslur, tbslurover}) b->setToolTip(QStringLiteral("Join two selected notes with a slur"));
    tbshape = makebutton(ToolBar1, "tbshape", QStringLiteral("Shape"), true);
    tbpreview = makebutton(ToolBar1, "tbpreview", QStringLiteral("Preview"), true);
    tbpreview->setToolTip(QStringLiteral("Preview this page"));
    makebutton(ToolBar1, "tbHeadFoot", QStringLiteral("Header"), true)
        ->setToolTip(QStringLiteral("Edit the header and footer"));
    // Down while editing is allowed and while notes sound as they are entered.
    makebutton(ToolBar1, "tbEdit", QStringLiteral("Edit"))->setToolTip(QStringLiteral("Lock/unlock objects for editing"));
    makebutton(ToolBar1, "tbfeedback", QStringLiteral("Feedback"))
        ->setToolTip(QStringLiteral("Enable/disable audio feedback of notes"));
    tbexplain0 = makebutton(ToolBar1, "tbexplain0", QStringLiteral("?"));

    LabTexttype = new QLabel(QStringLiteral("Text"), toolbartext);
    LabTexttype->setObjectName(QStringLiteral("LabTexttype"));
    toolbartext->addWidget(LabTexttype);
    comboFonts = new QComboBox(toolbartext);
    comboFonts->setObjectName(QStringLiteral("comboFonts"));
    // Lists the families installed on this computer, so a score's font may be missing here;
    // setupcomboboxesintoolbar() deals with that.
    comboFonts->addItems(QFontDatabase::families());
    toolbartext->addWidget(comboFonts);
    Combofontsizes = new QComboBox(toolbartext);
    Combofontsizes->setObjectName(QStringLiteral("Combofontsizes"));
    for (int n : sizes) Combofontsizes->addItem(QString::number(n));
    toolbartext->addWidget(Combofontsizes);
    // Picked with the mouse, the font list keeps no focus: typing goes on to
    // the page. The size box is typed into (its commands).
    comboFonts->setFocusPolicy(Qt::NoFocus);
    tbBold = makebutton(toolbartext, "tbBold", QStringLiteral("B"), true);
    tbItalic = makebutton(toolbartext, "tbItalic", QStringLiteral("I"), true);
    tbUnderline = makebutton(toolbartext, "tbUnderline", QStringLiteral("U"), true);
    tbGlobal = makebutton(toolbartext, "tbGlobal", QStringLiteral("Global"), true);
    tbGlobal->setToolTip(QStringLiteral("Global text"));
    tbImmobile = makebutton(toolbartext, "tbImmobile", QStringLiteral("Immobile"), true);
    tbImmobile->setToolTip(QStringLiteral("Make text immobile"));
    tbtranspose = makebutton(toolbartext, "tbtranspose", QStringLiteral("Transposable"), true);
    tbtranspose->setToolTip(QStringLiteral("Make text transposable"));
    tbBoxed = makebutton(toolbartext, "tbBoxed", QStringLiteral("Boxed"), true);
    tbBoxed->setToolTip(QStringLiteral("Make text boxed"));

    tbsolidline = makebutton(ToolBarLine, "tbsolidline", QStringLiteral("Solid"), true);
    tbsolidline->setToolTip(QStringLiteral("Normal solid line"));
    const char *linenames[] = {"tbLine0", "tbLine1", "tbLine2", "tbLine3", "tbline4", "tbline5"};
    const char *curvenames[] = {"tbCurve0", "tbcurve1", "tbCurve2", "tbCurve3", "tbCurve4", "tbCurve5"};
    // The buttons' places in the arrays match their captions 0 to 5, for lines here and for curves
    // below.
    for (int i = 0; i < 6; ++i) tbLine[i] = makebutton(ToolBarLine, linenames[i], QString::number(i), true);
    sesize = new QSpinBox(ToolBarLine);
    sesize->setObjectName(QStringLiteral("sesize"));
    sesize->setRange(1, 99);
    ToolBarLine->addWidget(sesize);
    tbvertcurve = makebutton(ToolBarCurve, "tbvertcurve", QStringLiteral("Vertical"), true);
    tbvertcurve->setToolTip(QStringLiteral("Editorial curve"));
    tbsolidcurve = makebutton(ToolBarCurve, "tbsolidcurve", QStringLiteral("Solid"), true);
    for (int i = 0; i < 6; ++i) tbCurve[i] = makebutton(ToolBarCurve, curvenames[i], QString::number(i), true);
    for (int i = 0; i < 4; ++i) {
        // Gives tbhairpin0 to tbhairpin3. The string only has to live through the call, as the
        // button keeps its own copy of the name.
        const std::string name = "tbhairpin" + std::to_string(i);
        tbhairpin[i] = makebutton(ToolBarHairpin, name.c_str(), QString::number(i), true);
    }
    tbmidiin2 = makebutton(toolbarMidiIn, "tbmidiin2", QStringLiteral("MIDI in"), true);
    labemptyhelp = new QLabel(ToolBarempty);
    labemptyhelp->setObjectName(QStringLiteral("labemptyhelp"));
    labemptyhelp->setAttribute(Qt::WA_TranslucentBackground);
    ToolBarempty->addWidget(labemptyhelp);

    // Must come before the setDefaultAction() calls below, which use the mode actions.
    createmodeactions();
    tbattributes->setDefaultAction(acAttributes);
    // The tools' buttons, on the side bar.
    const struct {
        const char *name;
        QAction *action;
    } tools[] = {{"tbText", actextmode},    {"tbLine", acLinemode},  {"tbCurve", acCurve},
                 {"tbHairpin", acHairpin},  {"tbSymbol", acSymbol},  {"tbBlock", acBlockMode},
                 {"tbmidiin", acMidiIn},    {"tbshape", acShape}};
    // Each tool gets a second button of the same name on the side bar. Both share one QAction, so
    // their text, checked and enabled states stay in step. The lookup in ToolBar1 is used without
    // a test, so a name added to this table also needs a button made above.
    for (const auto &t : tools) {
        makebutton(ToolBarLeft, t.name, QString())->setDefaultAction(t.action);
        ToolBar1->findChild<QToolButton *>(QLatin1String(t.name))->setDefaultAction(t.action);
    }
    createplayactions();
    // Ticks ten times a second and calls TimerNoviceTimer(), which stops it again unless the user
    // level is 1.
    TimerNovice = new QTimer(this);
    TimerNovice->setInterval(100);
    connect(TimerNovice, &QTimer::timeout, this, [this] { TimerNoviceTimer(); });
    TimerNovice->start();
    // Sends the scroll box's mouse moves and tool tip requests through eventFilter() below.
    // Tracking makes moves arrive with no button held.
    ScrollBox1->installEventFilter(this);
    ScrollBox1->setMouseTracking(true);
    // The constructor laid out the window before these bars existed, so it is done again with
    // them.
    layoutboxes();
    activatetimer->start();
}

// Shows the one bar whose row lists the mode and hides the rest. Modes 1 to 25 each stand in
// exactly one row, so 9 shows ToolBarLine and 4 the block actions; a number outside that range
// shows none of them. A new mode has to be added to a row.
void TMDIChild::showmodetoolbars(uint8_t m)
{
    struct Row {
        QToolBar *bar;
        std::initializer_list<int> modes;
    };
    const Row rows[] = {
        {ToolBar1, {1, 5, 6, 13, 14, 17, 18, 19, 20, 21}},
        {toolbartext, {7}},
        {ToolBarLine, {9}},
        {ToolBarCurve, {10}},
        {ToolBarHairpin, {11}},
        {toolbarMidiIn, {25}},
        {ToolBarempty, {2, 3, 8, 12, 15, 16, 22, 23, 24}},
        {toolbarblockactions, {4}},
    };
    // Painting is held back until the new layout is done, so the bars do not appear to change one
    // by one.
    setUpdatesEnabled(false);
    for (const Row &r : rows) {
        bool on = false;
        for (int k : r.modes) on = on || k == m;
        r.bar->setVisible(on);
    }
    // The side bar does not depend on the table: it shows in any mode but emnothing, unless the
    // user's tool bar state hides it.
    ToolBarLeft->setVisible(m != emnothing && !toolbarstate(*this).sidebarhidden);
    // Clears the help line when its bar is not wanted. isHidden() tells whether the bar itself was
    // hidden, and so works even while the whole window has not been shown yet, when isVisible()
    // would be false for each bar.
    if (ToolBarempty->isHidden()) showemptytoolbar(false, QString());
    uihooks().hideframetoolbar();
    layoutboxes();
    setUpdatesEnabled(true);
}

void TMDIChild::showemptytoolbar(bool visible, const QString &text)
{
    ToolBarempty->setVisible(visible);
    labemptyhelp->setText(text);
    // Hiding does no layout here; showmodetoolbars() does its own straight after such a call.
    if (visible) layoutboxes();
}

// Brings the text tool bar in line with defaultfont. The font is looked up by its own name, then
// by the family drawn in its place, then by Arial and by Arial's substitute; if none is listed the
// index is -1 and the box shows no choice.
void TMDIChild::setupcomboboxesintoolbar()
{
    const QString name = toqstring(defaultfont.name);
    int i = comboFonts->findText(name);
    // A face this computer lacks is drawn in another: that one is shown.
    if (i < 0) i = comboFonts->findText(fontfamilyfor(defaultfont.name));
    if (i < 0) i = comboFonts->findText(QStringLiteral("Arial"));
    if (i < 0) i = comboFonts->findText(fontfamilyfor("Arial"));
    comboFonts->setCurrentIndex(i);
    const QString size = QString::number(defaultfont.size);
    i = Combofontsizes->findText(size);
    // A size that is not offered, such as 21, is added: the present entries are collected, the new
    // one appended, the list sorted and the box refilled. The index is then looked up again
    // because places have shifted.
    if (i < 0) {
        std::vector<std::string> list;
        for (int k = 0; k < Combofontsizes->count(); ++k) list.push_back(fromqstring(Combofontsizes->itemText(k)));
        list.push_back(fromqstring(size));
        sortnumberlist(list);
        Combofontsizes->clear();
        for (const std::string &t : list) Combofontsizes->addItem(toqstring(t));
        i = Combofontsizes->findText(size);
    }
    Combofontsizes->setCurrentIndex(i);
    tbBold->setChecked(defaultfont.style & fontbold);
    tbItalic->setChecked(defaultfont.style & fontitalic);
    tbUnderline->setChecked(defaultfont.style & fontunderline);
    // In lyric or chord mode the font is also remembered for that mode, so it is kept apart from
    // the other's.
    if (lyricmode) session().tools.lyricfont = defaultfont;
    if (chordmode) session().tools.chordfont = defaultfont;
}

// Shows textflags on four buttons, one bit each: 1 global, 2 immobile, 4 transposable, 8 boxed. A
// value of 5 presses Global and Transposable and releases the other two.
void TMDIChild::showtextflagbuttons()
{
    Tsession &session = this->session();
    tbGlobal->setChecked(session.tools.textflags & 1);
    tbImmobile->setChecked(session.tools.textflags & 2);
    tbtranspose->setChecked(session.tools.textflags & 4);
    tbBoxed->setChecked(session.tools.textflags & 8);
}

// Turns the running hints on or off. At user level 3 a request to turn them on counts as off.
void TMDIChild::setshowhints(bool flag)
{
    if (userlevel == 3) flag = false;
    hintsshown = flag;
    if (!flag) {
        ScrollBox1->setToolTip(QString());
        // A hint already up would otherwise outlive its tool.
        if (QToolTip::isVisible()) QToolTip::hideText();
    }
    // The timer stops itself at other levels, so it has to be started again when hints return at
    // level 1.
    if (flag && userlevel == 1) TimerNovice->start();
}

// A hint is two neighbouring string-table entries joined: n and n + 1. Hints are switched on after
// the text is set, and only if they were off.
void TMDIChild::showhintpair(int n)
{
    ScrollBox1->setToolTip(toqstring(loadstr(n) + loadstr(n + 1)));
    QCursor::setPos(QCursor::pos());
    if (!hintsshown) setshowhints(true);
}

// From level 3 upward a hint request switches hints off instead.
void TMDIChild::showmodehint(int n)
{
    if (userlevel >= 3) setshowhints(false);
    else showhintpair(n);
}

void TMDIChild::TimerNoviceTimer()
{
    if (session().editmode == emmusic || session().editmode == emedit) {
        // 32767 stands for "no hint". Levels other than 1 get it without asking novicehintid(), so
        // their tick takes a hint down and the timer then stops below.
        const int hint = userlevel == 1 ? novicehintid(document(), session()) : 32767;
        // No hint for the score: one still up goes with it.
        if (hint != 32767) showmodehint(hint);
        else setshowhints(false);
    }
    if (userlevel != 1) TimerNovice->stop();
}

// Decides how a hint looks. A null control leaves canshow and info as they came; otherwise canshow
// becomes true, whatever the caller put in it.
void TMDIChild::showhinthandler(QWidget *control, bool &canshow, Thintinfo &info)
{
    if (!control) return;
    canshow = true;
    // With red in the low byte these are green for levels 0 and 1 over the page area and a pale
    // yellow elsewhere.
    info.colour = userlevel <= 1 && control == ScrollBox1 ? 0x00FF00 : 0x80FFFF;
    // Debug letter "$": the report of the object under the mouse.
    if (userlevel != 1 && debugoption('$') && findfocusobject()) {
        const QPoint p = pointerposition();
        // A square of 10 by 10 pixels round the pointer. The tip goes once the pointer leaves it,
        // so a report does not linger over another object. The rectangle is in the page image's
        // coordinates.
        info.cursorrect = QRect(p.x() - 5, p.y() - 5, 10, 10);
        info.colour = 0xF1C7B8;
        info.maxwidth = 300;
        info.hidetimeout = 15000;
        info.text = toqstring(describeobject(score(), uint16_t(session().focusstave), uint8_t(session().focusobject)));
    }
}

bool TMDIChild::eventFilter(QObject *watched, QEvent *event)
{
    // The page takes its own moves: these are beside it.
    if (watched == ScrollBox1 && event->type() == QEvent::MouseMove) ScrollBox1MouseMove();
    // Replaces Qt's own handling of the tool tip, so that colour, area and display time can be
    // set. The event is consumed whether or not a tip is shown.
    if (watched == ScrollBox1 && event->type() == QEvent::ToolTip) {
        bool canshow = hintsshown;
        Thintinfo info;
        info.text = ScrollBox1->toolTip();
        showhinthandler(ScrollBox1, canshow, info);
        if (!canshow || info.text.isEmpty()) return true;
        QPalette p = QToolTip::palette();
        p.setColor(QPalette::ToolTipBase, qcolour(info.colour));
        QToolTip::setPalette(p);
        // showText() wants the rectangle relative to the scroll box, so the corner is mapped there
        // from the page image; the size needs no change. A null rectangle ties the tip to no area.
        const QRect rect = info.cursorrect.isNull()
                               ? QRect()
                               : QRect(MainImage->mapTo(ScrollBox1, info.cursorrect.topLeft()), info.cursorrect.size());
        // Without a set time, -1 lets Qt work one out from the length of the text.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), info.text, ScrollBox1, rect,
                           info.hidetimeout > 0 ? info.hidetimeout : -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sv
