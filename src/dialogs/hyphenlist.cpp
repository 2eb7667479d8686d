/*
 * Turns the lyric objects of a range of staves into lines, the lines into hyphenated words, and
 * asks hyphenate() about each word of two syllables or more. Each doubtful word becomes a grid
 * row, and the cells themselves are the store: corrections() reads the fixes back from their text,
 * with the y of the lyric line kept as user data on the stave cell. The scan starts when the
 * dialog is first shown and lets events through after each stave, so that Stop can end it. The
 * score is only read; Autocorrect reports a count and closes with mrok.
 */
#include "dialogs/hyphenlist.h"

#include "model/score.h"
#include "services/hyphenation.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sv {

// The remainder goes back into the string being split, so each round works on what the last one
// left. "eve--ning" gives "eve" and "ning": the empty token between the hyphens is dropped.
std::vector<std::string> hyphensyllables(const std::string &word)
{
    std::vector<std::string> out;
    std::string rest = word, token;
    const Tcharset hyphen = makecharset("-");
    while (!rest.empty()) {
        splittoken(rest, hyphen, token, rest);
        if (!token.empty()) out.push_back(token);
    }
    return out;
}

// Only the counts are compared: "eve-ning" and "even-ing" have two each and pass. The notfound
// text has no hyphen and counts as one syllable, so it cannot match a word listed by checkrange(),
// which has at least two.
bool Thyphenfix::applies() const
{
    const std::size_t n = hyphensyllables(found).size();
    return n > 0 && n == hyphensyllables(shouldbe).size();
}

namespace {

// Both the text shown and the mark of a row without a suggestion. Cells are read back and compared
// with it before a row may be set to Yes, so display and tests must share this constant.
constexpr const char *notfound = "Not found in dictionary";

// A text of ttyp 1 counts whatever it holds; one of another ttyp counts only when it is exactly
// "-", so that separately placed hyphens still join their syllables.
bool islyricsyllable(const Tobjectrecord &o)
{
    return o.typ == okfulltext && (o.ttyp == 1 || o.ftext.fstr.view() == "-");
}

} // namespace

// Syllables belong to one line when their y is exactly equal; a difference of one unit starts
// another line. Objects are numbered from 1, and each item keeps its number in k.
std::vector<Tlyricline> lyriclines(const Tstaverecord &r)
{
    std::vector<Tlyricline> lines;
    for (int k = 1; k <= lastobject(r); ++k) {
        const Tobjectrecord &o = r.objects[k];
        if (!islyricsyllable(o)) continue;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Tlyricline &l) { return l.y == o.y; });
        // insert() may move the whole vector, so the iterator it returns has to replace the old
        // one.
        if (line == lines.end()) line = lines.insert(lines.end(), Tlyricline{o.y, {}});
        std::string text(o.ftext.fstr.view());
        // A run such as "--" is reduced to "-", the only form joinlyricwords() takes for a hyphen.
        if (!text.empty() && text.find_first_not_of('-') == std::string::npos) text = "-";
        // All hyphens at the end are cut off and one is added as an item of its own: "eve--" gives
        // "eve", marked ownhyphen, and "-", both with the same object number.
        if (text.size() > 1 && text.back() == '-' && text.find_first_not_of('-') != std::string::npos) {
            text.erase(text.find_last_not_of('-') + 1);
            line->items.push_back({text, k, true});
            line->items.push_back({"-", k, false});
        } else {
            line->items.push_back({text, k, false});
        }
    }
    return lines;
}

// Lays the letters found over those of the suggestion in order, passing over hyphens on both
// sides: "Eve-ning" with "even-ing" gives "Even-ing". When the numbers of letters differ, the
// suggestion comes back unchanged.
std::string keepcase(const std::string &found, const std::string &suggestion)
{
    // Plain A to Z only: accented characters are skipped in both words and keep the form they have
    // in the suggestion.
    auto isletter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string letters;
    for (char c : found)
        if (isletter(c)) letters += c;
    std::string out = suggestion;
    std::size_t n = 0;
    for (char &c : out) {
        if (!isletter(c)) continue;
        if (n >= letters.size()) return suggestion;
        const char f = letters[n++];
        // Upper and lower case of these letters differ only in the bit 0x20, which is cleared or
        // set here.
        c = f >= 'A' && f <= 'Z' ? char(c & ~0x20) : char(c | 0x20);
    }
    return n == letters.size() ? out : suggestion;
}

std::vector<std::string> joinlyricwords(std::vector<std::string> items)
{
    // Runs from the end, so an erased item does not shift those still to be looked at.
    for (std::size_t i = items.size(); i-- > 2;)
        if (items[i] == "-" && items[i - 1] == "-") items.erase(items.begin() + std::ptrdiff_t(i));
    // Also from the end, so that chains grow leftwards: "a", "-", "b", "-", "c" becomes "a", "-",
    // "b-c" and then "a-b-c". Index 0 and the last item are never taken as joining hyphens, as
    // they lack a neighbour on one side.
    for (std::size_t i = items.size() >= 2 ? items.size() - 2 : 0; i >= 1 && i + 1 < items.size(); --i) {
        if (items[i] == "-") {
            items[i - 1] += "-" + items[i + 1];
            items[i].clear();
            items[i + 1].clear();
        }
    }
    std::erase_if(items, [](const std::string &s) { return s.empty(); });
    return items;
}

