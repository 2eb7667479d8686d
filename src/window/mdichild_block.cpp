// The block tool: a rectangle dragged on the page, the "Block Tool Action"
// dialog, the target outline placed for copies and moves, accepting and
// rejecting it, and shifting the target by staves and pages.
#include "services/messages.h"
#include "window/mdichild.h"

#include "dialogs/blockactiondialog.h"
#include "documents/writefailure.h"
#include "model/edit.h"

#include "layout/barnumbers.h"
#include "layout/partcopies.h"
#include "layout/systemops.h"
#include "model/common.h"
#include "model/extents.h"
#include "model/modelhelpers.h"
#include "model/pointerstate.h"
#include "model/selection.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "operations/objectedit.h"
#include "platform/filenames.h"
#include "render/draw.h"
#include "services/files.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programstate.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "window/windowhooks.h"
#include "window/attributeedits.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace sv {

namespace {

// Gives a count with its noun for the message in shiftblocktarget. A count of 1 takes its word
// from termstave, while 0 and 3 give "0 staves" and "3 staves".
std::string staveswordcount(int32_t count)
{
    return count == 1 ? "1 " + termstave() : std::to_string(count) + " staves";
}

// Stave numbers start at 1, so 0 is refused. The range is tested before the slot is read, and a
// caller may dereference score.staves[s] only after this has returned true.
bool isvalidstave(const Tscore &score, int32_t s) { return s >= 1 && s <= score.stavecount && score.staves[s]; }

} // namespace

// Draws on the page image with a NotXor pen, so a second call with the same corners and style
// takes the rectangle off again. Callers rely on this and draw in pairs, once to show and once to
// remove. Style 0 is the target outline, 1 the block while it is being dragged out, and 2 the
// source block while a target is being placed.
void TMDIChild::drawblockrect(QPoint a, QPoint b, int style)
{
    Canvas &c = pageimage.canvas();
    Penbrushscope keep(c);
    switch (style) {
    case 0:
        c.pen = Pen{0xFF0000, 1, PenStyle::Solid, PenMode::NotXor};
        c.brush.style = BrushStyle::Clear;
        break;
    case 1:
        // The setting is read on each call, so removing a rectangle relies on it being the same as
        // when the rectangle was drawn.
        if (readsettingbool("Options", "Outlineblock", false)) {
            c.pen = Pen{blockcolour, 2, PenStyle::Solid, PenMode::NotXor};
            c.brush.style = BrushStyle::Clear;
        } else {
            c.pen = Pen{papercolour, 1, PenStyle::Solid, PenMode::NotXor};
            c.brush = Brush{blockcolour, BrushStyle::Solid};
        }
        break;
    default:
        // Inverting the 24 colour bits gives the opposite of the paper: a paper of 0xFFFFFF would
        // give 0.
        c.pen = Pen{papercolour ^ 0xFFFFFFu, 1, PenStyle::Solid, PenMode::NotXor};
        c.brush.style = BrushStyle::Clear;
        break;
    }
    c.Rectangle(a.x(), a.y(), b.x(), b.y());
}

// Draws one line across the whole canvas and one down it, crossing at p. With the NotXor pen the
// same point and colour drawn again remove them. The point (-1, -1) puts both lines outside the
// canvas, which is why it serves as the value for no crosshair.
void TMDIChild::drawcrosshair(QPoint p, uint32_t colour)
{
    Canvas &c = pageimage.canvas();
    Penbrushscope keep(c);
    c.pen = Pen{colour, 1, PenStyle::Solid, PenMode::NotXor};
    c.MoveTo(0, p.y());
    c.LineTo(c.width(), p.y());
    c.MoveTo(p.x(), 0);
    c.LineTo(p.x(), c.height());
}

