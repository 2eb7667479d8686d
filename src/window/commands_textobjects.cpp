/*
 * Changes the font, size, style and flags of text, both while it is being typed and once it is
 * stored in the score. Typed text lives in session.tools and is drawn with defaultfont, so a
 * change there takes the drawing off the page, alters the font and draws again. Stored objects are
 * reached through the focus or the selection and altered between the opening of a Tedit and its
 * commit; a path that returns early does so without the commit. The command table at the end ties
 * command names to these functions, and installtextobjectcommands connects the same names to the
 * pop-up, the toolbar buttons and the two font boxes.
 */
#include "window/commands_textobjects.h"

#include "window/commandregistry.h"
#include "window/commands_toolbar.h"
#include "dialogs/favfontform.h"
#include "services/programsettings.h"

#include "documents/fonttable.h"
#include "model/objectpoints.h"
#include "model/common.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/selection.h"
#include "model/textmeasure.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "operations/enharmonic.h"
#include "operations/importtexts.h"
#include "operations/scoreservices.h"
#include "operations/textstorage.h"
#include "render/draw.h"
#include "render/editmarks.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "window/commands_keyedits.h"
#include "window/commands_text.h"
#include "window/commandsupport.h"
#include "model/edit.h"
#include "window/mdichild.h"
#include "window/mdichild_entry.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <vector>

