// The pages of the Options dialog that act by themselves: folders, printer,
// colours with their illustration, the dialog colour scheme, volumes and
// the MIDI devices.
#include "dialogs/optionsdialog.h"

#include "dialogs/volumebar.h"
#include "playback/synthmixer.h"
#include "services/messages.h"
#include "services/programsettings.h"
#include "dialogs/shelltree.h"
#include "platform/midi.h"
#include "platform/midiin.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "playback/midiinput.h"
#include "playback/midiout.h"
#include "render/editmarks.h"
#include "services/colourlib.h"
#include "services/rounding.h"
#include "services/files.h"
#include "services/library1.h"
#include "services/terminology.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QSlider>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

// Red sits in the low byte: 0x0000FF is red and 0xFF0000 is blue, the reverse of Qt's own
// 0xRRGGBB. The index is the row of lbcolourtype, so a slot added or moved here needs the same
// change in that list, in clickorder and in the illustration.
const std::array<uint32_t, 12> builtincolours = {0xFFFFFF, 0x808080, 0xFF00FF, 0x0000FF, 0xFF0000, 0xC00000,
                                                 0x368C1E, 0x008000, 0x1A16A0, 0xFF8080, 0x0080FF, 0xFF0000};
// The same byte order as above. The index is the id of the radio button on the scheme page, which
// choosescheme receives, so the names in makeschemepage must keep this order.
const std::array<uint32_t, 11> preparedschemes = {0x4FB0B0, 0xA3685C, 0xCB4E34, 0xBEBB41, 0x5B78A4, 0x76A45B,
                                                  0x55AA7B, 0x4542BD, 0xA45B95, 0x3FACBC, 0x6FB5FB};

// The lambdas run when called, so nothing touches MIDI while globals are being set up. The Volumes
// page asks for inputs through this object, so another pair of functions can stand in for the real
// devices.
Tmidiinputlister midiinputlister{[] { return Tmidiincomponent().devicecount(); },
                                 [](int id) {
                                     // The name asked for belongs to the device the component is
                                     // set to, so the id goes in first. An exception is left to
                                     // pass through; setupsound catches it and still lists the
                                     // device.
                                     Tmidiincomponent component;
                                     component.setdeviceid(id);
                                     return component.productname();
                                 }};

namespace {

// A strip drawn at whatever width its layout gives it; its picture must not
// ask for more room, or each redraw would widen the dialog.
class Stripbox : public QLabel {
public:
    // QLabel takes its size hint from its pixmap. With a fixed hint, the Expanding policy set in
    // makeschemepage decides the width, and drawhuestrip can fill that width without feeding back
    // into the layout.
    QSize sizeHint() const override { return {60, 8}; }
    QSize minimumSizeHint() const override { return {60, 8}; }
};

// Indexed by the id of the checked button in rgsavetype. The same number indexes fixeddirectories
// and picks the variable in lastusedfolder, so the four kinds must keep one order throughout.
const char *const kindwords[4] = {"scores", "midi files", "pictures", "scans"};
// This text is a marker as well as a caption: folderbutton compares labfolder with it to learn
// that no fixed folder is set.
const char *const lastused = "(Last used)";

// Unpacks a colour value into a QColor: 0x0080FF gives red 255, green 128, blue 0, an orange.
QColor qc(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// The inverse of qc. Alpha is dropped, so a pixel read back from the illustration compares equal
// to the slot value it was drawn with.
uint32_t tc(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// Hands back the program-wide variable itself, so an assignment to the result changes the folder
// at once for the whole program. Kinds other than 0 to 2 fall to the scans folder.
std::string &lastusedfolder(int kind)
{
    switch (kind) {
    case 0: return filedirectory;
    case 1: return mididirectory;
    case 2: return picdirectory;
    default: return scandirectory;
    }
}

// The last part of the path, for messages: "/home/music/scores" gives "scores". A path that ends
// in a slash gives an empty name.
std::string lastname(const std::string &path) { return QFileInfo(QString::fromStdString(path)).fileName().toStdString(); }

// A picture resource drawn in one colour: its dark pixels take the colour.
void drawglyph(QPainter &p, const char *name, int x, int y, uint32_t colour)
{
    // ARGB32 gives the copy an alpha channel, which the transparent pixels set below need.
    QImage g = bitmapresource(name).convertToFormat(QImage::Format_ARGB32);
    // The test looks at brightness and ignores alpha, so the ground of the picture must be light
    // even where it is transparent. There are no half tones: a pixel is either the exact colour or
    // fully clear, which lets a click on the sample recognise the slot.
    for (int j = 0; j < g.height(); ++j)
        for (int i = 0; i < g.width(); ++i)
            g.setPixel(i, j, qGray(g.pixel(i, j)) < 128 ? qc(colour).rgb() : qRgba(0, 0, 0, 0));
    p.drawImage(x, y, g);
}

// The controls a click on the sample finds: the order in which a colour
// found under the pointer is matched to a slot.
constexpr int clickorder[11] = {1, 4, 3, 5, 6, 7, 8, 2, 9, 10, 11};

} // namespace

// ---------------------------------------------------------------- Folders

QWidget *TOptionForm2::makefolderspage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *kinds = new QGroupBox(QStringLiteral(" F&ile type to be saved "));
    rgsavetype = new QButtonGroup(this);
    auto *kl = new QHBoxLayout(kinds);
    // The ids run 0 to 3 in caption order and are the folder kind used throughout this page.
    int id = 0;
    for (const char *k : {"Scores", "Sound", "Pictures", "Scans"}) {
        auto *b = new QRadioButton(QString::fromLatin1(k));
        rgsavetype->addButton(b, id++);
        kl->addWidget(b);
    }
    // Checking a button from code does not emit idClicked, so this sets the starting kind without
    // running showfolders, whose labels do not exist yet.
    rgsavetype->button(0)->setChecked(true);
    connect(rgsavetype, &QButtonGroup::idClicked, this, [this] { showfolders(); });
    v->addWidget(kinds);
    ShellTree1 = new TShellTree;
    ShellTree1->setMinimumSize(420, 220);
    // The handler writes to labfree, which is made further down, so the tree's path must not be
    // changed in this method before that label exists.
    connect(ShellTree1, &TShellTree::OnChange, this, [this] { showdiskfree(); });
    v->addWidget(ShellTree1);
    auto *buttons = new QHBoxLayout;
    bbNew = new QPushButton(QStringLiteral("&New"));
    bbRename = new QPushButton(QStringLiteral("&Rename"));
    bbDelete = new QPushButton(QStringLiteral("D&elete"));
    bbUse = new QPushButton(QStringLiteral("&Use this"));
    bbUseLast = new QPushButton(QStringLiteral("La&st used"));
    // The position in this list is the number folderbutton switches on: 0 to 2 work on an existing
    // folder, 3 fixes the folder and 4 clears it. The lambda copies the number, so the later
    // increment does not reach it.
    int which = 0;
    for (QPushButton *b : {bbNew, bbRename, bbDelete, bbUse, bbUseLast}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, which] { folderbutton(which); });
        ++which;
    }
    v->addLayout(buttons);
    labheading = new QLabel;
    labfolder = new QLabel;
    QFont bold = labfolder->font();
    bold.setBold(true);
    labfolder->setFont(bold);
    labfree = new QLabel;
    auto *note = new QLabel(toqstring(loadstr(msgfoldertreenote)));
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    note->setWordWrap(true);
    v->addWidget(labheading);
    v->addWidget(labfolder);
    v->addWidget(labfree);
    v->addWidget(note);
    return page;
}