// Button 0 starts the rectangle and button 1 leaves the tool for emmusic. Both first record the
// point and the nearest stave, and blockmove later uses that point as the end of the first
// rectangle it removes.
void TMDIChild::blockpress(int button, int32_t x, int32_t y)
{
    Tsession &session = this->session();
    session.tools.dragpoint = QPoint(x, y);
    session.currentstave = nearestpagestave(score(), x, y);
    if (button == 0) {
        // The crosshair is drawn a second time to remove it before its point is reset. Once the
        // point is (-1, -1), a further removal shows nothing.
        drawcrosshair(session.tools.crosshairpoint, blockcolour);
        session.tools.crosshairpoint = QPoint(-1, -1);
        setmode(emdefblock);
    } else if (button == 1) {
        drawcrosshair(session.tools.crosshairpoint, blockcolour);
        session.tools.crosshairpoint = QPoint(-1, -1);
        setmode(emmusic);
    }
    repaintpage();
}

// Follows the pointer in one of three ways, chosen by the mode: it carries the crosshair along,
// stretches the block from its start corner, or drags the target outline.
void TMDIChild::blockmove(uint8_t shift, int32_t x, int32_t y)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    Tblockstate &block = session.block;
    switch (session.editmode) {
    case emblocksoon:
        drawcrosshair(session.tools.crosshairpoint, blockcolour);
        session.tools.crosshairpoint = session.tools.dragpoint = QPoint(x, y);
        drawcrosshair(session.tools.crosshairpoint, blockcolour);
        break;
    case emdefblock:
        scrollpointintoview(QPoint(x, y));
        // Here dragpoint still holds the end corner last drawn, so this call removes the old
        // rectangle. It has to come before the new point is stored, or the old rectangle would
        // stay on the page.
        drawblockrect(block.start, session.tools.dragpoint, 1);
        session.tools.dragpoint = block.end = QPoint(x, y);
        drawblockrect(block.start, block.end, 1);
        break;
    default: {
        scrollpointintoview(QPoint(x, y));
        // Once shiftblocktarget has set blocktargetmoved, pointer moves leave the outline where it
        // was put until the flag is cleared.
        if ((shift & ssleft) || blocktargetmoved) return;
        if (!isvalidstave(sc, block.targetlaststave) || !isvalidstave(sc, block.laststave)) return;
        // Taken onto another system, the target goes there, in the same
        // place among that system's staves, as Page Down would take it.
        if (const uint16_t at = nearestpagestave(sc, x, y);
            isvalidstave(sc, at) && firststaveofsystem(sc, at) != firststaveofsystem(sc, block.targetlaststave)) {
            // With systems of staves 1 to 4 and 5 to 8, a target on staves 2 to 3 and the pointer
            // near stave 6, last is 5 + 3 - 1 = 7 and first is 7 - 1 = 6. The target then shifts
            // by 7 - 3 = 4 staves.
            const int32_t last = firststaveofsystem(sc, at) + block.targetlaststave - firststaveofsystem(sc, block.targetlaststave);
            const int32_t first = last - (block.targetlaststave - block.targetfirststave);
            // A system with too few staves for that place fails this test, and the move goes on as
            // an ordinary drag within the present target staves.
            if (first >= firststaveofsystem(sc, at) && last <= laststaveofsystem(sc, at)) {
                shiftblocktarget(last - block.targetlaststave);
                return;
            }
        }
        if ((shift & ssshift) || !session.pointer.blockhasfreeobjects) {
            // The reference is the source's end corner carried over to the target's last stave.
            // With the corner at y 300, the source stave at 280 and the target stave at 480, it
            // lies at y 500.
            const QPoint reference(block.end.x(),
                                   block.end.y() + sc.staves[block.targetlaststave]->sy -
                                       sc.staves[block.laststave]->sy);
            // A block without objects placed by point is snapped on every drag, while one that has
            // them is snapped only while Shift is held.
            snaptoaxis(x, y, reference, session.pointer.blockhasfreeobjects);
        }
        setdraglimits(sc, session, block.targetfirststave, block.targetlaststave);
        y = std::clamp(y, dragtoplimit, dragbottomlimit);
        // The outline is removed at its old corners before they change. Both corners then move by
        // the same difference, so its size is kept: a pointer going from (400, 300) to (410, 296)
        // moves it by (10, -4).
        drawblockrect(block.dragstart, block.dragend, 0);
        const QPoint by(x - session.tools.lastmousex, y - session.tools.lastmousey);
        block.dragstart += by;
        block.dragend += by;
        drawblockrect(block.dragstart, block.dragend, 0);
        // The stored position holds the snapped and clamped values, not the raw pointer. The next
        // difference therefore starts from where the outline really stands, and it does not drift
        // when the pointer passes a limit.
        session.tools.lastmousex = x;
        session.tools.lastmousey = y;
        break;
    }
    }
    repaintpage();
}

