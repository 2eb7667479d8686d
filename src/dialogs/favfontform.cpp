/*
 * Shows 16 favourite fonts in lettered slots and lets the user choose, redefine or rename them.
 * The fonts live in the shared favouritefonts and change there at once, while titles are worked on
 * in titles_ and copied back by done(). Mouse releases on the labels arrive in eventFilter(),
 * which calls font1MouseUp() to choose or rename and then font1Click() to redefine; letter keys
 * lead to font1Click() as well. setmode() decides which of these take effect.
 */
#include "dialogs/favfontform.h"

#include "model/textmeasure.h"
#include "operations/fontreplace.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/uihooks.h"

#include <QEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace sv {

namespace {

// The letters of the slots: I and O are left out, they read as digits.
constexpr char slotletters[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'J', 'K', 'L', 'M', 'N', 'P', 'Q', 'R'};

int slotofletter(int key)
{
    for (int i = 0; i < 16; ++i)
        if (key == Qt::Key_A + (slotletters[i] - 'A')) return i + 1;
    return 0;
}

} // namespace

std::string favouriteword() { return language == 1 ? "Favorite" : "Favourite"; }

QFont qfontof(const Tscorefont &f)
{
    QFont font(toqstring(f.name));
    // Qt refuses point sizes of zero or less, so 1 is the smallest passed on.
    font.setPointSize(std::max<int>(1, f.size));
    font.setBold(f.style & fontbold);
    font.setItalic(f.style & fontitalic);
    font.setUnderline(f.style & fontunderline);
    font.setStrikeOut(f.style & fontstrikeout);
    return font;
}

Tscorefont scorefontof(const QFont &q, const Tscorefont &base)
{
    Tscorefont f = base;
    f.assigned = true;
    f.name = fromqstring(q.family());
    // pointSize() is -1 for a font whose size was set in pixels; 12 stands in then.
    f.size = q.pointSize() > 0 ? q.pointSize() : 12;
    f.style = uint8_t((q.bold() ? fontbold : 0) | (q.italic() ? fontitalic : 0) | (q.underline() ? fontunderline : 0) |
                      (q.strikeOut() ? fontstrikeout : 0));
    return f;
}

QFont installedface(const QFont &font)
{
    QFont face = font;
    // QFontInfo tells which family Qt really draws with, and that may differ from the name asked
    // for.
    face.setFamily(QFontInfo(font).family());
    return face;
}

QFont ownface(const QFont &chosen, const QFont &start)
{
    QFont font = chosen;
    // If a score font X is missing and drawn in Y, the dialog starts on Y. Accepting Y with a new
    // size keeps the name X; picking Y on purpose looks the same and also keeps X.
    if (chosen.family() == QFontInfo(start).family()) font.setFamily(start.family());
    return font;
}

bool askforfont(QFont &font, QWidget *parent, const QString &title)
{
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, installedface(font), parent, title);
    // font still holds the starting font here, which ownface() needs for its comparison. After a
    // cancel it is left unchanged.
    if (accepted) font = ownface(chosen, font);
    return accepted;
}