// Refreshes the folders of the four kinds, then shows the checked one. A kind with a fixed folder
// gets that folder again, so the values of the last-used variables are replaced here.
void TOptionForm2::showfolders()
{
    for (int kind = 0; kind < 4; ++kind) {
        std::string &folder = lastusedfolder(kind);
        folder = fixeddirectories[kind].empty() ? std::string() : fixeddirectories[kind];
        // An empty string is not a directory, so a kind without a fixed folder also lands here, as
        // does one whose fixed folder has gone. Scores fall back to the documents folder and the
        // others to the temporary one; fixeddirectories itself is not changed.
        if (!QFileInfo(QString::fromStdString(folder)).isDir()) folder = kind == 0 ? mydocumentsfolder() : tempfolder();
    }
    const int kind = rgsavetype->checkedId();
    ShellTree1->setpath(lastusedfolder(kind));
    char heading[200];
    std::snprintf(heading, sizeof heading, loadstr(msgselectedfolderfor).c_str(), kindwords[kind]);
    labheading->setText(toqstring(heading));
    // With a fixed folder the label takes the path back from the tree, so it shows where the tree
    // went rather than what was asked for.
    labfolder->setText(fixeddirectories[kind].empty() ? QString::fromLatin1(lastused)
                                                      : QString::fromStdString(ShellTree1->getpath()));
}

// Runs on each change in the tree and after "Use this". An empty path means the tree has no folder
// to measure, and the label then shows the last-used marker instead of a number.
void TOptionForm2::showdiskfree()
{
    const std::string path = ShellTree1->getpath();
    if (path.empty()) {
        labfree->setText(QString::fromLatin1(lastused));
        return;
    }
    // The volume is looked up from the folder, so the name shown is its mount point and not the
    // folder. The figure is the space available to the current user, which can be less than the
    // space free on the disk.
    const QStorageInfo volume(QString::fromStdString(path));
    labfree->setText(toqstring(int64commatext(volume.bytesAvailable(), 0)) + QStringLiteral(" bytes free on ") +
                     volume.rootPath());
}

// Carries out one of the five folder buttons at once, without waiting for OK. New, Rename and
// Delete work on the folder named in labfolder; "Use this" takes the tree's current folder
// instead.
void TOptionForm2::folderbutton(int which)
{
    const int kind = rgsavetype->checkedId();
    const std::string folder = fromqstring(labfolder->text());
    const bool none = folder.empty() || folder == lastused;
    // Without a fixed folder the label holds the marker text, not a path. Stopping here keeps that
    // text away from the file calls, and also guarantees that folder.back() below has a character
    // to read.
    if (which <= 2 && none) {
        static const int headings[3] = {msgcreatefolder, msgrenamefolder, msgdeletefolder};
        showmessagebox(loadstr(headings[which]), loadstr(msgnofolderforlastused), mterror, mbok);
        return;
    }
    switch (which) {
    case 0: { // New
        std::string name;
        askforstringordefault(loadstr(msgcreatefolder) + " in " + folder, loadstr(msgnewfoldername), "", name);
        // An empty answer counts as cancelled: nothing is created and no message appears.
        if (name.empty()) return;
        // Avoids a double slash when the parent is the root: "/" and "Scores" give "/Scores",
        // while "/home" and "Scores" give "/home/Scores".
        const std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
        if (!QDir().mkdir(QString::fromStdString(path)))
            showmessagebox(loadstr(msgcreationfailed), loadstr(msgcannotcreatefolder) + path, mterror, mbok);
        break;
    }
    case 1: { // Rename
        std::string target;
        // The prompt starts with the full present path, and the edited text is passed to rename as
        // a path, not as a bare name. An empty or unchanged answer ends the command.
        askforstringordefault(loadstr(msgrenamefolder), loadstr(msgnewname), folder, target);
        if (target.empty() || target == folder) return;
        if (!QDir().rename(QString::fromStdString(folder), QString::fromStdString(target)))
            showmessagebox(loadstr(msgrenamefailed),
                           loadstr(msgcannotrenamefolder) + lastname(folder) + "\r\r" + loadstr(msgfoldernamekept),
                           mterror, mbok);
        break;
    }
    case 2: // Delete
        // QDir::rmdir removes empty directories and fails on one with contents, so files cannot be
        // lost here. The message on failure therefore tells the user to empty the folder first.
        if (!QDir().rmdir(QString::fromStdString(folder)))
            showmessagebox(loadstr(msgdeletionfailed),
                           loadstr(msgcannotremovefolder) + lastname(folder) + "\r\r" + loadstr(msgemptyfolderfirst),
                           mterror, mbok);
        break;
    case 3: { // Use this
        if (showmessageonce(1109, 0, true) != mrok) return;
        const std::string path = ShellTree1->getpath();
        // The second question comes up just for a folder that is not on a fixed drive. Any answer
        // but Yes leaves the earlier folder in force, as nothing has been assigned at this point.
        if (!onfixeddrive(path)
            && showmessagebox(loadstr(msgfolderselection), loadstr(msgnotlocalfolder), mtconfirmation, mbyes | mbno)
                   != mryes) {
            showinfomessage(loadstr(msgfolderkept));
            return;
        }
        // Both stores are set: the last-used variable for the file dialogs now, and
        // fixeddirectories so that showfolders gives the same folder next time.
        lastusedfolder(kind) = path;
        labfolder->setText(QString::fromStdString(path));
        showdiskfree();
        fixeddirectories[kind] = path;
        break;
    }
    default: // Last used
        if (showmessageonce(1108, 0, true) != mrok) return;
        lastusedfolder(kind) = lastused;
        // An empty entry is what marks a kind as having no fixed folder; showfolders tests for
        // exactly that.
        fixeddirectories[kind].clear();
        labfolder->setText(QString::fromLatin1(lastused));
        break;
    }
}

// ---------------------------------------------------------------- Printer