// Ends the dragging of the block: collects the objects inside it, asks for an action in the dialog
// and carries that out. Copy and move only set up the target here; blockaccept does the work
// later. Releases of other buttons are ignored.
void TMDIChild::blockrelease(int button, int32_t x, int32_t)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    if (button != 0) return;
    uint16_t first = 0, last = 0;
    bool any = false;
    Tkindset kinds;
    const Tblockstate &block = session.block;
    selectinrectangle(sc, session, block.start.x(), block.start.y(), block.end.x(), block.end.y(), first, last, any,
                      kinds);
    // An empty rectangle never reaches the dialog. The message is shown, the rectangle is removed
    // by drawing it again, and the tool ends.
    if (!any) {
        session.cursorx = x;
        showinfoonce(717, 3, false);
        drawblockrect(session.block.start, session.block.end, 1);
        setmode(emmusic);
        repaintpage();
        return;
    }
    session.block.firststave = first;
    session.block.laststave = last;
    // One selected kind that is placed by point is enough to set the flag, which blockmove reads
    // to decide whether a drag must snap.
    bool free = false;
    for (int k = 0; k < objectkindcount; ++k) free |= kinds[k] && placedbypoint(uint8_t(k));
    session.pointer.blockhasfreeobjects = free;
    repaintpage();
    showemptytoolbar(true, QStringLiteral("Select the action to be performed on the block"));
    Tblockmodeaction dialog(this);
    const int result = showdialog(dialog);
    movemousetopoint(session.block.end);
    switch (result) {
    case 2:
        drawblockrect(session.block.start, session.block.end, 1);
        redrawstaves(session.block.firststave, session.block.laststave);
        setmode(emmusic);
        break;
    case 6:
    case 7:
    case 940:
        drawblockrect(session.block.start, session.block.end, 0);
        session.block.targetfirststave = session.block.firststave;
        session.block.targetlaststave = session.block.laststave;
        // The target starts with its end corner at the last mouse position and keeps the block's
        // size. For a block from (100, 200) to (300, 260) and the mouse at (310, 270), dragstart
        // becomes (110, 210).
        session.block.dragend = QPoint(session.tools.lastmousex, session.tools.lastmousey);
        session.block.dragstart = session.block.start - session.block.end + session.block.dragend;
        drawblockrect(session.block.dragstart, session.block.dragend, 0);
        drawblockrect(session.block.start, session.block.end, 2);
        blocktargetmoved = false;
        // Result 6 copies once, 7 moves, and 940 goes on copying: blockaccept ends the tool after
        // the first two but stays in copy mode after 940.
        copyonce = result == 6;
        setmode(result == 7 ? emblockmove : emblockcopy);
        framehooks().showtargetstatus(session.block.targetfirststave);
        refreshbarnumbers(sc, session);
        break;
    case 999: {
        // One step with the bar numbers the deletion renews in the systems
        // after the block, so that Undo gives those back too.
        Tedit edit(document(), 1, sc.stavecount, uowholescore);
        deleteblock(document(), session);
        clearblock(session);
        setmode(emmusic);
        setmodified(true);
        refreshbarnumbers(sc, session);
        edit.commit(Tedit::redrawnone);
        drawfocus(true);
        break;
    }
    case 920:
    case 930: {
        Tedit edit(document(), session.block.firststave, session.block.laststave, uorange);
        alignselectedobjects(sc, session, result == 920, true, session.focusstave, session.focusobject);
        drawblockrect(session.block.start, session.block.end, 1);
        // The range is widened to whole systems, from the first stave of the first system to the
        // last stave of the last. A block on staves 3 to 6 in systems of four staves gives a = 1
        // and d = 8.
        uint16_t a = session.block.firststave, b = session.block.firststave;
        systemextent(sc, session.block.firststave, a, b);
        uint16_t c = session.block.laststave, d = session.block.laststave;
        systemextent(sc, session.block.laststave, c, d);
        erasestaves(a, d);
        if (result == 920)
            for (uint16_t s = a; s <= d; ++s) updatestave(sc, session, s);
        redrawstaves(a, d);
        clearblock(session);
        setmode(emmusic);
        edit.commit(Tedit::redrawnone);
        break;
    }
    case 900:
    case 901: {
        // The block can be dragged in any direction, so its corners are put in order before the
        // area is cut out.
        const QRect area = QRect(session.block.start, session.block.end).normalized();
        // The marking comes off and the staves are redrawn before the image is copied, so that the
        // picture holds the music without the block's rectangle.
        drawblockrect(session.block.start, session.block.end, 1);
        redrawstaves(session.block.firststave, session.block.laststave);
        const QImage picture = pageimage.image().copy(area);
        if (result == 901) {
            QApplication::clipboard()->setImage(picture);
        } else {
            const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save picture"), QString(),
                                                              QStringLiteral("PNG format (*.png);;Windows bitmap BMP (*.bmp)"));
            if (!name.isEmpty()) {
                const std::string file = platform::chosenfilename(name);
                // The picture is encoded in memory first. A failed encoding is reported before any
                // file is touched, and writefilewhole receives only finished bytes.
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                // The suffix chooses the encoder, so "page.png" gives "PNG". A name without a
                // suffix, or with one that Qt cannot write, ends in the message below; a cancelled
                // dialog gives an empty name and writes nothing.
                const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
                if (format.isEmpty() || !picture.save(&buffer, format.constData())) {
                    showmessagebox("Picture file", "The picture could not be written to " + file, mterror, mbok);
                } else {
                    try {
                        writefilewhole(file, std::string_view(bytes.constData(), size_t(bytes.size())));
                    } catch (const Ewritefailed &e) {
                        reportwritefailure("Picture file", file, e.error, e.existed);
                    }
                }
            }
        }
        setmode(emmusic);
        break;
    }
    case 910:
        acChgAttrExecute(*this);
        drawblockrect(session.block.start, session.block.end, 1);
        redrawstaves(session.block.firststave, session.block.laststave);
        clearblock(session);
        setmode(emmusic);
        break;
    default:
        break;
    }
    drawblockrect(session.block.start, session.block.end, 1);
    repaintpage();
}

