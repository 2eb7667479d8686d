/*
 * Runs a three-page dialog: page 0 chooses where a system of staves comes from, page 1 edits the
 * staves one at a time, and page 2 picks what to do with the result. The stave records are reached
 * by 1-based number through wizardstave and setwizardstave; the controls show just the stave
 * numbered current. tocontrols copies a record into the controls and fromcontrols copies them
 * back, with updating set in between so that filling a control is not taken for an edit.
 * sourcenumbers runs parallel to the records, holding each stave's number in its source or 0 for a
 * new one, and must be changed together with them. showmodal takes the starting snapshot, runs the
 * dialog and turns operation into outputchoice.
 */
#include "dialogs/systemwizarddialog.h"

#include "dialogs/dialoghost.h"
#include "dialogs/templateselect.h"

#include "documents/templates.h"
#include "documents/ui/savedialogs.h"
#include "layout/wizardscore.h"
#include "model/common.h"
#include "model/document.h"
#include "model/presets.h"
#include "model/rangequeries.h"
#include "model/session.h"
#include "model/systems.h"
#include "operations/pictureservices.h"
#include "platform/filenames.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/ui/explainhelp.h"
#include "playback/ui/instrumentform.h"
#include "render/draw.h"
#include "model/objects.h"
#include "operations/glyphgeometry.h"
#include "services/strings.h"
#include "services/textcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace sv {

// One counter for the class, set back to 0 by each new dialog. It numbers the names that
// insertstave suggests.
int TSysWizdialog::insertions = 0;

namespace {

// Serves as the window title and as the heading of the questions in chooseoperation.
constexpr const char *wizardheading = "System Construction Wizard";
// The message that eventFilter shows when the name box takes the focus while it is read-only.
constexpr int32_t msgwizardnamefixed = 1129;
// Clef codes of the clef buttons in their order.
constexpr uint8_t clefcodes[8] = {clefnone, cleftreble, clefbass, cleftreble, clefalto, cleftenor, clefperc1, clefperc2};
// Runs parallel to clefcodes, and the shared index is also the button's id. Entries 1 and 3 have
// the same clef code, cleftreble; clefoctave alone tells them apart, which is why clefindex and
// fromcontrols treat index 3 specially.
constexpr const char *clefcaptions[8] = {"N&one", "&Treble", "Bas&s", "Treble+&8", "A&lto", "T&enor", "Ne&utral 1",
                                         "Neutral &2"};

// The stave tabs: the current stave's caption is bold and two points larger
// (its red comes from the tab's text colour), and its tab grows to hold it.
class Tstavetabs : public QTabBar {
public:
    Tstavetabs()
    {
        // setStyle does not take ownership of a style, so the bar is made its parent and frees it.
        auto *style = new Labelstyle;
        style->setParent(this);
        setStyle(style);
    }
    // tabSizeHint measures with this font and Labelstyle draws with it; both must use the same one
    // or the caption would not fit its tab.
    QFont currentfont() const
    {
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() + 2);
        return f;
    }

protected:
    // Qt asks for this size when it lays out the bar. "Along" is the direction in which the tabs
    // follow each other, "across" the other one, so one calculation serves upright and level bars.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        const bool vertical = shape() == RoundedEast || shape() == RoundedWest || shape() == TriangularEast ||
                              shape() == TriangularWest;
        // The bar's length shared out among up to 16 tabs, at most 50 a tab;
        // a caption never gets less than it needs in the font it is drawn in.
        const bool current = index == currentIndex();
        // The "&" marks the shortcut key and is not drawn, so it must not be measured.
        const QString caption = QString(tabText(index)).remove(QLatin1Char('&'));
        const QFontMetrics normal(font()), drawn(current ? currentfont() : font());
        const int bar = vertical ? height() : width();
        // With a bar 400 long, 4 tabs give min(400 / 4 - 1, 50) = 50 each and 16 tabs give 400 /
        // 16 - 1 = 24. With 20 tabs the divisor stays 16, so the share is still 24 and the tabs
        // run past the bar's length.
        const int share = std::min(bar / std::min(16, std::max(1, count())) - 1, 50);
        const int along = std::max(share, drawn.horizontalAdvance(caption) + 8);
        // The style's own size was worked out for the normal font. The difference in height is
        // added for the current tab's larger font and is 0 for the others.
        const int across = (vertical ? size.width() : size.height()) + std::max(0, drawn.height() - normal.height());
        return vertical ? QSize(across, along) : QSize(along, across);
    }

private:
    // The platform draws the tabs; only the current caption's font is ours.
    class Labelstyle : public QProxyStyle {
    public:
        void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const override
        {
            const auto *tabs = dynamic_cast<const Tstavetabs *>(widget);
            // Everything but the selected tab's label goes to the platform's style unchanged, as
            // does drawing for a widget that is not this kind of bar.
            if (element != CE_TabBarTabLabel || !tabs || !(option->state & State_Selected)) {
                QProxyStyle::drawControl(element, option, painter, widget);
                return;
            }
            // The same painter goes on to draw the other tabs, so the larger font must be taken
            // off it again.
            painter->save();
            painter->setFont(tabs->currentfont());
            QProxyStyle::drawControl(element, option, painter, widget);
            painter->restore();
        }
    };
};

// Names and titles are the score's texts (single bytes a letter).
QString q(const std::string &s) { return toqstring(s); }

// The General MIDI name of a program without its leading number word.
QString instrumentcaption(const Tscore &score, int program)
{
    // Programs count from 1, so 0 means that no instrument has been given to the stave.
    if (program <= 0) return QStringLiteral("None allocated");
    std::string name = instrumentnametext(score, program);
    const size_t blank = name.find(' ');
    // The first word goes only when it begins with a digit: "12 Vibraphone" becomes "Vibraphone",
    // while a name such as "Church Organ" stays whole. The cast is needed because isdigit is
    // undefined for negative char values, which letters above 127 can have.
    if (blank != std::string::npos && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        name = name.substr(blank + 1);
    return q(name);
}

// The picture of the staves, which turns a mouse press into a choice of stave. The owner is held
// by reference and must outlive the label, which it does as the label sits inside the dialog.
class Previewlabel : public QLabel {
public:
    explicit Previewlabel(TSysWizdialog &owner) : owner_(owner) {}

protected:
    // The position is in the label's own coordinates, so scrolling is already allowed for.
    // redrawpreview keeps the label as large as the picture, so this y is also a row of the
    // picture.
    void mousePressEvent(QMouseEvent *event) override { owner_.previewclick(int(event->position().y())); }

private:
    TSysWizdialog &owner_;
};

} // namespace