QWidget *TOptionForm2::makeprinterpage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Default printer for this program")), 0, 0, 1, 2);
    cbPrinter = new QComboBox;
    for (const std::string &name : platform::printernames()) cbPrinter->addItem(toqstring(name));
    cbPrinter->setCurrentIndex(platform::currentprinterindex());
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the box above does not select a printer anew.
    connect(cbPrinter, &QComboBox::activated, this, [this] {
        platform::selectprinter(fromqstring(cbPrinter->currentText()));
        showprinterpage();
    });
    grid->addWidget(cbPrinter, 1, 0);
    auto *setup = new QPushButton(QStringLiteral("Printer Set&up"));
    connect(setup, &QPushButton::clicked, this, [this] {
        // The orientation goes to the printer before its properties open, taken from
        // pagesetupcopy, the set-up this dialog holds.
        platform::setprinterlandscape(pagesetupcopy.orientation == 1);
        platform::editprinterproperties(this);
        showprinterpage();
    });
    grid->addWidget(setup, 1, 1);

    // The page diagram: height right of it, width under it, the margins around.
    auto *diagram = new QGridLayout;
    // The array order is width, height, left, top, right, bottom, which is not the order of the
    // grid cells below. showprinterpage fills the labels by this index.
    for (QLabel *&m : measures) {
        m = new QLabel;
        m->setAlignment(Qt::AlignCenter);
        m->setMinimumWidth(70);
    }
    auto *area = new QLabel(QStringLiteral("Printable area"));
    area->setAlignment(Qt::AlignCenter);
    area->setAutoFillBackground(true);
    setwidgetcolour(area, 0xFFFFFF);
    area->setFixedSize(120, 150);
    diagram->addWidget(measures[3], 0, 1);          // top offset
    diagram->addWidget(measures[2], 1, 0);          // left offset
    diagram->addWidget(area, 1, 1);
    diagram->addWidget(measures[4], 1, 2);          // right margin
    diagram->addWidget(measures[1], 1, 3);          // page height
    diagram->addWidget(measures[5], 2, 1);          // bottom margin
    diagram->addWidget(measures[0], 3, 1);          // page width
    // Entries 0 and 1 are the page width and height, the ones the note below calls the largest
    // possible.
    for (int i : {0, 1}) {
        QPalette p = measures[i]->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        measures[i]->setPalette(p);
    }
    grid->addLayout(diagram, 2, 0, 1, 2);
    auto *res = new QHBoxLayout;
    labresolution = new QLabel;
    res->addWidget(new QLabel(QStringLiteral("Resolution:")));
    res->addWidget(labresolution);
    res->addStretch();
    grid->addLayout(res, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Red dimensions are largest possible")), 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Other dimensions are smallest possible")), 5, 0, 1, 2);
    labunits = new QLabel;
    grid->addWidget(labunits, 6, 0, 1, 2);
    auto *trouble = new QGroupBox(QStringLiteral(" Troubleshooting "));
    auto *tl = new QGridLayout(trouble);
    cbPrintmethod2 = new QCheckBox(QStringLiteral("Print method 2"));
    cbGraphics2 = new QCheckBox(QStringLiteral("Graphics format 2"));
    cbPrinterresets = new QCheckBox(QStringLiteral("With printer resets"));
    cbBlockoutline = new QCheckBox(QStringLiteral("Block mode outline"));
    tl->addWidget(cbPrintmethod2, 0, 0);
    tl->addWidget(cbGraphics2, 0, 1);
    tl->addWidget(cbPrinterresets, 1, 0);
    tl->addWidget(cbBlockoutline, 1, 1);
    grid->addWidget(trouble, 7, 0, 1, 2);
    return page;
}

// Reads the printer's figures afresh and writes them in the unit chosen on the Language page. It
// must run again after a change of printer, of its properties or of the unit, as the labels hold
// plain text.
void TOptionForm2::showprinterpage()
{
    // With no printer selected there is nothing to measure, so the figures are blanked instead of
    // keeping those of an earlier printer.
    if (cbPrinter->currentIndex() < 0) {
        for (QLabel *m : measures) m->clear();
        labunits->clear();
        return;
    }
    pagedata.refreshfromprinter();
    // Selectors in label order: width, height, left, top, right, bottom.
    static const uint8_t selectors[6] = {0, 1, 3, 2, 4, 5};
    const bool inch = inches();
    for (int i = 0; i < 6; ++i) {
        const double m = pagedata.pagemeasure(selectors[i], inch ? 1 : 0);
        // Inches need the third decimal to be as fine as hundredths of a millimetre are useful: a
        // 210 mm width reads 210.00 in one unit and 8.268" in the other.
        measures[i]->setText(inch ? QString::asprintf("%5.3f\"", m) : QString::asprintf("%5.2f", m));
    }
    labunits->setText(inch ? QStringLiteral("Units are inches") : QStringLiteral("Units are mm"));
    int32_t x = 0, y = 0;
    pagedata.resolution(x, y);
    labresolution->setText(QStringLiteral("%1 x %2").arg(x).arg(y));
}

// ---------------------------------------------------------------- Colours