// Puts the selection on the target staves. A move or a single copy then ends the tool with the
// cursor on the target's first stave, while repeated copying keeps the mode and the outline for
// the next copy.
void TMDIChild::blockaccept(uint8_t mode)
{
    Tscore &sc = score();
    Tsession &session = this->session();
    Tblockstate &block = session.block;
    const bool move = mode == emblockmove;
    copyselectiontostaves(document(), session, move, true);
    if (move) drawblockrect(block.start, block.end, 0);
    if (!move && !copyonce && isvalidstave(sc, block.targetfirststave)) {
        showframepage(sc.staves[block.targetfirststave]->pagen);
        drawall(uint16_t(shownpage));
        drawfocus(false);
    }
    movemousetopoint(block.dragend);
    session.cursorx = block.dragend.x();
    if (move || copyonce) {
        if (isvalidstave(sc, block.targetfirststave)) {
            movecursorto(block.targetfirststave, session.cursorx);
            showframepage(sc.staves[block.targetfirststave]->pagen);
        }
        setmode(emmusic);
        session.selectioncount = 0;
        drawall(uint16_t(shownpage));
    } else {
        // The page was drawn afresh above, so a single drawing brings the outline back.
        drawblockrect(block.dragstart, block.dragend, 0);
    }
    setmodified(true);
    repaintpage();
}

// Leaves the tool without copying anything. The cursor goes to the target's first stave, and
// drawing the whole page clears the outlines instead of removing them one by one.
void TMDIChild::blockreject()
{
    Tblockstate &block = session().block;
    Tscore &sc = score();
    if (isvalidstave(sc, block.targetfirststave)) {
        movecursorto(block.targetfirststave, session().cursorx);
        showframepage(sc.staves[block.targetfirststave]->pagen);
    }
    drawall(uint16_t(shownpage));
    setmode(emmusic);
    session().selectioncount = 0;
}

