/*
 * Holds two separate dialogs. The export form keeps a page range and a file name, and each change
 * of name or folder goes through setfilename, which also decides whether the overwrite warning
 * shows; the form itself writes no file. The programmer window turns a struct of facts into lines
 * of text and displays them read-only.
 */
#include "dialogs/wordexport.h"

#include "documents/readwrite.h"
#include "services/library1.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace sv {

namespace {

// A short string holds at most 255 characters.
constexpr int shortstringlength = 255;

#if defined(__clang__)
// Clang is tested first because it defines __GNUC__ too and would otherwise be reported as g++.
// The version macro is a string literal, so it joins the text before it at compile time.
constexpr const char *buildtool = "clang " __clang_version__;
#elif defined(__GNUC__)
constexpr const char *buildtool = "g++ " __VERSION__;
#else
constexpr const char *buildtool = "a C++ compiler";
#endif

} // namespace

TformWordExport::TformWordExport(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Export to Word"));
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Number of pages in score:"), this), 0, 0);
    labnump = new QLabel(this);
    labnump->setObjectName(QStringLiteral("labnump"));
    top->addWidget(labnump, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Output file will be:"), this), 1, 0, 1, 2);
    edfilename = new QLineEdit(this);
    edfilename->setObjectName(QStringLiteral("edfilename"));
    // Limits typing to the same length that filename and setfilename cut to, so the box never
    // holds more than they return.
    edfilename->setMaxLength(shortstringlength);
    edfilename->setMinimumWidth(360);
    top->addWidget(edfilename, 2, 0, 1, 2);

    pagerange = new QGroupBox(QStringLiteral(" Page Range to Export "), this);
    auto *range = new QGridLayout(pagerange);
    sestart = new QSpinBox(pagerange);
    sestart->setObjectName(QStringLiteral("sestart"));
    seend = new QSpinBox(pagerange);
    seend->setObjectName(QStringLiteral("seend"));
    auto *startlabel = new QLabel(QStringLiteral("&First page to export"), pagerange);
    startlabel->setBuddy(sestart);
    auto *endlabel = new QLabel(QStringLiteral("&Last page to export"), pagerange);
    endlabel->setBuddy(seend);
    range->addWidget(startlabel, 0, 0);
    range->addWidget(sestart, 0, 1);
    range->addWidget(endlabel, 1, 0);
    range->addWidget(seend, 1, 1);

    memoWarn = new QPlainTextEdit(this);
    memoWarn->setObjectName(QStringLiteral("memoWarn"));
    memoWarn->setReadOnly(true);
    memoWarn->setPlainText(QStringLiteral("Warning: file exists and will be \noverwritten if you continue."));
    // Room for the two lines of the warning plus 16 pixels around them. The scroll bar is off, so
    // a longer text needs a larger factor here.
    memoWarn->setFixedHeight(memoWarn->fontMetrics().lineSpacing() * 2 + 16);
    memoWarn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoWarn->setVisible(false);

    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pagerange);
    layout->addWidget(memoWarn);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited is sent for the user's typing but not for setText, so setfilename can write to
    // the box without calling itself again.
    connect(edfilename, &QLineEdit::textEdited, this, [this](const QString &text) { setfilename(text.toStdString()); });
    // Gives both page boxes a valid range of 1..1 until the caller sets the real count.
    setpagecount(1);
}

void TformWordExport::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Moves the focus away from the file name, so Enter or Space accepts the proposed values at
    // once.
    ok->setFocus();
}

void TformWordExport::setpagecount(int count)
{
    // A count of zero or less is treated as one page, since a range of 1..0 would make no sense.
    count = std::max(count, 1);
    labnump->setText(QString::number(count));
    // The ranges come before the values because a spin box clamps to its range. With the default
    // maximum of 99, a last page of 150 would otherwise become 99.
    sestart->setRange(1, count);
    seend->setRange(1, count);
    sestart->setValue(1);
    seend->setValue(count);
}

int TformWordExport::firstpage() const { return sestart->value(); }
int TformWordExport::lastpage() const { return seend->value(); }
std::string TformWordExport::filename() const { return edfilename->text().left(shortstringlength).toStdString(); }

// Serves both callers and typing: it cuts the name to length, updates the box if needed and renews
// the warning. An empty name shows no warning.
void TformWordExport::setfilename(const std::string &name)
{
    const QString text = QString::fromStdString(name).left(shortstringlength);
    // setText moves the text cursor to the end, so writing back an unchanged name would disturb
    // someone typing in the middle of it.
    if (edfilename->text() != text) edfilename->setText(text);
    // The document is written under the name's last part in the folder.
    const QFileInfo file(folder_.isEmpty() ? text : QDir(folder_).filePath(QFileInfo(text).fileName()));
    // With folder "out", the name "a/b/score.doc" is looked up as "out/score.doc"; with no folder
    // set, the name is used as it stands. A folder of the same name is not a file and raises no
    // warning.
    memoWarn->setVisible(!text.isEmpty() && file.exists() && file.isFile());
}

void TformWordExport::setfolder(const std::string &folder)
{
    folder_ = QString::fromStdString(folder);
    // Runs the check again for the name already in the box, so folder and name may be set in
    // either order.
    setfilename(filename());
}

// Builds the text without any widget. The symbol count and the object and stave sizes are fixed
// texts, not taken from the types, so they don't follow a change of those types.
std::vector<std::string> programmerinformation(const Tprogrammerfacts &f)
{
    char version[160];
    std::snprintf(version, sizeof version, "Version %s (%d.%d.%d.%d)", f.versionname.c_str(), f.version[0],
                  f.version[1], f.version[2], f.version[3]);
    // Passes width and height as x and y so that sizes share the text format of points.
    const auto size = [](QSize s) { return pointtext(QPoint(s.width(), s.height())); };
    return {version,
            "File version " + std::to_string(scorefileversion),
            "Score.fileformat " + std::to_string(f.fileformat),
            std::string("Compiled: ") + __DATE__ + " by " + buildtool,
            "",
            "256 symbols",
            "Max Fullstring length =80",
            "Each object = 177 bytes",
            "Each  stave = " + int64commatext(45224, 0) + " bytes.",
            "",
            "Screen ppi=" + std::to_string(f.screenppi) + " and is " + std::to_string(f.screen.width()) + "x" +
                std::to_string(f.screen.height()),
            "",
            "Main = " + size(f.main),
            "Main.client = " + size(f.mainclient),
            "Bits ppx = " + std::to_string(f.colourbits),
            "Backup=" + std::to_string(f.backupms)};
}

Tprogrammerinfoform::Tprogrammerinfoform(const Tprogrammerfacts &facts, QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Programmer Information"));
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    auto *inside = new QVBoxLayout(panel);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(380, 300);
    QStringList lines;
    // The lines are computed once, here, so the window shows the facts as they were when it was
    // built.
    for (const std::string &line : programmerinformation(facts)) lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    samplegroup = new QGroupBox(QStringLiteral(" Sample Group box "), panel);
    samplegroup->setMinimumHeight(40);
    inside->addWidget(Memo1);
    inside->addWidget(samplegroup);
    abort = new QPushButton(QStringLiteral("&Abort"), this);
    abort->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // Goes through the override below, so the button and Escape end with the same result.
    connect(abort, &QPushButton::clicked, this, &Tprogrammerinfoform::reject);
}

// Calls done directly because QDialog::reject would end with 0 instead of 3.
void Tprogrammerinfoform::reject() { done(3); }

void Tprogrammerinfoform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    abort->setFocus();
}

} // namespace sv