// Builds the three pages and the button row, connects them and then sets the starting state. That
// order matters: setsourcechoice and showpage use controls from all the pages, and the event
// filters can reach only widgets that already exist.
TSysWizdialog::TSysWizdialog(Tscore &score, uint16_t cursorstave, QWidget *parent)
    : TKitDialog(parent), score_(score), cursorstave_(cursorstave)
{
    // Each wizard starts its suggestions again at "Insertion 1".
    insertions = 0;
    setWindowTitle(QString::fromLatin1(wizardheading));
    const QString stave = q(termstave()), Stave = q(termstavecap());
    auto *layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    layout->addWidget(pages);

    // Input
    auto *input = new QWidget;
    auto *il = new QVBoxLayout(input);
    auto *start = new QGroupBox(QStringLiteral("Start with"));
    auto *sl = new QVBoxLayout(start);
    rbEmpty = new QRadioButton(QStringLiteral("&Empty system"));
    rbCurrent = new QRadioButton(QStringLiteral("C&urrent system"));
    rbTemplate = new QRadioButton(QStringLiteral("An existing &template"));
    rbFile = new QRadioButton(QStringLiteral("An existing &file"));
    for (QRadioButton *b : {rbEmpty, rbCurrent, rbTemplate, rbFile}) sl->addWidget(b);
    il->addWidget(start);
    bbLoad = new QPushButton(QStringLiteral("&Load from file..."));
    il->addWidget(bbLoad);
    labSource = new QLabel;
    labCount = new QLabel;
    il->addWidget(labSource);
    il->addWidget(labCount);
    il->addStretch();
    pages->addWidget(input);

    // Construction
    auto *construction = new QWidget;
    auto *cl = new QHBoxLayout(construction);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Define the %1 here").arg(stave)));
    labTitle = new QLabel;
    left->addWidget(labTitle);
    auto *namelabel = new QLabel(QStringLiteral("Inst&rument/%1 name").arg(stave));
    left->addWidget(namelabel);
    edName = new QLineEdit;
    // The label's "&" marks its key, not a letter to show.
    namelabel->setBuddy(edName);
    left->addWidget(edName);
    cbBracket = new QCheckBox(QStringLiteral("&With bracket"));
    cbBracketdown = new QCheckBox(QStringLiteral("Brac&keting to next"));
    cbBrace = new QCheckBox(QStringLiteral("Brace to Ne&xt"));
    cbSquare = new QCheckBox(QStringLiteral("Square Brace"));
    cbBarlines = new QCheckBox(QStringLiteral("Barlines thro&ugh"));
    auto *numbering = new QGroupBox(QStringLiteral(" %1 Numbering ").arg(q(capitalisefirst(termbar()))));
    auto *nl = new QVBoxLayout(numbering);
    cbBarnumbers = new QCheckBox(QStringLiteral("T&his %1").arg(stave));
    nl->addWidget(cbBarnumbers);
    for (QWidget *w : {static_cast<QWidget *>(cbBracket), static_cast<QWidget *>(cbBracketdown),
                       static_cast<QWidget *>(cbBrace), static_cast<QWidget *>(cbSquare),
                       static_cast<QWidget *>(cbBarlines), static_cast<QWidget *>(numbering)})
        left->addWidget(w);
    auto *clefs = new QGroupBox(QStringLiteral("Clef"));
    auto *clefgrid = new QGridLayout(clefs);
    auto *clefgroup = new QButtonGroup(this);
    // The button's place in rbClefs and its id are the index into clefcodes; they fill the grid
    // two to a row.
    for (int i = 0; i < 8; ++i) {
        rbClefs.push_back(new QRadioButton(QString::fromLatin1(clefcaptions[i])));
        clefgroup->addButton(rbClefs.back(), i);
        clefgrid->addWidget(rbClefs.back(), i / 2, i % 2);
    }
    left->addWidget(clefs);
    auto *types = new QGroupBox(QStringLiteral("Stave Type"));
    auto *tl = new QHBoxLayout(types);
    rbNormal = new QRadioButton(QStringLiteral("Normal"));
    rbTab = new QRadioButton(QStringLiteral("TAB"));
    rbPerc = new QRadioButton(QStringLiteral("Perc"));
    for (QRadioButton *b : {rbNormal, rbTab, rbPerc}) tl->addWidget(b);
    left->addWidget(types);
    gbLines = new QGroupBox(QStringLiteral(" %1 lines ").arg(Stave));
    auto *ll = new QHBoxLayout(gbLines);
    auto *linegroup = new QButtonGroup(this);
    // Button i stands for i lines and is stored at rbLines[i - 1]; the other methods rely on that
    // offset.
    for (int i = 1; i <= 5; ++i) {
        rbLines.push_back(new QRadioButton(QStringLiteral("&%1").arg(i)));
        linegroup->addButton(rbLines.back(), i);
        ll->addWidget(rbLines.back());
    }
    left->addWidget(gbLines);
    auto *transpose = new QHBoxLayout;
    transpose->addWidget(new QLabel(QStringLiteral("Transpose (%1)").arg(q(termsemitones()))));
    seTranspose = new QSpinBox;
    seTranspose->setRange(-24, 24);
    transpose->addWidget(seTranspose);
    for (int step : {-12, 0, 12}) {
        auto *b = new QPushButton(step > 0 ? QStringLiteral("+12") : QString::number(step));
        // Setting the spin box sends valueChanged, so a preset reaches the record by the same way
        // as a typed value.
        connect(b, &QPushButton::clicked, this, [this, step] { seTranspose->setValue(step); });
        transpose->addWidget(b);
    }
    left->addLayout(transpose);
    gbInstruments = new QGroupBox(QStringLiteral("Instruments"));
    auto *insl = new QVBoxLayout(gbInstruments);
    bbUp = new QPushButton(QStringLiteral("None allocated"));
    bbDown = new QPushButton(QStringLiteral("None allocated"));
    bbPlayUp = new QToolButton;
    bbPlayDown = new QToolButton;
    for (auto [button, play, name] : {std::tuple{bbUp, bbPlayUp, "bbPlayUp"}, {bbDown, bbPlayDown, "bbPlayDown"}}) {
        play->setObjectName(QString::fromLatin1(name));
        play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        play->setToolTip(toqstring(loadstr(msgplayscale)));
        auto *row = new QHBoxLayout;
        row->addWidget(button, 1);
        row->addWidget(play);
        insl->addLayout(row);
    }
    auto *quick = new QPushButton(QStringLiteral("&Quick\nSelect"));
    insl->addWidget(quick);
    left->addWidget(gbInstruments);
    auto *edits = new QHBoxLayout;
    bbAbove = new QPushButton(QStringLiteral("Add %1 abo&ve").arg(stave));
    bbBelow = new QPushButton(QStringLiteral("A&dd %1 below").arg(stave));
    bbDelete = new QPushButton(QStringLiteral("D&elete th&is %1").arg(stave));
    for (QPushButton *b : {bbAbove, bbBelow, bbDelete}) edits->addWidget(b);
    left->addLayout(edits);
    cl->addLayout(left);
    scPreview = new QScrollArea;
    labPreview = new Previewlabel(*this);
    scPreview->setWidget(labPreview);
    scPreview->setMinimumWidth(320);
    cl->addWidget(scPreview, 1);
    tabs = new Tstavetabs;
    tabs->setShape(QTabBar::RoundedEast);
    // The tabs share out the column's whole length, each no longer than
    // its share.
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    tabs->setExpanding(false);
    auto *tabcolumn = new QVBoxLayout;
    tabcolumn->addWidget(new QLabel(QStringLiteral("Select the %1 here").arg(stave)));
    tabcolumn->addWidget(tabs, 1);
    cl->addLayout(tabcolumn);
    pages->addWidget(construction);

    // Output
    auto *output = new QWidget;
    auto *ol = new QVBoxLayout(output);
    ol->addWidget(new QLabel(QStringLiteral("What do you want to do with the system you have created?")));
    const char *choices[] = {"&Replace the current system with this one", "&Append this system at the end of the score",
                             "Save this system as a &Template", "&Save this system as a normal score",
                             "R&eplace all systems with one like this", "Nothing. &Cancel this wizard"};
    for (int i = 0; i < 6; ++i) {
        outputs.push_back(new QPushButton(QString::fromLatin1(choices[i])));
        ol->addWidget(outputs.back());
        // The first five buttons give operations 1 to 5 in the order of the captions, and the last
        // one gives 0.
        const int op = i < 5 ? i + 1 : 0;
        connect(outputs.back(), &QPushButton::clicked, this, [this, op] { chooseoperation(op); });
    }
    ol->addStretch();
    pages->addWidget(output);

    auto *buttons = new QHBoxLayout;
    bbBack = new QPushButton(QStringLiteral("&Back"));
    bbNext = new QPushButton(QStringLiteral("&Next"));
    bbExplain = makeexplainbutton(this);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"));
    for (QPushButton *b : {bbBack, bbNext, bbExplain, bbCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(bbBack, &QPushButton::clicked, this, [this] { turnpage(-1); });
    connect(bbNext, &QPushButton::clicked, this, [this] { turnpage(1); });
    // This button leaves at once, whereas "Nothing" on the last page goes through the question in
    // chooseoperation.
    connect(bbCancel, &QPushButton::clicked, this, [this] { reject(); });
    // clicked comes from the user's click and not from setChecked, so setsourcechoice can check
    // these buttons itself without being called again.
    connect(rbEmpty, &QRadioButton::clicked, this, [this] { setsourcechoice(wsemptysystem); });
    connect(rbCurrent, &QRadioButton::clicked, this, [this] { setsourcechoice(wscurrentsystem); });
    connect(rbTemplate, &QRadioButton::clicked, this, [this] { setsourcechoice(2); });
    connect(rbFile, &QRadioButton::clicked, this, [this] { setsourcechoice(3); });
    connect(bbLoad, &QPushButton::clicked, this, [this] {
        QString file;
        // For a template the chooser's row is used as an index into templatelist, so listtemplates
        // has to fill the list first. The checks on i cover a chooser left without a selected row,
        // which gives -1.
        if (source == 2) {
            // The template chooser, without its own way into this wizard.
            listtemplates();
            TTemplateSelect select(score_, this);
            select.setwizardbutton(false);
            const int result = select.exec();
            const int i = select.lbdescription->currentRow();
            if (result == 1 && i >= 0 && size_t(i) < templatelist.size())
                file = platform::filenametext(templatepath(templatelist[size_t(i)]));
        } else {
            file = QFileDialog::getOpenFileName(this, QStringLiteral("Scorevane System Wizard"),
                                                platform::filenametext(userfolderpath(0)),
                                                QStringLiteral("Scorevane files (*.SVQ *.svq);;Scorevane backup "
                                                               "files (*.SVB *.svb)"));
        }
        // A cancelled chooser or file dialog leaves the file name empty, and the source and the
        // staves stay as they were.
        if (file.isEmpty()) return;
        setsourcefile(platform::filenamebytes(file));
        // A loaded file leads straight to the page for editing. When loading fails the choice
        // falls back to the empty system, which also clears the file name just shown.
        if (loadsource(platform::filenamebytes(file))) showpage(1);
        else setsourcechoice(wsemptysystem);
    });
    // Shared by all the editing controls. tocontrols changes many of them in a row, and without
    // the test the first change would read back controls that still show the previous stave.
    auto changed = [this] {
        if (!updating) fromcontrols();
    };
    for (QCheckBox *c : {cbBracket, cbBracketdown, cbBrace, cbSquare, cbBarlines, cbBarnumbers})
        connect(c, &QCheckBox::toggled, this, changed);
    for (QRadioButton *r : rbClefs) connect(r, &QRadioButton::toggled, this, changed);
    for (QRadioButton *r : rbLines) connect(r, &QRadioButton::toggled, this, changed);
    for (QRadioButton *r : {rbNormal, rbTab, rbPerc}) connect(r, &QRadioButton::toggled, this, changed);
    connect(seTranspose, &QSpinBox::valueChanged, this, changed);
    // The name is taken when Enter is pressed or the focus leaves, not at each letter. Code that
    // changes the stave while the box keeps the focus must therefore call fromcontrols first, as
    // eventFilter does.
    connect(edName, &QLineEdit::editingFinished, this, changed);
    // Tab indexes count from 0 and staves from 1. refreshtabs moves the current tab under
    // updating, so only a change made on the bar itself leads on to showstave.
    connect(tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (!updating && i >= 0) showstave(i + 1);
    });
    // The upper button sets both instruments, the lower one just the second. The record is copied,
    // changed and written back whole, and a refused choice returns before anything is written.
    auto chooseinstrument = [this](bool all) {
        Twizardstave st = wizardstave(current);
        uint8_t program = all ? st.instrumentup : st.instrumentdown;
        // The sv:: is needed: inside this initialiser the plain name means the lambda itself.
        if (!sv::chooseinstrument(score_, cursorstave_, program)) return;
        if (all) st.instrumentup = program;
        st.instrumentdown = program;
        setwizardstave(current, st);
        tocontrols();
    };
    connect(bbUp, &QPushButton::clicked, this, [chooseinstrument] { chooseinstrument(true); });
    auto playscale = [this](bool up) {
        const Twizardstave &st = wizardstave(current);
        const uint8_t program = up ? st.instrumentup : st.instrumentdown;
        // Program 0, no instrument, stays silent, and so does a run in which no scale player has
        // been set.
        if (program >= 1 && program <= 129 && TInstrumentForm::scaleplayer) TInstrumentForm::scaleplayer(program);
    };
    connect(bbPlayUp, &QToolButton::clicked, this, [playscale] { playscale(true); });
    connect(bbPlayDown, &QToolButton::clicked, this, [playscale] { playscale(false); });
    connect(bbDown, &QPushButton::clicked, this, [chooseinstrument] { chooseinstrument(false); });
    connect(quick, &QPushButton::clicked, this, [this] {
        QStringList names;
        // Presets without a name are left out of the list, so a row is not a preset number; ids
        // holds the number for each row.
        std::vector<int> ids;
        for (int i = 0; i < instrumentcount; ++i)
            if (!instruments[size_t(i)].name.empty()) {
                names << q(instruments[size_t(i)].name);
                ids.push_back(i);
            }
        bool ok = false;
        const QString name = QInputDialog::getItem(this, QStringLiteral("Instrument List"), QStringLiteral("Instrument"),
                                                   names, 0, false, &ok);
        // The dialog gives back a text, which is looked up again. Should two presets have the same
        // name, the first one is taken.
        const int i = int(names.indexOf(name));
        if (!ok || i < 0) {
            showmessagebox("Instrument selection", "No instrument chosen, no changes made.", mtinformation, mbok);
            return;
        }
        const Tinstrument &in = instruments[size_t(ids[size_t(i)])];
        Twizardstave st = wizardstave(current);
        st.name = in.name;
        st.instrumentup = st.instrumentdown = in.program;
        // Kept inside the range of the transposition box, which would otherwise show another value
        // than the one stored.
        st.transposition = int8_t(std::clamp<int>(in.transposition, -24, 24));
        // The low three bits hold the clef, and values above 3 become treble. Flags of 10 give 10
        // & 7 = 2, which is used as the clef code; flags of 13 give 5 and so treble.
        st.clef = (in.flags & 7) <= 3 ? uint8_t(in.flags & 7) : cleftreble;
        // A treble preset that sounds exactly an octave lower gets the "Treble+8" clef; any other
        // transposition leaves the clef plain.
        st.clefoctave = st.clef == cleftreble && in.transposition == -12;
        setwizardstave(current, st);
        tocontrols();
    });
    connect(bbAbove, &QPushButton::clicked, this, [this] { insertstave(true); });
    connect(bbBelow, &QPushButton::clicked, this, [this] { insertstave(false); });
    connect(bbDelete, &QPushButton::clicked, this, [this] { deletestave(); });

    // The size of the system at the cursor, which chooseoperation compares with the new one before
    // replacing. A cursor stave outside the score leaves it at its initial value.
    if (cursorstave_ >= 1 && cursorstave_ <= score_.stavecount)
        currentsize = systemstavecount(score_, cursorstave_);
    // There must be one stave before the first page shows. setsourcechoice below goes through
    // emptysystem, which then brings sourcenumbers and the tabs into line with it.
    TSysWizform::setstavecount(1);
    setdefaultwizardstave(*this, 1);
    setsourcechoice(wsemptysystem);
    showpage(0);
    // Every control on the construction page is watched so that the keys for changing the stave
    // work wherever the focus is. A control added to that page must be created before this line to
    // be included.
    for (QWidget *w : construction->findChildren<QWidget *>()) w->installEventFilter(this);
    scPreview->viewport()->installEventFilter(this);
    // These buttons lie outside the construction page, so findChildren above does not reach them.
    for (QWidget *w : {static_cast<QWidget *>(bbBack), static_cast<QWidget *>(bbNext), static_cast<QWidget *>(bbExplain),
                       static_cast<QWidget *>(bbCancel)})
        w->installEventFilter(this);
}

// A dialog freed while shown hides in QDialog's destructor, and the name box
// losing the focus then must not reach this dialog's records, gone by then.
TSysWizdialog::~TSysWizdialog() { disconnect(edName, nullptr, this, nullptr); }

// Changes the number of records and brings all that depends on it into line. Added staves get
// source number 0, meaning new, and a current stave beyond the end moves to the last one, though
// not below 1.
void TSysWizdialog::setstavecount(int n)
{
    TSysWizform::setstavecount(n);
    sourcenumbers.resize(size_t(std::max(0, n)), 0);
    if (current > n) current = std::max(1, n);
    refreshtabs();
}

// Makes a choice on the first page take effect. The empty and the current system fill the staves
// at once; template and file leave them as they are until bbLoad has read something.
void TSysWizdialog::setsourcechoice(int choice)
{
    source = choice;
    // The back end reads the choice through the form.
    TSysWizform::setstartwith(choice);
    // Indexed by the choice itself, so the order must follow the numbers of the choices.
    QRadioButton *buttons[] = {rbEmpty, rbCurrent, rbTemplate, rbFile};
    if (choice >= 0 && choice < 4) buttons[choice]->setChecked(true);
    bbLoad->setEnabled(choice >= 2);
    bbLoad->setText(choice == 2 ? QStringLiteral("&Load Template")
                    : choice == 3 ? QStringLiteral("&Load File")
                                  : QStringLiteral("&Load from file..."));
    if (choice == wsemptysystem) {
        emptysystem();
        setsourcefile({});
    } else if (choice == wscurrentsystem) {
        // The system's own staves again, not blank ones after "Empty system".
        if (!currentstaves.empty()) {
            // The writes below put back what was there and are not the user's edits, so the flag
            // for edited names is kept across them.
            const bool edited = namesedited();
            setstavecount(int(currentstaves.size()));
            for (size_t k = 0; k < currentstaves.size(); ++k) {
                setwizardstave(int(k + 1), currentstaves[k]);
                // k counts from 0 here, so the first entry gets source number 1. A 0 would mark
                // the stave as an inserted one.
                sourcenumbers[k] = int(k + 1);
            }
            setnamesedited(edited);
        } else if (currentsize > 0) {
            // Until showmodal has taken its copy of the staves just their number is known.
            setstavecount(currentsize);
        }
        setsourcefile({});
    }
    // Replace and Append are not offered for an empty system. at() throws if the buttons have not
    // been made, so the output page must be built before the first call.
    for (QPushButton *b : {outputs.at(0), outputs.at(1)}) b->setEnabled(choice != wsemptysystem);
    labCount->setText(stavecount() == 1 ? QStringLiteral("1 %1 in system").arg(q(termstave()))
                                        : QStringLiteral("%1 staves in system").arg(stavecount()));
}

// Shows the name as well as keeping it; an empty name blanks the label.
void TSysWizdialog::setsourcefile(const std::string &name)
{
    sourcename = name;
    labSource->setText(name.empty() ? QString() : QStringLiteral("Source filename: ") + platform::filenametext(name));
}

// Gives the number of the first stave with this name, or 0 for none. Both names go through
// uppertrimmed, so differences that it removes do not make a name new.
int TSysWizdialog::findstave(const std::string &name) const
{
    for (int k = 1; k <= stavecount(); ++k)
        if (uppertrimmed(wizardstave(k).name) == uppertrimmed(name)) return k;
    return 0;
}

// Staves without a source number count as inserted, so in an empty system every stave counts.
// tocontrols uses this to decide whether source names are locked.
int TSysWizdialog::insertedcount() const
{
    int n = 0;
    for (int k = 1; k <= stavecount(); ++k) n += sourcenumbers[size_t(k - 1)] == 0;
    return n;
}

bool TSysWizdialog::loadsource(const std::string &file)
{
    // A failed load returns before the numbering, the current stave or the tabs are touched; the
    // caller then picks another source.
    if (!loadwizardsource(file, *this)) return false;
    sourcenumbers.assign(size_t(stavecount()), 0);
    // Each stave just loaded is its own source: 1, 2, 3 and so on.
    for (int k = 1; k <= stavecount(); ++k) sourcenumbers[size_t(k - 1)] = k;
    current = 1;
    refreshtabs();
    return true;
}

// An empty system's stave comes from no source, so its name is free to
// change, before or after insertions.
void TSysWizdialog::emptysystem()
{
    setstavecount(1);
    // Cutting the count to 1 keeps the old first stave, so its contents have to be overwritten as
    // well.
    setdefaultwizardstave(*this, 1);
    sourcenumbers.assign(1, 0);
}

int TSysWizdialog::currentpage() const { return pages->currentIndex(); }

// Every change of page goes through here. Page numbers out of range are brought back to 0 to 2, so
// turnpage need not check its step.
void TSysWizdialog::showpage(int page)
{
    page = std::clamp(page, 0, 2);
    // Going forward from the first page with the empty system starts afresh, so staves built
    // earlier are dropped after Back and Next. Other sources keep their edits.
    if (page == 1 && pages->currentIndex() == 0 && source == wsemptysystem) emptysystem();
    if (page == 2) {
        operation = startonbuild ? wizoperationfinished : wizoperationoutput;
        // A wizard that starts on the construction page has no output page: going on from there
        // ends the dialog with the finished operation.
        if (startonbuild) {
            done(100 + operation);
            return;
        }
    }
    pages->setCurrentIndex(page);
    // Back is also hidden on the construction page when the wizard started there, since the source
    // page is then not offered.
    bbBack->setVisible(page > 0 && !(startonbuild && page == 1));
    bbNext->setVisible(page < 2);
    bbNext->setText(startonbuild && page == 1 ? QStringLiteral("Fi&nish") : QStringLiteral("&Next"));
    // Each change of page selects the first stave again, which refills the controls and redraws
    // the preview.
    showstave(1);
}

void TSysWizdialog::turnpage(int step) { showpage(pages->currentIndex() + step); }

// The staves must be filled in before this call. It records them as the starting point, runs the
// dialog until it closes and leaves the answer in outputchoice.
void TSysWizdialog::showmodal()
{
    // The names and numbers the staves came with.
    sourcenames.clear();
    for (int k = 1; k <= stavecount(); ++k) {
        // namesfromsourcechanged compares with these names, and insertstave puts them back.
        sourcenames.push_back(wizardstave(k).name);
        sourcenumbers[size_t(k - 1)] = source == wsemptysystem ? 0 : k;
    }
    // Kept so that "Current system" can restore the staves after another source has replaced them.
    // For any other start the list stays empty.
    currentstaves.clear();
    if (source == wscurrentsystem)
        for (int k = 1; k <= stavecount(); ++k) currentstaves.push_back(wizardstave(k));
    // Cleared after the snapshot so that the flag tells of changes made from here on.
    setnamesedited(false);
    showpage(startonbuild ? 1 : 0);
    // The score window shows the wizard it runs; the template chooser's own
    // goes through the frame's runner, as the chooser does.
    Tdialoghost *host = startonbuild ? nullptr : scorehost();
    if (host) host->showdialog(*this);
    else runframedialog(*this);
    // An operation outside the range from replace to replaceall, such as one left by closing the
    // dialog, is reported as cancelled. The test depends on the output operations having
    // consecutive numbers.
    outputchoice = operation >= wizoperationreplace && operation <= wizoperationreplaceall ? operation : wocancel;
}

// Tabs are added and removed only at the end, since a caption is just the tab's position. updating
// is cleared at the end rather than put back, so this must not be called from inside another
// section that relies on it.
void TSysWizdialog::refreshtabs()
{
    updating = true;
    while (tabs->count() > stavecount()) tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < stavecount()) {
        const int n = tabs->count() + 1;
        // Staves 1 to 9 get their digit as a shortcut key. From 10 on there is none, as "&10"
        // would claim the key of stave 1.
        tabs->addTab(n <= 9 ? QStringLiteral("&%1").arg(n) : QString::number(n));
    }
    if (current >= 1 && current <= tabs->count()) tabs->setCurrentIndex(current - 1);
    // All tabs are set, because the one that was current must lose its red. An invalid colour
    // brings back the default.
    for (int i = 0; i < tabs->count(); ++i) tabs->setTabTextColor(i, i == current - 1 ? QColor(Qt::red) : QColor());
    updating = false;
}

