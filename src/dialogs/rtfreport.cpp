/*
 * Holds a report in a read-only rich text box and prints it. The caller sets fonts, alignment and
 * indents, which apply to the paragraph at the caret, and then adds text with addline(), which
 * leaves an empty paragraph in the same format waiting at the end. A format call thus comes before
 * the line it is meant for and lasts until changed. The window's size is kept in rtfformwidth and
 * rtfformheight from one use to the next.
 */
#include "dialogs/rtfreport.h"

#include "platform/canvas.h"
#include "platform/printer.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/programsettings.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace sv {

namespace {

QTextCharFormat charformat(const std::string &name, int size, uint32_t colour, int style)
{
    QTextCharFormat f;
    f.setFontFamilies({QString::fromStdString(name)});
    // A size of 0 or less becomes 12 points, since Qt takes only positive point sizes.
    f.setFontPointSize(size > 0 ? size : 12);
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    f.setForeground(QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    f.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    f.setFontStrikeOut(style & fsStrikeOut);
    return f;
}

} // namespace

TRTFReport::TRTFReport(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Report"));
    setSizeGripEnabled(true);
    panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(2, 2, 2, 2);
    RichEd = new QTextEdit(panel);
    RichEd->setObjectName(QStringLiteral("RichEd"));
    RichEd->setReadOnly(true);
    RichEd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inside->addWidget(RichEd);
    bbExport = new QPushButton(QStringLiteral("&Export"), this);
    // Nothing is bound to it yet: shown, never active.
    bbExport->setEnabled(false);
    bbPrint = new QPushButton(QStringLiteral("&Print"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExport);
    buttons->addWidget(bbPrint);
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    connect(bbPrint, &QPushButton::clicked, this, [this] { bbPrintClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(mrabort); });
    setMinimumSize(minwidth, minheight);
    // A stored size below the minimum is raised to it.
    resize(std::max<int>(rtfformwidth, minwidth), std::max<int>(rtfformheight, minheight));
    clear();
}

void TRTFReport::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // A report is read from its top.
    RichEd->verticalScrollBar()->setValue(0);
}

// Stores the size before the base class closes the dialog, whatever the result.
void TRTFReport::done(int result)
{
    storesize();
    TKitDialog::done(result);
}

void TRTFReport::storesize()
{
    rtfformwidth = width();
    rtfformheight = height();
}

// The one paragraph left is given a default format, so that alignment and indents of an earlier
// report do not carry over.
void TRTFReport::clear()
{
    RichEd->clear();
    QTextCursor c(RichEd->document());
    c.setBlockFormat(QTextBlockFormat());
    RichEd->setTextCursor(c);
}

// Sets the font of the document as a whole as well as that of the text written next.
void TRTFReport::setdefaultfont(const std::string &name, int size, uint32_t colour, int style)
{
    const QTextCharFormat f = charformat(name, size, colour, style);
    RichEd->document()->setDefaultFont(f.font());
    RichEd->setCurrentCharFormat(f);
}

void TRTFReport::setselectionfont(const std::string &name, int size, uint32_t colour, int style)
{
    RichEd->setCurrentCharFormat(charformat(name, size, colour, style));
}

void TRTFReport::setalignment(int alignment)
{
    QTextCursor c = RichEd->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setAlignment(alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    c.setBlockFormat(b);
    RichEd->setTextCursor(c);
}

// Also sets the left margin to 0, so that only the first line is indented.
void TRTFReport::setfirstindent(int indent)
{
    QTextCursor c = RichEd->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setTextIndent(indent);
    b.setLeftMargin(0);
    c.setBlockFormat(b);
    RichEd->setTextCursor(c);
}

void TRTFReport::setrightindent(int indent)
{
    QTextCursor c = RichEd->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setRightMargin(indent);
    c.setBlockFormat(b);
    RichEd->setTextCursor(c);
}

void TRTFReport::setindents(int first, int right)
{
    setfirstindent(first);
    setrightindent(right);
}

void TRTFReport::addline(const std::string &text)
{
    // The paragraph being written takes the text; a new one, formatted
    // alike, waits for the next line.
    QTextCursor c = RichEd->textCursor();
    // Text goes to the end, wherever the user has put the caret.
    c.movePosition(QTextCursor::End);
    const QTextCharFormat f = RichEd->currentCharFormat();
    QString line = QString::fromStdString(text);
    // Line breaks inside the text become separators, keeping it one paragraph with one format.
    line.replace(QLatin1Char('\r'), QChar::LineSeparator);
    line.replace(QLatin1Char('\n'), QChar::LineSeparator);
    c.insertText(line, f);
    c.insertBlock(c.blockFormat(), f);
    RichEd->setTextCursor(c);
}

void TRTFReport::addblanklines(int count)
{
    for (int i = 0; i < count; ++i) addline("");
}

void TRTFReport::setcaption(const std::string &caption) { setWindowTitle(QString::fromStdString(caption)); }

// Lays out a copy of the report for the printer and paints it page by page. A job that was started
// is also ended when there turns out to be no painter.
bool TRTFReport::bbPrintClick()
{
    const std::string title = windowTitle().toStdString() + " on " + datetimestamp();
    if (!platform::startprintjob(title)) return false;
    QPainter *painter = platform::printjobpainter();
    if (!painter) {
        platform::endprintjob();
        return false;
    }
    const platform::Pagemetrics m = platform::currentpagemetrics();
    std::unique_ptr<QTextDocument> doc(RichEd->document()->clone());
    // The printer's device and page size give the copy line and page breaks of its own; the
    // window's document keeps its layout.
    doc->documentLayout()->setPaintDevice(painter->device());
    const QSizeF page(m.printablewidth, m.printableheight);
    doc->setPageSize(page);
    const int pages = std::max(doc->pageCount(), 1);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) platform::printernewpage();
        painter->save();
        // Moves page i to the top of the sheet: with a page height of 3000, i = 2 draws the strip
        // from 6000 to 9000 shifted up by 6000.
        painter->translate(0, -i * page.height());
        doc->drawContents(painter, QRectF(QPointF(0, i * page.height()), page));
        painter->restore();
    }
    platform::endprintjob();
    return true;
}

} // namespace sv
