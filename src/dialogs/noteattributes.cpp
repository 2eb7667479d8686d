/*
 * Shows the common attributes of the selected notes on seven tabs and holds the user's choices as
 * codes to be read back. The constructor builds the pages, connects the handlers and then runs
 * fillfromselection(), which reads the score and passes the values to the setters. Several setters
 * run the matching click handler, so dependent controls follow whether a value comes from code or
 * from the user; the order of filling matters for that reason. On the first showing,
 * FormActivate() records the starting values. Percussion sounds are edited in the form's own copy
 * of the stave's map.
 */
#include "dialogs/noteattributes.h"

#include "model/noteselection.h"
#include "model/pitch.h"
#include "model/selection.h"
#include "model/tristate.h"
#include "operations/textstorage.h"
#include "playback/ui/percmapform.h"
#include "services/library1.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace sv {

// One callback shared by all forms of this type, empty until other code assigns it; the Hear
// button does nothing while it is empty.
std::function<void(uint8_t)> TNoteAttForm::hear;

namespace {

// Positions -5 to 7 give thirteen columns in percmap: subtracting the lowest turns -5 into column
// 0 and 7 into column 12.
constexpr int lowestpercussion = -5, highestpercussion = 7;

// The order of the items matters: many setters and getters use an item's index as the attribute's
// code, so an item inserted in the middle would shift the codes after it.
TRadioGroup *radiogroup(const QString &caption, const char *name, std::initializer_list<const char *> items,
                        int columns, QWidget *parent)
{
    auto *g = new TRadioGroup(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    for (const char *item : items) g->additem(QString::fromUtf8(item));
    g->setcolumns(columns);
    return g;
}

// The two numbers of a typed ratio; false when either is missing or not a number.
bool rationumbers(const QString &text, int &a, int &b)
{
    // Either a colon or a slash parts the numbers, and spaces around them are dropped: " 3 / 2 "
    // gives 3 and 2. A lone "3" or "3:2:1" has the wrong number of parts and leaves a and b
    // untouched.
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[:/]")));
    if (parts.size() != 2) return false;
    bool oka = false, okb = false;
    a = parts[0].trimmed().toInt(&oka);
    b = parts[1].trimmed().toInt(&okb);
    return oka && okb;
}

// The first number sits in the low byte and the second in the high byte: 0x0203 becomes "3:2". A
// high byte of zero cannot be a ratio and is shown as 1:1.
QString ratiostring(uint16_t ratio)
{
    if ((ratio >> 8) == 0) return QStringLiteral("1:1");
    return QStringLiteral("%1:%2").arg(ratio & 0xFF).arg(ratio >> 8);
}

bool inpercussionrange(int32_t p) { return p >= lowestpercussion && p <= highestpercussion; }

} // namespace

// Three ratios have names of their own; the rest are spelled out from both numbers. 0x0203 unpacks
// to 3 and 2 and gives the triplets text.
std::string rationame(uint16_t ratio)
{
    const int a = ratio & 0xFF, b = ratio >> 8;
    if (a == 3 && b == 2) return loadstr(msgtriplets);
    if (a == 5 && b == 4) return loadstr(msgquintuplets);
    if (a == 2 && b == 3) return loadstr(msgduplets);
    return std::to_string(a) + loadstr(msgintimeof) + std::to_string(b);
}



TNoteAttForm::TNoteAttForm(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(oknote, score, session, parent)
{
    setObjectName(QStringLiteral("NoteAttForm"));
    setWindowTitle(QStringLiteral("Note Attributes"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    setFont(f);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The active tab's caption in bold.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    // Every tab in sight: the form grows to hold them.
    PageControl1->setUsesScrollButtons(false);
    // The captions stand in the order of the page constants, which index pages[] below and pick
    // tabs by number later. Moving one without the other would build a page under the wrong
    // caption.
    const char *captions[] = {"&Standard", "&Beams", "&Accents", "Stem &Length", "Note &Head", "&Tremolos",
                              "Percussion"};
    QWidget *pages[7];
    for (int i = 0; i < 7; ++i) {
        pages[i] = new QWidget(PageControl1);
        PageControl1->addTab(pages[i], QString::fromUtf8(captions[i]));
    }
    buildstandard(pages[pgstandard]);
    buildbeams(pages[pgbeams]);
    buildaccents(pages[pgaccents]);
    buildstemlength(pages[pgstemlength]);
    buildnotehead(pages[pgnotehead]);
    buildtremolos(pages[pgtremolos]);
    buildpercussion(pages[pgpercussion]);

    bbOK = new QPushButton(QStringLiteral("O&K"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    makeexplainbutton(QStringLiteral("Press this button twice for help"));
    makeguidebutton(QStringLiteral("Read the notation guide on notes"));
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {bbOK, bbCancel, bbExplain, bbGuide}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto *main = new QHBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addLayout(buttons);
    resize(588, 449);

    // A choice made with the arrow keys is a click as much as one made with
    // the mouse; the setter blocks this so that filling runs no handler.
    connect(lbduration, &QListWidget::itemClicked, this, [this] { lbdurationClick(); });
    connect(lbduration, &QListWidget::currentRowChanged, this, [this] { lbdurationClick(); });
    connect(rgBeamed, &TRadioGroup::itemclicked, this, [this] { rgBeamedClick(); });
    connect(rgTie, &TRadioGroup::itemclicked, this, [this] { rgTieClick(); });
    connect(rgSlur, &TRadioGroup::itemclicked, this, [this] { rgSlurClick(); });
    connect(rgAccent, &TRadioGroup::itemclicked, this, [this] { rgAccentClick(); });
    connect(rgStaccato, &TRadioGroup::itemclicked, this, [this] { rgStaccatoClick(); });
    connect(rgHead, &TRadioGroup::itemclicked, this, [this] { rgHeadClick(); });
    connect(rgbeamtrem, &TRadioGroup::itemclicked, this, [this] { rgbeamtremClick(); });
    connect(rgStemtrem, &TRadioGroup::itemclicked, this, [this] { rgStemtremClick(); });
    connect(selengthinc, &QSpinBox::valueChanged, this, [this] { selengthincChange(); });
    connect(cbnostemlenchange, &QCheckBox::clicked, this, [this] { cbnostemlenchangeClick(); });
    connect(cbdurationmod, &QCheckBox::clicked, this, [this] { cbdurationmodClick(); });
    connect(butmaketripet, &QPushButton::clicked, this, [this] { butmaketripetClick(); });
    connect(edDurationMod, &QLineEdit::textEdited, this, [this] { edDurationModChange(); });
    connect(butpercchange, &QPushButton::clicked, this, [this] { butpercchangeClick(); });
    connect(bbHearPerc, &QPushButton::clicked, this, [this] { bbHearPercClick(); });
    // The head shape may have been altered on another tab since the last visit, so the percussion
    // page is worked out anew each time it is opened.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pgpercussion) showpercussionpage();
    });

    // Must come last: the setters reach across controls, as setaccent() does with the sound group,
    // so all the pages have to exist by now.
    fillfromselection();
}

void TNoteAttForm::buildstandard(QWidget *page)
{
    lbduration = new QListWidget(page);
    lbduration->setObjectName(QStringLiteral("lbduration"));
    auto *durationlabel = new QLabel(QStringLiteral("&Duration"), page);
    durationlabel->setBuddy(lbduration);
    // Items 0 to 2 are the stem codes themselves; the last item stands for code 4, and code 3 has
    // no item.
    rgstem = radiogroup(QStringLiteral(" Ste&m "), "rgstem", {"Up", "Down", "None", "No change"}, 1, page);
    rgDots = radiogroup(QStringLiteral(" Dots "), "rgDots", {"&0", "&1", "&2", "&3", "No change"}, 1, page);
    rgTie = radiogroup(QStringLiteral(" Tie to pre&vious "), "rgTie", {"No tie", "Overhand", "Underhand", "No change"},
                       1, page);
    gbsize = new QGroupBox(QStringLiteral(" Si&ze "), page);
    gbsize->setObjectName(QStringLiteral("gbsize"));
    rbNormalsize = new QRadioButton(QStringLiteral("Normal"), gbsize);
    rbsmallsize = new QRadioButton(QStringLiteral("Small"), gbsize);
    rbacciacc = new QRadioButton(QStringLiteral("Acciaccatura"), gbsize);
    rbsizenochange = new QRadioButton(QStringLiteral("No Change"), gbsize);
    rbNormalsize->setObjectName(QStringLiteral("rbNormalsize"));
    rbsmallsize->setObjectName(QStringLiteral("rbsmallsize"));
    rbacciacc->setObjectName(QStringLiteral("rbacciacc"));
    rbsizenochange->setObjectName(QStringLiteral("rbsizenochange"));
    auto *sizes = new QVBoxLayout(gbsize);
    for (QRadioButton *b : {rbNormalsize, rbsmallsize, rbacciacc, rbsizenochange}) sizes->addWidget(b);
    rgSlur = radiogroup(QStringLiteral(" Sl&ur to previous "), "rgSlur", {"No Slur", "Overhand", "Underhand", "No change"},
                        1, page);
    rgFlattie = radiogroup(QStringLiteral(" Flat tie/curve "), "rgFlattie", {"Yes", "No", "No change"}, 1, page);
    rgdottie = radiogroup(QStringLiteral(" Dotted Tie/Slur "), "rgdottie", {"Yes", "No", "No change"}, 1, page);

    gbdurationmod = new QGroupBox(QStringLiteral(" Modify note duration "), page);
    gbdurationmod->setObjectName(QStringLiteral("gbdurationmod"));
    cbdurationmod = new QCheckBox(QStringLiteral("Modif&y"), gbdurationmod);
    cbdurationmod->setObjectName(QStringLiteral("cbdurationmod"));
    edDurationMod = new QLineEdit(QStringLiteral("1:1"), gbdurationmod);
    edDurationMod->setObjectName(QStringLiteral("edDurationMod"));
    labdurationmod = new QLabel(QStringLiteral("No Modi&fication"), gbdurationmod);
    labdurationmod->setObjectName(QStringLiteral("labdurationmod"));
    labdurationmod->setBuddy(edDurationMod);
    butmaketripet = new QPushButton(QStringLiteral("&3"), gbdurationmod);
    butmaketripet->setObjectName(QStringLiteral("butmaketripet"));
    auto *mod = new QGridLayout(gbdurationmod);
    mod->addWidget(cbdurationmod, 0, 0);
    mod->addWidget(butmaketripet, 0, 1);
    mod->addWidget(labdurationmod, 1, 0, 1, 2);
    mod->addWidget(edDurationMod, 2, 0, 1, 2);
    mod->setRowStretch(3, 1);

    auto *grid = new QGridLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(durationlabel);
    left->addWidget(lbduration, 1);
    grid->addLayout(left, 0, 0, 2, 1);
    grid->addWidget(rgstem, 2, 0);
    grid->addWidget(rgDots, 3, 0);
    grid->addWidget(rgTie, 0, 1);
    grid->addWidget(gbsize, 1, 1);
    grid->addWidget(rgSlur, 2, 1);
    grid->addWidget(rgFlattie, 0, 2);
    grid->addWidget(rgdottie, 1, 2);
    grid->addWidget(gbdurationmod, 2, 2, 2, 1);
}

void TNoteAttForm::buildbeams(QWidget *page)
{
    rgBeamed = radiogroup(QStringLiteral(" Beams "), "rgBeamed", {"Not beame&d", "Beam bac&k/together", "N&o change"}, 1,
                          page);
    gbspecialbeams = new QGroupBox(QStringLiteral(" Special Beams "), page);
    gbspecialbeams->setObjectName(QStringLiteral("gbspecialbeams"));
    rgprinbeam = radiogroup(QStringLiteral(" Principal Beam only "), "rgprinbeam",
                            {"No&rmal", "&Principal beam only", "&No change"}, 1, gbspecialbeams);
    rgFlatbeam = radiogroup(QStringLiteral(" Angle of beam "), "rgFlatbeam", {"Allo&w angled", "&Force Flat", "No chan&ge"},
                            1, gbspecialbeams);
    auto *special = new QHBoxLayout(gbspecialbeams);
    special->addWidget(rgprinbeam);
    special->addWidget(rgFlatbeam);
    auto *box = new QVBoxLayout(page);
    box->addWidget(rgBeamed);
    box->addWidget(gbspecialbeams);
    box->addStretch(1);
}

void TNoteAttForm::buildaccents(QWidget *page)
{
    rgStaccato = radiogroup(QStringLiteral(" Sta&ccato "), "rgStaccato",
                            {"Non&e", "D&ot (head)", "' (&head)", "Dot (&tail)", "' (ta&il)", "No chan&ge"}, 2, page);
    rgAccent = radiogroup(QStringLiteral(" Note Acc&ent "), "rgAccent",
                          {"&None", "Ten&uto", ">", "&Marcato", "Tenuto at tail", "> at tail", "Marcato at tail",
                           "No chang&e"},
                          2, page);
    rgSound = radiogroup(QStringLiteral(" Sound "), "rgSound", {"Normal", "Legato", "No change"}, 3, page);
    auto *box = new QVBoxLayout(page);
    box->addWidget(rgStaccato);
    box->addWidget(rgAccent);
    box->addWidget(rgSound);
    box->addStretch(1);
}

void TNoteAttForm::buildstemlength(QWidget *page)
{
    rgautoshorten = radiogroup(QStringLiteral(" Autoshorten Stems "), "rgautoshorten", {"&Yes", "&No", "N&o change"}, 1,
                               page);
    gbstemlength = new QGroupBox(QStringLiteral(" Stem Length Adjust "), page);
    gbstemlength->setObjectName(QStringLiteral("gbstemlength"));
    selengthinc = new QSpinBox(gbstemlength);
    selengthinc->setObjectName(QStringLiteral("selengthinc"));
    selengthinc->setRange(-3, 99);
    selengthinc->setValue(0);
    selengthinc->setEnabled(false);
    auto *amount = new QLabel(QStringLiteral("A&mount"), gbstemlength);
    amount->setBuddy(selengthinc);
    cbnostemlenchange = new QCheckBox(QStringLiteral("No chan&ge"), gbstemlength);
    cbnostemlenchange->setObjectName(QStringLiteral("cbnostemlenchange"));
    // Ticked together with the disabled, zero amount: the same state that
    // setstemlength(numbernochange) produces.
    cbnostemlenchange->setChecked(true);
    auto *grid = new QGridLayout(gbstemlength);
    grid->addWidget(amount, 0, 0);
    grid->addWidget(selengthinc, 0, 1);
    grid->addWidget(cbnostemlenchange, 1, 0, 1, 2);
    auto *box = new QVBoxLayout(page);
    box->addWidget(rgautoshorten);
    box->addWidget(gbstemlength);
    box->addStretch(1);
}

void TNoteAttForm::buildnotehead(QWidget *page)
{
    // An item's index is the head code, 0 to 11. rgHeadClick() relies on the shapes with a colour
    // choice starting at item 6, and headshape() on No change being last.
    rgHead = radiogroup(QStringLiteral(" Head Style "), "rgHead",
                        {"&Normal", "&X", "&Diamond", "&White", "N&o head", "Slash", "&Circle", "S&quare", "X &in Circle",
                         "T&riangle", "&Upside down triangle", "Black Diamond", "No chan&ge"},
                        2, page);
    rgfwh = radiogroup(QStringLiteral("H&ead colour "), "rgfwh", {"By note length", "Always white", "No change"}, 3, page);
    auto *box = new QVBoxLayout(page);
    box->addWidget(rgHead);
    box->addWidget(rgfwh);
    box->addStretch(1);
}

void TNoteAttForm::buildtremolos(QWidget *page)
{
    // Only the note names change with the language. Both lists have four items in the same order,
    // so the count stays item index + 1.
    const bool american = language == 1;
    gbbeamtrem = new QGroupBox(QStringLiteral(" Beam Tremolos (between 2 notes) "), page);
    gbbeamtrem->setObjectName(QStringLiteral("gbbeamtrem"));
    rgbeamtrem = radiogroup(QStringLiteral(" Tremolo "), "rgbeamtrem", {"&No", "B&eam tremulo", "N&o change"}, 1,
                            gbbeamtrem);
    rgbeamtremcount = american ? radiogroup(QStringLiteral(" Number of beams "), "rgbeamtremcount",
                                            {"&1  8th notes", "&2  16th notes", "&3  32nd notes", "&4  64th notes"}, 1,
                                            gbbeamtrem)
                               : radiogroup(QStringLiteral(" Number of beams "), "rgbeamtremcount",
                                            {"&1 (Quaver)", "&2 (Semiquaver)", "&3 (Demisemiquaver)",
                                             "&4 (Hemidemisemiquaver)"},
                                            1, gbbeamtrem);
    auto *beam = new QHBoxLayout(gbbeamtrem);
    beam->addWidget(rgbeamtrem);
    beam->addWidget(rgbeamtremcount);
    gbstemtrem = new QGroupBox(QStringLiteral(" Single Note  "), page);
    gbstemtrem->setObjectName(QStringLiteral("gbstemtrem"));
    rgStemtrem = radiogroup(QStringLiteral(" T&remolo "), "rgStemtrem", {"No", "Single Note", "No change"}, 1,
                            gbstemtrem);
    rgStemtremcount = american ? radiogroup(QStringLiteral(" Number o&f beams "), "rgStemtremcount",
                                            {"1  &8th notes", "2  1&6th notes", "3  &32nd notes", "4  64th notes"}, 1,
                                            gbstemtrem)
                               : radiogroup(QStringLiteral(" Number o&f beams "), "rgStemtremcount",
                                            {"1 (Quaver)", "2 (Semiquaver)", "3 (Demisemiquaver)",
                                             "4 (Hemidemisemiquaver)"},
                                            1, gbstemtrem);
    auto *stem = new QHBoxLayout(gbstemtrem);
    stem->addWidget(rgStemtrem);
    stem->addWidget(rgStemtremcount);
    auto *box = new QVBoxLayout(page);
    box->addWidget(gbbeamtrem);
    box->addWidget(gbstemtrem);
    box->addStretch(1);
}

void TNoteAttForm::buildpercussion(QWidget *page)
{
    gbPercussion = new QGroupBox(QStringLiteral(" Percussion Definition "), page);
    gbPercussion->setObjectName(QStringLiteral("gbPercussion"));
    auto *label = new QLabel(QStringLiteral("This \"pitch\" and note head currently set to"), gbPercussion);
    edPercname = new QLineEdit(QStringLiteral("Not defined"), gbPercussion);
    edPercname->setObjectName(QStringLiteral("edPercname"));
    edPercname->setReadOnly(true);
    butpercchange = new QPushButton(QStringLiteral("Change"), gbPercussion);
    butpercchange->setObjectName(QStringLiteral("butpercchange"));
    bbHearPerc = new QPushButton(QStringLiteral("Hear"), gbPercussion);
    bbHearPerc->setObjectName(QStringLiteral("bbHearPerc"));
    auto *grid = new QGridLayout(gbPercussion);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(edPercname, 1, 0, 1, 2);
    grid->addWidget(butpercchange, 2, 0);
    grid->addWidget(bbHearPerc, 2, 1);
    labbadpitch = new QLabel(page);
    labbadnotehead = new QLabel(QString::fromStdString(loadstr(msgbadnotehead)), page);
    labbadpitch->setObjectName(QStringLiteral("labbadpitch"));
    labbadnotehead->setObjectName(QStringLiteral("labbadnotehead"));
    for (QLabel *l : {labbadpitch, labbadnotehead}) {
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
        l->setVisible(false);
    }
    auto *box = new QVBoxLayout(page);
    box->addWidget(gbPercussion);
    box->addWidget(labbadpitch);
    box->addWidget(labbadnotehead);
    box->addStretch(1);
}

// Selection entries are counted from 1. Several setters alter other groups as a side effect, so
// sound and autoshorten are filled after the groups that touch them. Rests take a short path that
// leaves the note-only groups as they were built.
void TNoteAttForm::fillfromselection()
{
    {
        // clear() changes the current row, which would run lbdurationClick() on a list that is not
        // filled yet.
        const QSignalBlocker quiet(lbduration);
        lbduration->clear();
        // Rows 0 to 7 are durations and row 8 is the entry for no change, matching what duration()
        // returns.
        for (uint8_t d = 0; d <= 8; ++d) lbduration->addItem(toqstring(termduration(d)));
    }
    // Head colour starts hidden; setheadshape() reveals it through rgHeadClick() when the head
    // allows a choice.
    rgfwh->setitemindex(0);
    rgfwh->setVisible(false);
    rgfwh->setEnabled(false);

    setduration(commonduration(score(), session()));
    setstem(commonstem(score(), session()));
    setdots(commondots(score(), session()));
    const uint8_t size = commonnotesize(score(), session());
    setnotesize(size);
    // No Change can be picked only where it is the present state of several notes; sizes that
    // agree, or a single note, leave it greyed.
    rbsizenochange->setEnabled(size == sizenochange && session().selectioncount > 1);

    Tobjectrecord first;
    const bool havefirst = getselectedobject(score(), session(), 1, first);
    if (havefirst && session().selectioncount >= 1) {
        const Tselectionentry &e = session().selection[1];
        if (e.stave <= score().stavecount && score().staves[e.stave]) {
            // A copy, so sounds chosen in the form change percmap here and leave the stave's own
            // map as it was.
            std::memcpy(percmap, score().staves[e.stave]->percmap, sizeof percmap);
            firstnotestavetype = score().staves[e.stave]->stype;
        }
    }

    // With nothing but rests selected, ties, slurs and the acciaccatura are greyed and five tabs
    // hidden; the setters for those note attributes are not run.
    if (allrests(score(), session())) {
        for (QWidget *w : {static_cast<QWidget *>(rgTie), static_cast<QWidget *>(rgSlur),
                           static_cast<QWidget *>(rgFlattie), static_cast<QWidget *>(rgdottie),
                           static_cast<QWidget *>(rbacciacc)})
            w->setEnabled(false);
        PageControl1->setCurrentIndex(pgstandard);
        for (int p : {pgbeams, pgaccents, pgstemlength, pgnotehead, pgtremolos}) PageControl1->setTabVisible(p, false);
    } else {
        if (havefirst && first.typ == oknote) percussionposition = first.note.p;
        setstemlength(commonstemlength(score(), session()));
        setheadshape(commonheadshape(score(), session()));
        setstaccato(commonstaccato(score(), session()));
        settie(commontie(score(), session()));
        setslur(commonslur(score(), session()));
        setaccent(commonaccent(score(), session()));
        setheadcolour(commonheadcolour(score(), session()));
        // Has to follow setstemlength(): putting a new number in the spin box runs
        // selengthincChange(), which chooses No here and would overwrite the stored setting. The
        // swap is there because this group lists Yes before No.
        setautoshorten(swapyesno(commonautoshorten(score(), session())));

        rgBeamed->setEnabled(canbeamselection(score(), session()));
        uint8_t beams = 0;
        if (session().selectioncount == 1) {
            beams = havefirst && first.typ == oknote && !first.note.rest && first.note.b_lf > 0 ? 1 : 0;
        } else if (session().selectioncount >= 2) {
            // For several notes each neighbouring pair is tested. With three notes the pairs are
            // 1-2 and 2-3; if the first is beamed and the second is not, the group shows No
            // change. The bound on i keeps i + 1 inside the selection array.
            auto pairbeamed = [this](int32_t i) {
                const Tselectionentry &a = session().selection[size_t(i)], &b = session().selection[size_t(i + 1)];
                return isbeamedback(score(), a.stave, a.object, b.stave, b.object);
            };
            beams = pairbeamed(1) ? 1 : 0;
            for (int32_t i = 2; i < session().selectioncount && i + 1 < int32_t(session().selection.size()); ++i)
                if ((pairbeamed(i) ? 1 : 0) != beams) {
                    beams = tristatenochange;
                    break;
                }
        }
        setbeamed(beams);
        // The single-note tremolo first: a beam tremolo shown then locks it.
        fillstemtremolo();
        fillbeamtremolo();
        fillprincipalbeam();

        // In tieatt, the bit of value 4 means flat and the bit of value 1 dotted, so the two are
        // filled separately.
        fillattribute<uint8_t>(score(), session(), [](const Tobjectrecord &o) { return booltotristate(o.note.tieatt & 4); },
                               [this](uint8_t v) { setflattie(v); }, [this] { return flattie(); }, tristatenochange);
        fillattribute<uint8_t>(score(), session(), [](const Tobjectrecord &o) { return booltotristate(o.note.tieatt & 1); },
                               [this](uint8_t v) { setdottedtie(v); }, [this] { return dottedtie(); },
                               tristatenochange);
        // Filled after accent and staccato, whose setters can force the sound to Legato or Normal;
        // here the stored legato flag has the last word.
        fillattribute<uint8_t>(score(), session(), [](const Tobjectrecord &o) { return uint8_t(o.note.legato ? 1 : 0); },
                               [this](uint8_t v) { setsound(v); }, [this] { return sound(); }, 2);
        rgBeamed->setTitle(session().selectioncount == 1 ? QStringLiteral(" Beam to previous ")
                                               : QStringLiteral(" Beam together "));
        PageControl1->setCurrentIndex(pgstandard);
    }

    // The tuplet ratio shown when every selected note has it.
    bool same = havefirst && first.typ == oknote;
    Tobjectrecord o;
    // Compares each further note's ratio with the first; entries that are not notes are skipped,
    // and the first difference ends the loop.
    for (int32_t i = 2; same && i <= session().selectioncount; ++i)
        if (getselectedobject(score(), session(), i, o) && o.typ == oknote && !sameratio(first.note.dm, o.note.dm)) same = false;
    // "Various" is not a ratio, so ratiovalid() is false while it stands, and cbdurationmodClick()
    // clears it when the user ticks Modify.
    edDurationMod->setText(same ? ratiostring(first.note.dm) : QStringLiteral("Various"));
    setmodifyduration(false);

    std::string text = loadstr(msgbadpitch);
    const std::string words[4] = {std::to_string(-lowestpercussion), std::to_string(highestpercussion),
                                  termcentre(), termstave()};
    // Each word replaces the first remaining % and the character after it, so the words go in by
    // order of appearance: 5, 7, then the two terms. The lower limit was made positive beforehand,
    // -5 becoming 5.
    for (const std::string &w : words)
        if (const size_t at = text.find('%'); at != std::string::npos) text.replace(at, 2, w);
    labbadpitch->setText(toqstring(text));
}

// One note for which beamlinkednote() is false is enough to grey the group, and nothing is read
// then. Otherwise, if the notes agree on 0 or 1, the No change item is removed because there is no
// mixed state to keep.
void TNoteAttForm::fillprincipalbeam()
{
    for (int32_t i = 1; i <= session().selectioncount && i < int32_t(session().selection.size()); ++i) {
        const Tselectionentry &e = session().selection[size_t(i)];
        if (!beamlinkednote(score(), e.stave, e.object)) {
            rgprinbeam->setEnabled(false);
            return;
        }
    }
    fillattribute<uint8_t>(score(), session(), [](const Tobjectrecord &o) { return uint8_t(o.note.singleb ? 1 : 0); },
                           [this](uint8_t v) { setgroupchoice(*rgprinbeam, v, tristatenochange); },
                           [this] { return uint8_t(groupchoice(*rgprinbeam, tristatenochange)); }, tristatenochange);
    if (groupchoice(*rgprinbeam, tristatenochange) <= 1) removenochangeitem(*rgprinbeam);
}

// Decides whether a tremolo between two notes is possible and shows it. One selected note
// qualifies if it lies in a two-note beam; two qualify if they form such a beam already, or if
// they have equal d and s but different x. With two notes the values come from the second. Any
// other number turns the group off.
void TNoteAttForm::fillbeamtremolo()
{
    Tobjectrecord a, b;
    if (session().selectioncount == 1) {
        const Tselectionentry &e = session().selection[1];
        const bool allowed = intwonotebeam(score(), e.stave, e.object);
        setbeamtremoloallowed(allowed);
        if (allowed && getselectedobject(score(), session(), 1, a)) {
            setbeamtremolo(a.note.btrem ? 1 : 0);
            setbeamtremolocount(a.note.btrem ? a.note.tbars : 0);
        }
    } else if (session().selectioncount == 2 && getselectedobject(score(), session(), 1, a) && getselectedobject(score(), session(), 2, b)) {
        const Tselectionentry &e1 = session().selection[1], &e2 = session().selection[2];
        if (formtwonotebeam(score(), e1.stave, e1.object, e2.stave, e2.object)) {
            setbeamtremoloallowed(true);
            setbeamtremolo(b.note.tbars != 0 ? 1 : 0);
            setbeamtremolocount(b.note.tbars);
            // The bar count is being shown as a beam tremolo here, so the single-note group is
            // emptied to keep it from appearing twice.
            setstemtremolo(0);
            setstemtremolocount(0);
        } else {
            const bool allowed = a.typ == oknote && b.typ == oknote && a.note.d == b.note.d && a.note.s == b.note.s &&
                                 a.x != b.x;
            setbeamtremoloallowed(allowed);
            if (allowed) {
                setbeamtremolo(b.note.btrem ? 1 : 0);
                setbeamtremolocount(b.note.btrem ? b.note.tbars : 0);
            }
        }
    } else {
        setbeamtremoloallowed(false);
    }
}

// The first note gives the starting values and the others can only undo them. Two notes with 3 and
// 2 bars, both with strem set, keep Single Note chosen but end with no count.
void TNoteAttForm::fillstemtremolo()
{
    // Enabled before any value is set: stemtremolo() reads as 0 while the group is disabled, and
    // rgStemtremClick() would then wipe the count.
    gbstemtrem->setEnabled(true);
    rgStemtrem->setEnabled(true);
    Tobjectrecord o;
    if (!getselectedobject(score(), session(), 1, o) || o.typ != oknote) return;
    const bool strem = o.note.strem;
    const uint8_t bars = o.note.tbars;
    setstemtremolo(strem ? 1 : 0);
    setstemtremolocount(strem ? bars : 0);
    bool stremdiffers = false, barsdiffer = false;
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != oknote) continue;
        if (!stremdiffers && o.note.strem != strem) {
            stremdiffers = true;
            setstemtremolo(tristatenochange);
            setstemtremolocount(0);
        }
        if (!barsdiffer && o.note.tbars != stemtremolocount()) {
            barsdiffer = true;
            setstemtremolocount(0);
        }
    }
    rgStemtremcount->setEnabled(rgStemtrem->itemindex() == 1);
}

// ---- Accessors

uint8_t TNoteAttForm::duration() const
{
    // Row 8 and an empty choice both read as 8, no change.
    const int row = lbduration->currentRow();
    return row >= 0 && row <= 7 ? uint8_t(row) : uint8_t(8);
}

void TNoteAttForm::setduration(uint8_t value)
{
    // Without the blocker the row change would run lbdurationClick() and so alter the size and
    // beam controls during filling.
    const QSignalBlocker quiet(lbduration);
    if (value <= 8) lbduration->setCurrentRow(value);
}

uint8_t TNoteAttForm::stem() const { return uint8_t(groupchoice(*rgstem, 4)); }

void TNoteAttForm::setstem(uint8_t value)
{
    // Code 3 clears the group, leaving no item chosen; codes above 4 are ignored.
    if (value == 4) rgstem->setitemindex(nochangeitem(*rgstem));
    else if (value <= 2) rgstem->setitemindex(value);
    else if (value == 3) rgstem->setitemindex(-1);
}

int32_t TNoteAttForm::dots() const
{
    const int i = rgDots->itemindex();
    // No choice and No change both give -1, while 0 dots is a real answer.
    return i < 0 || i == nochangeitem(*rgDots) ? -1 : i;
}

void TNoteAttForm::setdots(int32_t value)
{
    if (value == -1) rgDots->setitemindex(nochangeitem(*rgDots));
    else if (value >= 0 && value <= 3) rgDots->setitemindex(value);
}

int32_t TNoteAttForm::stemlength() const
{
    return cbnostemlenchange->isChecked() ? numbernochange : selengthinc->value();
}

// Amount and tick are set together, since the check box's clicked signal does not fire from code
// and cbnostemlenchangeClick() will not run.
void TNoteAttForm::setstemlength(int32_t value)
{
    if (value == numbernochange) {
        cbnostemlenchange->setChecked(true);
        selengthinc->setValue(0);
        selengthinc->setEnabled(false);
    } else {
        cbnostemlenchange->setChecked(false);
        selengthinc->setEnabled(true);
        selengthinc->setValue(value);
    }
}

// 15 means no change. The last item is checked by caption and not only by place, because once No
// change has been removed the last item, 11, is a real shape.
uint8_t TNoteAttForm::headshape() const
{
    const int i = rgHead->itemindex();
    if (i < 0) return 15;
    if (i == rgHead->itemcount() - 1 && isnochangecaption(fromqstring(rgHead->itemcaption(i)))) return 15;
    return uint8_t(i);
}

void TNoteAttForm::setheadshape(uint8_t value)
{
    if (value == 15) rgHead->setitemindex(nochangeitem(*rgHead));
    else if (value < rgHead->itemcount() && value != nochangeitem(*rgHead)) rgHead->setitemindex(value);
    rgHeadClick();
}

uint8_t TNoteAttForm::accent() const { return uint8_t(groupchoice(*rgAccent, 7)); }

// Running the handler lets a tenuto, code 1 or 4, switch the sound to Legato as a click would.
void TNoteAttForm::setaccent(uint8_t value)
{
    setgroupchoice(*rgAccent, value, 7);
    rgAccentClick();
}

uint8_t TNoteAttForm::staccato() const { return uint8_t(groupchoice(*rgStaccato, 5)); }

void TNoteAttForm::setstaccato(uint8_t value)
{
    setgroupchoice(*rgStaccato, value, 5);
    rgStaccatoClick();
}

// Codes are 0 normal, 1 small and 5 acciaccatura; sizenochange comes back when none of those is
// checked.
uint8_t TNoteAttForm::notesize() const
{
    if (rbNormalsize->isChecked()) return 0;
    if (rbsmallsize->isChecked()) return 1;
    if (rbacciacc->isChecked()) return 5;
    return sizenochange;
}

// A code other than 0, 1 or 5 lands on No Change.
void TNoteAttForm::setnotesize(uint8_t value)
{
    (value == 0 ? rbNormalsize : value == 1 ? rbsmallsize : value == 5 ? rbacciacc : rbsizenochange)->setChecked(true);
}

uint8_t TNoteAttForm::sound() const { return uint8_t(groupchoice(*rgSound, 2)); }
void TNoteAttForm::setsound(uint8_t value) { setgroupchoice(*rgSound, value, 2); }
uint8_t TNoteAttForm::autoshorten() const { return uint8_t(groupchoice(*rgautoshorten, 2)); }
void TNoteAttForm::setautoshorten(uint8_t value) { setgroupchoice(*rgautoshorten, value, 2); }
uint8_t TNoteAttForm::tie() const { return uint8_t(groupchoice(*rgTie, 3)); }

void TNoteAttForm::settie(uint8_t value)
{
    setgroupchoice(*rgTie, value, 3);
    rgTieClick();
}

uint8_t TNoteAttForm::slur() const { return uint8_t(groupchoice(*rgSlur, 3)); }

void TNoteAttForm::setslur(uint8_t value)
{
    setgroupchoice(*rgSlur, value, 3);
    rgSlurClick();
}

uint8_t TNoteAttForm::flattie() const { return tristatechoice(*rgFlattie); }
void TNoteAttForm::setflattie(uint8_t value) { settristatechoice(*rgFlattie, value); }
uint8_t TNoteAttForm::dottedtie() const { return tristatechoice(*rgdottie); }
void TNoteAttForm::setdottedtie(uint8_t value) { settristatechoice(*rgdottie, value); }
uint8_t TNoteAttForm::beamed() const { return uint8_t(groupchoice(*rgBeamed, 2)); }

void TNoteAttForm::setbeamed(uint8_t value)
{
    setgroupchoice(*rgBeamed, value, 2);
    rgBeamedClick();
}

// Not beamed answers 0 whatever the group shows, because the attribute has no meaning without a
// beam; beamangle() follows the same rule.
uint8_t TNoteAttForm::principalbeam() const
{
    return rgBeamed->itemindex() == 0 ? 0 : uint8_t(groupchoice(*rgprinbeam, 2));
}

void TNoteAttForm::setprincipalbeam(uint8_t value) { setgroupchoice(*rgprinbeam, value, 2); }

uint8_t TNoteAttForm::beamangle() const
{
    return rgBeamed->itemindex() == 0 ? 0 : uint8_t(groupchoice(*rgFlatbeam, 2));
}

void TNoteAttForm::setbeamangle(uint8_t value) { setgroupchoice(*rgFlatbeam, value, 2); }
uint8_t TNoteAttForm::headcolour() const { return uint8_t(groupchoice(*rgfwh, 2)); }
void TNoteAttForm::setheadcolour(uint8_t value) { setgroupchoice(*rgfwh, value, 2); }

// A disabled group counts as no tremolo, so a choice still visible in it is not returned.
uint8_t TNoteAttForm::stemtremolo() const
{
    return gbstemtrem->isEnabled() && rgStemtrem->isEnabled() ? uint8_t(groupchoice(*rgStemtrem, 2)) : 0;
}

void TNoteAttForm::setstemtremolo(uint8_t value)
{
    setgroupchoice(*rgStemtrem, value, 2);
    rgStemtremClick();
}

// Item 0 is one bar, so three bars are item 2. With nothing chosen the index is -1 and the count
// 0, and the setter turns 0 back into -1.
uint8_t TNoteAttForm::stemtremolocount() const { return uint8_t(rgStemtremcount->itemindex() + 1); }

void TNoteAttForm::setstemtremolocount(uint8_t value) { rgStemtremcount->setitemindex(int(value) - 1); }

uint8_t TNoteAttForm::beamtremolo() const
{
    return gbbeamtrem->isEnabled() ? uint8_t(groupchoice(*rgbeamtrem, 2)) : 0;
}

void TNoteAttForm::setbeamtremolo(uint8_t value)
{
    setgroupchoice(*rgbeamtrem, value, 2);
    rgbeamtremClick();
}

uint8_t TNoteAttForm::beamtremolocount() const { return uint8_t(rgbeamtremcount->itemindex() + 1); }

void TNoteAttForm::setbeamtremolocount(uint8_t value) { rgbeamtremcount->setitemindex(int(value) - 1); }

bool TNoteAttForm::modifyduration() const { return cbdurationmod->isChecked(); }

// setChecked() does not emit clicked, so cbdurationmodClick() will not run and the two fields are
// switched here.
void TNoteAttForm::setmodifyduration(bool value)
{
    cbdurationmod->setChecked(value);
    edDurationMod->setEnabled(value);
    labdurationmod->setEnabled(value);
}

uint16_t TNoteAttForm::ratio() const { return parseratio(fromqstring(edDurationMod->text())); }

bool TNoteAttForm::ratiovalid() const
{
    // Each number must be 1 to 127: "3:2" passes, "3:0" and "200:3" fail.
    int a = 0, b = 0;
    return rationumbers(edDurationMod->text(), a, b) && a >= 1 && a <= 127 && b >= 1 && b <= 127;
}

void TNoteAttForm::setratio(uint16_t value) { edDurationMod->setText(ratiostring(value)); }

bool TNoteAttForm::beamtremoloallowed() const { return gbbeamtrem->isEnabled(); }

// Turning it off also chooses No change and drops the count, yet beamtremolo() returns 0 then
// because it looks at the enabled state first.
void TNoteAttForm::setbeamtremoloallowed(bool value)
{
    for (QWidget *w : {static_cast<QWidget *>(gbbeamtrem), static_cast<QWidget *>(rgbeamtrem),
                       static_cast<QWidget *>(rgbeamtremcount)})
        w->setEnabled(value);
    if (!value) {
        rgbeamtrem->setitemindex(nochangeitem(*rgbeamtrem));
        rgbeamtremcount->setitemindex(-1);
    }
}

// Unlike the beam version this leaves the chosen values standing; stemtremolo() hides them while
// the group is off.
void TNoteAttForm::setstemtremoloallowed(bool value)
{
    for (QWidget *w : {static_cast<QWidget *>(gbstemtrem), static_cast<QWidget *>(rgStemtrem),
                       static_cast<QWidget *>(rgStemtremcount)})
        w->setEnabled(value);
}

bool TNoteAttForm::beamsallowed() const { return rgBeamed->isEnabled(); }

// The duration row limits the choice further: row 4 allows a flat beam but not a principal beam,
// which needs row 5 or more. With no row chosen both stay off.
void TNoteAttForm::setbeamsallowed(bool value)
{
    const int item = lbduration->currentRow();
    rgBeamed->setEnabled(value);
    rgprinbeam->setEnabled(value && item > 4);
    rgFlatbeam->setEnabled(value && item > 3);
}

void TNoteAttForm::setpercussionsound(uint8_t key)
{
    percussionkey = key;
    edPercname->setText(key == 0 ? QStringLiteral("Not defined") : toqstring(drumsoundname(key)));
}

// ---- Dependencies between the controls

void TNoteAttForm::lbdurationClick()
{
    // A mouse click can bring both the row change and the click signal, so this may run twice and
    // must give the same result each time. Rows 0 to 3 shut beams off and turn Acciaccatura into
    // Small; row 8, no change, leaves the beams as they are.
    const int item = lbduration->currentRow();
    rbacciacc->setEnabled(item == 4);
    if (item >= 0 && item <= 3 && rbacciacc->isChecked()) rbsmallsize->setChecked(true);
    if (item >= 0 && item <= 7) setbeamsallowed(item > 3);
}

void TNoteAttForm::rgBeamedClick() { rgFlatbeam->setEnabled(rgBeamed->itemindex() == 1); }

// Tie and slur to the previous note exclude each other. Only items 1 and 2 act, so resetting the
// other group to item 0 cannot bounce back, and No change on one side leaves the other alone.
void TNoteAttForm::rgTieClick()
{
    const int i = rgTie->itemindex();
    if (i == 1 || i == 2) rgSlur->setitemindex(0);
}

void TNoteAttForm::rgSlurClick()
{
    const int i = rgSlur->itemindex();
    if (i == 1 || i == 2) rgTie->setitemindex(0);
}

void TNoteAttForm::rgAccentClick()
{
    const int i = rgAccent->itemindex();
    if (i == 1 || i == 4) setsound(1);
}

void TNoteAttForm::rgStaccatoClick()
{
    // Any staccato mark, items 1 to 4, sets the sound to Normal; None and No change leave it.
    const int i = rgStaccato->itemindex();
    if (i >= 1 && i <= 4) setsound(0);
}

// Runs on changes made by code as well as by the user, since valueChanged fires for both.
void TNoteAttForm::selengthincChange() { rgautoshorten->setitemindex(1); }

void TNoteAttForm::cbnostemlenchangeClick()
{
    if (cbnostemlenchange->isChecked()) {
        selengthinc->setEnabled(false);
        selengthinc->setValue(0);
    } else {
        selengthinc->setEnabled(true);
        if (selengthinc->value() != 0) rgautoshorten->setitemindex(1);
    }
}

void TNoteAttForm::rgHeadClick()
{
    // Items 0 to 5 hide the colour choice. No change, at 12, counts as above 5, so mixed shapes
    // keep it open.
    const bool coloured = rgHead->itemindex() > 5;
    rgfwh->setVisible(coloured);
    rgfwh->setEnabled(coloured);
}

// A beam tremolo shuts out the single-note kind, whose group opens only when this one says No. No
// change also locks that group but keeps the bar count usable here, while No clears the count.
void TNoteAttForm::rgbeamtremClick()
{
    const int i = rgbeamtrem->itemindex();
    gbstemtrem->setEnabled(i == 0);
    rgbeamtremcount->setEnabled(i == 1 || i == 2);
    if (beamtremolo() == 0) rgbeamtremcount->setitemindex(-1);
}

void TNoteAttForm::rgStemtremClick()
{
    rgStemtremcount->setEnabled(rgStemtrem->itemindex() == 1);
    if (stemtremolo() == 0) rgStemtremcount->setitemindex(-1);
}

void TNoteAttForm::cbdurationmodClick()
{
    const bool on = cbdurationmod->isChecked();
    labdurationmod->setEnabled(on);
    edDurationMod->setEnabled(on);
    if (on && edDurationMod->text().trimmed().toUpper() == QStringLiteral("VARIOUS")) edDurationMod->clear();
}

void TNoteAttForm::butmaketripetClick()
{
    setmodifyduration(true);
    edDurationMod->setText(QStringLiteral("3:2"));
    // setText() does not emit textEdited, so the label is brought up to date by calling the
    // handler.
    edDurationModChange();
}

// Text that is not yet two numbers, such as "3:", falls back to defaultratio without a message, so
// typing is not interrupted; two numbers out of range, as in "3:200", bring up the error box. For
// "3:2", shown is 3 + 2 * 256 = 515 and the label names triplets. Equal halves, like 4:4, change
// nothing and are shown as no modification.
void TNoteAttForm::edDurationModChange()
{
    int a = 0, b = 0;
    uint16_t shown = defaultratio;
    if (rationumbers(edDurationMod->text(), a, b)) {
        if (a < 1 || a > 127 || b < 1 || b > 127) {
            showmessagebox(loadstr(msgbadratioheading), loadstr(msgbadratio), mterror, mbok);
        } else {
            shown = uint16_t(a | (b << 8));
        }
    }
    if ((shown & 0xFF) == (shown >> 8))
        labdurationmod->setText(toqstring(loadstr(msgnomodification)));
    else
        labdurationmod->setText(toqstring(loadstr(msgmodification) + rationame(shown)));
}

// 0 stands for no sound, and is also returned when the head or the position lies outside the map.
// Otherwise the head picks the row and the position the column; position 0 reads column 5.
uint8_t TNoteAttForm::mapkey() const
{
    const uint8_t head = headshape();
    if (head >= 16 || !inpercussionrange(percussionposition)) return 0;
    return percmap[head][percussionposition - lowestpercussion];
}

// Heads 0, 3 and 4 are refused unless the stave's type is 1; a position out of range is refused on
// any stave. Either case shows its own warning and disables the group. percussionchosen_ becomes
// true just by opening the page on a usable note, without a new sound being picked.
void TNoteAttForm::showpercussionpage()
{
    const uint8_t head = headshape();
    const bool badhead = firstnotestavetype != 1 && (head == 0 || head == 3 || head == 4);
    const bool badpitch = !inpercussionrange(percussionposition);
    labbadnotehead->setVisible(badhead);
    labbadpitch->setVisible(badpitch);
    gbPercussion->setEnabled(!badhead && !badpitch);
    percussionchosen_ = gbPercussion->isEnabled();
    percussionhead = head;
    setpercussionsound(mapkey());
    // setpercussionsound() has just written a name, which must not stand beside a warning.
    if (!gbPercussion->isEnabled()) edPercname->clear();
}

void TNoteAttForm::butpercchangeClick()
{
    TPercmapform chooser(this);
    chooser.selectsound(percussionkey);
    // Cancelling leaves the key, the map and the chosen flag as they were.
    if (chooser.exec() != QDialog::Accepted) return;
    setpercussionsound(chooser.chosensound());
    percussionchosen_ = true;
    const uint8_t head = headshape();
    percussionhead = head;
    // Stored in the form's map too, so that mapkey() finds the new sound when the page is opened
    // again.
    if (head < 16 && inpercussionrange(percussionposition))
        percmap[head][percussionposition - lowestpercussion] = percussionkey;
}

void TNoteAttForm::bbHearPercClick()
{
    if (percussionkey != 0 && hear) hear(percussionkey);
}

// Runs once filling is done, so the initial values describe the selection before the user touches
// anything; a later comparison with them can tell what changed.
void TNoteAttForm::FormActivate()
{
    dropnochangeitems();
    initialbeamed = beamed();
    initialpercussionkey = mapkey();
    percussionkey = initialpercussionkey;
}

void TNoteAttForm::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // A form can be shown more than once, for instance after being hidden; a second pass would
    // replace the initial values with the user's edits.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