QWidget *TOptionForm2::makecolourspage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Illustration")), 0, 0);
    imcolours = new QLabel;
    imcolours->setFixedSize(330, 150);
    // Labels have no click signal, so the sample, the swatch and the desktop picture report their
    // mouse events through eventFilter.
    imcolours->installEventFilter(this);
    grid->addWidget(imcolours, 1, 0, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Colour of:")), 0, 1);
    lbcolourtype = new QListWidget;
    // The row number is the index into colours and builtincolours, so the twelve entries must stay
    // in slot order.
    for (const char *entry : {"Paper", "Provisional object", "Non-printing object", "Focus object (Editing)",
                              "Multi-selected object", "Global object", "Auto-replicate object", "Transposable Text",
                              "Immobile Text", "Note with length modified", "Warnings", "Cursor"})
        lbcolourtype->addItem(QString::fromLatin1(entry));
    lbcolourtype->setMinimumWidth(200);
    connect(lbcolourtype, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports row -1 when nothing is current, which would index far outside the
        // array.
        if (row >= 0) setwidgetcolour(imcolour, colours[size_t(row)]);
    });
    connect(lbcolourtype, &QListWidget::itemDoubleClicked, this, [this] { choosecolour(); });
    grid->addWidget(lbcolourtype, 1, 1);
    imcolour = new QLabel;
    imcolour->setAutoFillBackground(true);
    imcolour->setFixedSize(60, 24);
    imcolour->installEventFilter(this);
    auto *buttons = new QHBoxLayout;
    bbChangeColour = new QPushButton(QStringLiteral("Change ") +
                                     (sv::language == 0 ? QStringLiteral("colour") : QStringLiteral("color")));
    bbresetcolors = new QPushButton(QStringLiteral("&Reset"));
    bbresetall = new QPushButton(QStringLiteral("R&eset All"));
    connect(bbChangeColour, &QPushButton::clicked, this, [this] { choosecolour(); });
    // resetcolour restores the slot and the swatch but leaves the sample alone, so the redraw
    // follows here.
    connect(bbresetcolors, &QPushButton::clicked, this, [this] {
        resetcolour();
        drawcolourillustration();
    });
    connect(bbresetall, &QPushButton::clicked, this, [this] {
        // Copies the whole table. The swatch needs its own update, because the current row does
        // not change and the list sends no signal; with no row chosen it is left as it is.
        colours = builtincolours;
        drawcolourillustration();
        if (lbcolourtype->currentRow() >= 0) setwidgetcolour(imcolour, colours[size_t(lbcolourtype->currentRow())]);
    });
    buttons->addWidget(imcolour);
    buttons->addWidget(bbChangeColour);
    buttons->addWidget(bbresetcolors);
    buttons->addWidget(bbresetall);
    grid->addLayout(buttons, 2, 1);

    auto *thick = new QGroupBox(QStringLiteral(" Cursor Thickness "));
    rgcursorthick = new QButtonGroup(this);
    auto *shape = new QGroupBox(QStringLiteral(" Cursor Shape "));
    rgcursorshape = new QButtonGroup(this);
    auto *th = new QHBoxLayout(thick);
    auto *sh = new QHBoxLayout(shape);
    int id = 0;
    for (const char *c : {"&1", "&2", "&3"}) {
        auto *b = new QRadioButton(QString::fromLatin1(c));
        rgcursorthick->addButton(b, id++);
        th->addWidget(b);
    }
    id = 0;
    for (const char *c : {"&I-bar", "&Box", "&X"}) {
        auto *b = new QRadioButton(QString::fromLatin1(c));
        rgcursorshape->addButton(b, id++);
        sh->addWidget(b);
    }
    // Sets the starting choices, button 1 being the thickness captioned 2. idClicked is not sent
    // for changes from code, so nothing is drawn here.
    rgcursorthick->button(1)->setChecked(true);
    rgcursorshape->button(0)->setChecked(true);
    connect(rgcursorthick, &QButtonGroup::idClicked, this, [this] { drawcolourillustration(); });
    connect(rgcursorshape, &QButtonGroup::idClicked, this, [this](int shapeid) {
        setcursorshape(shapeid);
        drawcolourillustration();
    });
    grid->addWidget(thick, 4, 0);
    grid->addWidget(shape, 5, 0);

    auto *desk = new QVBoxLayout;
    desk->addWidget(new QLabel(QStringLiteral("Desktop")));
    imback = new QLabel;
    imback->setFixedSize(64, 48);
    imback->setScaledContents(true);
    imback->installEventFilter(this);
    labbackname = new QLabel;
    desk->addWidget(imback);
    desk->addWidget(labbackname);
    auto *bounce = new QPushButton(QStringLiteral("\"Bouncing ball\" style"));
    // An empty std::function converts to false. The test is made while the page is built, so the
    // dialog function has to be installed before that for the button to appear.
    bounce->setVisible(bool(optionsdialogs.bouncetype));
    connect(bounce, &QPushButton::clicked, this, [] {
        int32_t style = int32_t(readsettingint("Options", "Bouncestyle", 0));
        uint32_t colour = uint32_t(readsettingint("Options", "Bouncecolour", 0));
        // Cancel leaves both settings untouched. The colour is kept as a signed number in the
        // settings, hence the casts in both directions; the bits come back unchanged.
        if (!optionsdialogs.bouncetype(style, colour)) return;
        writesettingint("Options", "Bouncestyle", style);
        writesettingint("Options", "Bouncecolour", int32_t(colour));
    });
    desk->addWidget(bounce);
    grid->addLayout(desk, 4, 1, 2, 1);
    return page;
}

// Gives the plain labels their behaviour: the hue strip redraws at its new width, and the sample,
// swatch and desktop picture answer the mouse. The event is then passed on to the base class in
// each case, so the labels still handle it themselves.
bool TOptionForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imHuestrip && event->type() == QEvent::Resize) {
        drawhuestrip();
    } else if (watched == imcolours && event->type() == QEvent::MouseButtonRelease) {
        const auto *m = static_cast<QMouseEvent *>(event);
        illustrationclick(int(m->position().x()), int(m->position().y()));
    } else if (watched == imcolour && event->type() == QEvent::MouseButtonDblClick) {
        choosecolour();
    } else if (watched == imback && event->type() == QEvent::MouseButtonRelease && optionsdialogs.background) {
        // The chooser opens on the present file; a file that is not in the list opens it on entry
        // 0. The index that comes back is checked against the list before use.
        int index = 0;
        for (size_t i = 0; i < backgroundfiles.size(); ++i)
            if (backgroundfiles[i] == backgroundfile) index = int(i);
        if (optionsdialogs.background(backgroundfiles, index) && index >= 0 && index < int(backgroundfiles.size()))
            backgroundfile = backgroundfiles[size_t(index)];
        imback->setPixmap(QPixmap(QString::fromStdString(backgroundfile)));
        writesettingstring("Options", "Background", backgroundfile);
        labbackname->setText(QString::fromStdString(shortdeskname(backgroundfile)));
    }
    return TKitDialog::eventFilter(watched, event);
}

// Edits the chosen slot in the system's colour dialog. Cancel changes nothing. With no row chosen
// it starts from the paper colour, and the result goes to the swatch but into no slot.
void TOptionForm2::choosecolour()
{
    const int row = lbcolourtype->currentRow();
    QColorDialog d(qc(row >= 0 ? colours[size_t(row)] : colours[0]), this);
    presetcustomcolours();
    if (d.exec() != QDialog::Accepted) return;
    const uint32_t c = tc(d.selectedColor());
    setwidgetcolour(imcolour, c);
    if (row >= 0) colours[size_t(row)] = c;
    drawcolourillustration();
}

// Restores one slot and its swatch. With no row chosen it does nothing; the caller redraws the
// sample.
void TOptionForm2::resetcolour()
{
    const int row = lbcolourtype->currentRow();
    if (row < 0) return;
    colours[size_t(row)] = builtincolours[size_t(row)];
    setwidgetcolour(imcolour, colours[size_t(row)]);
}