namespace sv {

namespace {

constexpr const char *convertheading = "Converting to sharps and/or flats";

// The gate for every command that takes any text object. Three of the kinds keep their font number
// in text.font and okfulltext keeps it in ftext.ffnt, so code behind this gate still has to tell
// the two apart.
bool istextkind(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

// Measured with whatever defaultfont is at the moment of the call, so a change of width needs one
// call before the font changes and one after.
int32_t typedwidth(const Tsession &session)
{
    return musictextwidth(scorefontfont(defaultfont), session.tools.typedtext);
}

// The typed text and its tether taken off the page, the font changed, and
// both drawn again with the right end moved by the change of width.
template <typename F>
void changetypedfont(TMDIChild &w, F change)
{
    Tsession &session = w.session();
    // Has to be taken while the old font is still in place; dx below depends on it.
    const int32_t before = typedwidth(session);
    // Drawing is exclusive-or: the same text in the same font and place removes itself. This must
    // therefore come before change(), or the old image would stay on the page.
    drawtypedtext(w);
    // Stave 0 holds header and footer texts, which get no tether; the same test guards the redraw
    // below, so the two calls stay paired.
    if (session.currentstave >= 1) drawtether(w.score(), session.currentstave, session.tools.tetherpoint);
    change(defaultfont);
    // Positions refer to the right end of the text. If the width grows from 200 to 260, dx is 60
    // and a right end at 500 goes to 560, which leaves the left end at 300. A narrower font gives
    // a negative dx.
    const int32_t dx = typedwidth(session) - before;
    session.tools.typedtextwidth = typedwidth(session);
    session.tools.textposition.setX(session.tools.textposition.x() + dx);
    session.tools.tetherpoint.setX(session.tools.tetherpoint.x() + dx);
    drawtypedtext(w);
    if (session.currentstave >= 1) drawtether(w.score(), session.currentstave, session.tools.tetherpoint);
    w.repaintpage();
}

// Replaces one character by one, so the length stays the same. Every small b is taken, also inside
// words: "Bb tab" has both of its small b's turned into flats, while the capital B stays.
std::string withsigns(std::string text)
{
    for (char &c : text) {
        if (c == 'b') c = kFlat;
        else if (c == '#') c = kSharp;
    }
    return text;
}

} // namespace

// Only the name is replaced; size, style and character set of defaultfont carry over.
void settypedfontname(TMDIChild &w, const std::string &name)
{
    changetypedfont(w, [&name](Tscorefont &f) { f.name = name; });
}

namespace {

// Accepts one to five digits and nothing else, so the largest value is 99999 and std::stoi can
// neither throw nor overflow on it. Empty text, signs, spaces and decimals are refused; "0"
// passes, and settypedfontsize deals with it.
bool wholenumber(const std::string &size)
{
    return !size.empty() && size.size() < 6 && std::all_of(size.begin(), size.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// The size box takes a typed size: while it has the focus it keeps the
// number it had, which comes back when it is left holding no number.
class Tsizeboxfocus : public QObject {
public:
    // The box is also the QObject parent, so the filter is deleted together with the box that box_
    // points to.
    explicit Tsizeboxfocus(QComboBox *box) : QObject(box), box_(box) {}
    // One filter serves two objects, the box and its line edit, and tells them apart by watched:
    // key presses are handled on the box, focus changes on the line edit.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Return confirms the size: the box has used it and it goes no
        // further, or the page would take it as the end of a text.
        if (watched == box_ && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            // True stops the event here. Keys other than Return and Enter give false and go on as
            // usual.
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (watched != box_->lineEdit()) return false;
        if (e->type() == QEvent::FocusIn) {
            const std::string text = box_->currentText().toStdString();
            // Taken afresh at each entry, so the number that comes back is the one shown when the
            // box was entered. If that was no number either, 12 stands in.
            kept_ = wholenumber(text) ? QString::fromStdString(text) : QStringLiteral("12");
        } else if (e->type() == QEvent::FocusOut && !wholenumber(box_->currentText().toStdString())) {
            // Setting the text from code does not emit textEdited, so this alters what the box
            // shows without running the size handler.
            box_->setEditText(kept_);
        }
        // Focus events are only watched; the line edit still needs them for its own cursor and
        // selection.
        return false;
    }

private:
    QComboBox *box_;
    QString kept_ = QStringLiteral("12");
};

} // namespace

// Anything that is not a usable size becomes 12: "14" gives 14, while "0", "" and "abc" all give
// 12.
void settypedfontsize(TMDIChild &w, const std::string &size)
{
    const int points = wholenumber(size) ? std::stoi(size) : 12;
    changetypedfont(w, [points](Tscorefont &f) { f.size = points > 0 ? points : 12; });
}

// Centres the focused object across the page image. Does nothing when there is no focus or the
// focused object is not a text.
void centretextobject(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(score, session);
    if (!o || !istextkind(o->typ)) return;
    const uint16_t s = uint16_t(session.focusstave);
    const uint8_t font = o->typ == okfulltext ? o->ftext.ffnt : o->text.font;
    // Measured in the object's own font from the score's table, not in defaultfont, which belongs
    // to the text being typed.
    const int32_t width =
        musictextwidth(scorefontfont(score.scorefonts[font]), objecttext(score, s, session.focusobject, false));
    Tedit edit(w.document(), s);
    // x is the left end here, unlike the position of typed text. On a page 1000 wide a text of 300
    // gets x = 350; a text wider than the page gets a negative x.
    o->x = int16_t((w.pageimage.width() - width) / 2);
    edit.commit();
    movemousetoobject(w, s, session.focusobject);
    playclick();
}

// Lets the user retype the focused text in a dialog. Cancelling the dialog leaves before an edit
// is opened; emptying the text turns the command into a deletion, which is confirmed first.
void miEdittextClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    Tobjectrecord *o = focusrecord(score, session);
    if (!o || !istextkind(o->typ)) return;
    const uint16_t s = uint16_t(session.focusstave);
    std::string text = objecttext(score, s, session.focusobject, false);
    // Hard spaces are shown as ordinary ones, so they can be edited like any other character and
    // count as blank in the test below.
    std::replace(text.begin(), text.end(), kHardspace, ' ');
    if (!askforstring("Edit text", "Type new text here:", text)) return;
    Tedit edit(w.document(), s);
    // A text made only of spaces counts as empty, since it would leave an object that cannot be
    // seen on the page.
    if (text.find_first_not_of(' ') != std::string::npos) {
        if (!setobjecttext(score, s, session.focusobject, text)) return;
    } else {
        // Asked before anything has been altered, so any answer but yes can simply return.
        if (showmessagebox("Edit text", "You have deleted all the text. Please confirm you wish to delete this object.",
                           mtconfirmation, mbyes | mbno) != mryes)
            return;
        // The object goes first and the stave is compacted after it. The focus is cleared last,
        // because its object number no longer stands for the text that was deleted.
        deleteobject(score, s, uint8_t(session.focusobject));
        compactstave(score, session, s, true);
        session.focusstave = session.focusobject = -1;
        w.setfocusopen(false);
    }
    edit.commit();
}

// Works on okfulltext objects only. The questions come in order: whether to convert at all,
// whether to mark the text transposable, and whether to include the stave's other texts.
void miConverttoproperaccidentalsClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tobjectrecord *o = focusrecord(score, w.session());
    if (!o || o->typ != okfulltext) return;
    const uint16_t s = uint16_t(w.session().focusstave);
    if (showmessagebox(convertheading,
                       "This operation converts all 'b' characters in this text to proper flat signs and all '#' "
                       "characters to sharp signs.\r\rContinue?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    // Checked before the edit is opened, so a text with nothing to convert never starts one.
    if (!hasaccidentalsigns(std::string(o->ftext.fstr))) {
        showmessagebox(convertheading, "There are no 'b' or '#' characters to convert.\r\rAborting.", mterror, mbok);
        return;
    }
    Tedit edit(w.document(), s);
    // Looked up again now that the edit is open, so that the writes below go through a pointer
    // obtained after that point.
    o = focusrecord(score, w.session());
    if (!(o->ftext.fatt & tatransposable)) {
        const int answer = showmessagebox(convertheading, "This text is not marked as transposable. Do you want me to make it so?",
                                          mtwarning, mbyes | mbno | mbabort);
        // Abort leaves with nothing changed yet. No carries on with the conversion and leaves the
        // text unmarked.
        if (answer == mrabort) return;
        if (answer == mryes) {
            // The mark is kept in two places, the text's own attributes and the object's gaset,
            // and both are set together.
            o->ftext.fatt |= tatransposable;
            o->gaset |= gatransposable;
        }
    }
    bool others = false;
    const Tstaverecord &r = *score.staves[s];
    // Objects are numbered from 1 and lastobject is included. The focused text is passed over
    // because it is converted separately, and texts not marked transposable do not count.
    for (int k = 1; k <= lastobject(r); ++k)
        if (k != w.session().focusobject && r.objects[k].typ == okfulltext &&
            (r.objects[k].ftext.fatt & tatransposable) &&
            hasaccidentalsigns(std::string(r.objects[k].ftext.fstr)))
            others = true;
    const std::string question = "On this " + termstave() +
                                 " there are other transposable text items containing 'b' or '#'.\r\rDo you want me "
                                 "to convert these too?";
    // This text is converted whether or not it was made transposable; the
    // others "too" when asked.
    o->ftext.fstr = withsigns(std::string(o->ftext.fstr)).substr(0, 80);
    // The question appears only if the scan found another text. Both conversions fall before the
    // one commit, so they belong to the same edit.
    if (others && showmessagebox("", question, mtconfirmation, mbyes | mbno) == mryes)
        convertaccidentalchars(*score.staves[s]);
    edit.commit();
}

namespace {

// Returns a reference, so the number can be read or replaced through it. Whatever is not
// okfulltext is taken to use text.font, so callers check istextkind first.
uint8_t &fontnumberof(Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.ffnt : o.text.font; }

} // namespace

// Gives every text object in the selection the same font, within one edit over the staves the
// selection spans. Selected objects of other kinds are passed over.
void settextobjectfont(TMDIChild &w, const Tscorefont &font)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    uint16_t lo = 0, hi = 0;
    selectionstaverange(session, lo, hi);
    // An empty selection, a reversed range or a range beyond the last stave ends the command
    // before the edit is opened.
    if (session.selectioncount <= 0 || lo > hi || hi > score.stavecount) return;
    Tedit edit(w.document(), lo, hi, lo == hi ? uoinplace : uorange);
    // The font is entered in the score's table once, and the loop only hands out its number.
    const uint8_t n = findoraddfont(score, font);
    // Selection entries are counted from 1. Each is checked against the present staves and objects
    // before use, so an entry that points at nothing is skipped rather than followed.
    for (int i = 1; i <= session.selectioncount; ++i) {
        const Tselectionentry e = session.selection[i];
        if (e.stave > score.stavecount || !score.staves[e.stave] || e.object < 1 ||
            e.object > lastobject(*score.staves[e.stave]))
            continue;
        Tobjectrecord &o = score.staves[e.stave]->objects[e.object];
        if (istextkind(o.typ)) fontnumberof(o) = n;
    }
    edit.commit();
}

// Without a selection the focused object is selected first, because settextobjectfont works on the
// selection alone.
void miChoosefromanyfontClick(TMDIChild &w)
{
    Tscore &score = w.score();
    Tsession &session = w.session();
    if (session.selectioncount <= 0 && session.focusstave >= 0 && session.focusobject > 0)
        selectobject(session, session.focusstave, session.focusobject);
    if (session.selectioncount <= 0) return;
    const Tselectionentry first = session.selection[1];
    if (first.stave > score.stavecount || !score.staves[first.stave] || first.object < 1 ||
        first.object > lastobject(*score.staves[first.stave]))
        return;
    Tobjectrecord &o = score.staves[first.stave]->objects[first.object];
    // The dialog starts from the font of the first selected object, or from defaultfont if that is
    // not a text; the font chosen then goes to all selected texts.
    const Tscorefont start = istextkind(o.typ) ? score.scorefonts[fontnumberof(o)] : defaultfont;
    QFontDialog dialog(installedface(qfontof(start)), &w);
    if (w.showdialog(dialog) == QDialog::Accepted)
        settextobjectfont(w, scorefontof(ownface(dialog.currentFont(), qfontof(start)), start));
    // With the focus open in music mode the selection is cleared again, also after Cancel. In
    // other modes it stays for the next command.
    if (session.editmode == emmusic && w.session().focusopen) clearselection(session);
}

// Opens the favourites dialog for both of its uses: mode 0 to pick a font, mode 1 to edit the
// list. slot is written however the dialog is closed, so callers test the result and the range 1
// to 16 before using it; replaced may be null.
int showfavouritefonts(TMDIChild &w, int mode, int &slot, bool *replaced)
{
    Tfavfontform form(&w.score(), &w);
    form.setmode(mode);
    form.setfixedcolour(defaultformcolour);
    const int result = w.showdialog(form);
    slot = form.selectedslot();
    if (replaced) *replaced = form.replacedinscore();
    return result;
}

// Serves two situations: in text mode the chosen font goes to the text being typed, and in
// selecting mode or with the focus open it goes to stored objects.
void tbFavFontsClick(TMDIChild &w)
{
    Tsession &session = w.session();
    int slot = 0;
    if (session.editmode == emtext) {
        // Starts as the current font, so after Cancel changetypedfont runs with the same font, dx
        // is 0 and the text is redrawn where it was.
        Tscorefont chosen = defaultfont;
        // Slots count from 1 and the array from 0: slot 16 is element 15.
        if (showfavouritefonts(w, 0, slot) == mrok && slot >= 1 && slot <= 16)
            chosen = favouritefonts[size_t(slot - 1)].font;
        changetypedfont(w, [&chosen](Tscorefont &f) { f = chosen; });
        w.setupcomboboxesintoolbar();
        return;
    }
    const bool focusopen = session.editmode == emmusic && w.session().focusopen;
    if (session.editmode != emselecting && !focusopen) return;
    if (focusopen && session.selectioncount <= 0 && session.focusstave >= 0 && session.focusobject > 0)
        selectobject(session, session.focusstave, session.focusobject);
    if (showfavouritefonts(w, 0, slot) == mrok && slot >= 1 && slot <= 16)
        settextobjectfont(w, favouritefonts[size_t(slot - 1)].font);
    if (focusopen) clearselection(session);
}

void tbalterfavfontClick(TMDIChild &w)
{
    Tscore &score = w.score();
    int slot = 0;
    // A font replaced throughout the score is one undo step.
    std::optional<Tedit> edit;
    // Opened before the dialog, since fonts may be replaced in the score while it is showing. A
    // score without staves gets no edit.
    if (score.stavecount >= 1) edit.emplace(w.document(), 1, score.stavecount, uowholescore);
    bool replaced = false;
    showfavouritefonts(w, 1, slot, &replaced);
    // What counts is whether a replacement took place, not which button closed the dialog, so the
    // dialog's result is not looked at.
    if (edit && replaced) edit->commit(Tedit::redrawpage);
}

void miCompressFontlistClick(TMDIChild &w)
{
    Tscore &score = w.score();
    // Writes the font table as one string per slot, such as "Name/12/1/0", with an empty string
    // for an unassigned slot. Comparing two such lists shows a change in any slot, including a
    // font that only moved to another number.
    const auto table = [&score] {
        std::vector<std::string> fonts;
        for (const Tscorefont &f : score.scorefonts)
            fonts.push_back(f.assigned ? f.name + "/" + std::to_string(f.size) + "/" + std::to_string(f.style) + "/" +
                                             std::to_string(f.charset)
                                       : std::string());
        return fonts;
    };
    // Must be taken before the merge, which alters score.scorefonts itself.
    const std::vector<std::string> before = table();
    uint8_t n = 0;
    mergeduplicatefonts(score, n);
    showinfomessage(std::to_string(n) + " fonts remain");
    // Font numbers have no undo step; a renumbered score at least asks to be saved.
    if (table() != before) w.changedwithoutundo();
}

// Respells the focused text, for oktext and okfulltext objects only; header and footer texts are
// left alone.
void miEnharmonicchangeClick(TMDIChild &w)
{
    Tsession &session = w.session();
    Tobjectrecord *focus = focusrecord(w.score(), session);
    if (!focus || (focus->typ != oktext && focus->typ != okfulltext)) return;
    Tobjectrecord &o = *focus;
    Tedit edit{w.document(), uint16_t(session.focusstave)};
    // The width of the old spelling, which keepchordnamemiddle needs below and which could not be
    // measured once the text is replaced.
    const int32_t width = textwidth(w.score(), uint16_t(session.focusstave), session.focusobject);
    // Longer respellings are cut to what the text field holds.
    if (o.typ == oktext) o.text.text = enharmonictext(o.text.text.str(), false).substr(0, 10);
    else o.ftext.fstr = enharmonictext(o.ftext.fstr.str(), false).substr(0, 80);
    keepchordnamemiddle(w.score(), uint16_t(session.focusstave), session.focusobject, width);
    edit.commit();
}

// Chooses the font for typed text from all installed ones. Cancel returns before defaultfont or
// the page is touched.
void tbFontchangeClick(TMDIChild &w)
{
    QFontDialog dialog(installedface(qfontof(defaultfont)), &w);
    if (w.showdialog(dialog) != QDialog::Accepted) return;
    const Tscorefont chosen = scorefontof(ownface(dialog.currentFont(), qfontof(defaultfont)), defaultfont);
    changetypedfont(w, [&chosen](Tscorefont &f) { f = chosen; });
    w.setupcomboboxesintoolbar();
    // The right end of the text has moved with its new width, so the mouse is brought back to it.
    w.movemousetopoint(w.session().tools.textposition);
}

void installtextobjectcommands(TMDIChild &w)
{
    for (const char *name : {"miCentertextpop", "miEdittext", "miConverttoproperaccidentals",
                             "miChoosefromfavouritefonts", "miChoosefromanyfont"})
        placerow(w, "pumtext", name);
    // Either box may be absent from the window, so each is tested before it is connected.
    if (w.comboFonts) {
        w.comboFonts->setToolTip(QStringLiteral("Font name"));
        // textActivated is sent only when the user picks an entry, so filling or setting the box
        // from code does not change the font.
        QObject::connect(w.comboFonts, &QComboBox::textActivated, &w,
                         [&w](const QString &name) { settypedfontname(w, name.toStdString()); });
    }
    if (QComboBox *box = w.Combofontsizes) {
        box->setToolTip(QStringLiteral("Font size"));
        // Has to come before lineEdit() is used below: a combo box that is not editable has no
        // line edit and returns null.
        box->setEditable(true);
        // A typed size such as 13 is used but not added to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The box takes the focus by a click only, so the Tab key does not lead into it.
        box->setFocusPolicy(Qt::ClickFocus);
        auto *sizebox = new Tsizeboxfocus(box);
        box->installEventFilter(sizebox);
        box->lineEdit()->installEventFilter(sizebox);
        // A size typed takes effect as it is typed; one picked or confirmed
        // with Return hands the keys back to the page.
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, &w, [&w](const QString &size) {
            // Runs at each keystroke: typing 14 sets size 1 and then 14. While the box is empty,
            // nothing changes.
            if (wholenumber(size.toStdString())) settypedfontsize(w, size.toStdString());
        });
        QObject::connect(box, &QComboBox::textActivated, &w, [&w](const QString &size) {
            if (wholenumber(size.toStdString())) settypedfontsize(w, size.toStdString());
            w.setFocus();
        });
    }
    rowbutton(w, w.tbGlobal, "tbGlobal");
    rowbutton(w, w.tbImmobile, "tbImmobile");
    rowbutton(w, w.tbtranspose, "tbtranspose");
    rowbutton(w, w.tbBoxed, "tbBoxed");
    // Makes a button on the text toolbar, which becomes its parent and so deletes it. Without that
    // toolbar the result is null.
    auto button = [&w](const char *name, const char *text, const char *hint) -> QToolButton * {
        if (!w.toolbartext) return nullptr;
        auto *b = new QToolButton(w.toolbartext);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(hint));
        w.toolbartext->addWidget(b);
        return b;
    };
    rowbutton(w, button("tbFontchange", "Font", "Change font"), "tbFontchange");
    rowbutton(w, button("tbFavFonts", "Fav", "Use Favourite Font"), "tbFavFonts");
    rowbutton(w, button("tbalterfavfont", "Edit fav", "Edit your Favourite Fonts"), "tbalterfavfont");
    rowbutton(w, button("tbAbortText", "Abort", "Abort this text"), "tbAbortText");
    rowbutton(w, button("tbTxtCentre", "Centre", "Centre this text"), "tbTxtCentre");
    rowbutton(w, button("tbcompletetxt", "Complete", "Complete text and return"), "tbcompletetxt");
    rowbutton(w, w.tbBold, "tbBold");
    rowbutton(w, w.tbItalic, "tbItalic");
    rowbutton(w, w.tbUnderline, "tbUnderline");
}

namespace {

// A text flag as its button shows it.
void textflagbutton(TMDIChild &w, const char *name, uint8_t bit)
{
    Tsession &session = w.session();
    // The state is read from the action rather than flipped here, so the stored bit follows what
    // the button shows.
    const bool down = w.action(QString::fromLatin1(name))->isChecked();
    // Only the given bit changes: with flags 5, releasing bit 4 leaves 1, and pressing bit 8 gives
    // 13.
    session.tools.textflags = uint8_t(down ? (session.tools.textflags | bit) : (session.tools.textflags & ~bit));
}

// The typed text's style as its button shows it.
void textstylebutton(TMDIChild &w, const char *name, uint8_t bit)
{
    const bool down = w.action(QString::fromLatin1(name))->isChecked();
    // The old image has to be removed before the style changes, as in changetypedfont, because the
    // second drawing would no longer match it.
    drawtypedtext(w);
    defaultfont.style = uint8_t(down ? (defaultfont.style | bit) : (defaultfont.style & ~bit));
    drawtypedtext(w);
    w.repaintpage();
}

} // namespace

namespace {

// The first field is the name by which rowbutton, placerow and w.action refer to a row, so
// renaming one means changing those strings too. The rows with true are the on/off buttons, whose
// handlers read isChecked.
const Tcommandrow textobjectsrows[] = {
    // The text bar's buttons.
    {"tbGlobal", "", 0, "", "Global", "", true, [](TMDIChild &w) { textflagbutton(w, "tbGlobal", 1); }, nullptr},
    {"tbImmobile", "", 0, "", "Immobile", "", true, [](TMDIChild &w) { textflagbutton(w, "tbImmobile", 2); },
     nullptr},
    {"tbtranspose", "", 0, "", "Transposable", "", true, [](TMDIChild &w) { textflagbutton(w, "tbtranspose", 4); },
     nullptr},
    {"tbBoxed", "", 0, "", "Boxed", "", true, [](TMDIChild &w) { textflagbutton(w, "tbBoxed", 8); }, nullptr},
    {"tbBold", "", 0, "", "B", "", true, [](TMDIChild &w) { textstylebutton(w, "tbBold", fontbold); }, nullptr},
    {"tbItalic", "", 0, "", "I", "", true, [](TMDIChild &w) { textstylebutton(w, "tbItalic", fontitalic); }, nullptr},
    {"tbUnderline", "", 0, "", "U", "", true, [](TMDIChild &w) { textstylebutton(w, "tbUnderline", fontunderline); },
     nullptr},
    {"tbFontchange", "", 0, "", "Font", "", false, [](TMDIChild &w) { tbFontchangeClick(w); }, nullptr},
    {"tbFavFonts", "", 0, "", "Fav", "", false, [](TMDIChild &w) { tbFavFontsClick(w); }, nullptr},
    {"tbalterfavfont", "", 0, "", "Edit fav", "", false, [](TMDIChild &w) { tbalterfavfontClick(w); }, nullptr, Tundokind::step},
    {"tbAbortText", "", 0, "", "Abort", "", false,
     [](TMDIChild &w) {
         // Sends the Escape character, so the button takes the same route as the key.
         if (w.session().editmode == emtext) w.FormKeyPress(char(27), 0);
     },
     nullptr},
    {"tbTxtCentre", "", 0, "", "Centre", "", false,
     [](TMDIChild &w) {
         if (w.session().editmode == emtext) centretypedtext(w);
     },
     nullptr},
    {"tbcompletetxt", "", 0, "", "Complete", "", false,
     [](TMDIChild &w) {
         // Passing true also leaves the text tool once the text is stored.
         if (w.session().editmode == emtext) completetext(w, true);
     },
     nullptr},
    {"miCentertext", "Edit1", 2110, "", "Centralise text", "", false,
     [](TMDIChild &w) { centretextobject(w); },
     nullptr, Tundokind::step},
    {"miCompressFontlist", "MItoolsOther", 9305, "", "Compress font list", "", false,
     [](TMDIChild &w) { miCompressFontlistClick(w); },
     nullptr, Tundokind::nostep},
    {"miEnharmonicchange", "pumtext", 10110, "", "Enharmonic change", "", false,
     [](TMDIChild &w) { miEnharmonicchangeClick(w); },
     nullptr, Tundokind::step},
    // The text pop-up's items, placed by installtextobjectcommands.
    {"miCentertextpop", "pumtext", 12090, "", "Centre text", "", false,
     [](TMDIChild &w) { centretextobject(w); },
     nullptr, Tundokind::step},
    {"miEdittext", "pumtext", 12100, "", "Quick change text", "", false,
     [](TMDIChild &w) { miEdittextClick(w); },
     nullptr, Tundokind::step},
    {"miConverttoproperaccidentals", "pumtext", 12110, "", "Convert to proper accidentals", "", false,
     [](TMDIChild &w) { miConverttoproperaccidentalsClick(w); },
     nullptr, Tundokind::step},
    {"miChoosefromfavouritefonts", "pumtext", 12120, "", "Choose from favourite fonts", "", false,
     [](TMDIChild &w) { tbFavFontsClick(w); },
     nullptr, Tundokind::step},
    {"miChoosefromanyfont", "pumtext", 12130, "", "Choose from any font", "", false,
     [](TMDIChild &w) { miChoosefromanyfontClick(w); },
     nullptr, Tundokind::step},
};

} // namespace

// The span refers to a static array, so it stays valid for as long as the program runs.
std::span<const Tcommandrow> textobjectscommandrows() { return textobjectsrows; }

} // namespace sv
