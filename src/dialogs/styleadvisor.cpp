/*
 * Offers a choice of style checks and writes their findings as a formatted report. The dialog runs
 * no check itself: it only converts its boxes to and from numbers, with one bit for each ticked
 * action and output option. writestylereport takes such numbers together with a range of staves,
 * writes the title lines and runs the chosen checks one after another. Each check returns a count
 * and a detail text, which writestylesection sets out under a heading. The score may be changed
 * while the checks look at it, so its staves are copied beforehand and put back when the report is
 * done.
 */
#include "dialogs/styleadvisor.h"

#include "dialogs/rtfreport.h"
#include "layout/stylechecks.h"
#include "model/score.h"
#include "operations/textstorage.h"
#include "platform/canvas.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace sv {

namespace {

constexpr uint32_t black = 0, blue = 0xFF0000;

// Replaces each %s in turn with the next value. The search goes on behind the inserted text, so a
// %s inside a value is not filled again. Surplus values are ignored and surplus markers stay. The
// template is taken by value, so the caller can fill the same one repeatedly.
std::string fill(std::string text, const std::vector<std::string> &values)
{
    std::size_t at = 0;
    for (const std::string &v : values) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        at += v.size();
    }
    return text;
}

// The score's staves as they were before a check changed them.
class Tscorecopy {
public:
    // Index 0 and the last stave are both included, so copies_ has stavecount + 1 entries and a
    // copy's index equals its stave's. An empty slot is kept as a null entry to preserve that
    // match.
    explicit Tscorecopy(Tscore &score) : score_(score)
    {
        for (uint32_t s = 0; s <= score.stavecount; ++s)
            copies_.push_back(score.staves[s] ? std::make_unique<Tstaverecord>(*score.staves[s]) : nullptr);
    }
    // Restores when the object goes out of scope, however the function is left. Contents are
    // assigned back into the existing records, so pointers to the staves remain valid. Slots that
    // were empty, are empty now or lie beyond the present stave count are passed over.
    ~Tscorecopy()
    {
        for (std::size_t s = 0; s < copies_.size() && s <= score_.stavecount; ++s)
            if (copies_[s] && score_.staves[s]) *score_.staves[s] = *copies_[s];
    }

private:
    // Held by reference because the destructor writes to it, so the score must outlive this
    // object.
    Tscore &score_;
    std::vector<std::unique_ptr<Tstaverecord>> copies_;
};

} // namespace

std::string termadviser() { return language == 1 ? "Advisor" : "Adviser"; }

