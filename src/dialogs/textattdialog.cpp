/*
 * Shows what the selected text objects have in common and collects the changes for the caller,
 * which reads them through the getters; score and session are only read here. The constructor
 * builds the widgets, then fillfromselection loads them, with a "no change" value wherever the
 * objects differ. Function and alignment are found by a code stored in each list item. The memo's
 * own font doubles as the font to be written, while startfont_ and charset_ hold what has to be
 * kept beside it. The two font buttons work through replaceable callbacks.
 */
#include "dialogs/textattdialog.h"

#include "dialogs/favfontform.h"

#include "layout/objectreport.h"
#include "model/tristate.h"
#include "operations/textstorage.h"
#include "render/draw.h"
#include "services/library1.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The kinds whose record holds a font number; fillfromselection asks this before it reads one.
bool istext(uint8_t kind)
{
    return kind == oktext || kind == okheadertext || kind == okfootertext || kind == okfulltext;
}

// A full text keeps its flags and font number in ftext, the other text kinds in text, so both
// helpers choose the part by typ.
uint8_t textflagsof(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.fatt : o.text.tatt; }
uint8_t fontnumberof(const Tobjectrecord &o) { return o.typ == okfulltext ? o.ftext.ffnt : o.text.font; }

// 1 when every selected object has the bit, 0 when none has it, else 2.
uint8_t tristateover(const Tscore &score, const Tsession &session, const std::function<bool(const Tobjectrecord &)> &has)
{
    bool any = false, all = true;
    Tobjectrecord o;
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        // An entry that yields no object has no say in the result.
        if (!getselectedobject(score, session, i, o)) continue;
        const bool h = has(o);
        any = any || h;
        all = all && h;
    }
    // Flags set, clear, set give any without all, hence no change. With no object at all, all is
    // still true but any is false, and the answer is 0.
    return all && any ? 1 : !any ? 0 : tristatenochange;
}

// Reads the code from the item and not the row number, because removelistcode can take rows out
// and shift those below. Without a current item the caller's no-change code is returned.
int listcode(const QListWidget *list, int nochange)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : nochange;
}

// A code that is not in the list leaves the current row alone.
void setlistcode(QListWidget *list, int code)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == code) {
            list->setCurrentRow(i);
            return;
        }
}

// takeItem hands the item over to the caller, so it must be deleted here. A code stands in a list
// once, so the item that moves up into row i needs no second look.
void removelistcode(QListWidget *list, int code)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == code) delete list->takeItem(i);
}

} // namespace