// Paints the sample score from the present slots and keeps it in illustration, which
// colourunderpoint later reads. Slot 0 is the ground and each of slots 1 to 11 is drawn somewhere
// in its own plain colour, so that a click can find it.
void TOptionForm2::drawcolourillustration()
{
    // Lets a caller ask for a redraw before the Colours page has been built.
    if (!imcolours) return;
    illustration = QImage(imcolours->size(), QImage::Format_RGB32);
    illustration.fill(qc(colours[0]));
    QPainter p(&illustration);
    // Plain colours only: a click finds the slot by the colour under it.
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int h = illustration.height(), w = illustration.width();
    const int top = (h - 32) / 2;
    p.setPen(qc(inkcolour));
    for (int i = 0; i < 5; ++i) p.drawLine(4, top + 8 * i, w - 4, top + 8 * i);
    drawglyph(p, "bmgclef", 8, top - 12, inkcolour);
    drawglyph(p, "bmnatural", 44, top + 4, colours[2]);
    drawglyph(p, "bm4U", 60, top - 4, inkcolour);
    drawglyph(p, "bm4U", 84, top, colours[1]);
    drawglyph(p, "bmholdup", 104, top - 24, colours[3]);
    for (int i = 0; i < 3; ++i) drawglyph(p, "bm4_", 130 + 14 * i, top + 8, colours[9]);
    p.setPen(QPen(qc(inkcolour), 2));
    p.drawLine(128, top - 8, 162, top - 8);
    for (int i = 0; i < 3; ++i) p.drawLine(130 + 14 * i + 8, top - 8, 130 + 14 * i + 8, top + 12);
    drawglyph(p, "bmi3", 142, top - 22, inkcolour);
    p.setPen(QPen(qc(inkcolour), 2));
    p.drawLine(200, top, 200, top + 32);
    p.drawLine(w - 10, top, w - 10, top + 32);
    QFont q(QStringLiteral("Times New Roman"));
    q.setPixelSize(56);
    // Text smoothing would surround the letters with blended colours that belong to no slot; the
    // text helper below sets the same strategy for its fonts.
    q.setStyleStrategy(QFont::NoAntialias);
    p.setFont(q);
    p.setPen(qc(colours[10]));
    p.drawText(QRect(206, top - 20, w - 222, 70), Qt::AlignCenter, QStringLiteral("?"));
    auto text = [&p](const char *family, int size, bool bold, bool italic, uint32_t colour, int x, int y,
                     const char *words) {
        QFont f(QString::fromLatin1(family));
        f.setPointSize(size);
        f.setBold(bold);
        f.setItalic(italic);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(qc(colour));
        p.drawText(x, y, QString::fromLatin1(words));
    };
    text("Times New Roman", 12, true, true, colours[3], 90, 16, "Editing");
    text("Times New Roman", 20, true, false, colours[5], 4, 24, "Global");
    text("Times New Roman", 12, false, false, colours[8], 150, 16, "Immobile text");
    text("Arial", 10, true, false, colours[7], 60, top - 20, "Am7");
    text("Times New Roman", 10, false, false, colours[4], 4, h - 28, "Multi-Selected item");
    text("Arial", 12, true, false, colours[6], 160, h - 26, "Replicatable item");
    // Shows an object that is both things at once in the average of the two slots, a colour worked
    // out here and not stored.
    const uint32_t both[2] = {colours[6], colours[5]};
    text("Arial", 12, true, false, averagecolour(both, 2), 4, h - 6, "Replicatable + Global");
    // A QImage takes one active QPainter at a time, so this one ends before the canvas is set on
    // the same picture.
    p.end();
    // The edit cursor as the page shows it, in its own shape and thickness.
    Canvas canvas(&illustration);
    // The fallbacks, shape 0 and thickness 2, stand in while the two button groups do not exist
    // yet; they agree with the buttons checked when the page is built.
    drawcursorpreview(canvas, 184, top + 16, rgcursorshape ? cursorshape() : 0,
                      rgcursorthick ? cursorthickness() : 2, colours[11]);
    imcolours->setPixmap(QPixmap::fromImage(illustration));
}

// Searches squares of growing size around the point, from the pixel itself to 6 pixels each way,
// so a near miss on a thin stroke still counts. The first colour that is neither paper nor ink is
// returned; white stands for nothing found.
uint32_t TOptionForm2::colourunderpoint(int x, int y) const
{
    for (int s = 0; s <= 6; ++s)
        for (int i = x - s; i <= x + s; ++i)
            for (int j = y - s; j <= y + s; ++j) {
                // Near the edge the square reaches outside the picture, where there is no pixel to
                // read.
                if (!illustration.rect().contains(i, j)) continue;
                const uint32_t c = tc(QColor(illustration.pixel(i, j)));
                if (c != papercolour && c != inkcolour) return c;
            }
    return 0xFFFFFF;
}

// Turns a click on the sample into a selected row. A click near nothing coloured is ignored. A
// colour that matches no entry of clickorder leaves slot at 0, which is how the ground is found
// when the paper slot differs from papercolour.
void TOptionForm2::illustrationclick(int x, int y)
{
    const uint32_t c = colourunderpoint(x, y);
    if (c == papercolour) return;
    int slot = 0;
    for (int s : clickorder)
        if (colours[size_t(s)] == c) {
            slot = s;
            break;
        }
    lbcolourtype->setCurrentRow(slot);
    // The list signals just a change of row, so the swatch is set here too for a click on the slot
    // that is already current.
    setwidgetcolour(imcolour, colours[size_t(slot)]);
}

// Shows the desktop picture named in the settings, or b_leather.bmp from the program's data folder
// when none is stored. If it does not load, a built-in picture is shown instead, while
// backgroundfile keeps the stored name.
void TOptionForm2::loadbackground()
{
    backgroundfile = readsettingstring("Options", "Background", platform::programdatafolder() + "b_leather.bmp");
    const QPixmap picture(QString::fromStdString(backgroundfile));
    if (picture.isNull()) {
        // The message depends on the picture box not being hidden; the substitute picture is set
        // either way.
        if (!imback->isHidden())
            showmessagebox(loadstr(msgloadingbackground),
                           loadstr(msgbackgroundnotfound) + backgroundfile + ".\r\r"
                               + loadstr(msgbackgroundsubstituted),
                           mterror, mbok);
        imback->setPixmap(QPixmap(QStringLiteral(":/resources/pictures/bmwood.png")));
        labbackname->setText(QStringLiteral("Default"));
        return;
    }
    imback->setPixmap(picture);
    labbackname->setText(QString::fromStdString(shortdeskname(backgroundfile)));
}

// ---------------------------------------------------------------- the dialog colour scheme