// The treble clef has two buttons, so it is settled before the search, which would stop at index
// 1. A clef without a button shows as "None".
int TSysWizdialog::clefindex(const Twizardstave &st) const
{
    if (st.clef == cleftreble) return st.clefoctave ? 3 : 1;
    for (int i = 0; i < 8; ++i)
        if (clefcodes[i] == st.clef) return i;
    return 0;
}

// Makes a stave the current one everywhere: tab, controls and preview. Numbers outside the system
// are ignored.
void TSysWizdialog::showstave(int k)
{
    if (k < 1 || k > stavecount()) return;
    current = k;
    shownstave = k;
    Twizardstave st = wizardstave(k);
    // An empty name shows, and is kept, as the stave word and number.
    if (trimspaces(st.name, true, true).empty()) {
        // Filling in the default name is not an edit by the user, so the flag is kept.
        const bool edited = namesedited();
        st.name = wizarddefaultname(k);
        setwizardstave(k, st);
        setnamesedited(edited);
    }
    refreshtabs();
    tocontrols();
    // Scrolling comes after tocontrols, which has just redrawn and resized the preview. For stave
    // 3, y is 20 + 144 = 164, and a margin of 36 around row 180 asks for rows 144 to 216, the
    // whole strip of that stave.
    const int y = 20 + 72 * (k - 1);
    scPreview->ensureVisible(0, y + 16, 0, 36);
}