Tfavfontform::Tfavfontform(Tscore *score, QWidget *parent) : TAttributeDialog(oknothing, parent), score_(score)
{
    setObjectName(QStringLiteral("Tfavfontform"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    Label1->setFont(big);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    QWidget *panels[2];
    QGridLayout *grids[2];
    for (int p = 0; p < 2; ++p) {
        panels[p] = new QWidget(splitter);
        panels[p]->setAutoFillBackground(true);
        QPalette white = panels[p]->palette();
        white.setColor(QPalette::Window, Qt::white);
        panels[p]->setPalette(white);
        grids[p] = new QGridLayout(panels[p]);
        grids[p]->setColumnStretch(1, 1);
        splitter->addWidget(panels[p]);
    }
    for (int i = 0; i < 16; ++i) {
        // Slots 1 to 7 fill the left panel and 8 to 16 the right, so i = 7 lands in row 0 of the
        // second grid.
        const int panel = i < 7 ? 0 : 1;
        const int row = i < 7 ? i : i - 7;
        auto *letter = new QLabel(QStringLiteral("&") + QChar(slotletters[i]), panels[panel]);
        letter->setObjectName(QStringLiteral("letter%1").arg(i + 1));
        auto *font = new QLabel(panels[panel]);
        font->setObjectName(QStringLiteral("font%1").arg(i + 1));
        // Both labels carry the slot number, since eventFilter() has nothing else to tell the slot
        // by. The object name, starting with font or letter, tells the two kinds apart.
        font->setProperty("tag", i + 1);
        letter->setProperty("tag", i + 1);
        font->setMinimumHeight(28);
        // Without a buddy, QLabel would show the ampersand itself instead of treating it as a
        // shortcut mark.
        letter->setBuddy(font);
        font->installEventFilter(this);
        letter->installEventFilter(this);
        grids[panel]->addWidget(letter, row, 0);
        grids[panel]->addWidget(font, row, 1);
        fonts[size_t(i)] = font;
        letters[size_t(i)] = letter;
    }
    // Rows 7 and 9 are the empty ones below the last slots; they take the spare height and keep
    // the slots together at the top.
    grids[0]->setRowStretch(7, 1);
    grids[1]->setRowStretch(9, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbAbort = new QPushButton(QStringLiteral("Ab&ort"), this);
    bbAbort->setObjectName(QStringLiteral("bbAbort"));
    makeexplainbutton();
    connect(bbOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(3); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbOK);
    buttons->addWidget(bbAbort);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addWidget(splitter, 1);
    all->addWidget(Label2);
    all->addLayout(buttons);
    resize(620, 420);
    splitter->setSizes({310, 310});
    choosefont = [this](QFont &f) { return askforfont(f, this, windowTitle()); };
    // titles_ must be loaded before showslots() displays it, and before done() can write all 16
    // titles back, or the stored titles would be overwritten with blanks.
    for (size_t i = 0; i < 16; ++i) titles_[i] = favouritefonts[i].title;
    setmode(modeselect);
    showslots();
}

void Tfavfontform::setmode(int mode)
{
    mode_ = mode;
    Label1->setText(toqstring((mode == modeedit ? "Edit " : "Select ") + favouriteword() + " font"));
    Label2->setText(mode == modeedit ? QStringLiteral("Click a font title to edit, right-click to change its title")
                                     : QStringLiteral("Click a font to select"));
    // Select mode needs no OK, because a left click on a slot text closes the dialog with the same
    // result, 1.
    bbOK->setVisible(mode == modeedit);
    setWindowTitle(toqstring(favouriteword() + " fonts"));
}

void Tfavfontform::showslots()
{
    for (size_t i = 0; i < 16; ++i) {
        const Tfavouritefont &f = favouritefonts[i];
        fonts[i]->setText(toqstring(titles_[i]));
        QFont shown = qfontof(f.font);
        // Very large fonts would push the others out of the panels.
        if (shown.pointSize() > 24) shown.setPointSize(24);
        fonts[i]->setFont(shown);
        // The tip describes the stored font, not the reduced copy: a 48 point font is shown at 24
        // but described from its own size.
        fonts[i]->setToolTip(toqstring(fontdescription(scorefontfont(f.font), false)));
    }
}

void Tfavfontform::font1MouseUp(int slot, Qt::MouseButton button)
{
    if (slot < 1 || slot > 16) return;
    const size_t i = size_t(slot - 1);
    if (button == Qt::LeftButton) {
        // In edit mode a left click is recorded too, but the dialog stays open.
        chosen_ = slot;
        chosenfont_ = favouritefonts[i].font;
        chosentitle_ = favouritefonts[i].title;
        if (mode_ == modeselect) done(1);
        return;
    }
    if (button != Qt::RightButton) return;
    const std::string &title = titles_[i];
    const std::string caption = trimspaces(title, true, true).empty()
                                    ? favouriteword() + " font " + std::to_string(slot)
                                    : favouriteword() + " font: " + title;
    std::string answer;
    askforstringordefault(caption, "Description of use:", title, answer);
    // Trimming comes before the empty test, so an answer of spaces alone also becomes the default
    // title. The result is then cut to 32 bytes.
    answer = trimspaces(answer, true, true);
    if (answer.empty()) answer = "No name given";
    answer = answer.substr(0, 32);
    // Both copies are updated. A title put just in favouritefonts would be overwritten by done()
    // from titles_.
    titles_[i] = answer;
    favouritefonts[i].title = answer;
    fonts[i]->setText(toqstring(answer));
}

void Tfavfontform::font1Click(int slot)
{
    if (mode_ != modeedit || slot < 1 || slot > 16) return;
    Tfavouritefont &f = favouritefonts[size_t(slot - 1)];
    // The old font is copied because f refers to the shared slot, which is overwritten below, and
    // replacefont() still has to search the score for the old one.
    const Tscorefont held = f.font;
    QFont font = qfontof(held);
    if (!choosefont || !choosefont(font)) return;
    // The slot changes at once, before the question about the score, so neither a No there nor a
    // later Abort brings the old font back.
    f.font = scorefontof(font, held);
    showslots();
    if (!score_ || !uihooks().hasscorewindow()) return;
    const std::string question =
        "... and would you like me to change all uses of this font in the current score to your selection?";
    // replacefont() runs only after a Yes. replaced_ is set when it reports a change and is not
    // cleared again, so one replacement among several edits is enough.
    if (showmessagebox(favouriteword() + " fonts", question, mtconfirmation, mbyes | mbno) == mryes &&
        replacefont(*score_, held, f.font))
        replaced_ = true;
}

void Tfavfontform::done(int result)
{
    // The titles are copied for every result, so renaming a slot also survives Abort.
    for (size_t i = 0; i < 16; ++i) favouritefonts[i].title = titles_[i];
    TAttributeDialog::done(result);
}

bool Tfavfontform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const int slot = watched->property("tag").toInt();
        const auto button = static_cast<QMouseEvent *>(event)->button();
        // The letter labels only redefine; the slot texts also choose and rename.
        if (qobject_cast<QLabel *>(watched) && watched->objectName().startsWith(QLatin1String("font")))
            font1MouseUp(slot, button);
        // In select mode the call above has already closed the dialog on a left click, and the
        // isVisible() test then stops a second action. In edit mode the same click goes on to open
        // the font dialog.
        if (button == Qt::LeftButton && isVisible()) font1Click(slot);
        // Returning true ends the release here, so the label does not handle it.
        return true;
    }
    return TAttributeDialog::eventFilter(watched, event);
}

void Tfavfontform::keyPressEvent(QKeyEvent *event)
{
    pressed_.insert(event->key());
    TAttributeDialog::keyPressEvent(event);
}

void Tfavfontform::keyReleaseEvent(QKeyEvent *event)
{
    // A release counts only if its press was seen here. remove() also runs for auto-repeat
    // releases, but the repeated press that follows puts the key back, so the final real release
    // still passes.
    if (!pressed_.remove(event->key()) || event->isAutoRepeat()) {
        TAttributeDialog::keyReleaseEvent(event);
        return;
    }
    // The last slot letter is remembered: after C has opened slot 3, releasing another key that is
    // no slot letter opens slot 3 again. Until a letter has been used keyslot_ is 0 and nothing
    // happens. In select mode font1Click() returns at once, so keys choose nothing there.
    if (const int slot = slotofletter(event->key())) keyslot_ = slot;
    if (keyslot_) font1Click(keyslot_);
    TAttributeDialog::keyReleaseEvent(event);
}

} // namespace sv