QWidget *TOptionForm2::makeschemepage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Dialog forms background ") +
                               (sv::language == 0 ? QStringLiteral("colour") : QStringLiteral("color")) +
                               QStringLiteral(" scheme")),
                    0, 0, 1, 3);
    auto *schemes = new QGroupBox(QStringLiteral(" Prepared Schemes "));
    rgSchemes = new QButtonGroup(this);
    // An exclusive group would not let its checked button be cleared. markscheme needs to clear
    // them all, as a mixed colour may match none of the schemes.
    rgSchemes->setExclusive(false);
    auto *sl = new QGridLayout(schemes);
    int id = 0;
    for (const char *name : {"&Creamery", "Cornflo&wer", "&Rich blue", "Tur&quoise", "D&eer", "Eme&rald", "F&orest",
                             "Cornel&ian", "Amet&hyst", "&Zulu Gold", "Powder P&uff"}) {
        auto *b = new QRadioButton(QString::fromLatin1(name));
        rgSchemes->addButton(b, id);
        // Six to a column: id 7 goes to row 1 of the second column.
        sl->addWidget(b, id % 6, id / 6);
        ++id;
    }
    connect(rgSchemes, &QButtonGroup::idClicked, this, [this](int index) { choosescheme(index); });
    grid->addWidget(schemes, 1, 0, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("or")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Roll your own:")), 2, 1);
    labCurrent = new QLabel(QStringLiteral("Current"));
    labCurrent->setAutoFillBackground(true);
    labNew = new QLabel(QStringLiteral("New ") + (sv::language == 0 ? QStringLiteral("colour") : QStringLiteral("color")));
    labNew->setAutoFillBackground(true);
    grid->addWidget(labCurrent, 3, 1);
    grid->addWidget(labNew, 3, 2);
    auto slider = [this](Qt::Orientation o) {
        auto *s = new QSlider(o);
        // The range is set before the signal is connected, so building the sliders does not
        // recolour the dialog.
        s->setRange(0, 239);
        connect(s, &QSlider::valueChanged, this, [this] { updateschemecolour(); });
        return s;
    };
    tbHue = slider(Qt::Horizontal);
    tbSat = slider(Qt::Vertical);
    tblum = slider(Qt::Horizontal);
    // A vertical slider has its smallest value at the bottom; inverted, value 0 is at the top. As
    // the value is 239 minus the saturation, the top means full saturation, in line with the strip
    // beside it.
    tbSat->setInvertedAppearance(true);
    // The hue strip runs under its bar, as wide as the bar.
    imHuestrip = new Stripbox;
    imHuestrip->setFixedHeight(8);
    imHuestrip->setMinimumWidth(60);
    imHuestrip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    imHuestrip->installEventFilter(this);
    imSatstrip = new QLabel;
    imSatstrip->setFixedSize(8, 120);
    // The bar and its strip share one height, so a handle position lies beside the colour it
    // stands for.
    tbSat->setFixedHeight(imSatstrip->height());
    connect(tbHue, &QSlider::valueChanged, this, [this] { drawsaturationstrip(); });
    connect(tblum, &QSlider::valueChanged, this, [this] { drawsaturationstrip(); });
    auto *hue = new QVBoxLayout;
    hue->addWidget(tbHue);
    hue->addWidget(imHuestrip);
    auto *saturation = new QHBoxLayout;
    saturation->addWidget(tbSat);
    saturation->addWidget(imSatstrip);
    saturation->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Hue")), 5, 0);
    grid->addLayout(hue, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Saturation")), 6, 0);
    grid->addLayout(saturation, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Luminosity")), 7, 0);
    grid->addWidget(tblum, 7, 1, 1, 2);
    auto *dice = new QPushButton(QStringLiteral("?"));
    dice->setToolTip(QStringLiteral("Random colour"));
    connect(dice, &QPushButton::clicked, this, [this] {
        auto *r = QRandomGenerator::global();
        // bounded leaves out its upper limit, so the hue covers 0 to 239, while saturation and
        // luminosity stay within 60 to 179, away from greys, black and white.
        sethue(r->bounded(240));
        setsaturation(60 + r->bounded(120));
        setluminosity(60 + r->bounded(120));
    });
    auto *reset = new QPushButton(QStringLiteral("Re&set"));
    connect(reset, &QPushButton::clicked, this, [this] {
        // resethue holds hue, saturation and luminosity in that order. Going through the setters
        // lets the slider signals update the colour, the mark and the strips.
        sethue(resethue[0]);
        setsaturation(resethue[1]);
        setluminosity(resethue[2]);
    });
    grid->addWidget(dice, 8, 1);
    grid->addWidget(reset, 8, 2);
    grid->addWidget(new QLabel(QStringLiteral("Changes will take place after the next restart of Scorevane")), 9, 0, 1, 3);
    drawhuestrip();
    drawsaturationstrip();
    return page;
}

// Draws one column per pixel of the present width: 100 wide, column 50 is hue 120. Saturation and
// luminosity are fixed, so a new width is the one reason to redraw, and eventFilter sees to it.
void TOptionForm2::drawhuestrip()
{
    const int w = imHuestrip->width(), h = imHuestrip->height();
    QImage strip(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        const QColor c = qc(hsltocolour(muldiv(x, 240, w), 239, 120));
        for (int y = 0; y < h; ++y) strip.setPixelColor(x, y, c);
    }
    imHuestrip->setPixmap(QPixmap::fromImage(strip));
}

// Draws the saturations for the present hue and luminosity, greatest at the top: in a strip 120
// high, row 60 has saturation 120. It depends on both other sliders, whose changes are connected
// to it.
void TOptionForm2::drawsaturationstrip()
{
    const int w = imSatstrip->width(), h = imSatstrip->height();
    QImage strip(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QColor c = qc(hsltocolour(tbHue->value(), muldiv(h - y, 240, h), tblum->value()));
        for (int x = 0; x < w; ++x) strip.setPixelColor(x, y, c);
    }
    imSatstrip->setPixmap(QPixmap::fromImage(strip));
}

void TOptionForm2::sethue(int hue) { tbHue->setValue(hue); }
// The slider holds the complement: saturation 200 is stored as 39, and updateschemecolour turns 39
// back into 200.
void TOptionForm2::setsaturation(int saturation) { tbSat->setValue(239 - saturation); }
void TOptionForm2::setluminosity(int luminosity) { tblum->setValue(luminosity); }

// Checks the button that fits the colour and clears the others; a colour unlike the prepared ones
// it tries leaves them all clear. The random scheme takes precedence over the colour.
void TOptionForm2::markscheme(uint32_t colour)
{
    for (QAbstractButton *b : rgSchemes->buttons()) b->setChecked(false);
    if (randomscheme_) {
        rgSchemes->button(10)->setChecked(true);
        return;
    }
    // A colour rebuilt from the sliders need not equal the table's entry to the last unit, so the
    // comparison allows a tolerance of 5. The first match is taken.
    for (int i = 0; i < 10; ++i)
        if (coloursalike(preparedschemes[size_t(i)], colour, 5)) {
            rgSchemes->button(i)->setChecked(true);
            return;
        }
}

// Takes a colour, shows it in the "New" label and recolours the dialog. The sliders are not moved
// from here, so the signal path that ends in this method does not loop.
void TOptionForm2::setschemecolour(uint32_t colour)
{
    schemecolour_ = colour;
    setwidgetcolour(labNew, colour);
    markscheme(colour);
    colourscheme();
    update();
}

void TOptionForm2::colourscheme()
{
    // schemecolour_ stays as chosen; dialogcolour derives the shade that is really painted, and
    // the groups get a lighter one of that.
    const uint32_t colour = dialogcolour(schemecolour_), lighter = lightencolour(colour, 0.5);
    setwidgetcolour(this, colour);
    for (QWidget *w : findChildren<QWidget *>()) {
        // The score frame keeps its own colours inside, so its children are passed over; the frame
        // itself is coloured after the loop.
        if (FrScoreOpt && FrScoreOpt->isAncestorOf(w)) continue;
        // Many controls, such as labels and lists, derive from QFrame. Comparing the meta-object
        // picks out plain frames, where a cast would also catch those controls.
        if (qobject_cast<QGroupBox *>(w) || w->metaObject() == &QFrame::staticMetaObject) setwidgetcolour(w, lighter);
    }
    if (FrScoreOpt) setwidgetcolour(FrScoreOpt, lighter);
}

void TOptionForm2::setrandomscheme(bool on)
{
    randomscheme_ = on;
    markscheme(schemecolour_);
}

// Mixes the colour from the slider positions. It runs on each change of one slider, so when a
// setter moves all three in turn the colour passes through intermediate values before the last
// one.
void TOptionForm2::updateschemecolour()
{
    setschemecolour(hsltocolour(tbHue->value(), 239 - tbSat->value(), tblum->value()));
}

// Moves the sliders to the prepared colour, which brings the rest of the dialog along.
void TOptionForm2::choosescheme(int index)
{
    uint8_t h = 0, s = 0, l = 0;
    colourtohsl(preparedschemes[size_t(index)], h, s, l);
    sethue(h);
    setsaturation(s);
    setluminosity(l);
    // The mark is set last because the slider signals run markscheme, which clears the buttons and
    // judges by colours still in between. If no slider moved, no signal came and this line alone
    // sets the mark.
    rgSchemes->button(index)->setChecked(true);
}

// ---------------------------------------------------------------- Volumes and MIDI devices

QWidget *TOptionForm2::makevolumespage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *volumes = new QGroupBox(QStringLiteral(" Global Volume Settings "));
    auto *grid = new QGridLayout(volumes);
    static const char *const captions[4] = {"System", "Normal Playback", "Note feedback && chords",
                                            "Percussion feedback"};
    // The System bar has index 0 but tag 4, because a 0 in dragging_ means that no bar is held.
    // For the other three, tag and index are equal.
    static const int tags[4] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        // A label without a buddy shows ampersands as they are, so the doubled one is reduced
        // here.
        auto *caption = new QLabel(QString::fromLatin1(captions[i]).replace(QStringLiteral("&&"), QStringLiteral("&")));
        caption->setAlignment(Qt::AlignCenter);
        volumebars[size_t(i)] = new TVolumebar(tags[i]);
        volumebars[size_t(i)]->setcolour(i == 0 ? 0x0000FF : darkencolour(dialogcolour(mainformcolour), 0.3));
        volumebars[size_t(i)]->onmouse = [this](int tag, int y, bool down) { volumepress(tag, y, down); };
        volumebars[size_t(i)]->onrelease = [this] { dragging_ = 0; };
        volumelabels[size_t(i)] = new QLabel(QStringLiteral("0%"));
        volumelabels[size_t(i)]->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, i);
        grid->addWidget(volumebars[size_t(i)], 1, i, Qt::AlignHCenter);
        grid->addWidget(volumelabels[size_t(i)], 2, i);
        // The System bar has no test button, so the buttons sit one place lower in their array
        // than their bars.
        if (i > 0) {
            auto *test = new QPushButton(QStringLiteral("Test"));
            test->setToolTip(QStringLiteral("Press to hear how this sounds"));
            testbuttons[size_t(i - 1)] = test;
            connect(test, &QPushButton::clicked, this, [this, i] { playtest(i); });
            grid->addWidget(test, 3, i);
        }
    }
    v->addWidget(volumes);
    auto *midi = new QGroupBox(QStringLiteral(" MIDI "));
    auto *ml = new QGridLayout(midi);
    lbmidiout = new QListWidget;
    lbmidiout->setToolTip(QStringLiteral("These are the possible MIDI output devices you can select on your system."));
    lbmidiin = new QListWidget;
    lbmidiin->setToolTip(QStringLiteral("These are the possible MIDI input devices you can select on your system."));
    for (QListWidget *l : {lbmidiout, lbmidiin}) l->setFixedHeight(70);
    butrefresh = new QPushButton(QStringLiteral("Refresh"));
    connect(butrefresh, &QPushButton::clicked, this, [this] { setupsound(); });
    ml->addWidget(new QLabel(QStringLiteral("MIDI Output devices")), 0, 0);
    ml->addWidget(lbmidiout, 1, 0);
    ml->addWidget(new QLabel(QStringLiteral("MIDI Input Devices")), 0, 1);
    ml->addWidget(lbmidiin, 1, 1);
    ml->addWidget(butrefresh, 2, 1, Qt::AlignRight);
    v->addWidget(midi);

    connect(lbmidiout, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Row 0 is the selection that stands. The early return also covers the red "no device"
        // line, which is an ordinary row of the list.
        if (!midioutput || midioutput->devicecount() == 0 || lbmidiout->row(item) == 0) return;
        showmessagebox(loadstr(msgmidioutputdevice), loadstr(msgchangeoutputdevice), mtinformation, mbok);
        // After the message the selection goes back to row 0, so a click on another output leaves
        // the choice as it was.
        lbmidiout->setCurrentRow(0);
    });
    connect(lbmidiin, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The count is asked again because the list may hold just the "no device" line, whose row
        // number must not become a device number.
        if (lbmidiin->count() == 0 || !item || !(item->flags() & Qt::ItemIsEnabled) || midiinputlister.count() == 0) return;
        const int32_t before = midiinputdevice;
        // The row is the device number and takes effect at once, without OK. The second message
        // appears just for a real change while the Score page is shown.
        midiinputdevice = lbmidiin->row(item);
        showmessagebox(loadstr(msgmidiinputdevice), fromqstring(item->text()) + " will be used", mtinformation, mbok);
        if (midiinputdevice != before && scorepagevisible())
            showmessagebox(loadstr(msgmidiinputchange), loadstr(msgreopenforinput), mtwarning, mbok);
    });
    return page;
}