// Fills every control from the current record. Nothing is written to the record here, even where a
// control shows less than it holds, as for the links of the last stave.
void TSysWizdialog::tocontrols()
{
    updating = true;
    const Twizardstave &st = wizardstave(current);
    // Bracketing, braces and barlines through all join a stave to the next one, so the last stave
    // shows them unticked and disabled.
    const bool last = current == stavecount();
    labTitle->setText(QStringLiteral("%1 %2 of %3").arg(q(termstavecap())).arg(current).arg(stavecount()));
    edName->setText(q(st.name));
    const bool fromsource = current <= int(sourcenumbers.size()) && sourcenumbers[size_t(current - 1)] != 0;
    // A source stave's name locks once any stave has been inserted. With two source staves and no
    // insertion both names can be edited; after one insertion just the new stave's can.
    edName->setReadOnly(fromsource && insertedcount() > 0);
    cbBracket->setChecked(st.bracket);
    cbBracketdown->setChecked(st.bracketdown && !last);
    cbBrace->setChecked(st.brace && !last);
    cbSquare->setChecked(st.squarebrace && st.brace && !last);
    cbBarlines->setChecked(st.barlinethrough && !last);
    for (QCheckBox *c : {cbBracketdown, cbBrace, cbBarlines}) c->setEnabled(!last);
    // The square form is a variant of the brace, so it can be ticked only when there is one.
    cbSquare->setEnabled(!last && st.brace);
    cbBarnumbers->setChecked(st.barnumbers);
    rbClefs[size_t(clefindex(st))]->setChecked(true);
    rbNormal->setChecked(st.stavetype == 0);
    rbPerc->setChecked(st.stavetype == 1);
    rbTab->setChecked(st.stavetype == 3);
    // One column a choice: five for percussion, "5" alone for a normal
    // stave, none for TAB.
    for (int i = 1; i <= 5; ++i) {
        rbLines[size_t(i - 1)]->setVisible(st.stavetype == 1 || (st.stavetype == 0 && i == 5));
        rbLines[size_t(i - 1)]->setChecked(st.linecount == i);
    }
    gbLines->setEnabled(st.stavetype != 3);
    gbInstruments->setVisible(st.stavetype == 0);
    seTranspose->setValue(st.transposition);
    bbUp->setText(instrumentcaption(score_, st.instrumentup));
    bbDown->setText(instrumentcaption(score_, st.instrumentdown));
    bbDelete->setEnabled(stavecount() > 1);
    updating = false;
    redrawpreview();
}