Tstyleadvisor::Tstyleadvisor(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QString::fromStdString("Style " + termadviser()));
    Label1 = new QLabel(QStringLiteral("Advice given on:"), this);
    clbactions = new QListWidget(this);
    clbactions->setObjectName(QStringLiteral("clbactions"));
    // The position in this list decides the action bit: the first caption is bit value 1, the
    // second 2, the fourth 8. Reordering the captions would change what saved or passed action
    // numbers select.
    const QString items[] = {QString::fromStdString(termbarcap() + " length check"), QStringLiteral("Barlines"),
                             QStringLiteral("Notes and rests"), QStringLiteral("Clef, key & time signatures"),
                             QStringLiteral("Symbol positioning"), QStringLiteral("SV specific problems")};
    for (const QString &caption : items) {
        auto *item = new QListWidgetItem(caption, clbactions);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Makes room for the six captions, with a little to spare for the frame.
    clbactions->setMinimumHeight(clbactions->sizeHintForRow(0) * 6 + 8);
    butAll = new QPushButton(QStringLiteral("&All"), this);
    butNone = new QPushButton(QStringLiteral("&None"), this);
    rgRange = new TRadioGroup(QStringLiteral(" Range "), this);
    rgRange->setObjectName(QStringLiteral("rgRange"));
    rgRange->additem(QStringLiteral("This s&ystem"));
    rgRange->additem(QStringLiteral("This &page"));
    rgRange->additem(QStringLiteral("&Whole score"));
    rgRange->setitemindex(0);
    auto *options = new QGroupBox(QStringLiteral(" Output options "), this);
    options->setObjectName(QStringLiteral("gboptions"));
    auto *optionlayout = new QVBoxLayout(options);
    cbAdvisory = new QCheckBox(QStringLiteral("With advisory text"), options);
    cbAdvisory->setChecked(true);
    cbnilreports = new QCheckBox(QStringLiteral("With nil reports"), options);
    optionlayout->addWidget(cbAdvisory);
    optionlayout->addWidget(cbnilreports);
    bbOK = new QPushButton(QStringLiteral("Produce &Report"), this);
    bbOK->setDefault(true);
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbExplain = makeexplainbutton(this);

    auto *allnone = new QVBoxLayout;
    allnone->addWidget(butAll);
    allnone->addWidget(butNone);
    allnone->addStretch();
    auto *list = new QHBoxLayout;
    list->addWidget(clbactions, 1);
    list->addLayout(allnone);
    auto *right = new QVBoxLayout;
    right->addWidget(rgRange);
    right->addWidget(options);
    right->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addLayout(list);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbOK, bbAbort, bbExplain}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // As a signed number -1 has every bit set, so it ticks each item; 0 clears them.
    connect(butAll, &QPushButton::clicked, this, [this] { setactions(-1); });
    connect(butNone, &QPushButton::clicked, this, [this] { setactions(0); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
}

int32_t Tstyleadvisor::actions() const
{
    uint32_t bits = 0;
    // Ticking the first, second and fourth items gives 1 + 2 + 8 = 11. The loop stops at 32 items
    // because a wider shift is undefined, and the shift is done unsigned so that the top bit is no
    // overflow.
    for (int i = 0; i < clbactions->count() && i < 32; ++i)
        if (clbactions->item(i)->checkState() == Qt::Checked) bits |= 1u << i;
    return int32_t(bits);
}

void Tstyleadvisor::setactions(int32_t bits)
{
    // The shift binds tighter than the mask, so this tests bit i. The test for 32 comes first and
    // keeps the shift within the width of the number.
    for (int i = 0; i < clbactions->count(); ++i)
        clbactions->item(i)->setCheckState(i < 32 && (uint32_t(bits) >> i & 1u) ? Qt::Checked : Qt::Unchecked);
}

// Ranges count from 1: 1 is the system, 2 the page and 3 the whole score. With nothing selected an
// index of -1 would give 0.
int Tstyleadvisor::range() const { return rgRange->itemindex() + 1; }
// Values outside 1 to 3 fall back to the first choice, this system.
void Tstyleadvisor::setrange(int value) { rgRange->setitemindex(value >= 1 && value <= 3 ? value - 1 : 0); }

int Tstyleadvisor::outputoptions() const
{
    // Bit 1 asks for sections without findings and bit 2 for advice, the same bits
    // writestylesection tests. Both boxes ticked give 3.
    return (cbnilreports->isChecked() ? 1 : 0) | (cbAdvisory->isChecked() ? 2 : 0);
}

void Tstyleadvisor::setoutputoptions(int bits)
{
    cbnilreports->setChecked(bits & 1);
    cbAdvisory->setChecked(bits & 2);
}

// Writes one section in a fixed order: heading, findings, then advice. Font, alignment and indents
// are set again before the text they apply to, so a section does not depend on how the previous
// one ended.
void writestylesection(TRTFReport &report, int options, const std::string &heading, int count,
                       const std::string &detail, const std::string &advice)
{
    // A check that found nothing leaves no trace, not even its heading, unless nil reports were
    // asked for.
    if (count == 0 && !(options & 1)) return;
    report.addblanklines(1);
    report.setselectionfont("Arial", 12, blue, fsBold);
    report.setalignment(0);
    report.setindents(0, 0);
    report.addline(heading);
    // Reached with no findings only when nil reports are wanted. The detail and advice are then
    // left out, even if advisory text is switched on.
    if (count == 0) {
        report.setselectionfont("Georgia", 12, black, fsItalic);
        report.setindents(20, 0);
        report.addline("No problems to report.");
        return;
    }
    report.addblanklines(1);
    report.setselectionfont("Georgia", 12, black, 0);
    report.setindents(20, 0);
    report.addline(detail);
    if (options & 2) {
        report.addblanklines(1);
        // Advice is set further in than the findings, in a smaller italic, to keep it apart from
        // them.
        report.setindents(50, 25);
        report.setselectionfont("Times new roman", 10, black, fsItalic);
        report.addline(advice);
    }
}

void writestylereport(Tscore &score, const Tsession &session, TRTFReport &report, uint16_t first, uint16_t last,
                      int32_t actions, int options, const std::string &filename)
{
    // The range is given as first and last stave numbers and is handed to the checks unchanged.
    // The caption and the title lines are written even when no check is selected.
    report.setcaption("Style checking for " + filename);
    report.clear();
    report.setdefaultfont("Georgia", 12, black, 0);
    report.setalignment(2);
    report.setselectionfont("Arial", 15, black, fsBold);
    report.addline("Style checking for " + filename);
    report.setselectionfont("Arial", 10, black, fsItalic);
    report.addline("Produced on " + datetimestamp());
    // Four numbers of at most 11 characters, three dots and the closing zero need 48 characters,
    // so 64 are enough.
    char version[64];
    std::snprintf(version, sizeof version, "%d.%d.%d.%d", programversion[0], programversion[1], programversion[2],
                  programversion[3]);
    report.addline(std::string("by Scorevane version ") + version);
    // Ends the alignment used for the title lines before any section is written.
    report.setalignment(0);

    // The checks copy barlines and add key signatures: the score is put
    // back as it was once they have looked.
    const Tscorecopy keep(score);
    const std::string stave = termstave(), bar = termbar();
    // The checks share this string for their findings, so each section has to be written before
    // the next check runs.
    std::string detail;
    // Each block answers to one bit of the action number: with 10, which is 2 + 8, the barline and
    // signature blocks run and this one is skipped.
    if (actions & 1) {
        const int n = checkbarlengthsforstyle(first, last, detail);
        writestylesection(report, options, ansiuppercase(stripampersands(termbar())), n, detail, "");
    }
    if (actions & 2) {
        int n = checksinglebrackets(score, first, last, detail);
        writestylesection(
            report, options, "Single bracket " + stave, n, detail,
            fill("The purpose of a bracket on the system binding is to join parts which are connected in some way. "
                 "So for instance a whole 4-part chorus would be joined by the bracket, while an accompanying piano "
                 "would be braced and outside the bracket.\nSo it is unusual to have a single bracket on a single "
                 "%s: the only normal reason would be when perhaps three of the choral voices are silent and "
                 "therefore missing - the bracket would then show that the remaining voice was once part of a "
                 "bracketed set.",
                 {stave}));
        // The count variable is reused as well, so each check is followed directly by its own
        // section.
        n = checkbarlinesatstart(score, first, last, detail);
        writestylesection(report, options, "Barlines before clef", n, detail,
                          "Barlines are incorrect when placed at the very beginning of a stave. The long "
                          "('systemic') barline you see in multi-stave work is there simply to join the staves "
                          "into systems. Single staves should never have barlines.\nOr perhaps you have placed a "
                          "barline at the extreme left in a multi-stave system. This would be an error under "
                          "Scorevane's way of working.");
        n = checkprematureendbarlines(score, first, last, detail);
        writestylesection(report, options, "Premature end barline", n, detail,
                          fill("Thin-thick barlines are normally only ever used at the end of a piece of music. Be "
                               "sure you have a special reason for placing %s where you have done.",
                               {n == 1 ? "it" : "them"}));
        n = checkemptybars(score, session, first, last, detail);
        writestylesection(report, options, "Empty " + bar + "s", n, detail,
                          "Possible causes: two single barlines placed together to make a double barline, or a "
                          "partially completed work, or perhaps you really intend this.");
    }
    if (actions & 8) {
        // The four markers are filled in the order sign, stave word, sign, stave word. For a clef
        // the text begins "When the clef changes between one", followed by the user's word for a
        // stave.
        const std::string advice = "When the %s changes between one %s and the next occurrence then it is normal "
                                   "to put a small %s at the end of the %s to help the reader.";
        // Each row pairs the heading and the sign's name in the advice with the code that tells
        // the check which sign to compare, so one loop serves the three kinds of change.
        const struct {
            const char *heading, *sign;
            uint8_t what;
        } changes[] = {{"Change of clef", "clef", stylechangeclef},
                       {"Change of time signature", "time signature", stylechangetime},
                       {"Change of key signature", "key signature", stylechangekey}};
        for (const auto &c : changes) {
            const int n = checksignaturechanges(score, session, c.what, first, last, detail);
            writestylesection(report, options, c.heading, n, detail, fill(advice, {c.sign, stave, c.sign, stave}));
        }
    }
}

} // namespace sv
