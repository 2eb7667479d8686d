// The score window: one page of the score in an image inside a scroll box.
// It holds the document it shows (score, undo journal, file) and the editing
// session, and hands them to the code below it; beside them it keeps the
// state of its own widgets (caption, focus, mouse points, tool settings).
// The frame shows one such window at a time.
#pragma once

#include "dialogs/dialoghost.h"
#include "layout/drawprep.h"
#include "model/score.h"
#include "render/ink.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "services/scorefont.h"
#include "services/ui/myscrollbox.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;

namespace sv {

class Twindowhooks;
class Tframehooks;
class Tsystemhooks;
class TPlayForm;
class Tplaywindowlink;
class Tappmessagehook;
class Tstatewatch;
struct Tprintchoice;
struct Tobjectrecord;
struct Tplayposition;

// The widget showing the page image: it paints from the image itself.
QLabel *newpageview(QWidget *parent, const Bitmap &image);

// What the menu items' enabling depends on.
struct Tmenustate {
    uint8_t mode = 0;
    bool inserting = false;
    uint8_t userlevel = 2;
    uint8_t stavetype = 0;
    // A step can be undone.
    bool undoable = false;
    // The mode the window last switched its mode commands to: the one asked
    // for, which the window may not have reached.
    uint8_t commandmode = 0;
    // The cursor stave and its system, for the page, stave and system moves.
    // Print preview keeps those of the view it came from.
    bool navigating = false; // music mode, when they were taken
    bool stavevalid = false;
    uint16_t stave = 0, stavecount = 0;
    int32_t page = 0, lastpage = 0;
    uint16_t systemfirst = 1, systemlast = 0;
    bool hasnotes = false;
    bool operator==(const Tmenustate &) const = default;
};

class TMDIChild : public QWidget, public Tdialoghost {
public:
    // The frame names the window after the score's path (the caption) and
    // hands it the document to show and the session to edit it in; the window
    // holds them while it lives.
    TMDIChild(const QString &caption, std::shared_ptr<Tdocument> document, std::shared_ptr<Tsession> session,
              QWidget *parent = nullptr);
    ~TMDIChild() override;

    // The document this window shows: its score, undo journal and file.
    Tdocument &document() { return *document_; }
    const Tdocument &document() const { return *document_; }
    // The score this window shows; commands reach it through here.
    Tscore &score() { return document_->score; }
    const Tscore &score() const { return document_->score; }
    // The editing session in this window: cursor, selection, focus, tools.
    Tsession &session() { return *session_; }
    const Tsession &session() const { return *session_; }

    // ------------------------------------------------ state (mdichild_state.cpp)
    // The document's own flag: the journal's position against the last save.
    bool modified() const;
    // The pending note took its dots from the chord it joins: the first "."
    // typed on it keeps them, as it would give a note of its own its dot.
    bool dotsfromchord = false;
    bool autosaveready = false;
    bool holdacted = false;
    int32_t hoverstave = -1, hoverobject = -1;
    int32_t templatechoice = -1;
    bool blocktargetmoved = false;
    bool copyonce = false;
    bool noscroll = true;
    bool playwindowshown = false;
    uint8_t shiftstate = 0;
    bool scoreloaded = false;
    // A recovered crash copy: the loader leaves it marked modified.
    bool loadasmodified = false;
    int32_t mousedownx = 0, mousedowny = 0, rightclickx = 0, rightclicky = 0;
    bool rulerinches = false;
    bool midiinenabled = true;
    bool cursorshown = false;
    // Where the edit cursor was last drawn.
    int32_t cursordrawnx = 0, cursory = 0;
    bool columnlinesshown = false;
    Tkeptpagelayout laidpage;
    int16_t printstavetotal = 0, printstavesdone = 0;
    bool followingplayback = false;
    bool wheelscrolling = false;
    bool hidebuttonnotice = true;
    int32_t linethickness = 0;
    uint8_t linestyle = 0, dotspacing = 5, dotgap = 5;
    QRect moverect{QPoint(-INT32_MAX, -INT32_MAX), QPoint(INT32_MAX, INT32_MAX)};
    QRect pendingrect{QPoint(0, 0), QPoint(INT32_MAX, INT32_MAX)};

    // Records the flag in the document (inside an open edit, the edit's
    // commit does) and keeps the caption's " (modified)" suffix.
    void setmodified(bool flag);
    // The score changed in a way the program takes no undo step for:
    // modified until saved, whatever Undo does. Edits mark themselves.
    void changedwithoutundo() { setmodified(true); }
    // The caption alone, as the document's flag says.
    void showmodified();
    void setfocusopen(bool open);
    bool checkautosaveready();
    static bool scorehasnotes(const Tscore &score);
    bool focusindexvalid(int32_t k) const;
    // The caption of a new score's window: "NoName" + (open windows + 1) + ".SVQ".
    static QString newscorecaption();
    static int openwindows();
    // Pointer shapes over the page and over the whole program (0 restores).
    void setimagecursor(Qt::CursorShape c);
    void setscreencursor(int c);
    // Moves the mouse pointer to a page-image point.
    void movemouseto(int32_t x, int32_t y);
    void movemousetopoint(QPoint p) { movemouseto(p.x(), p.y()); }
    // Writes the window's settings and clears the program-wide marks of an
    // open score window.
    void formclose();