// Stores all the controls in the current record, then applies the connection rules and shows the
// outcome. The old record is kept because the rules depend on which box has just changed, not on
// its state alone.
void TSysWizdialog::fromcontrols()
{
    Twizardstave st = wizardstave(current);
    const Twizardstave before = st;
    // A locked name is not read back, so the source name stays exactly as it was loaded.
    if (!edName->isReadOnly()) st.name = fromqstring(edName->text());
    st.bracket = cbBracket->isChecked();
    st.bracketdown = cbBracketdown->isChecked();
    st.brace = cbBrace->isChecked();
    st.squarebrace = cbSquare->isChecked();
    st.barlinethrough = cbBarlines->isChecked();
    st.barnumbers = cbBarnumbers->isChecked();
    for (int i = 0; i < 8; ++i)
        if (rbClefs[size_t(i)]->isChecked()) {
            st.clef = clefcodes[i];
            st.clefoctave = i == 3;
        }
    const uint8_t type = rbTab->isChecked() ? 3 : rbPerc->isChecked() ? 1 : 0;
    // When the type has just changed, the line buttons still show the old type's choices, so they
    // are not read. A return to normal sets five lines; the other types keep the count they had.
    if (type != st.stavetype) {
        st.stavetype = type;
        if (type == 0) st.linecount = 5;
    } else {
        // The choice is read from the visible buttons only, as a hidden one may still be checked
        // from another stave or type.
        for (int i = 1; i <= 5; ++i)
            if (rbLines[size_t(i - 1)]->isChecked() && rbLines[size_t(i - 1)]->isVisible()) st.linecount = uint8_t(i);
    }
    st.transposition = int8_t(seTranspose->value());
    setwizardstave(current, st);
    // Connection rules as the user meant them.
    if (st.bracketdown && !before.bracketdown && current < stavecount()) {
        Twizardstave next = wizardstave(current + 1);
        next.bracket = true;
        setwizardstave(current + 1, next);
        st.bracket = true;
        setwizardstave(current, st);
    }
    // Taking a bracket off cuts the links on both sides. If the stave above still bracketed down,
    // checkconnections would switch this bracket straight back on.
    if (!st.bracket && before.bracket) {
        st.bracketdown = false;
        setwizardstave(current, st);
        if (current > 1) {
            Twizardstave above = wizardstave(current - 1);
            above.bracketdown = false;
            setwizardstave(current - 1, above);
        }
    }
    checkconnections();
    tocontrols();
}