// Tab 2 is the Score page. Hiding a tab does not renumber the others, so the index holds whichever
// tabs are visible.
bool TOptionForm2::scorepagevisible() const { return pagecontrol1->isTabVisible(2); }

void TOptionForm2::setbarvolume(int bar, int percent)
{
    volumebars[size_t(bar)]->setposition(percent);
    // The label reads the position back from the bar, so it shows what the bar accepted and not
    // the raw percent.
    volumelabels[size_t(bar)]->setText(QString::number(volumebars[size_t(bar)]->position()) + QStringLiteral("%"));
}

int TOptionForm2::systemvolume() const { return volumebars[0]->position(); }
void TOptionForm2::setsystemvolume(int percent) { setbarvolume(0, percent); }
int TOptionForm2::playbackvolume() const { return volumebars[1]->position(); }
void TOptionForm2::setplaybackvolume(int percent) { setbarvolume(1, percent); }
int TOptionForm2::feedbackvolume() const { return volumebars[2]->position(); }
void TOptionForm2::setfeedbackvolume(int percent) { setbarvolume(2, percent); }
int TOptionForm2::percussionvolume() const { return volumebars[3]->position(); }
void TOptionForm2::setpercussionvolume(int percent) { setbarvolume(3, percent); }

// Handles presses and drags on the bars. A press records the bar in dragging_ and later moves go
// to that bar; moves with none held are ignored, and onrelease ends the drag.
void TOptionForm2::volumepress(int tag, int y, bool down)
{
    if (down) dragging_ = tag;
    if (dragging_ == 0) return;
    const int bar = dragging_ == 4 ? 0 : dragging_;
    const int height = volumebars[size_t(bar)]->height();
    // y counts down from the top, so it is turned round: y 30 on a bar 120 high is 25 percent from
    // the top and sets 75.
    setbarvolume(bar, 100 - int(roundeven(double(y) * 100.0 / height)));
    // The System bar works on the mixer at once; the other three just hold a value for the caller
    // and for playtest.
    if (dragging_ == 4) applysystemvolume(volumebars[0]->position());
}