    // ------------------------------------------------ page image (mdichild_page.cpp)
    TMyScrollBox *ScrollBox1 = nullptr;
    QLabel *MainImage = nullptr;
    Bitmap pageimage{100, 100};
    Bitmap printimage{300, 300, true};
    Bitmap printimagebitmap{300, 300};
    Bitmap savedpageimage{100, 100};

    // Sizes the page image for the page set-up and stave size; false when
    // the bitmap could not be made.
    bool setuppageimage();
    // Width and height of the page image for the current page set-up.
    static QSize pageimagesize(const Tscore &score);
    // Page bitmap bytes at the given bits per pixel.
    static int64_t pageimagebytes(const Tscore &score, int bitsperpixel);
    // Shows what the page image holds.
    void repaintpage();
    unsigned shownpicture = ~0u; // the page image's picture repaintpage last asked for
    void imagescroll(int32_t dx, int32_t dy, bool &atlimit);
    void scrollpointintoview(QPoint p);
    // How near the view's top or bottom edge a point brought into view may lie.
    int scrollmargin = 50;
    bool isabovetheview(int32_t x, int32_t y) const;
    bool isbelowtheview(int32_t x, int32_t y) const;
    bool visiblecursorstave(uint16_t &stave) const;
    QPoint imagepos() const;
    // The rulers above and left of the page, ticked every tenth of an inch
    // (or centimetre), moving with the page.
    QWidget *panRulerT = nullptr, *panrulerL = nullptr;
    QLabel *ImrulerT = nullptr, *ImrulerL = nullptr;
    Bitmap rulertop{1, 1}, rulerleft{1, 1};
    QPoint rulermark{-1, -1}; // the pointer's place marked on the rulers
    bool symbolpointershown = false; // the symbol tool's symbol drawn at the pointer
    void drawrulermarks(int32_t x, int32_t y);
    bool showruler = false;
    void showrulers(bool show, bool redraw);
    void layoutboxes();
    // The page the window shows (0 the header/footer page).
    int32_t shownpage = 1;
    // Bit 0: stave names and instruments in the left margin.
    uint8_t screenmarks = 0;

    // ------------------------------------------------ drawing (mdichild_draw.cpp)
    // The objects drawn from the page's layout when one is given, else from
    // the stave's own.
    void drawstavecontents(uint16_t s, uint32_t colour, const Tkindset &kinds, bool lines, bool connectors,
                           bool objects, const Tscore *laid = nullptr);
    void drawstavekinds(uint16_t s, uint32_t colour, const Tkindset &kinds);
    void drawstave(uint16_t s, uint32_t colour);
    void redrawstave(uint16_t s);
    void drawstaveinfo(uint16_t s, Tink ink, uint32_t shade);
    void drawall(uint16_t page);
    // While set, a redraw of the shown page asked for through the layout
    // hooks is only owed (drawowed): a command that ends by drawing a page
    // of its own draws once.
    bool drawsheld = false;
    bool drawowed = false;
    // Pages drawn to the screen since the window opened.
    uint32_t pagesdrawn = 0;
    // The shown page's staves first..last laid out for the screen, kept
    // until the score changes: a redraw that changed nothing lays out
    // nothing.
    const Tpagelayout &shownpagelayout(uint16_t first, uint16_t last);
    void droppagelayout() { laidpage.drop(); }
    void erasestaves(uint16_t first, uint16_t last);
    // The staves' band; with own, never less than their own extents.
    void eraseband(uint16_t first, uint16_t last, bool own);
    void redrawstaves(uint16_t first, uint16_t last);
    void redrawstavearea(uint16_t s, int32_t reach);
    // Redraws only the systems of the shown page that hold selected objects.
    void redrawchanged();
    void redrawbeamneighbours(uint16_t s, uint32_t colour);
    // The edit cursor on the cursor stave, drawn once however often asked.
    void showeditcursor(bool show, bool scroll);
    // The focus object in the colour (or erased), the cursor kept out of
    // its way outside the Edit-move mode; the white-out byte of a shape.
    uint8_t showfocusobject(Tink ink, bool erase);
    // False when the focus object stands on another page than the shown
    // one: the focus is then cleared.
    bool focusonshownpage();
    // The focus highlight in the Edit colour, or the object back in ink.
    void drawfocus(bool show);
    // The insertion ghost, with the focus highlight kept clear of it.
    void showcurrentobject(bool show);
    // Redraws the staves of the page reaching into the band y1..y2, or the
    // whole page when none does.
    void redrawband(uint16_t page, int32_t y1, int32_t y2);
    // Page p reduced into a preview image: with details the drawn page and
    // its header and footer texts, else blue stave lines with red ends.
    void drawheaderfooterview(int p, Bitmap &image, bool gutterleft, bool details);
    // The bar number at a stave's start.
    void drawstavebarnumber(uint16_t s, uint32_t colour);