// Makes the links of all staves agree, from top to bottom. A bracketed link switches on the
// bracket of the next stave before the loop gets there, so that stave's own link downwards is
// kept. For the last stave all links down are cleared, but not its bracket.
void TSysWizdialog::checkconnections()
{
    const bool edited = namesedited();
    for (int k = 1; k <= stavecount(); ++k) {
        Twizardstave st = wizardstave(k);
        if (!st.bracket) st.bracketdown = false;
        if (!st.brace) st.squarebrace = false;
        if (k == stavecount()) st.bracketdown = st.brace = st.squarebrace = st.barlinethrough = false;
        setwizardstave(k, st);
        if (st.bracketdown && k < stavecount()) {
            Twizardstave next = wizardstave(k + 1);
            next.bracket = true;
            setwizardstave(k + 1, next);
        }
    }
    setnamesedited(edited);
}

// Compares just the staves that came from the source, by their source number and not their
// position, so insertions above them do not matter. The comparison is exact, down to case and
// blanks.
bool TSysWizdialog::namesfromsourcechanged() const
{
    for (int k = 1; k <= stavecount(); ++k) {
        const int from = sourcenumbers[size_t(k - 1)];
        if (from >= 1 && from <= int(sourcenames.size()) && wizardstave(k).name != sourcenames[size_t(from - 1)])
            return true;
    }
    return false;
}

// Adds a stave next to the current one and makes it current. It gives false when the user backs
// out; if old names were restored before that, they stay restored.
bool TSysWizdialog::insertstave(bool above)
{
    if (namesfromsourcechanged()) {
        const int answer = showmessagebox(
            "System Wizard - insertion",
            "You have changed one or more of the existing stave names. Inserting a stave and changing old names are "
            "not allowed together because stave names are the way the system tracks the stave.\n\nWould you like to "
            "restore the original names or abort this insertion?",
            mtwarning, mbyes | mbabort);
        if (answer != mryes) return false;
        for (int k = 1; k <= stavecount(); ++k) {
            const int from = sourcenumbers[size_t(k - 1)];
            if (from >= 1 && from <= int(sourcenames.size())) setstavename(k, sourcenames[size_t(from - 1)]);
        }
        // The name box shows the old name too, or leaving it stores the new one again.
        tocontrols();
        showinfomessage("Old names restored before insertion");
    }
    // The number is counted up only after a name is accepted, so a cancelled insertion does not
    // use it up.
    std::string name = "Insertion " + std::to_string(insertions + 1);
    // Asks until the name is not yet in the system or the user cancels; a refused name stays in
    // the box to be changed.
    for (;;) {
        if (!askinput("System Wizard", "Please give name for this stave:", name)) return false;
        if (!findstave(name)) break;
        showmessagebox("System Wizard", "This stave name already exists. Please choose another.", mterror, mbok);
    }
    ++insertions;
    // "Above" takes the current stave's number and pushes it down, "below" takes the next. With
    // stave 2 current that is 2 or 3.
    const int at = above ? current : current + 1;
    // All records are copied out first, because the count changes and everything after the gap
    // moves down by one.
    std::vector<Twizardstave> list;
    for (int k = 1; k <= stavecount(); ++k) list.push_back(wizardstave(k));
    Twizardstave st;
    st.name = name;
    st.clef = clefnone;
    st.linecount = 5;
    // Bar numbers start switched on only when the new stave becomes the top one.
    st.barnumbers = at == 1;
    st.instrumentup = st.instrumentdown = 0;
    // The new stave takes over the downward links of the one above, so a bracket or barline
    // running across the gap is not broken. Put between two bracketed staves, it becomes the
    // middle of a bracket of three.
    if (at > 1) {
        const Twizardstave &up = list[size_t(at - 2)];
        st.bracketdown = up.bracketdown;
        st.barlinethrough = up.barlinethrough;
        st.bracket = up.bracketdown;
    }
    list.insert(list.begin() + (at - 1), st);
    sourcenumbers.insert(sourcenumbers.begin() + (at - 1), 0);
    const bool edited = namesedited();
    // The class's own setstavecount would also adjust sourcenumbers, which already has its new
    // entry; the base version changes the records alone.
    TSysWizform::setstavecount(int(list.size()));
    for (size_t k = 0; k < list.size(); ++k) setwizardstave(int(k + 1), list[k]);
    setnamesedited(edited);
    current = at;
    refreshtabs();
    showstave(at);
    return true;
}