// Scales the mixer's range 0 to 65535 to percent: 13107 gives 20. No mixer, or one that cannot be
// read, gives 0, the same as a true volume of nought.
int TOptionForm2::mixervolume()
{
    uint32_t volume = 0;
    Tsynthmixer *mixer = installedsynthmixer();
    if (!mixer || !mixer->getsynthvolume(volume)) return 0;
    return int(std::lround(double(volume) * 100.0 / 65535.0));
}

// The reverse scaling: 20 percent gives 13107 and 100 gives 65535. Setting a volume also lifts the
// mute. Without a mixer it does nothing.
void TOptionForm2::applysystemvolume(int percent)
{
    Tsynthmixer *mixer = installedsynthmixer();
    if (!mixer) return;
    std::string device;
    mixer->setsynthvolume(uint32_t(roundeven(percent / 100.0 * 65535.0)), device);
    mixer->setsynthmute(false);
}

int TOptionForm2::selectedoutputdevice() const
{
    if (!midioutput || midioutput->devicecount() == 0) return -1;
    // A list with no current row reports -1, which would read as "no device" to the caller, so it
    // becomes device 0.
    return std::max(0, lbmidiout->currentRow());
}

// Plays a short sample at the strength of bar 1, 2 or 3, on the selected output. The calls wait
// between notes, so the dialog is held up meanwhile: seven notes for playback take six quarter
// seconds and a final half, about two seconds.
void TOptionForm2::playtest(int bar)
{
    const int device = selectedoutputdevice();
    if (device < 0) {
        // The playback test alone explains the missing device; the two feedback tests stay quiet.
        if (bar == 1) showmessagebox(loadstr(msgplaybackfromprogram), loadstr(msgnomidioutput), mterror, mbok);
        return;
    }
    if (bar != 3 || midioutput->isopen()) midioutput->closedevice();
    // The device number is set while the output is closed, ahead of opening it.
    midioutput->setdeviceid(device);
    midioutput->opendevice();
    // Scales percent to the MIDI range: 100 gives 127 and 80 gives 102. At 0 the velocity is 0,
    // which MIDI treats as a note off, so nothing sounds.
    const uint8_t velocity = uint8_t(std::lround(volumebars[size_t(bar)]->position() * 1.27));
    auto notes = [&](uint8_t status, std::initializer_list<uint8_t> keys) {
        bool first = true;
        for (uint8_t k : keys) {
            if (!first) waitseconds(0.25);
            first = false;
            midioutput->putshortmessage(status, k, velocity);
        }
        waitseconds(0.5);
    };
    // 0x90 is note on for the first channel; 0x99 is the tenth, where General MIDI puts
    // percussion, so there the keys choose drums instead of pitches.
    if (bar == 1) notes(0x90, {36, 48, 60, 64, 67, 72, 76});
    else if (bar == 2) notes(0x90, {60});
    else notes(0x99, {36, 48, 51});
    midioutput->closedevice();
    // Leaves the output open again after the test, as setupsound also does.
    midioutput->opendevice();
}

// Lists the MIDI devices anew, for the Refresh button as well. The output is closed while the list
// is made and then reopened with the number it had before. In both lists a row number equals a
// device number.
void TOptionForm2::setupsound()
{
    const int before = midioutput ? midioutput->deviceid() : 0;
    if (midioutput) midioutput->closedevice();
    lbmidiout->clear();
    QFont normal = font(), alarm = font();
    alarm.setBold(true);
    // Shows a missing device as a bold red line. Font and palette belong to the whole list, so the
    // branches below that find devices set them back, as a refresh may follow a warning.
    auto warn = [&alarm](QListWidget *list, const QString &text) {
        list->setFont(alarm);
        QPalette p = list->palette();
        p.setColor(QPalette::Text, Qt::red);
        list->setPalette(p);
        list->addItem(text);
    };
    const int outputs = midioutput ? midioutput->devicecount() : 0;
    if (outputs == 0) {
        warn(lbmidiout, QStringLiteral("(No midi output device present)"));
    } else {
        lbmidiout->setFont(normal);
        lbmidiout->setPalette(palette());
        for (int n = 0; n < outputs; ++n) {
            std::string name;
            platform::midioutputname(n, name);
            // A device without a name still gets a line, numbered from 1 for the reader. Leaving
            // it out would shift the rows after it away from their device numbers.
            lbmidiout->addItem(name.empty() ? QStringLiteral("Cannot find device %1").arg(n + 1) : toqstring(name));
        }
        lbmidiout->setCurrentRow(0);
    }
    if (midioutput) {
        midioutput->setdeviceid(before);
        midioutput->opendevice();
    }

    lbmidiin->setEnabled(true);
    lbmidiin->clear();
    // The function itself may be unset, and calling an empty std::function throws; that case
    // counts as no devices.
    const int inputs = midiinputlister.count ? midiinputlister.count() : 0;
    if (inputs == 0) {
        warn(lbmidiin, QStringLiteral("(No midi input device present)"));
        // With no inputs, midiinputdevice is left as it is, so the choice survives a device that
        // is unplugged for a while.
        return;
    }
    lbmidiin->setFont(normal);
    lbmidiin->setPalette(palette());
    for (int n = 0; n < inputs; ++n) {
        QString entry;
        try {
            entry = toqstring(midiinputlister.productname(n));
        } catch (const std::exception &) {
            // One device that cannot be asked does not end the listing; its placeholder keeps the
            // later rows in step with their numbers.
            entry = QStringLiteral("Cannot find device %1").arg(n + 1);
        }
        lbmidiin->addItem(entry);
    }
    // The stored device may have gone since it was chosen: with 2 inputs the valid numbers are 0
    // and 1, so a stored 2 is reported and replaced by 0 before the row is selected.
    if (midiinputdevice > inputs - 1) {
        showmessagebox(loadstr(msgmidiinputdevices), loadstr(msgmidiinputgone), mterror, mbok);
        midiinputdevice = 0;
    }
    lbmidiin->setCurrentRow(midiinputdevice);
}

} // namespace sv