    // ------------------------------------------------ mouse input, hit-testing, drags and the block tool
    // (mdichild_mouse.cpp, mdichild_hittest.cpp, mdichild_drag.cpp, mdichild_block.cpp)
    // Shift sets of the mouse handlers: Shift, Alt, Ctrl, then the buttons.
    static constexpr uint8_t ssshift = 1, ssalt = 2, ssctrl = 4, ssleft = 8, ssright = 16, ssmiddle = 32;
    static uint8_t shiftsetof(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    int mousedownbutton = -1; // 0 left, 1 right, 2 middle
    QPoint mousedownpoint;
    // The object in hand: where it was pressed and whether the pointer has
    // moved it since (its undo step is taken then).
    QPoint movepress;
    bool objectmoved = false;
    uint8_t lastkeyshift = 0;
    // Clicks explaining header and footer editing, at most five.
    int warningswitches = 0;
    // The curve anchor last remembered by the hover (its curve shows marks).
    int32_t hovercurvestave = 0, hovercurveobject = 0;
    // Receives the page image's mouse events (through a filter object of
    // its own, so the window's own event filter stays free).
    void installmouseinput();
    bool pageimagemouseevent(QObject *watched, QEvent *event);
    std::unique_ptr<QObject> mousefilter;
    void MainImageMouseDown(int button, uint8_t shift, int32_t x, int32_t y);
    void MainImageMouseMove(uint8_t shift, int32_t x, int32_t y);
    void MainImageMouseUp(int button, uint8_t shift, int32_t x, int32_t y);
    void releasemusic(int button, uint8_t shift);
    void releaseselecting(int button, uint8_t shift);
    void popupselectionmenu(QPoint at);
    void tetherfollows(int32_t x, int32_t y);
    void releasemovingobject(uint8_t shift);
    void releaseline(int button, uint8_t shift, int32_t x, int32_t y);
    void releasehairpin(int button, int32_t x, int32_t y);
    // Where the left button went down for a hairpin not yet begun.
    std::optional<QPoint> hairpinpress;
    // A right press in Music: the object's, the stave's or the page's menu.
    void rightpress(int32_t x, int32_t y);
    // Moves the hover highlight; true when an object is under the pointer.
    bool updatehover();
    void setcursorbyshift(uint8_t shift, bool direct);
    void cleardraggedobject();
    // Alt+Left / Alt+Right: the open focus object steps to the previous or
    // next usable object of its stave, the pointer following it.
    void stepfocusobject(int d, bool flag);
    void endlinemode();
    // The mouse pointer where it is now, in page-image units.
    QPoint pointerposition() const;
    // The object under the pointer becomes the focus object (with hitpart).
    bool findfocusobject();
    bool findstaveunderpointer();
    // The edit cursor's stave (refreshed) and x, drawn again where they moved.
    void movecursorto(uint16_t s, int32_t x);
    // The insertion template back to the empty object at the cursor.
    void resetinserttemplate();
    // Mode 5: the focus object follows the pointer; the release ends it.
    void dragfocusobject(uint8_t shift, int32_t x, int32_t y);
    void dragcolumn(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y);
    void dragcurvegroup(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y);
    void dragtextline(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y);
    void movedraggedpart(uint16_t s, Tobjectrecord &o, int32_t x, int32_t y, int32_t dx, int32_t dy, bool withshift);
    void finishobjectmove(uint16_t s, uint8_t k, bool respace);
    // Rectangle styles: 0 blue outline, 1 filled block, 2 inverse outline.
    void drawblockrect(QPoint a, QPoint b, int style);
    void drawcrosshair(QPoint p, uint32_t colour);
    void blockpress(int button, int32_t x, int32_t y);
    void blockmove(uint8_t shift, int32_t x, int32_t y);
    void blockrelease(int button, int32_t x, int32_t y);
    void blockaccept(uint8_t mode);
    void blockreject();
    // Shifts the copy or move target by staves, keeping it on one page.
    void shiftblocktarget(int32_t delta);
    int32_t stavemovestarty = 0;
    // The dragged-object drawing of the Edit mode is shown.
    bool draggedshown = false;
    // The page image's pointer by the modes' cursor numbers.
    int imagecursor = 0;
    void setimagecursornumber(int c);
    std::unique_ptr<Tsystemhooks> systemhooks;

    // ------------------------------------------------ edit modes, tool bars, loading, navigation
    // (mdichild_modes.cpp, mdichild_toolbars.cpp, mdichild_load.cpp, mdichild_navigate.cpp)
    // The one way to change the edit mode while a score is open: leaves the
    // old mode, enters m and brings the commands, cursor and tool bar along.
    void setmode(uint8_t m);
    // The page image and print surfaces as the renderer's targets, with
    // whether this window is moving an object.
    void installrendertargets();
    void updatenavigationactions();
    // The tool bars, actions and timers of the modes (called once by the constructor).
    void createmodecontrols();
    void createmodeactions();
    void setcommandstates(uint8_t m);
    void colourleftbar(uint8_t m);
    // Entry actions of m (false: the mode fell back and the rest is skipped)
    // and the teardown of the mode left, run on the way into Music.
    bool entermode(uint8_t m, uint8_t left, QPoint p);
    void enterselecting();
    void entermovingobject();
    void takemovestep();
    void entertext(uint8_t left, QPoint p);
    // The keys the text tool took while a text was typed.
    void givebacktextshortcuts();
    bool enterheadfoot(bool header, uint8_t left);
    void leavemode(uint8_t left, QPoint p);
    // The header and footer view of the Head and Foot modes; leaving it
    // restores the page, the cursor stave and the page shown.
    bool setupheaderfooterview(bool header);
    void leaveheaderfooterview();
    // emhead or emfoot while the header or footer strip is shown (also while
    // a text is typed into it), else 0.
    uint8_t stripmode() const;
    // The lightened copy of the page beside the header or footer strip.
    QLabel *spareimage = nullptr;
    Bitmap sparebitmap{1, 1};
    void spareimageMouseUp(QPoint global);
    int32_t savedpage = 1;
    uint16_t savedcursorstave = 1;
    int32_t savedcursorx = 0;
    uint8_t modebeforesaving = 1;
    // The commands that ask for a mode.
    void EnterMusicClick();
    void actextmodeExecute();
    void acLinemodeExecute();
    void acCurveExecute();
    void acHairpinExecute();
    void acSymbolExecute();
    void acBlockModeExecute();
    void acShapeExecute();
    void pushleftClick();
    // Page cursor of each mode: negative the standard shapes, positive the
    // program's own pointers.
    static int16_t editmodecursor(uint8_t m);
    static const char *editmodename(uint8_t m);
    // The last mode change as "previous current requested" (debug letter "?").
    std::string modetransition;

    bool hintsshown = false;
    int32_t curvethickness = 0;
    uint8_t curveflags = 0;
    uint8_t shapetype = 0, shapecolour = 0;
    uint16_t selectionanchorstave = 0;
    uint8_t selectionanchorobject = 0;
    // The text tool types lyrics or chord names.
    bool lyricmode = false, chordmode = false;
    // A chord name was placed in this window, so the next starts at its offset below `sy`.
    bool chordnameplaced = false;
    int32_t chordnameoffset = 0;

    // Commands whose state follows the mode and the cursor stave.
    QAction *acOptions = nullptr, *acLyric = nullptr, *acLinemode = nullptr, *acSymbol = nullptr,
            *acShape = nullptr, *acBlockMode = nullptr, *acAttributes = nullptr, *acHairpin = nullptr,
            *acCurve = nullptr, *acClose = nullptr, *acSave = nullptr, *acPrint = nullptr, *actextmode = nullptr,
            *acHeadFoot = nullptr, *acUndo = nullptr, *acToggleEdit = nullptr, *acRedraw = nullptr,
            *acNewsystem = nullptr, *acMidiIn = nullptr, *acPreview = nullptr, *acCrossStaveBeam = nullptr,
            *acbeamtremulo = nullptr, *acNextpage = nullptr, *acPrevPage = nullptr, *acTop = nullptr,
            *acEnd = nullptr, *acsound = nullptr, *acDelstave = nullptr, *acDelsystem = nullptr,
            *acMoveLastDown = nullptr, *acMoveFirstUp = nullptr, *EnterMusic = nullptr, *pushleft = nullptr,
            *miScreeninfo = nullptr, *FileSaveItem = nullptr, *PlaceAnotherSystem = nullptr, *PlaceClef = nullptr,
            *AppendNewSystem = nullptr, *Repaginateitem = nullptr, *Pagenumber1 = nullptr,
            *Systemnumber1 = nullptr, *Stavenumber1 = nullptr;
    QTimer *Timer1 = nullptr, *TimerNovice = nullptr, *activatetimer = nullptr;

    // Tool bars: one horizontal bar per mode above the page, and the
    // vertical bar at its left coloured like the mode's bar.
    QToolBar *ToolBar1 = nullptr, *toolbartext = nullptr, *ToolBarLine = nullptr, *ToolBarCurve = nullptr,
             *ToolBarHairpin = nullptr, *toolbarMidiIn = nullptr, *ToolBarempty = nullptr,
             *toolbarblockactions = nullptr, *ToolBarLeft = nullptr;
    QLabel *labemptyhelp = nullptr, *LabTexttype = nullptr;
    QComboBox *comboFonts = nullptr, *Combofontsizes = nullptr;
    QSpinBox *sesize = nullptr;
    QToolButton *tbBold = nullptr, *tbItalic = nullptr, *tbUnderline = nullptr, *tbsolidline = nullptr,
                *tbvertcurve = nullptr, *tbsolidcurve = nullptr, *tbmidiin2 = nullptr, *tbLyric0 = nullptr,
                *tbstrings = nullptr, *tbnotepos = nullptr, *tblyric2 = nullptr, *tbChordname2 = nullptr,
                *tbexplain0 = nullptr, *tbpreview = nullptr, *tbtuplet = nullptr, *tbtriplets = nullptr,
                *tbslur = nullptr, *tbslurover = nullptr, *tbshape = nullptr, *tbGlobal = nullptr,
                *tbImmobile = nullptr, *tbtranspose = nullptr, *tbBoxed = nullptr;
    std::array<QToolButton *, 6> tbLine{}, tbCurve{};
    std::array<QToolButton *, 4> tbhairpin{};
    // The colour ToolBarLeft took last (0x00BBGGRR).
    uint32_t leftbarcolour = 0;
    static uint32_t toolbarcolour(const QToolBar *bar);
    void showmodetoolbars(uint8_t m);
    void showemptytoolbar(bool visible, const QString &text);
    // Shown only with the debug letter "?" on.
    void showmodetransition(const std::string &text);
    void setupcomboboxesintoolbar();
    // The text tool's flag buttons down as textflags bits 0..3 are set.
    void showtextflagbuttons();
    void setshowhints(bool flag);
    void showhintpair(int n);
    void showmodehint(int n);
    void TimerNoviceTimer();
    // The hint of a control about to show; text, colour and box may change.
    struct Thintinfo {
        QString text;
        uint32_t colour = 0x80FFFF;
        QRect cursorrect;
        int maxwidth = 0;
        int hidetimeout = 0;
    };
    void showhinthandler(QWidget *control, bool &canshow, Thintinfo &info);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Loading: the start-up timer's handler and the loader; false closes the window.
    void activatetimerTimer();
    bool loadscore();
    // A new score's page set-up and page image, then its staves; false
    // when the page image could not be made (the window closes).
    bool newscorewithstaves(bool keepstaves);
    void setplatesize();
    // Modal dialogs of the window's commands: coloured, centred, result in
    // dialogresult. Tests replace the runner to answer without showing.
    int showdialog(QDialog &dialog) override;
    // A resident window with a look and place of its own, shown modally as
    // it stands.
    int showresident(QDialog &dialog);
    int dialogresult = 0;
    static std::function<int(QDialog &)> dialogrunner;
    // Kind of the last object inserted (8 nothing).
    uint8_t lastinsertedkind = 8;

    // Navigation.
    void gotopage(uint16_t p, bool redraw);
    // A page the user turns to (its first stave the cursor stave).
    void turnpage(uint16_t p);
    void gotostave(uint16_t s, bool move, bool highlight);
    void redrawsystem(uint16_t s);
    void redrawcursorsystem();
    void setcurrentstave(uint16_t s, bool refresh);
    // The frame's page tabs and the window show page p.
    void showframepage(int32_t page);
    // Moves the cursor stave by delta within the page shown.
    void movecursorstave(int32_t delta);
    void RepaginateitemClick();
    void Pagenumber1Click();
    void Systemnumber1Click();
    void Stavenumber1Click();

    // ------------------------------------------------ life cycle, menus, services (mdichild_life.cpp, mdichild_menus.cpp)
    // The main menu (merged into the frame's), the object pop-up menus, the
    // actions and tool bars, found by their names.
    QMenuBar *MainMenu2 = nullptr;
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    // A menu made outside the window's tables, found by name from then on.
    void registermenu(QMenu *m);
    QToolBar *toolbar(const QString &name) const;
    QLabel *labtoolbar = nullptr, *LabNobjects = nullptr;
    QTimer *timerdebug = nullptr, *timerflashmsg = nullptr, *TimerBlanking = nullptr, *TimerHold = nullptr,
           *timeredraw = nullptr, *timernoteoff = nullptr;
    // The scroll box's tiled background and its average colour.
    QImage backgroundpicture;
    uint32_t backgroundcolour = 0;
    uint8_t ghbmusic = 0;
    bool menuclicked = false;
    bool toolbarhighlight1 = false, toolbarhighlight2 = false;
    QString savefilter, picturefilter;
    int savefilterindex = 1, picturefilterindex = 1;
    // Guards notes handed over from the MIDI input's thread; only while
    // MIDI keyboard input is on.
    std::unique_ptr<std::mutex> midiinlock;
    std::vector<std::array<uint8_t, 3>> midiinnotes;
    // Called on the user-interface thread for each note the input delivered.
    std::function<void(uint8_t status, uint8_t data1, uint8_t data2)> onmidinote;
    // On the input's thread: queues the note under the lock.
    void midiinnote(uint8_t status, uint8_t data1, uint8_t data2);

    void FileNewItemClick();
    void FileExitItemClick();
    void FileSaveAsItemClick();
    void PrintOptionsClick();
    // Re-breaks the whole score into systems and pages (Music mode only).
    void acReflowExecute();
    bool editingallowed() const;
    void showdebugmenus();
    void stoptimer1();
    void openfocusproperties();
    void pickobjectatcursor();
    // Page Up and Page Down in the placing modes: the tool's stave steps
    // within the shown page, its tether line following.
    void stepcursorstave(int delta);
    void drawbarcheckmarks(bool flag);
    // Scrolling with scroll bars (Options/Scrollbars) instead of moving the
    // page image freely; with recentre the page goes back to its corner.
    QScrollBar *HorzScrollBar = nullptr, *VertScrollBar = nullptr;
    bool showscrollbars = false;
    void setscrollbars(bool visible, bool recentre);
    void setupprintimagebitmap();
    // Menu captions in the user's words.
    void setterminologycaptions();
    void createmenus();
    // Each pop-up menu's heading, the hint of its items.
    void setpopupheadings();
    // The creation steps after the page image and rulers exist.
    void formcreate();
    void showstartingitems(Tframehooks &frame);
    // The closing steps: settings written, the play window freed.
    void closelife();
    // Runs the save dialog; the MIDI file's size, 0 when cancelled.

    // ------------------------------------------------ playback and the follow marker (mdichild_play.cpp)
    // The play window, made on first use and freed with the score window.
    TPlayForm *playform = nullptr;
    TPlayForm &playwindowform();
    QAction *acPlaystave = nullptr, *acPlaysystem = nullptr, *acPlayAll = nullptr, *miPlayagain = nullptr,
            *tbMidiOff = nullptr;
    // The play actions (Play, Play system, Play whole score, Play again, the
    // stave play command and the MIDI-input switch-off), wired to the commands.
    void createplayactions();
    void acsoundExecute();
    void acPlaystaveExecute();
    void acPlaysystemExecute();
    void acPlayAllExecute();
    void miPlayagainClick();
    void tbMidiOffClick();
    // Runs the follow marker while the play window plays, from the start
    // stave; then puts the cursor where play ended.
    void playmarker(bool run, uint16_t startstave, const std::vector<Tplayposition> &positions);
    // The cursor on the first stave of s's system (0: the last stave).
    void afterplaying(uint16_t s);
    // Draws (drawn again: removes) the marker of one event.
    void drawmarker(uint16_t first, uint16_t last, int32_t x);
    void colourplayednotes(uint16_t first, uint16_t last, int32_t x, bool invert);
    void setmidiinput(bool on);
    // The stave the style-0 bar last marked.
    uint16_t lastmarkedstave = 0;
    // Set while playmarker follows a playback; a playback started meanwhile
    // leaves its start and events here for that run to take over.
    bool markerrunning = false;
    struct Tmarkerrestart {
        bool pending = false;
        uint16_t startstave = 0;
        std::shared_ptr<const std::vector<Tplayposition>> positions;
    };
    Tmarkerrestart markerrestart;

    // ------------------------------------------------ keyboard entry (mdichild_keys.cpp, mdichild_entry.cpp,
    // mdichild_complete.cpp, mdichild_noteedit.cpp, mdichild_signs.cpp, mdichild_feedback.cpp)
    // Key events as the three handlers see them: modifier keys pressed, the
    // character typed, and keys released with their modifier set (bit 0
    // Shift, bit 1 Alt, bit 2 Ctrl).
    void FormKeyDown(int key, uint8_t modifiers);
    void FormKeyPress(char key, uint8_t modifiers);
    void FormKeyUp(int key, uint8_t modifiers);
    // The arrow keys, which the window takes before focus navigation.
    bool CMDialogKey(int key, uint8_t modifiers);
    static uint8_t modifierset(Qt::KeyboardModifiers modifiers);
    // The routine the last key reached through the key map ("" none).
    std::string lastkeyroutine;
    // Whether a key map routine is built here (false: not yet wired).
    static bool keyroutinewired(const std::string &routine);
    void selectsymbol(uint8_t glyph);
    void swaptextbutton(uint8_t modifiers);
    // Letter entry and defaults.
    void enternote(char letter, bool plain);
    void changepitch(int key);
    void setdefaultlength(uint8_t d);
    void setstemdirection(uint8_t stem);
    void togglependinggrace();
    void enterrest(bool plain);
    void soundnote(const Tscore &score, uint16_t s, int k);
    void startinsertion(bool start);
    // Completing and abandoning.
    void completeinsertion(bool advance);
    void escapekey();
    void droppendingbeam();
    void beamkey();
    // Notes by key: the focus note and the pending note.
    void setfocusstem(uint8_t stem);
    void togglefocusgrace();
    void cyclefocusmarks(char key);
    void setfocuslength(int digit);
    void togglefocussize();
    void stepfocusarpeggio(int step);
    void steppendingarpeggio(int step);
    void tiekey(char key);
    void tiefocusnote(bool over);
    void slurfocusnote(bool over);
    void toggleflatfocus();
    void togglependingflattie();
    void tiependingnote(bool over);
    void slurpendingnote(bool over);
    void cyclependingdots();
    void cyclependingstaccato();
    void cyclependingaccent(char key);
    void togglependingsize();
    void togglependinghead();
    // Accidentals, clefs, signatures, barlines and attribute flags.
    void changeaccidental(int8_t code);
    void xkey();
    void pendingaccidental(int8_t code);
    void quartertonefocus(int direction);
    void quartertonepending(int direction);
    void togglependingbrackets();
    void pendingclef();
    void stepfocuskey(int step);
    void pendingkey(int step);
    void cyclefocusbarline();
    void pendingbarline();
    void toggleobjectflag(char key);
    void enharmonickey();
    void stepfocustremolo();
    void steppendingtremolo();
    // Key moves of the insertion point and the pending object (mode 1, 25).
    void horizontalkeymove(int32_t delta);
    void verticalkeymove(bool up, bool large);
    void movependingvertically(bool up);
    bool movetonextobjectx(int direction, int32_t x, bool focus);
    void movetosystem(int direction);
    // Audible feedback: the tool button's state, held notes, percussion.
    // The output device feedback switches to before it sounds (0 the
    // built-in synthesizer; tests choose the logging device).
    static int feedbackdevice;
    bool feedbackon() const;
    void actogglefeedbackExecute();
    int playheldnotes(uint16_t s, const std::bitset<256> &keys, uint8_t velocity);
    int playnote(uint8_t key, uint8_t velocity) override;
    void notesoff();
    std::bitset<256> soundingnotes;
    // The transposition the sounding notes were played with: the cursor may
    // be on another stave by the time they end.
    int soundingxpose = 0;
    bool noteoffwired = false;
    void startnoteofftimer();
    uint8_t feedbackchannel = 0;
    int noteofftag = 0;
    // Channels any sound of the window went out on, switched off at close.
    std::bitset<16> soundedchannels;
    void sendfeedback(uint8_t status, int data1, int data2);
    void silencechannels();
    int playinstrumentscale(uint8_t program, uint8_t velocity, double seconds) override;
    int playinstrumentrange(uint8_t program, int lowest, int highest, uint8_t velocity, double seconds) override;
    // MIDI keyboard entry (commands_sound.cpp): the keys held, shifted by
    // the octave, with the presses and releases since the last chord, and
    // the play-in tool bar's choices.
    std::bitset<256> heldkeys;
    int32_t heldpressed = 0, heldreleased = 0;
    int32_t midinotespacing = 30;
    uint8_t midistemchoice = 3, midihymn = 0;

    bool event(QEvent *event) override;
    // ------------------------------------------------ redraw, navigation, menus, filing, printing
    // (mdichild_redraw.cpp, mdichild_goto.cpp, mdichild_menus.cpp, mdichild_save.cpp, mdichild_print.cpp)
    // The edit cursor (the focus mark) must stay hidden while set.
    bool focussuppressed = false;
    // Moves the edit cursor, keeping a shown mark in step.
    void setcursorx(int32_t x);
    void erasestave(uint16_t s) { erasestaves(s, s); }
    void acRedrawExecute();
    void Redrawstave1Click();

    void acNextpageExecute();
    void acPrevPageExecute();
    void acTopExecute();
    void acEndExecute();
    void acPageTopExecute();
    void movecursorstavetopageend(uint16_t s);
    void acPageBottomExecute();
    void acPreviewExecute();
    void miGotoStaveNamedClick();
    // The cursor at (stave, x) on the stave's page.
    void gotostaveat(uint16_t s, int32_t x);
    void gotoendstave(uint16_t s);
    // False after the "not found" box.
    bool gotobar(uint16_t bar);
    void makeStaveNumberOnScreen(uint16_t s);
    int32_t systemscrolldistance(uint16_t s) const;
    void smoothscroll(int32_t dx, int32_t dy, int32_t step);
    bool isrowvisible(int32_t y) const;
    // The wheel over the page: vertical, or horizontal by half with a
    // modifier or a right or middle button held.
    void ScrollBox1MouseWheel(int32_t delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    void ScrollBox1MouseMove();
    // Steps of the last smooth scroll, for the rulers and tests.
    QPoint smoothscrolled;

    // Enables the items that follow the menu state; does nothing when the
    // state is the one last applied and no other code has set those items.
    void enablemenusbymode();
    // The same without the frame's stave items: after the window's own changes.
    void applymenurules();
    // The Selecting mode's tools (beams, tuplets, swing, slur, curve merge)
    // enabled by the selection, and the one tuplet and one slur button shown.
    void enableselectiontools();
    // Selecting shows its own bar, not the main one: the selection's tool
    // buttons stand there too, each shown as its main-bar twin is.
    void mirrorselectiontools();
    // The Selecting bar's place of a main-bar button's twin, made when first
    // asked for; null without that button.
    QAction *selectingtwin(const char *name);
    // Slur or Slur over shows, as Shift is held.
    void showslurbutton(bool over);
    // The menu state as this window sees it.
    Tmenustate menustate() const;
    // Other code set an item that follows the menu state: apply all next time.
    void menustatestale() { menusapplied_ = false; }
    // Binds the items to their rules once every item exists.
    void bindmenurules();
    // A menu that may hold such items: as it opens, they are disabled
    // before the menu's own code sets its items.
    void watchmenu(QMenu *menu);
    // The waiting items (the enabling cache below) shown disabled: all of
    // them, or those the key may reach.
    void applywaitingstates();
    void applywaitingstates(const QKeyEvent &key);
    // False when the item's rule disables it.
    bool itemready(QAction *item);
    // One item's rule applied as the others are.
    void applyitemrule(QAction *item);
    void pumpagePopup(QMenu *menu);
    void showquartertoneitems();
    void setkeyboardduration(int32_t duration);
    void setkeyboardstem(int32_t stem);
    int32_t keyboardduration = 3, keyboardstem = 3;
    // The default note length and stem of note entry, their item ticked.
    void setnotelengthmenu(int32_t duration);
    void setstemmenu(int32_t stem);
    // The Default length and Default stem direction items.
    void defaultlengthitemclick(int32_t duration);
    void defaultstemitemclick(int32_t stem);
    int32_t menuheight = 0;
    void setownerdrawmainmenu(QMenuBar *menu);
    void setownerdrawpopup(QMenu *menu, const QString &sidetext);

    // A second's bold message in the frame's status panel.
    void flashmessage(const std::string &text);
    void timerflashmsgTimer();
    void showselectioncount();
    void TimerBlankingTimer();
    // The status timers and label, the drag-ending hook and the armed
    // backup timer of a new window.
    void createstatusandbackup();

    bool backupready = false;
    void acSaveExecute();
    // Asks for a name (proposed in the folder) and saves the score under it
    // as its file; true when it was written.
    bool saveunderchosenname(const std::string &proposed, const std::string &folder);
    // The file just read is remembered as it is on the disk and locked
    // against a second copy of the program; a copy that has it open already
    // is said at once.
    void watchscorefile();
    void autosavescore();
    void acCloseExecute();
    // The close question for an unsaved score (save, close anyway, or keep
    // it open); true when the window may close. Asked once per close.
    bool FormCloseQuery();
    // Asks for a MIDI file name and writes the whole score with repeats;
    // the file's size, 0 when nothing was written.
    int64_t savemidifile();
    void AsMidiFile1Click();
    // The automatic backup timer: armed when the window opens, stopped (and
    // "AutoSave.SVQ" deleted) when it closes.
    QTimer *timerbackup = nullptr;
    void armbackuptimer();
    void stopbackuptimer();
    void timerbackupTimer();
    // Power suspend and resume.
    void suspendbackup(bool suspending);
    // A middle click (or Ctrl and left click) ends a drag.
    Tappmessagehook *appmessagehook = nullptr;

    void acPrintExecute();
    // The run after the print dialog; false when nothing was printed.
    bool printchosenpages(const Tprintchoice &choice);
    QPoint imagetoprinterpoint(int32_t x, int32_t y, bool facing) const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::shared_ptr<Tdocument> document_;
    std::shared_ptr<Tsession> session_;
    // The enabling cache. Each item shows what its rule answers for the
    // menu state last applied, with one exception: an item its rule disables
    // that is shown only in closed menus may wait, still shown enabled, and
    // its command refuses to run; it is shown disabled before anything can
    // see it (a menu of its opening, a key that may reach it, a trigger).
    // The items go by rule, and each rule's group (bindinggroups_) holds the
    // rule. `applied` is what the rule last set (-1 before the first time);
    // `waiting` marks the exception; `listed` says that waiting_ holds the
    // item; `menuonly` and `shownat` remember where it was shown when last
    // looked at, so that only a change of its places looks again.
    struct Tbinding {
        QPointer<QAction> action;
        int8_t applied = -1;
        bool waiting = false;
        bool listed = false;
        bool menuonly = false;
        int shownat = -1;
    };
    void showdisabled(size_t i);
    void applybinding(size_t i, bool on, bool menuopen);
    // The item is shown in menus only, none of them open.
    bool waitable(Tbinding &b);
    void lookat(Tbinding &b);
    std::vector<Tbinding> menubindings_;
    // The items' shortcuts, following the items' changes; shared with the
    // connections, which may outlive the window's members.
    struct Tbindingkeys {
        std::vector<QList<QKeySequence>> keys;
        bool changed = false;
        // The item, or an item of its group, changed since the rules last
        // looked at it.
        std::vector<char> touched, grouptouched;
    };
    // The bindings of one rule, and the rule's answer when last applied.
    struct Tbindinggroup {
        bool (*enabled)(const Tmenustate &);
        uint16_t first, end;
        int8_t answer = -1;
    };
    std::vector<Tbindinggroup> bindinggroups_;
    std::vector<uint16_t> groupof_;
    std::shared_ptr<Tbindingkeys> bindingkeys_;
    // The waiting bindings with a shortcut, by index.
    std::vector<uint16_t> waiting_;
    bool anywaiting_ = false;
    size_t itemruleindex_ = 0;
    Tstatewatch *statewatch_ = nullptr;
    QObject *bindingwatch_ = nullptr;
    Tmenustate appliedmenustate_;
    bool menusapplied_ = false;
    // Music (1): until the first switch the mode commands stand enabled, as made.
    uint8_t commandmode_ = 1;
    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
    std::unique_ptr<Twindowhooks> hooks_;
    bool closed_ = false;
    bool closeallowed_ = false;
};

// The play window, made with the score window and kept after it.
extern std::unique_ptr<Tplaywindowlink> playwindow;
// True when the item is one of the menu bar's top-level items.
bool isinmainmenu(const QAction *item, const QMenuBar *mainmenu);
// The open score window, or null.
TMDIChild *scorewindow();
// Program-wide scroll state: the last page point brought into view.
extern QPoint lastscrollpoint;
void resetscorewindowstate();

// "AutoSave.SVQ" in the program's writable data folder.
std::string autosavefilename();
// Milliseconds of one minute of the backup interval; tests shorten it.
extern int32_t backupminutems;
// The score save dialog: (proposed name, initial folder) -> the chosen path,
// empty on Cancel. Tests replace it.
extern std::function<std::string(const std::string &, const std::string &)> scorenamedialog;
// The MIDI file save dialog, alike.
extern std::function<std::string(const std::string &, const std::string &)> savemididialog;
// The file the built-in PDF printer is to write, alike.
extern std::function<std::string(const std::string &, const std::string &)> printfiledialog;
// Where a MIDI file is saved: the fixed MIDI folder, the folder the last one
// went to, the score's own folder, else the documents folder; never the
// run's temporary folder, which goes when the program ends.
std::string midisavefolder(const Tdocument &doc);
// What the menus are enabled from: the score, whether its journal can undo
// and the session's mode and cursor.
Tmenustate currentmenustate(const Tdocument &doc, const Tsession &session);
// Back to the real dialog and a minute of 60000 ms.
void resetwindowfiling();
// "Next Stave named": (names, names on the first system, in/out chosen)
// -> false on Cancel. Tests replace it.
extern std::function<bool(const std::vector<std::string> &, int, std::string &)> stavenamechooser;

} // namespace sv
