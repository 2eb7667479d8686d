/*
 * Shows the text of one ABC tune for editing, with the options the import needs, and estimates a
 * stave size for it. The caller sets the book and number before filltext, which loads the tune
 * into the memo and calls estimate. Later edits and a change of density estimate again, while
 * reflow rewrites the lines to fit the size in force. changesenabled_ holds estimates back while
 * code fills the memo. size_ keeps the exact size in inches and shownsize_ its rounded text, so
 * the two must change together.
 */
#include "interchange/ui/abcshow.h"
#include "interchange/ui/abcwindowsupport.h"

#include "documents/writefailure.h"
#include "interchange/abcreflow.h"
#include "interchange/abctunebook.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"
#include "services/ui/explainhelp.h"
#include "services/ui/filedialogs.h"
#include "services/ui/infowindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace sv {

// ---- The tune's text

Tabcshow::Tabcshow(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tabcshow"));
    setWindowTitle(QStringLiteral("ABC import"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(toqstring(loadstr(msgabcsourcenote)), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    labname_ = new QLabel(this);
    labname_->setObjectName(QStringLiteral("labname"));
    labcompilation_ = new QLabel(this);
    labcompilation_->setObjectName(QStringLiteral("labcompilation"));
    layout->addWidget(labname_);
    layout->addWidget(labcompilation_);

    auto *middle = new QHBoxLayout;
    auto *textcolumn = new QVBoxLayout;
    auto *fontrow = new QHBoxLayout;
    auto *smaller = new QToolButton(this);
    smaller->setText(QStringLiteral("A-"));
    smaller->setObjectName(QStringLiteral("sbSmaller"));
    auto *larger = new QToolButton(this);
    larger->setText(QStringLiteral("A+"));
    larger->setObjectName(QStringLiteral("sbLarger"));
    fontrow->addWidget(smaller);
    fontrow->addWidget(larger);
    fontrow->addStretch();
    textcolumn->addLayout(fontrow);
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The style hint makes Qt look for another typewriter font when no family of this name is
    // installed.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSize(10);
    memo->setFont(fixed);
    textcolumn->addWidget(memo, 1);
    middle->addLayout(textcolumn, 1);

    auto *options = new QVBoxLayout;
    auto *sizerow = new QHBoxLayout;
    sizerow->addWidget(new QLabel(QStringLiteral("Stave size"), this));
    edstavesz = new QLineEdit(this);
    edstavesz->setObjectName(QStringLiteral("edstavesz"));
    edstavesz->setMaximumWidth(80);
    sizerow->addWidget(edstavesz);
    // The unit label is chosen once, while stavesize and setstavesize look at unitsoption on each
    // call, so the option must not change while the dialog exists.
    sizerow->addWidget(new QLabel(unitsoption == 0 ? QStringLiteral("inches") : QStringLiteral("mm"), this));
    options->addLayout(sizerow);
    rgDensity = radiogroup(this, options, QStringLiteral("Density"), QStringLiteral("rgDensity"),
                           {QStringLiteral("&High"), QStringLiteral("&Low")}, 0);
    rgchords = radiogroup(this, options, QStringLiteral("Chords"), QStringLiteral("rgchords"),
                          {QStringLiteral("[CEG]"), QStringLiteral("+CEG+")}, 0);
    rgtwid = radiogroup(this, options, QStringLiteral("~ means"), QStringLiteral("rgtwid"),
                        {QStringLiteral("Turn"), QStringLiteral("Roll")}, 1);
    rgeol = radiogroup(this, options, QStringLiteral("Forced line end"), QStringLiteral("rgeol"),
                       {QStringLiteral("*"), QStringLiteral("!")}, 0);
    // Shown for the tune writer's convention; the import does not read it.
    radiogroup(this, options, QStringLiteral("Symbol char"), QStringLiteral("rgsymbol"),
               {QStringLiteral("+"), QStringLiteral("!")}, 1);
    options->addStretch();
    middle->addLayout(options);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeexplainbutton(this));
    auto *reflowbutton = new QPushButton(QStringLiteral("&Reflow lines"), this);
    auto *save = new QPushButton(QStringLiteral("&Save As"), this);
    auto *ok = new QPushButton(QStringLiteral("OK - &Use this text"), this);
    ok->setObjectName(QStringLiteral("bbOK"));
    auto *abort = new QPushButton(QStringLiteral("&Abort"), this);
    buttons->addStretch();
    for (QPushButton *b : {reflowbutton, save, ok, abort}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Abort ends with a result code of its own instead of calling reject.
    connect(abort, &QPushButton::clicked, this, [this] { done(abortresult); });
    connect(reflowbutton, &QPushButton::clicked, this, [this] { reflow(); });
    connect(save, &QPushButton::clicked, this, [this] { saveas(); });
    connect(smaller, &QToolButton::clicked, this, [this] {
        QFont f = memo->font();
        // One point at a time, starting from 10 and held between 5 here and 25 for the larger
        // button.
        f.setPointSize(std::max(5, f.pointSize() - 1));
        memo->setFont(f);
    });
    connect(larger, &QToolButton::clicked, this, [this] {
        QFont f = memo->font();
        f.setPointSize(std::min(25, f.pointSize() + 1));
        memo->setFont(f);
    });
    // Every edit replaces the size field with a new estimate, including a size the user typed.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (changesenabled_) estimate();
    });
    connect(rgDensity, &QButtonGroup::idClicked, this, [this] { estimate(); });
    // textEdited comes only from the user's typing, so the setText calls in setstavesize,
    // sizeedited and reflow do not run sizeedited.
    connect(edstavesz, &QLineEdit::textEdited, this, [this] { sizeedited(); });
    resize(820, 560);
}

void Tabcshow::settunetitle(const std::string &title)
{
    title_ = title;
    labname_->setText(toqstring(title));
}

void Tabcshow::settunebook(const std::string &path)
{
    book_ = path;
    updatecompilation();
}

void Tabcshow::settunenumber(const std::string &number)
{
    number_ = number;
    updatecompilation();
}

// Called by both setters, so book and number may be set in either order.
void Tabcshow::updatecompilation()
{
    labcompilation_->setText(toqstring("Tunebook: " + filepart(book_) + " tune " + number_));
}

// Returns inches whatever the unit shown, or 0 when the field holds no number. An untouched field
// gives the exact estimate: 0.2512 inches shows as 6.4 mm, which read back would be about 0.252. A
// typed 12.7 mm gives 0.5.
double Tabcshow::stavesize() const
{
    // The size as estimated, not as rounded for showing.
    if (edstavesz->text() == shownsize_) return size_;
    bool ok = false;
    const double v = edstavesz->text().trimmed().toDouble(&ok);
    if (!ok) return 0;
    return unitsoption == 0 ? v : v / 25.4;
}

// Takes inches and is the one place that sets size_ and shownsize_; stavesize relies on the field
// matching shownsize_ to know it is untouched.
void Tabcshow::setstavesize(double inches)
{
    size_ = inches;
    char buffer[32];
    if (unitsoption == 0) std::snprintf(buffer, sizeof buffer, "%1.3f", inches);
    else std::snprintf(buffer, sizeof buffer, "%1.1f", inches * 25.4);
    shownsize_ = QString::fromLatin1(buffer);
    edstavesz->setText(shownsize_);
}

void Tabcshow::sizeedited()
{
    bool ok = false;
    edstavesz->text().trimmed().toDouble(&ok);
    if (ok) return;
    uihooks().beep();
    edstavesz->setText(shownsize_);
}

// The button ids run against the value: id 0 gives 1, anything else 0. The next three getters each
// test for id 1 and otherwise return the other choice, so they give a usable value even with no
// button checked.
int Tabcshow::density() const { return rgDensity->checkedId() == 0 ? 1 : 0; }
char Tabcshow::chordcharacter() const { return rgchords->checkedId() == 1 ? '+' : '['; }
bool Tabcshow::tildemeansroll() const { return rgtwid->checkedId() == 1; }
char Tabcshow::forcedendline() const { return rgeol->checkedId() == 1 ? '!' : '*'; }
std::vector<std::string> Tabcshow::textlines() const { return memolines(memo); }

// Needs book_ and number_ set beforehand. Estimates are held back while the memo is filled, then
// one is made from the whole text.
void Tabcshow::filltext()
{
    changesenabled_ = false;
    std::vector<std::string> lines;
    readabclines(book_, lines);
    setmemolines(memo, abctunelines(lines, number_));
    changesenabled_ = true;
    estimate();
}

// Depends on the text, the density and the chord character, all read from the controls at the time
// of the call.
void Tabcshow::estimate()
{
    setstavesize(abcstavesizeestimate(textlines(), density(), chordcharacter()));
}

void Tabcshow::reflow()
{
    const QString kept = edstavesz->text();
    // An empty field or a size of 0 or less falls back on the last estimate, so the reflow is not
    // given a typed zero.
    const double size = stavesize() > 0 ? stavesize() : size_;
    // With changes off, the new lines cause no estimate, which would replace the very size they
    // were fitted to. Unlike filltext, no estimate follows, and since shownsize_ is untouched an
    // unedited field still stands for the exact size_.
    changesenabled_ = false;
    setmemolines(memo, reflowabclines(textlines(), density(), forcedendline(), size, chordcharacter()));
    changesenabled_ = true;
    edstavesz->setText(kept);
}

void Tabcshow::saveas()
{
    Tsavedialog d(this, QStringLiteral("Save As"));
    d.setNameFilter(QStringLiteral("ABC files (*.abc)"));
    d.setDefaultSuffix(QStringLiteral("abc"));
    // The title is held in code page 1252 and is converted to UTF-8 to serve as the proposed file
    // name.
    proposefile(d, {}, cp1252toutf8(title_));
    if (runabcdialog(d) != QDialog::Accepted) return;
    const std::string path = dialogfile(d);
    std::error_code ec;
    // Must be asked before writing, since writeabclines may create the file; the failure report is
    // told whether one was there already. The error_code form keeps a failed check from throwing.
    const bool existed = std::filesystem::exists(path, ec);
    int error = 0;
    if (!path.empty() && !writeabclines(path, textlines(), &error))
        reportwritefailure("ABC import", path, error, existed);
}

// Finds the button by the object name given in the constructor; if that name changes, the focus
// silently stays where Qt puts it. The base class handles the event first, so this choice of focus
// comes last.
void Tabcshow::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("bbOK"))) ok->setFocus();
}

} // namespace sv