// Removes the current stave together with its source number. The last remaining stave cannot be
// removed, as the other methods count on there being one.
void TSysWizdialog::deletestave()
{
    if (stavecount() <= 1) return;
    std::vector<Twizardstave> list;
    for (int k = 1; k <= stavecount(); ++k) list.push_back(wizardstave(k));
    list.erase(list.begin() + (current - 1));
    sourcenumbers.erase(sourcenumbers.begin() + (current - 1));
    Twizardstave &last = list.back();
    last.brace = last.squarebrace = last.bracket = last.bracketdown = last.barlinethrough = false;
    const bool edited = namesedited();
    TSysWizform::setstavecount(int(list.size()));
    for (size_t k = 0; k < list.size(); ++k) setwizardstave(int(k + 1), list[k]);
    setnamesedited(edited);
    refreshtabs();
    // The stave that followed takes the place of the deleted one. If the bottom one went, the new
    // bottom is shown: from stave 4 of 4, min(4, 3) = 3.
    showstave(std::min(current, stavecount()));
}

// Handles the buttons of the output page. A "No" to either question returns with the dialog still
// open and operation unchanged.
void TSysWizdialog::chooseoperation(int op)
{
    if (op == wizoperationnone) {
        if (showmessagebox(wizardheading, "Are you sure you want to lose any changes you have made?", mtconfirmation,
                           mbyes | mbno) != mryes)
            return;
        operation = wizoperationnone;
        done(3);
        return;
    }
    // Asked for a replacement only, and only when the new system is smaller: 3 staves in place of
    // 4 would lose one.
    if (op == wizoperationreplace && stavecount() < currentsize &&
        showmessagebox(wizardheading,
                       "The new system has fewer staves than the system it will replace, so one or more staves will "
                       "be deleted\r\rIs this OK?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    // operation must be set before done, because showmodal reads it as soon as the dialog has
    // closed.
    operation = op;
    done(100 + op);
}

// Esc and the window's close button come here too. Clearing operation keeps a value set on the way
// to the output page from being left behind.
void TSysWizdialog::reject()
{
    operation = wizoperationnone;
    done(3);
}

// Watches the controls, the bottom buttons and the preview. Apart from the keys it uses up, every
// event goes on to its own widget.
bool TSysWizdialog::eventFilter(QObject *watched, QEvent *event)
{
    // The picture is drawn to the width of the viewport, so a new size needs a new picture.
    if (watched == scPreview->viewport() && event->type() == QEvent::Resize) redrawpreview();
    // On the staves' page Page Up and Left pick the stave before, Page Down
    // and Right the one after, whichever control has the focus; in the name
    // and the transposition boxes Left and Right move the text cursor.
    // A source stave's name stays while staves are inserted: the staves are
    // told apart by their names.
    if (event->type() == QEvent::FocusIn && watched == edName && edName->isReadOnly())
        showmessageonce(msgwizardnamefixed, 4, false);
    if (event->type() == QEvent::KeyPress && pages->currentIndex() == 1) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool text = watched == edName || (seTranspose && seTranspose->isAncestorOf(qobject_cast<QWidget *>(watched)));
        const int k = key->key();
        const int step = k == Qt::Key_PageUp || (k == Qt::Key_Left && !text)     ? -1
                         : k == Qt::Key_PageDown || (k == Qt::Key_Right && !text) ? 1
                                                                                  : 0;
        // Keys held with Shift, Ctrl or Alt are left alone, so they keep their normal meaning in
        // the control.
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            if (!updating && current + step >= 1 && current + step <= stavecount()) {
                // The focus does not leave the name box, so editingFinished has not come and the
                // typed name would be overwritten by the next stave's.
                if (watched == edName) fromcontrols();
                showstave(current + step);
            }
            // The key is used up even at the first or last stave; otherwise Left and Right would
            // move on among the radio buttons there.
            return true;
        }
    }
    return TKitDialog::eventFilter(watched, event);
}

// Each stave answers to the 33 rows of its five-line height: 20 to 52 for the first, 92 to 124 for
// the second. A press at 60 falls between them and changes nothing.
void TSysWizdialog::previewclick(int y)
{
    for (int k = 1; k <= stavecount(); ++k)
        if (y >= 20 + 72 * (k - 1) && y <= 52 + 72 * (k - 1)) {
            showstave(k);
            return;
        }
}