// The score is kept by reference and must outlive the dialog. Nothing is scanned here; that waits
// for showEvent().
Tformhyphenlist::Tformhyphenlist(const Tscore &score, uint16_t first, uint16_t last, QWidget *parent)
    : TKitDialog(parent), score_(score), first_(first), last_(last)
{
    setWindowTitle(QStringLiteral("Hyphenation check"));
    gProgress = new QProgressBar(this);
    gProgress->setRange(0, 100);
    errorsgroup = new QGroupBox(QStringLiteral(" Possible Hyphenation Errors "), this);
    auto *inside = new QVBoxLayout(errorsgroup);
    labtotal = new QLabel(QStringLiteral("Total problems found:"), errorsgroup);
    labnoerrors = new QLabel(QStringLiteral("Congratulations - no hyphenation errors found!"), errorsgroup);
    sgErrors = new QTableWidget(0, 4, errorsgroup);
    sgErrors->setObjectName(QStringLiteral("sgErrors"));
    sgErrors->setHorizontalHeaderLabels({QString::fromStdString(termstavecap()), QStringLiteral("Found"),
                                         QStringLiteral("Should be"), QStringLiteral("Auto-correct?")});
    sgErrors->verticalHeader()->setVisible(false);
    sgErrors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgErrors->setMinimumSize(460, 200);
    sgErrors->setColumnWidth(0, 50);
    sgErrors->setColumnWidth(3, 100);
    // The two word columns share what is left of the minimum width after the 150 of the outer
    // columns, five line widths and 20 more: with a line width of 1, 285 / 2 = 142 each.
    const int rest = (460 - 150 - 5 * sgErrors->lineWidth() - 20) / 2;
    sgErrors->setColumnWidth(1, rest);
    sgErrors->setColumnWidth(2, rest);
    butAll = new QPushButton(QStringLiteral("&All"), errorsgroup);
    butNone = new QPushButton(QStringLiteral("&None"), errorsgroup);
    auto *allnone = new QHBoxLayout;
    allnone->addWidget(labtotal);
    allnone->addStretch();
    allnone->addWidget(butAll);
    allnone->addWidget(butNone);
    inside->addLayout(allnone);
    inside->addWidget(labnoerrors);
    inside->addWidget(sgErrors, 1);
    butStop = new QPushButton(QStringLiteral("&Stop"), this);
    butCorrect = new QPushButton(QStringLiteral("Auto&correct"), this);
    butCorrect->setDefault(true);
    butFinished = new QPushButton(QStringLiteral("&Finished"), this);
    butExplain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {butStop, butCorrect, butFinished, butExplain}) buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gProgress);
    layout->addWidget(errorsgroup, 1);
    layout->addLayout(buttons);

    connect(butAll, &QPushButton::clicked, this, [this] {
        for (int r = 1; r <= count_; ++r) setcorrectrow(r, rowshouldbe(r) != notfound);
    });
    connect(butNone, &QPushButton::clicked, this, [this] {
        for (int r = 1; r <= count_; ++r) setcorrectrow(r, false);
    });
    connect(butStop, &QPushButton::clicked, this, [this] { stop_ = true; });
    // corrections() may hold rows whose syllable counts differ; the message counts only those that
    // apply.
    connect(butCorrect, &QPushButton::clicked, this, [this] {
        const std::vector<Thyphenfix> fixes = corrections();
        const auto n = std::count_if(fixes.begin(), fixes.end(), [](const Thyphenfix &f) { return f.applies(); });
        showmessagebox("Automatic hyphenation correction", "Number of words corrected was " + std::to_string(n),
                       mtinformation, mbok);
        done(mrok);
    });
    connect(butFinished, &QPushButton::clicked, this, &QDialog::reject);
    // The table counts rows from 0, the methods here from 1.
    connect(sgErrors, &QTableWidget::cellClicked, this, [this](int row, int column) { gridclick(row + 1, column); });
    setproblemcount(0);
}

// activated_ is set before the scan because checkrange() processes events and a further show must
// not start it again. Later shows only move the focus.
void Tformhyphenlist::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    butCorrect->setFocus();
    if (activated_) return;
    activated_ = true;
    butStop->setEnabled(false);
    gProgress->setValue(0);
    checkrange(first_, last_);
}

// Text is in code page 1252 here and in Unicode in the table. setItem() deletes the item it
// replaces, along with its user data.
void Tformhyphenlist::setcell(int row, int column, const std::string &text)
{
    if (row < 1 || row > sgErrors->rowCount()) return;
    auto *item = new QTableWidgetItem(QString::fromStdString(cp1252toutf8(text)));
    sgErrors->setItem(row - 1, column, item);
}

