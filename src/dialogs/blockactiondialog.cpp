/*
 * Builds a dialog whose large buttons each close it with a result code of their own, which tells
 * the caller what to do with the marked block. A table holds caption, hint, result and icon for
 * the action buttons, and one loop creates, connects and places them. A click goes through done(),
 * which reports the window position before closing. The buttons paint themselves, because a plain
 * push button does not stack its icon above its text.
 */
#include "dialogs/blockactiondialog.h"

#include "services/mydialoglib.h"
#include "services/programsettings.h"
#include "services/screen.h"
#include "services/ui/explainhelp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace sv {

namespace {

constexpr int glyphsize = 24;

} // namespace

Tglyphbutton::Tglyphbutton(const QIcon &glyph, const QString &caption, QWidget *parent) : QPushButton(parent)
{
    setIcon(glyph);
    setText(caption);
}

// Centres glyph, gap and caption as one block. With a button of 113 by 65 and a font height of 15,
// top is (65 - 24 - 4 - 15) / 2 = 11 and left is (113 - 24) / 2 = 44.
QRect Tglyphbutton::glyphrect() const
{
    const int gap = 4;
    const int textheight = fontMetrics().height();
    const int top = (height() - glyphsize - gap - textheight) / 2;
    return QRect((width() - glyphsize) / 2, top, glyphsize, glyphsize);
}

QRect Tglyphbutton::captionrect() const
{
    const QRect glyph = glyphrect();
    // QRect::bottom() is the last row inside the rectangle, so adding 5 leaves the gap of 4: a
    // glyph at 11 ends at 34 and the caption starts at 39.
    return QRect(2, glyph.bottom() + 5, width() - 4, fontMetrics().height());
}

QSize Tglyphbutton::sizeHint() const
{
    // Measured with the mnemonic flag so that the '&' adds no width. Of the 16 added to the
    // height, 4 are the gap between glyph and caption.
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(std::max(caption.width(), glyphsize) + 16, glyphsize + caption.height() + 16);
}

void Tglyphbutton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame from the style; glyph and caption stacked by hand.
    option.text.clear();
    // With text and icon emptied, the style draws only the frame; otherwise both would appear a
    // second time in its own arrangement.
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&p, glyphrect(), Qt::AlignCenter, mode);
    p.drawItemText(captionrect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                   QPalette::ButtonText);
}

std::function<void(QPoint)> Tblockmodeaction::storeposition = [](QPoint p) {
    blockformleft = p.x();
    blockformtop = p.y();
};

Tblockmodeaction::Tblockmodeaction(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Tblockmodeaction"));
    setWindowTitle(QStringLiteral("Block Tool Action"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *grid = new QGridLayout(this);
    auto *title = new QLabel(QStringLiteral("Specify action on marked block"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 8);
    struct Tchoice {
        QPushButton **button;
        const char *name, *caption, *hint;
        int result;
        QStyle::StandardPixmap glyph;
        bool narrow;
    };
    // Each row points at the member that receives its button, and its result is the value passed
    // to done(). The row order is also the order on screen.
    const Tchoice choices[] = {
        {&bbcopy1, "bbcopy1", "&Copy Once", "Copy marked block to one other position", 6,
         QStyle::SP_FileDialogNewFolder, false},
        {&bbcopymany, "bbcopymany", "Copy &Many", "Copy marked block to more than one position", 940,
         QStyle::SP_FileDialogDetailedView, false},
        {&bbMove, "bbMove", "Mo&ve", "Move the marked block", 7, QStyle::SP_ArrowRight, false},
        {&bbDelete, "bbDelete", "&Delete", "Delete the marked block", 999, QStyle::SP_TrashIcon, false},
        {&bbExport, "bbExport", "&Picture File", "Copy the contents of the picture area to a graphics file", 900,
         QStyle::SP_DialogSaveButton, false},
        {&bbClipbrd, "bbClipbrd", "Pic to Clip&board", "Copy the contents of the picture area to the clipboard", 901,
         QStyle::SP_FileIcon, false},
        {&bbattributes, "bbattributes", "Alt&er Attributes", "Change properties of all objects in the block", 910,
         QStyle::SP_FileDialogInfoView, false},
        {&bbAlignH, "bbAlignH", "Al&ign", "Align to same horizontal position", 920, QStyle::SP_ArrowDown, true},
        {&bbAlighV, "bbAlighV", "Alig&n", "Align to same vertical position", 930, QStyle::SP_ArrowForward, true},
        {&bbCancel, "bbCancel", "C&ancel", "Cancel block mode", 2, QStyle::SP_DialogCancelButton, false},
    };
    int row = 1, column = 0;
    for (const Tchoice &c : choices) {
        auto *b = new Tglyphbutton(style()->standardIcon(c.glyph), QString::fromLatin1(c.caption), this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setToolTip(QString::fromLatin1(c.hint));
        b->setMinimumSize(c.narrow ? 55 : 113, 65);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press an action by accident.
        b->setAutoDefault(false);
        // The result is copied into the lambda because the table is local to the constructor.
        connect(b, &QPushButton::clicked, this, [this, b, r = c.result] {
            if (b == bbExport || b == bbClipbrd || b == bbattributes) sethints(false);
            done(r);
        });
        *c.button = b;
        const int span = c.narrow ? 1 : 2;
        // The grid has 8 columns; a wide button takes 2 and a narrow one 1. The four wide buttons
        // up to Delete fill row 1, three wide and two narrow ones fill row 2, and Cancel opens row
        // 3 with Explain next to it.
        if (column + span > 8) {
            column = 0;
            ++row;
        }
        grid->addWidget(b, row, column, 1, span);
        column += span;
    }
    bbHelp = new QPushButton(QStringLiteral("Explain"), this);
    bbHelp->setObjectName(QStringLiteral("bbHelp"));
    bbHelp->setToolTip(QStringLiteral("Press this button twice for help"));
    bbHelp->setMinimumSize(113, 65);
    bbHelp->setAutoDefault(false);
    connect(bbHelp, &QPushButton::clicked, this, [this] {
        if (!isonprimarymonitor()) return;
        auto *help = TMFMHelp::of(this);
        // The help object is made on first use and found again by of() afterwards.
        if (!help) help = new TMFMHelp(this);
        help->collectexplanations();
        help->enterhelpmode();
    });
    if (column + 2 > 8) {
        column = 0;
        ++row;
    }
    grid->addWidget(bbHelp, row, column, 1, 2);
    // Replaces the caption given in the table, so a change to the table text alone would not show.
    bbattributes->setText(QStringLiteral("Properti&es"));
    resize(496, 276);
}

void Tblockmodeaction::sethints(bool on)
{
    showhints = on;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // Keeps the hint in a property before blanking it, so it can be restored. The test for an
        // empty hint stops a second switching off from overwriting the kept text.
        if (!on && !b->toolTip().isEmpty()) b->setProperty("hint", b->toolTip());
        b->setToolTip(on ? b->property("hint").toString() : QString());
    }
}

void Tblockmodeaction::done(int result)
{
    // The position is taken while the dialog is still open, and for every result, cancelling
    // included. An empty function is skipped.
    if (storeposition) storeposition(pos());
    TKitDialog::done(result);
    waitseconds(0.25);
}

} // namespace sv
