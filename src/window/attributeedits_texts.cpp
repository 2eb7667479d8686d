// The text attributes dialog from the window: on OK every selected text
// takes its line of the dialog's text box, the flags, function and
// alignment that are not left unchanged, and the font when asked.
#include "window/attributeedits.h"

#include "dialogs/textattdialog.h"
#include "window/commands_textobjects.h"
#include "window/mdichild.h"

#include "documents/fonttable.h"
#include "model/selection.h"
#include "model/tristate.h"
#include "operations/textstorage.h"
#include "services/mydialoglib.h"

namespace sv {

// Goes through the selection by number, because that number also picks the text's line in the
// dialog. Anything that is not a text is passed over.
void edittexts(TMDIChild &w, Tscore &score, bool &changed)
{
    Tsession &session = w.session();
    changed = false;
    TTextAttDialog d(score, session, &w);
    // The callback holds the window by reference, which is sound because the dialog is local and
    // ends before the window's reference does.
    d.choosefavourite = [&w](int &slot) { return showfavouritefonts(w, 0, slot) == mrok; };
    if (w.showdialog(d) != mrok) return;
    const std::vector<std::string> lines = d.textlines();
    uint8_t fontnumber = 0;
    if (d.alterfont()) {
        Tscorefont f;
        f.assigned = true;
        f.name = d.fontname();
        f.size = d.fontsize();
        f.style = d.fontstyle();
        f.charset = d.fontcharset();
        // Looked up once, before the loop, so that all the selected texts share one font number.
        // If the font is left alone, the table is not touched.
        fontnumber = findoraddfont(score, f);
    }
    for (int32_t i = 1; i <= session.selectioncount; ++i) {
        Tobjectrecord *o = selectedrecord(score, session, i);
        if (!o || !istextkind(o->typ)) continue;
        const Tselectionentry e = session.selection[size_t(i)];
        // Entries count from 1 and lines from 0, so entry 3 takes lines[2]. An entry that is
        // passed over still uses up its line. When the lines run out, the text becomes empty.
        const std::string line = size_t(i - 1) < lines.size() ? lines[size_t(i - 1)] : std::string();
        setobjecttext(score, e.stave, e.object, spacestohardspaces(line));
        settextflag(score, session, d.boxedchoice(), 3, i);
        settextflag(score, session, d.transposablechoice(), 2, i);
        settextflag(score, session, d.globalchoice(), 0, i);
        settextflag(score, session, d.immobilechoice(), 1, i);
        // The flags are read back after settextflag has run, so that gaset repeats what the text
        // now holds. A full text repeats three flags, other texts only the global one.
        if (o->typ == okfulltext) {
            const uint8_t t = o->ftext.fatt;
            settristatebit(o->gaset, 0, (t & taglobal) ? 1 : 0);
            settristatebit(o->gaset, 4, (t & taimmobile) ? 1 : 0);
            settristatebit(o->gaset, 5, (t & tatransposable) ? 1 : 0);
        } else {
            settristatebit(o->gaset, 0, (o->text.tatt & taglobal) ? 1 : 0);
        }
        if (d.textfunction() != textfunctionnochange) o->ttyp = d.textfunction();
        if (d.alignment() != alignmentnochange) o->tal = d.alignment();
        // A full text keeps its font number in a field of its own, so the target of the assignment
        // depends on the kind.
        if (d.alterfont()) (o->typ == okfulltext ? o->ftext.ffnt : o->text.font) = fontnumber;
    }
    changed = true;
}

} // namespace sv