// Moves the target by delta staves, forward when positive, and keeps its number of staves. It must
// end up wholly on one page; blockmove also calls this when the pointer reaches another system.
void TMDIChild::shiftblocktarget(int32_t delta)
{
    Tscore &sc = score();
    const Tblockstate &block = session().block;
    if (!isvalidstave(sc, block.targetfirststave) || !isvalidstave(sc, block.targetlaststave)) return;
    const int32_t size = session().block.targetlaststave - session().block.targetfirststave + 1;
    const int32_t page = shownpage;
    // From the foot of a page, a target of 3 staves cannot go on to a page that holds 2. This is
    // tested before the flag is set and the outline removed, so the refusal leaves everything as
    // it was.
    if (delta > 0 && page < sc.scorepagecount && stavesonpage(sc, uint16_t(page + 1)) < size &&
        session().block.targetlaststave == laststaveonpage(sc, uint16_t(page))) {
        const int32_t onnext = stavesonpage(sc, uint16_t(page + 1));
        char text[512];
        std::snprintf(text, sizeof text, loadstr(msgnextpagetoosmall).c_str(), onnext == 1 ? "is" : "are",
                      staveswordcount(onnext).c_str(), int(size));
        showmessagebox("Target block problem", text, mterror, mbok);
        return;
    }
    blocktargetmoved = true;
    // The outline is removed here, and both ways out below draw it again exactly once.
    drawblockrect(session().block.dragstart, session().block.dragend, 0);
    const uint16_t oldfirst = session().block.targetfirststave, oldlast = session().block.targetlaststave;
    const int32_t firsty = sc.staves[oldfirst]->sy, lasty = sc.staves[oldlast]->sy;
    const uint16_t oldpage = sc.staves[oldfirst]->pagen;
    // Only tests whether the range f to l lies within the score; it moves nothing. If the first
    // step already fails, f and l keep their old values and the outline is drawn again in place.
    auto shifted = [&](int32_t f, int32_t l) { return f >= 1 && l <= sc.stavecount; };
    int32_t f = oldfirst, l = oldlast;
    if (shifted(f + delta, l + delta)) {
        f += delta;
        l += delta;
        // While the range straddles two pages it is stepped on by delta. With staves 1 to 4 on one
        // page and 5 to 8 on the next, a target of 3 to 4 and a delta of 1 passes 4 to 5 and stops
        // at 5 to 6.
        while (sc.staves[f]->pagen != sc.staves[l]->pagen && f != 1 && l != sc.stavecount &&
               shifted(f + delta, l + delta)) {
            f += delta;
            l += delta;
        }
    }
    // The range still straddles a page at the end of the score. The target staves are stored only
    // further down, so drawing the old outline again restores the display.
    if (sc.staves[f]->pagen != sc.staves[l]->pagen) {
        drawblockrect(session().block.dragstart, session().block.dragend, 0);
        showmessagebox("Target block problem", loadstr(msgblocksplitcopy), mterror, mbok);
        repaintpage();
        return;
    }
    session().block.targetfirststave = uint16_t(f);
    session().block.targetlaststave = uint16_t(l);
    if (sc.staves[f]->pagen != oldpage) {
        showframepage(sc.staves[f]->pagen);
        drawall(uint16_t(shownpage));
        drawfocus(false);
    }
    // Each corner follows its own stave, so the outline stretches where the staves lie further
    // apart. If the first stave goes from 200 to 600 and the last from 300 to 720, the corners
    // move by 400 and 420.
    session().block.dragstart.ry() += sc.staves[f]->sy - firsty;
    session().block.dragend.ry() += sc.staves[l]->sy - lasty;
    scrollpointintoview(session().block.dragstart);
    scrollpointintoview(session().block.dragend);
    drawblockrect(session().block.dragstart, session().block.dragend, 0);
    movemousetopoint(session().block.dragend);
    setdraglimits(sc, session(), session().block.targetfirststave, session().block.targetlaststave);
    // The last mouse position is set to the outline's new end corner, or the next drag would add
    // the whole distance of this shift once more.
    session().tools.lastmousex = session().block.dragend.x();
    session().tools.lastmousey = session().block.dragend.y();
    framehooks().showtargetstatus(session().block.targetfirststave);
    repaintpage();
}

} // namespace sv
