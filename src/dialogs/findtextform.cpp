/*
 * Searches the texts of a score for a typed string and runs the small window that asks for it. The
 * window keeps only the search string, the case option and whether the next press starts over; the
 * findnext callback does the finding and showing. A hit turns the button into Find next, and a
 * change of the text turns it back into Find first. All callers of formfind1 share one window.
 */
#include "dialogs/findtextform.h"

#include "model/common.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr char hardspace = 30;

// Turns null by itself when the window is destroyed, so formfind1 then makes a new one instead of
// returning a dead reference.
QPointer<Tformfind1> theform;

// The text held by the object itself when it heads a simple or full text.
bool ownpiece(const Tobjectrecord &o, std::string &text)
{
    // Each type keeps its continuation flag in its own field. When neither case fits, text is left
    // untouched.
    if (o.typ == oktext && !(o.text.tatt & tacontinuation)) text = o.text.text.str();
    else if (o.typ == okfulltext && !(o.ftext.fatt & tacontinuation)) text = o.ftext.fstr.str();
    else return false;
    return true;
}

} // namespace

bool findtextobject(const Tscore &score, const std::string &search, bool casesensitive, uint16_t from,
                    int fromobject, uint16_t &stave, int &object)
{
    // std::string::find reports an empty string as found at position 0, so without this test the
    // first text would match.
    if (search.empty()) return false;
    const std::string wanted = casesensitive ? search : ansiuppercase(search);
    // Only the starting stave uses fromobject. From stave 3, object 5, the search takes objects 5
    // onwards of stave 3, then stave 4 from object 1. With from 0 it begins at stave 1, object 1.
    for (int s = std::max<int>(from, 1); s <= score.stavecount; ++s) {
        if (!score.staves[size_t(s)]) continue;
        const Tstaverecord &r = *score.staves[size_t(s)];
        // Objects count from 1; the objectslots bound keeps the index inside the array even if
        // nobj is larger.
        for (int k = s == from ? std::max(fromobject, 1) : 1; k <= r.nobj && k < objectslots; ++k) {
            std::string text;
            if (!ownpiece(r.objects[size_t(k)], text)) continue;
            if (!casesensitive) text = ansiuppercase(text);
            for (char &c : text)
                if (c == hardspace) c = ' ';
            if (text.find(wanted) == std::string::npos) continue;
            // The outputs are written only on a hit, so after false the caller's values are
            // unchanged.
            stave = uint16_t(s);
            object = k;
            return true;
        }
    }
    return false;
}

Tformfind1::Tformfind1(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tformfind1"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Find Text"));
    gbwhat = new QGroupBox(QStringLiteral(" Find &what "), this);
    gbwhat->setObjectName(QStringLiteral("gbwhat"));
    edText = new QLineEdit(gbwhat);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMaxLength(12);
    cbcase = new QCheckBox(QStringLiteral("&Case sensitive"), gbwhat);
    cbcase->setObjectName(QStringLiteral("cbcase"));
    auto *what = new QVBoxLayout(gbwhat);
    what->addWidget(edText);
    what->addWidget(cbcase);
    butFind = new QPushButton(this);
    butFind->setObjectName(QStringLiteral("butFind"));
    butFind->setDefault(true);
    butAbort = new QPushButton(QStringLiteral("&Abort"), this);
    butAbort->setObjectName(QStringLiteral("butAbort"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(butFind);
    buttons->addWidget(butAbort);
    auto *all = new QVBoxLayout(this);
    all->addWidget(gbwhat);
    all->addLayout(buttons);
    // Also gives butFind its first caption, as the button was made without one.
    setfindfirst(true);
    connect(edText, &QLineEdit::textChanged, this, [this] { setfindfirst(true); });
    connect(butFind, &QPushButton::clicked, this, [this] { butFindClick(); });
    // Escape rejects, which hides the window too.
    connect(butAbort, &QPushButton::clicked, this, &QWidget::hide);
    adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen()) {
        // QRect::right() is left + width - 1: on a screen 1920 wide starting at 0, a window 200
        // wide goes to x = 1919 - 20 - 200 = 1699. adjustSize must come first, since the width is
        // used here.
        const QRect area = screen->geometry();
        move(area.right() - 20 - frameGeometry().width(), area.top() + 20);
    }
}

std::string Tformfind1::searchtext() const { return fromqstring(edText->text()); }
// The edit cuts the text to 12 characters. A text that differs from the present one also sets the
// button back to Find first; an equal one emits no signal.
void Tformfind1::setsearchtext(const std::string &text) { edText->setText(toqstring(text)); }
bool Tformfind1::casesensitive() const { return cbcase->isChecked(); }

void Tformfind1::setfindfirst(bool first)
{
    findfirst_ = first;
    butFind->setText(first ? QStringLiteral("&Find first") : QStringLiteral("&Find next"));
}

void Tformfind1::butFindClick()
{
    // An unset callback counts as not found. A miss leaves findfirst_ as it was, so the next press
    // repeats the same kind of search.
    if (!findnext || !findnext(searchtext(), casesensitive(), findfirst_)) {
        showmessagebox("Text search", "Text not found.", mtinformation, mbok);
        return;
    }
    setfindfirst(false);
}

Tformfind1 &formfind1()
{
    if (!theform) {
        theform = new Tformfind1;
        // The window has no parent to delete it, and widgets must go before the application object
        // does. If it is already gone, data() is null and delete does nothing.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete theform.data(); });
    }
    return *theform;
}

} // namespace sv