std::string Tformhyphenlist::cell(int row, int column) const
{
    if (row < 1 || row > sgErrors->rowCount()) return {};
    const QTableWidgetItem *item = sgErrors->item(row - 1, column);
    return item ? utf8tocp1252(item->text().toStdString()) : std::string();
}

bool Tformhyphenlist::correctrow(int row) const { return cell(row, 3) == "Yes"; }

// The trim removes the space that setrowstave() puts in front; text that is no number gives 0.
int Tformhyphenlist::rowstave(int row) const
{
    bool ok = false;
    const int n = QString::fromStdString(cell(row, 0)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::string Tformhyphenlist::rowfound(int row) const { return shortstr(cell(row, 1)); }
std::string Tformhyphenlist::rowshouldbe(int row) const { return shortstr(cell(row, 2)); }
void Tformhyphenlist::setcorrectrow(int row, bool correct) { setcell(row, 3, correct ? "Yes" : "No"); }

// Keeps count_ and the table's row count equal, which the loops over rows rely on. A smaller count
// drops the last rows, and a negative one is taken as 0.
void Tformhyphenlist::setproblemcount(int count)
{
    count_ = std::max(count, 0);
    sgErrors->setRowCount(count_);
    const bool any = count_ > 0;
    sgErrors->setVisible(any);
    labtotal->setVisible(any);
    butAll->setVisible(any);
    butNone->setVisible(any);
    butCorrect->setEnabled(any);
    labnoerrors->setVisible(!any);
    labtotal->setText(QStringLiteral("Total problems found : ") + QString::number(count_));
}

void Tformhyphenlist::setrowstave(int row, int stave) { setcell(row, 0, " " + std::to_string(stave)); }
void Tformhyphenlist::setrowfound(int row, const std::string &text) { setcell(row, 1, text); }
void Tformhyphenlist::setrowshouldbe(int row, const std::string &text) { setcell(row, 2, text.empty() ? notfound : text); }

int32_t Tformhyphenlist::rowline(int row) const
{
    const QTableWidgetItem *item = row >= 1 && row <= sgErrors->rowCount() ? sgErrors->item(row - 1, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void Tformhyphenlist::addproblem(int stave, const std::string &found, const std::string &suggestion, int32_t line)
{
    setproblemcount(count_ + 1);
    setrowstave(count_, stave);
    // Has to follow setrowstave(), which creates the item; writing the stave again later would
    // lose the y.
    sgErrors->item(count_ - 1, 0)->setData(Qt::UserRole, line);
    setrowfound(count_, found);
    setrowshouldbe(count_, suggestion);
    setcorrectrow(count_, !suggestion.empty());
}

// Rows are added to those already listed. The scan also ends at the first number that isstave()
// refuses.
void Tformhyphenlist::checkrange(uint16_t first, uint16_t last)
{
    stop_ = false;
    butStop->setEnabled(true);
    // The counter is wider than the bounds: with last at 65535 a 16-bit one would wrap to 0 and
    // never pass it.
    for (uint32_t s = first; s <= last && isstave(score_, uint16_t(s)); ++s) {
        // Every verse is read: a later one holds words as doubtful as the
        // first's.
        for (const Tlyricline &line : lyriclines(*score_.staves[s])) {
            std::vector<std::string> items;
            for (const Tlyricitem &item : line.items) items.push_back(item.text);
            for (const std::string &word : joinlyricwords(items)) {
                // A hyphen left over (a word going on in the next system)
                // is no word.
                if (word.find('-') == std::string::npos || hyphensyllables(word).size() < 2) continue;
                int code = 0;
                const std::string should = hyphenate(word, code);
                // Shown as it will be written.
                if (code == -1) addproblem(int(s), word, keepcase(word, should), line.y);
                else if (code == 1) addproblem(int(s), word, "", line.y);
            }
        }
        // Staves done out of those asked for: in a range from 3 to 6, stave 4 gives 100 * 2 / 4 =
        // 50.
        gProgress->setValue(int(std::lround(100.0 * (s - first + 1) / (last - first + 1))));
        // A click on Stop is handled in here and only sets stop_; the rows found so far stay
        // listed.
        QCoreApplication::processEvents();
        if (stop_) break;
    }
    butStop->setEnabled(false);
}

void Tformhyphenlist::gridclick(int row, int column)
{
    if (row < 1 || row > count_) return;
    if (column != 3) {
        showmessagebox("Hyphenation correction", "Only the last column responds to clicking", mtwarning, mbok);
        return;
    }
    // Switches between Yes and No, but a row without a suggestion stays at No.
    setcorrectrow(row, rowshouldbe(row) != notfound && !correctrow(row));
}

std::vector<Thyphenfix> Tformhyphenlist::corrections() const
{
    std::vector<Thyphenfix> out;
    for (int r = 1; r <= count_; ++r)
        if (correctrow(r)) out.push_back({rowstave(r), rowfound(r), rowshouldbe(r), rowline(r)});
    return out;
}

} // namespace sv