TTextAttDialog::TTextAttDialog(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(oktext, score, session, parent)
{
    setObjectName(QStringLiteral("TTextAttDialog"));
    setWindowTitle(QStringLiteral("Text Attributes and font"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMinimumSize(360, 90);
    const auto group = [this](const char *caption, const char *name) {
        auto *g = new TRadioGroup(QString::fromLatin1(caption), this);
        g->setObjectName(QString::fromLatin1(name));
        for (const char *c : {"Yes", "No", "No change"}) g->additem(QString::fromLatin1(c));
        g->setcolumns(3);
        return g;
    };
    rgTranspose = group(" &Transposable ", "rgTranspose");
    rgImmobile = group(" &Immobile ", "rgImmobile");
    rgboxed = group(" &Boxed ", "rgboxed");
    rgGlobal = group(" &Global ", "rgGlobal");

    auto *styles = new QGroupBox(QStringLiteral(" Text styles "), this);
    styles->setObjectName(QStringLiteral("Textstyles"));
    lbtype = new QListWidget(styles);
    lbtype->setObjectName(QStringLiteral("lbtype"));
    // The codes run without a gap and include textfunctionnochange (12), so that value has a row
    // of its own to select.
    for (int code = 0; code <= 15; ++code) {
        auto *item = new QListWidgetItem(QString::fromLatin1(texttypenames[size_t(code)]), lbtype);
        item->setData(Qt::UserRole, code);
    }
    lbalign = new QListWidget(styles);
    lbalign->setObjectName(QStringLiteral("lbalign"));
    for (int code = 0; code <= 3; ++code) {
        // The word for centre comes from the terminology service and not from the name table, so
        // that it follows the program's wording.
        const QString name = code == 1 ? toqstring(capitalisefirst(termcentre())) : QString::fromLatin1(alignmentnames[size_t(code)]);
        auto *item = new QListWidgetItem(name, lbalign);
        item->setData(Qt::UserRole, code);
    }
    auto *stylegrid = new QGridLayout(styles);
    stylegrid->addWidget(new QLabel(QStringLiteral("Function"), styles), 0, 0);
    stylegrid->addWidget(new QLabel(QStringLiteral("Text alignment"), styles), 0, 1);
    stylegrid->addWidget(lbtype, 1, 0);
    stylegrid->addWidget(lbalign, 1, 1);
    // Every function in view without scrolling.
    lbtype->setMinimumHeight(lbtype->sizeHintForRow(0) * lbtype->count() + 2 * lbtype->frameWidth() + 4);
    lbalign->setMaximumHeight(90);
    stylegrid->setAlignment(lbalign, Qt::AlignTop);

    cbMakefontchange = new QCheckBox(QStringLiteral("Alter font on &exit"), this);
    cbMakefontchange->setObjectName(QStringLiteral("cbMakefontchange"));
    bbAnyFont = new QPushButton(QStringLiteral("Any &Font"), this);
    bbAnyFont->setObjectName(QStringLiteral("bbAnyFont"));
    // Language 1 gets the spelling "Favorite"; the ampersand sits before the same letter in both.
    bbFavourite = new QPushButton(toqstring((language == 1 ? "Fa&vorite" : "Fa&vourite") + std::string(" font")), this);
    bbFavourite->setObjectName(QStringLiteral("bbFavourite"));
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    makeexplainbutton();
    makeguidebutton(QStringLiteral("Notation guide for texts"));
    bbGuide->setText(QStringLiteral("&Guide"));
    // OK ends with 1 and Cancel with 2, not with QDialog's Rejected, which is 0.
    connect(bbOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(bbAnyFont, &QPushButton::clicked, this, [this] { bbAnyFontClick(); });
    connect(bbFavourite, &QPushButton::clicked, this, [this] { bbFavouriteClick(); });

    auto *groups = new QVBoxLayout;
    for (TRadioGroup *g : {rgTranspose, rgImmobile, rgboxed, rgGlobal}) groups->addWidget(g);
    auto *middle = new QHBoxLayout;
    middle->addLayout(groups);
    middle->addWidget(styles, 1);
    auto *fontrow = new QHBoxLayout;
    fontrow->addWidget(cbMakefontchange);
    fontrow->addStretch();
    fontrow->addWidget(bbAnyFont);
    fontrow->addWidget(bbFavourite);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addWidget(bbGuide);
    buttons->addStretch();
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Memo1);
    all->addLayout(middle);
    all->addLayout(fontrow);
    all->addLayout(buttons);

    // Default choosers; a caller may replace them after construction, as the buttons look them up
    // at each click.
    choosefont = [this](QFont &f) { return askforfont(f, this, windowTitle()); };
    choosefavourite = [this](int &slot) {
        Tfavfontform form(nullptr, this);
        form.setmode(Tfavfontform::modeselect);
        // The slot is written only when the form ends with 1, so a cancelled choice leaves the
        // caller's value alone.
        if (form.exec() != 1) return false;
        slot = form.selectedslot();
        return true;
    };
    // Has to follow the building of the widgets, since it writes to nearly all of them.
    fillfromselection();
    // One object leaves nothing unchanged: Yes and No side by side.
    dropnochangeitems();
}

// The order matters within the lists: the common value is selected first, and only then are
// entries removed that do not apply to it.
void TTextAttDialog::fillfromselection()
{
    // The global flag lies in gaset of the object itself; the other three come from the text
    // flags.
    setglobalchoice(tristateover(score(), session(), [](const Tobjectrecord &o) { return (o.gaset & gaglobal) != 0; }));
    setimmobilechoice(tristateover(score(), session(), [](const Tobjectrecord &o) { return (textflagsof(o) & taimmobile) != 0; }));
    settransposablechoice(tristateover(score(), session(), [](const Tobjectrecord &o) { return (textflagsof(o) & tatransposable) != 0; }));
    setboxedchoice(tristateover(score(), session(), [](const Tobjectrecord &o) { return (textflagsof(o) & taboxed) != 0; }));

    // These values remain when the first entry yields no object.
    uint8_t function = textfunctionnochange, align = alignmentnochange;
    Tobjectrecord o;
    if (session().selectioncount >= 1 && getselectedobject(score(), session(), 1, o)) {
        function = o.ttyp;
        align = o.tal;
        // Compares the rest with the first object: functions 4, 4, 7 end as 12, no change. Once
        // there, the value cannot return to a real function.
        for (int32_t i = 2; i <= session().selectioncount; ++i) {
            if (!getselectedobject(score(), session(), i, o)) continue;
            if (o.ttyp != function) function = textfunctionnochange;
            if (o.tal != align) align = alignmentnochange;
        }
    }
    settextfunction(function);
    // The TAB note entry stays while it is the texts' own function.
    if (function != textfunctionnochange && function != 15) removelistcode(lbtype, 15);
    setalignment(align);
    // With one common alignment the no-change entry goes; with differing ones it stays and is the
    // selected row.
    if (align != alignmentnochange) removelistcode(lbalign, alignmentnochange);

    Memo1->clear();
    QStringList lines;
    for (int32_t i = 1; i <= session().selectioncount; ++i) {
        // Each entry adds a line without being checked for an object first, so that memo line i -
        // 1 belongs to selection entry i. textlines relies on this when the texts are read back.
        const Tselectionentry e = session().selection[size_t(i)];
        lines << toqstring(hardspacestospaces(objecttext(score(), e.stave, e.object, false)) +
                           melismamarker(score(), e.stave, e.object));
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // Without wrapping, one text stays on one visible line, however long.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(session().selectioncount > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

    // The default font stands in when nothing is selected or the first object is not one of the
    // text kinds.
    startfont_ = defaultfont;
    if (session().selectioncount >= 1 && getselectedobject(score(), session(), 1, o) && istext(o.typ))
        startfont_ = score().scorefonts[fontnumberof(o)];
    // QFont carries no charset, so it is kept beside the memo's font and updated whenever that
    // font changes.
    charset_ = startfont_.charset;
    // The box shows the first text's own font: "Alter font on exit" with no
    // other font chosen must not put the dialog's own font into the score.
    Memo1->setFont(qfontof(startfont_));
}

uint8_t TTextAttDialog::transposablechoice() const { return tristatechoice(*rgTranspose); }
void TTextAttDialog::settransposablechoice(uint8_t v) { settristatechoice(*rgTranspose, v); }
uint8_t TTextAttDialog::immobilechoice() const { return tristatechoice(*rgImmobile); }
void TTextAttDialog::setimmobilechoice(uint8_t v) { settristatechoice(*rgImmobile, v); }
uint8_t TTextAttDialog::boxedchoice() const { return tristatechoice(*rgboxed); }
void TTextAttDialog::setboxedchoice(uint8_t v) { settristatechoice(*rgboxed, v); }
uint8_t TTextAttDialog::globalchoice() const { return tristatechoice(*rgGlobal); }
void TTextAttDialog::setglobalchoice(uint8_t v) { settristatechoice(*rgGlobal, v); }
uint8_t TTextAttDialog::textfunction() const { return uint8_t(listcode(lbtype, textfunctionnochange)); }
void TTextAttDialog::settextfunction(uint8_t code) { setlistcode(lbtype, code); }
uint8_t TTextAttDialog::alignment() const { return uint8_t(listcode(lbalign, alignmentnochange)); }
void TTextAttDialog::setalignment(uint8_t code) { setlistcode(lbalign, code); }

std::vector<std::string> TTextAttDialog::textlines() const
{
    std::vector<std::string> lines;
    // split keeps empty parts, so an emptied line holds its place and the lines after it stay with
    // their objects. An empty box gives one empty string.
    for (const QString &line : Memo1->toPlainText().split(QLatin1Char('\n'))) lines.push_back(fromqstring(line));
    return lines;
}

bool TTextAttDialog::alterfont() const { return cbMakefontchange->isChecked(); }
std::string TTextAttDialog::fontname() const { return fromqstring(Memo1->font().family()); }
// pointSize is -1 for a font sized in pixels; 12 is reported then.
int32_t TTextAttDialog::fontsize() const { return Memo1->font().pointSize() > 0 ? Memo1->font().pointSize() : 12; }
uint8_t TTextAttDialog::fontstyle() const { return scorefontof(Memo1->font(), startfont_).style; }

void TTextAttDialog::bbAnyFontClick()
{
    // Ticked before the chooser opens, so it stays ticked after a cancel; the memo's font is
    // unchanged in that case.
    cbMakefontchange->setChecked(true);
    // The chooser starts from the first text's font each time, not from one picked earlier in the
    // dialog.
    QFont font = qfontof(startfont_);
    if (!choosefont || !choosefont(font)) return;
    Memo1->setFont(font);
    // Replaces the charset a favourite may have set before, as the chosen QFont brings none.
    charset_ = startfont_.charset;
}

void TTextAttDialog::bbFavouriteClick()
{
    int slot = 0;
    if (!choosefavourite || !choosefavourite(slot)) return;
    // Ticked only once the chooser was accepted, unlike in bbAnyFontClick.
    cbMakefontchange->setChecked(true);
    // Slots count from 1 and the table from 0, so slot 16 reads entry 15. Slot 0, none chosen,
    // leaves the font as it is.
    if (slot < 1 || slot > 16) return;
    const Tscorefont &f = favouritefonts[size_t(slot - 1)].font;
    Memo1->setFont(qfontof(f));
    charset_ = f.charset;
}

} // namespace sv
