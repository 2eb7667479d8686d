#include "dialogs/hyphenlist.h"

#include "dialogs/dialoghost.h"
#include "dialogs/extentform.h"
#include "layout/tidytools.h"
#include "model/common.h"
#include "model/systems.h"
#include "model/textmeasure.h"
#include "model/undo.h"
#include "platform/canvas.h"
#include "services/hyphenation.h"
#include "services/library1.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"
#include "services/uihooks.h"
#include "model/edit.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace sv {

namespace {

constexpr const char *notfound = "Not found in dictionary";

bool islyricsyllable(const Tobjectrecord &o)
{
    return o.typ == okfulltext && (o.ttyp == 1 || o.ftext.fstr.view() == "-");
}

std::vector<std::string> syllablesof(const std::string &word)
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

int widthof(const Tobjectrecord &o, const std::string &text)
{
    return textwidthinfont(text, scorefontfont(scorefonts[o.ftext.ffnt]));
}

} // namespace

std::vector<std::string> joinlyricwords(std::vector<std::string> items)
{
    for (std::size_t i = items.size(); i-- > 2;)
        if (items[i] == "-" && items[i - 1] == "-") items.erase(items.begin() + std::ptrdiff_t(i));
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

Tformhyphenlist::Tformhyphenlist(uint16_t first, uint16_t last, QWidget *parent)
    : TKitDialog(parent), first_(first), last_(last)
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
    connect(butCorrect, &QPushButton::clicked, this, [this] {
        const int n = autocorrect();
        showmessagebox("Automatic hyphenation correction", "Number of words corrected was " + std::to_string(n),
                       mtinformation, mbok);
        done(mrok);
    });
    connect(butFinished, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgErrors, &QTableWidget::cellClicked, this, [this](int row, int column) { gridclick(row + 1, column); });
    setproblemcount(0);
}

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

int Tformhyphenlist::rowstave(int row) const
{
    bool ok = false;
    const int n = QString::fromStdString(cell(row, 0)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::string Tformhyphenlist::rowfound(int row) const { return shortstr(cell(row, 1)); }
std::string Tformhyphenlist::rowshouldbe(int row) const { return shortstr(cell(row, 2)); }
void Tformhyphenlist::setcorrectrow(int row, bool correct) { setcell(row, 3, correct ? "Yes" : "No"); }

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

void Tformhyphenlist::addproblem(int stave, const std::string &found, const std::string &suggestion)
{
    setproblemcount(count_ + 1);
    setrowstave(count_, stave);
    setrowfound(count_, found);
    setrowshouldbe(count_, suggestion);
    setcorrectrow(count_, !suggestion.empty());
}

void Tformhyphenlist::checkrange(uint16_t first, uint16_t last)
{
    stop_ = false;
    butStop->setEnabled(true);
    for (uint32_t s = first; s <= last && isstave(uint16_t(s)); ++s) {
        const Tstaverecord &r = *staves[s];
        std::vector<std::string> items;
        bool found = false;
        int32_t liney = 0;
        for (int k = 1; k <= lastobject(r); ++k) {
            const Tobjectrecord &o = r.objects[k];
            if (!islyricsyllable(o)) continue;
            if (!found) {
                found = true;
                liney = o.y;
            }
            if (o.y == liney) items.emplace_back(o.ftext.fstr.view());
        }
        for (const std::string &word : joinlyricwords(items)) {
            if (word.find('-') == std::string::npos) continue;
            int code = 0;
            const std::string should = hyphenate(word, code);
            if (code == -1) addproblem(int(s), word, should);
            else if (code == 1) addproblem(int(s), word, "");
        }
        gProgress->setValue(int(std::lround(100.0 * (s - first + 1) / (last - first + 1))));
        QCoreApplication::processEvents();
        if (stop_) break;
    }
    butStop->setEnabled(false);
}

void Tformhyphenlist::correctword(int row)
{
    const std::vector<std::string> found = syllablesof(rowfound(row)), should = syllablesof(rowshouldbe(row));
    const int s = rowstave(row);
    if (found.size() != should.size() || found.empty() || !isstave(uint16_t(s))) return;
    Tstaverecord &r = *staves[s];
    std::size_t k = 0;
    for (int i = 1; i <= lastobject(r) && k < found.size(); ++i) {
        Tobjectrecord &o = r.objects[i];
        if (o.typ != okfulltext || o.ttyp != 1 || o.ftext.fstr.view() != found[k]) continue;
        const std::string replacement = should[k].substr(0, 80);
        o.x = int16_t(o.x + (widthof(o, found[k]) - widthof(o, replacement)) / 2);
        o.ftext.fstr = replacement;
        ++k;
    }
    tidylyrichyphens(uint16_t(s), uint16_t(s));
}

void Tformhyphenlist::gridclick(int row, int column)
{
    if (row < 1 || row > count_) return;
    if (column != 3) {
        showmessagebox("Hyphenation correction", "Only the last column responds to clicking", mtwarning, mbok);
        return;
    }
    setcorrectrow(row, rowshouldbe(row) != notfound && !correctrow(row));
}

int Tformhyphenlist::autocorrect()
{
    int n = 0;
    for (int r = 1; r <= count_; ++r)
        if (correctrow(r)) {
            correctword(r);
            ++n;
        }
    return n;
}

void hyphenationcheck(Tdialoghost &w)
{
    if (!loadhyphenation(libraryfolder)) {
        showmessagebox("Hyphenation check", "Unable to load hyphenation library", mterror, mbok);
        return;
    }
    Textentform chooser;
    chooser.setitems({QString::fromStdString("This &" + termstave()), QStringLiteral("This s&ystem"),
                      QStringLiteral("This &page"), QStringLiteral("&Whole score")});
    chooser.setextent(0);
    chooser.settitle(QStringLiteral("Check hyphenation with optional correction"));
    if (w.showdialog(chooser) != mrok || stavecount == 0) return;
    uint16_t first = 0, last = 0;
    extentstaves(chooser.extent(), first, last);
    if (!isstave(first) || !isstave(last) || first > last) return;
    Tedit edit(first, last, first == last ? uoinplace : uorange);
    Tformhyphenlist form(first, last);
    if (w.showdialog(form) == mrok) edit.commit(Tedit::redrawpage);
}

} // namespace sv