// Draws the system from the records, not from the controls, so a change must be stored before it
// shows. Staves are 72 rows apart; previewclick and showstave use the same spacing and must change
// with it.
QImage TSysWizdialog::drawpreview() const
{
    static constexpr int tops[12] = {-1, 0, -1, -1, -2, -2, -3, -3, -4, -4, -5, -5};
    static constexpr int bottoms[12] = {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};
    const int n = stavecount();
    // As wide as the preview box, and at least as tall.
    const QSize box = scPreview->viewport()->size();
    const int width = std::max(1, box.width());
    // At least one pixel each way, because a painter cannot work on an image without a size.
    QImage image(width, std::max({72 * n, box.height(), 1}), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    auto reference = [](int k) { return 20 + 72 * (k - 1); };
    // The row of the top line, about a middle at 16 below the reference. Five lines on stave 1
    // give 20 + 16 - 16 = 20 and a bottom of 52; a single line gives 20 + 16 - 8 + 8 = 36. The
    // clamp keeps the table index in range.
    auto top = [&](int k) {
        const int lines = std::clamp<int>(wizardstave(k).linecount, 1, 12);
        return reference(k) + 16 + 8 * tops[lines - 1] + (lines == 1 ? 8 : 0);
    };
    auto bottom = [&](int k) {
        const int lines = std::clamp<int>(wizardstave(k).linecount, 1, 12);
        return top(k) + 8 * (lines - 1);
    };
    (void)bottoms;
    struct Tclefmark {
        uint8_t glyph;
        int x, y;
    };
    // Clefs are collected here and drawn at the end, since they go through the canvas of the
    // finished bitmap and not through this painter.
    std::vector<Tclefmark> clefs;
    for (int k = 1; k <= n; ++k) {
        const Twizardstave &st = wizardstave(k);
        p.setPen(k == current ? Qt::red : Qt::black);
        for (int l = 0; l < std::max<int>(st.linecount, 1); ++l) p.drawLine(20, top(k) + 8 * l, width - 10, top(k) + 8 * l);
        p.setPen(QPen(Qt::black, 2));
        // With barlines through, the line runs on to the top of the next stave and closes the gap;
        // otherwise it ends at its own bottom line.
        p.drawLine(155, top(k), 155, st.barlinethrough && k < n ? top(k + 1) : bottom(k));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("Arial"), 10));
        p.drawText(20, reference(k), q(st.name));
        Tclefdata clef{};
        clef.clef = st.clef;
        const uint8_t glyph = clefsymbolnumber(clef);
        // The glyph's left edge at x 24, on the stave's middle line as in the score.
        if (glyph != nosymbol) clefs.push_back({glyph, 24 - symbolglyphbounds(glyph).left(), (top(k) + bottom(k)) / 2});
        if (st.clef == cleftreble && st.clefoctave) {
            p.setFont(QFont(QStringLiteral("Times New Roman"), 12));
            // Under the glyph's tail, not across it.
            const int below = (top(k) + bottom(k)) / 2 + symbolglyphbounds(glyph).bottom();
            p.drawText(24, std::max(bottom(k) + 14, below + 14), QStringLiteral("8"));
        }
        if (st.barnumbers) p.drawText(150, top(k) - 4, QStringLiteral("1"));
        if (st.transposition != 0) {
            // Beside a treble clef the mark moves further right, to x 47 instead of 29.
            const int x = 24 + (st.clef == cleftreble ? 23 : 5);
            // An octave has its own double arrow. Other steps show the direction and the size, so
            // -5 becomes a down arrow and 5.
            const QString mark = st.transposition == -12 ? QStringLiteral("⇓")
                                 : st.transposition == 12 ? QStringLiteral("⇑")
                                 : (st.transposition < 0 ? QStringLiteral("↓") : QStringLiteral("↑")) +
                                       QString::number(std::abs(st.transposition));
            p.drawText(x, bottom(k), mark);
        }
    }
    if (n > 1 || (n == 1 && wizardstave(1).bracket)) p.drawLine(20, top(1), 20, bottom(n));
    // Brackets: a line joining bracketed staves, hooks at the run's ends.
    p.setPen(QPen(Qt::black, 4));
    for (int k = 1; k <= n; ++k) {
        const Twizardstave &st = wizardstave(k);
        if (!st.bracket) continue;
        // A bracket begins where no stave above links down to this one; only there is the upper
        // hook drawn.
        const bool first = k == 1 || !wizardstave(k - 1).bracketdown;
        const int y2 = st.bracketdown && k < n ? top(k + 1) : bottom(k);
        p.drawLine(15, top(k), 15, y2);
        if (first) p.drawLine(15, top(k) - 2, 19, top(k) - 6);
        if (!st.bracketdown) p.drawLine(15, bottom(k) + 2, 19, bottom(k) + 6);
    }
    // Braces: from each run's first stave to the stave after it.
    p.setPen(QPen(Qt::black, 1));
    for (int k = 1; k <= n; ++k) {
        // A braced stave below another braced one belongs to a run already drawn from its first
        // stave.
        if (!wizardstave(k).brace || (k > 1 && wizardstave(k - 1).brace)) continue;
        // The loop stops at the first stave without a brace, which is the one the brace ends on:
        // with braces on staves 1 and 2, last becomes 3. The min below covers a brace on the last
        // stave.
        int last = k;
        bool anybracket = false;
        while (last <= n && wizardstave(last).brace) anybracket = anybracket || wizardstave(last++).bracket;
        last = std::min(last, n);
        // A run that has brackets moves its brace left, clear of the bracket line at x 15.
        const int x = anybracket ? 12 : 18;
        const int y1 = top(k), y2 = bottom(last);
        // The first stave of the run decides the shape for all of it.
        if (wizardstave(k).squarebrace) {
            p.drawLine(x - 4, y1, x - 4, y2);
            p.drawLine(x - 4, y1, x, y1);
            p.drawLine(x - 4, y2, x, y2);
            continue;
        }
        // The curved brace is built row by row. g goes from 0 at the ends to 1 in the middle, so
        // the lower half mirrors the upper. At the ends a row spans x - 1 to x, a quarter of the
        // way down x - 7 to x - 2, its thickest, and in the middle x - 9 to x - 8, the tip.
        for (int y = y1; y <= y2; ++y) {
            const double t = 2.0 * (y - y1) / std::max(1, y2 - y1);
            const double g = t <= 1 ? t : 2 - t;
            const double m = 2 * g * (g - 0.5) * (g - 1), o = -0.2 * g * (g - 1), r = 0.2 * g;
            p.drawLine(x - 1 - int(std::lround(40 * (m + o + r))), y, x - int(std::lround(40 * (m - o + r))), y);
        }
    }
    // The painter has to finish with the image before it is handed on to the bitmap.
    p.end();
    Bitmap drawn(image);
    for (const Tclefmark &c : clefs) drawpalettesymbol(drawn.canvas(), c.glyph, c.x, c.y, Tink{0, false}, false, 1.0f);
    return drawn.image();
}

// The label takes the size of the picture, which gives the scroll area its range and keeps mouse
// rows equal to picture rows.
void TSysWizdialog::redrawpreview()
{
    const QImage image = drawpreview();
    labPreview->setPixmap(QPixmap::fromImage(image));
    labPreview->resize(image.size());
}

namespace {

// Lets the wizard's back end open this dialog and the save dialogs through an interface, without
// depending on their classes.
class Wizarddialoghooks : public Tsyswizardhooks {
public:
    // The session's current stave becomes the cursor stave, from which the dialog takes the size
    // of the system to be replaced.
    std::unique_ptr<TSysWizform> createform(Tscore &score, const Tsession &session) override
    {
        return std::make_unique<TSysWizdialog>(score, session.currentstave);
    }
    void savetemplate(Tdocument &doc, const Tsession &session, uint16_t s) override
    {
        savetemplatedialog(doc.score, session, doc.path, s);
    }
    void savescore(Tdocument &doc, const Tsession &session, uint16_t first, uint16_t last) override
    {
        savescoredialog(doc, session, doc.path, first, last, false);
    }
};

} // namespace

// Has to run before the wizard is first wanted. The hooks are static because their address is
// handed over and must stay valid after this function returns.
void installsystemwizarddialog()
{
    static Wizarddialoghooks hooks;
    installsyswizardhooks(&hooks);
}

} // namespace sv
