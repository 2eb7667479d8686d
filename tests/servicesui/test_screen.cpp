/*
 * Checks font descriptions and measuring, drawing on a canvas, display and colour names, printing
 * to PDF, and keyboard state. Measurements are compared with the font provider, and drawings by
 * looking for pixels that are no longer white. The printer tests work on a current printer shared
 * by the whole process, so they select the PDF printer first instead of relying on what is set.
 */
#include "platform/fontmetrics.h"
#include "platform/printer.h"
#include "services/rounding.h"
#include "services/textcodec.h"
#include "services/screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Builds a font from the properties the tests vary; charset 1 is used unless a test asks for
// another.
sv::Font font(const char *name, int size, int style, int charset = 1)
{
    sv::Font f;
    f.name = name;
    f.size = size;
    f.style = style;
    f.charset = charset;
    return f;
}

TEST(Fonts, StyleLettersAndNames)
{
    // The letters come in a fixed order, whatever order the flags are combined in.
    EXPECT_EQ(sv::fontstyleletters(sv::fsStrikeOut | sv::fsBold | sv::fsUnderline), "BUS");
    EXPECT_EQ(sv::fontstyleletters(0), "");
    EXPECT_EQ(sv::fontstylefromletters("xSbIB"), sv::fsStrikeOut | sv::fsItalic | sv::fsBold);
    EXPECT_EQ(sv::fontstylefromletters("biu"), 0);
    // Four style flags give 16 combinations, and each must survive the way to letters and back.
    for (int style = 0; style < 16; ++style)
        EXPECT_EQ(sv::fontstylefromletters(sv::fontstyleletters(style)), style);
    EXPECT_EQ(sv::fontstylenames(0), "Normal");
    EXPECT_EQ(sv::fontstylenames(sv::fsItalic | sv::fsStrikeOut), "Italic, Strikeout");
}

TEST(Fonts, Descriptions)
{
    EXPECT_EQ(sv::fontshortdescription(font("Arial", 12, sv::fsBold | sv::fsItalic)), "Arial(12) [BI]");
    // Strikeout alone still brings the brackets but puts no letter between them.
    EXPECT_EQ(sv::fontshortdescription(font("Arial", 12, sv::fsStrikeOut)), "Arial(12) []");
    // A size of 0 marks the font as undefined, even though it has a name.
    EXPECT_EQ(sv::fontshortdescription(font("Arial", 0, 0)), "(Undefined)");
    EXPECT_EQ(sv::fontshortdescription(font("Arial", 9, 0)), "Arial(9)");
    EXPECT_EQ(sv::fontdescription(font("Arial", 10, 0), true), "Arial, size 10 Regular");
    EXPECT_EQ(sv::fontdescription(font("Arial", 10, 0), false), "Arial, size 10 Regular");
    // The flag chooses between one line and several lines separated by \r. The charset is named
    // for 204 but left out for charset 1.
    EXPECT_EQ(sv::fontdescription(font("Arial", 10, sv::fsBold, 204), true), "Arial, size 10, bold (Cyrillic characters)");
    EXPECT_EQ(sv::fontdescription(font("Arial", 10, sv::fsBold | sv::fsUnderline, 204), false),
              "Arial\r Size 10 Bold Underline\r Cyrillic characters.");
    EXPECT_EQ(sv::fontdescription(font("Times", 8, sv::fsItalic), false), "Times\r Size 8 Italic");
    // A charset without a known name is given as its number.
    EXPECT_EQ(sv::charsetname(100), "100");
    EXPECT_EQ(sv::charsetname(238), "E. Europe");
    EXPECT_EQ(sv::charsetname(0), "Ansi");
    // Names compare without regard to case, and charsets 0 and 1 count as equal; charset 2 does
    // not match 1.
    EXPECT_TRUE(sv::samefont(font("ARIAL", 10, 1, 0), font("arial", 10, 1, 1)));
    EXPECT_FALSE(sv::samefont(font("Arial", 10, 1, 2), font("Arial", 10, 1, 1)));
    EXPECT_FALSE(sv::samefont(font("Arial", 10, 1), font("Arial", 11, 1)));
    sv::Font f = font("Arial", 10, 0, 204);
    sv::assignfont(f, "Verdana", sv::fsItalic, 14);
    EXPECT_EQ(f.name, "Verdana");
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.style, sv::fsItalic);
    // assignfont takes name, style and size only, so the charset set before must remain.
    EXPECT_EQ(f.charset, 204);
}

// Kept measurements answer for their own font and text only: the same text
// in fonts that differ in one property, and fonts measured in turn, each as
// the font provider measures it afresh.
TEST(Fonts, KeptMeasurementsFollowTheFontAndText)
{
    // The first font is the base; the next three differ from it in size, style or name alone, and
    // the last in name and charset.
    const sv::Font fonts[] = {font("Arial", 12, 0), font("Arial", 24, 0), font("Arial", 12, sv::fsBold),
                              font("Times New Roman", 12, 0), font("Symbol", 12, 0, 2)};
    const char *texts[] = {"Hello", "abc", "Hello world, hello", "", "\xE9t\xE9"};
    // The second round asks again for what the first has already measured, so a kept value is
    // checked as well as a new one.
    for (int round = 0; round < 2; ++round)
        for (const sv::Font &f : fonts)
            for (const char *t : texts) {
                SCOPED_TRACE(f.name + " " + std::to_string(f.size) + " " + std::to_string(f.style) + " \"" + t + "\"");
                int w = 0, h = 0;
                sv::textextentinfont(t, f, 1.5, w, h);
                const int width = sv::fontmetrics().textwidth(f, sv::toqstring(t));
                EXPECT_EQ(w, width);
                EXPECT_EQ(sv::textwidthinfont(t, f), width);
                // The factor 1.5 applies to the height only; the width above is compared unscaled.
                EXPECT_EQ(h, sv::roundeven32(sv::fontmetrics().textheight(f) * 1.5));
            }
    // Widths that differ by font must not come back for one another.
    EXPECT_NE(sv::textwidthinfont("Hello", fonts[0]), sv::textwidthinfont("Hello", fonts[1]));
}

TEST(Fonts, MeasuringAndDrawing)
{
    const sv::Font arial = font("Arial", 12, 0);
    const int one = sv::textwidthinfont("M", arial);
    EXPECT_GT(one, 0);
    EXPECT_EQ(sv::textwidthinfont("MMMM", arial), 4 * one);
    int w = 0, h = 0, h2 = 0;
    sv::textextentinfont("Hello", arial, 1.0, w, h);
    sv::textextentinfont("Hello", arial, 2.0, w, h2);
    EXPECT_EQ(w, sv::textwidthinfont("Hello", arial));
    EXPECT_EQ(h2, 2 * h);

    // Turned by 90 degrees the text runs upwards: its ink is taller than wide.
    QImage image(200, 200, QImage::Format_RGB32);
    // On a white ground each pixel of another colour counts as ink.
    image.fill(Qt::white);
    sv::Canvas canvas(&image);
    sv::textoutangled(canvas, 100, 150, "WWWWWW", "Arial", 14, 0, 90.0);
    // Starts as a null rectangle and grows by one pixel at a time, ending as the box around the
    // ink.
    QRect ink;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());
    // The text starts at y = 150 and runs upwards, so no ink may lie below that.
    EXPECT_LE(ink.bottom(), 150);

    // Vertically centred in its rectangle.
    image.fill(Qt::white);
    canvas.font = arial;
    sv::drawtextvcentred(canvas, QRect(0, 0, 200, 100), "12");
    // Cleared first, or the ink of the turned text would still be counted.
    ink = QRect();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // The middle of the rectangle is 100, 50. The vertical tolerance is wider because digits do
    // not fill the whole height of a line.
    EXPECT_NEAR(ink.center().y(), 50, 6);
    EXPECT_NEAR(ink.center().x(), 100, 3);
}

TEST(Screen, DepthAndDisplayTexts)
{
    EXPECT_EQ(sv::colourdepthname(24, 1), "16 million colours (24 bits)");
    EXPECT_EQ(sv::colourdepthname(16, 0), "High colors (16 bits)");
    EXPECT_EQ(sv::colourdepthname(1, 0), "Monochrome (1 bit)");
    EXPECT_EQ(sv::colourdepthname(3, 1), "(Unknown)");
    EXPECT_EQ(sv::displaytext(1, 1280, 1024, 32), "1280x1024x16M (32 bit)");
    // The number of screens is put in front only when there is more than one.
    EXPECT_EQ(sv::displaytext(2, 1024, 768, 16), "2x1024x768x65,536");
    EXPECT_EQ(sv::displaytext(1, 640, 480, 7), "640x480x?");
    EXPECT_GT(sv::screencolourbits(), 8);
    const std::string d = sv::displaydescription();
    EXPECT_NE(d.find('x'), std::string::npos);
    // Red is in the lowest byte, so 0000FF is red and not blue.
    EXPECT_EQ(sv::colourname(0x0000FF), "clRed");
    EXPECT_EQ(sv::colourname(0xFF00000F), "clBtnFace");
    // A colour without a name is written as $ and eight hex digits.
    EXPECT_EQ(sv::colourname(0x123456), "$00123456");
}

TEST(Printer, BuiltInPdfPrinterIsAlwaysThere)
{
    sv::platform::resetprinters();
    EXPECT_FALSE(sv::noprinter());
    const auto names = sv::platform::printernames();
    ASSERT_FALSE(names.empty());
    // The PDF printer comes last in the list, after the system's own printers if there are some.
    EXPECT_EQ(names.back(), sv::platform::pdfprintername);
    EXPECT_FALSE(sv::printercanduplex(sv::platform::pdfprintername));
    EXPECT_FALSE(sv::printercanduplex("No such printer"));
    ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
    // This printer cannot print on both sides, so modes 2 and 3 are refused and the current mode
    // stays 1. Asking for mode 1 succeeds.
    EXPECT_FALSE(sv::setprinterduplex(2));
    EXPECT_EQ(sv::platform::currentduplex(), 1);
    EXPECT_FALSE(sv::setprinterduplex(3));
    EXPECT_TRUE(sv::setprinterduplex(1));
    EXPECT_EQ(sv::platform::currentduplex(), 1);
    EXPECT_FALSE(sv::platform::selectprinter("No such printer"));
    // The refused selection above must leave a usable printer, as its page size is read here.
    const sv::platform::Pagemetrics m = sv::platform::currentpagemetrics();
    ASSERT_GT(m.dpix, 0);
    const double inches = static_cast<double>(m.physicalwidth) / m.dpix;
    // Paper width may be A4 at 8.27 inches or Letter at 8.5, depending on the system's settings.
    EXPECT_TRUE(std::abs(inches - 8.27) < 0.05 || std::abs(inches - 8.5) < 0.05) << inches;
    EXPECT_LE(m.printablewidth + m.offsetx, m.physicalwidth);
    sv::resetprinter();
    EXPECT_EQ(sv::platform::currentprintername(), sv::platform::pdfprintername);
}

TEST(Printer, TextListPrintsToThePdfPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
    const QString out = dir.filePath(QStringLiteral("list.pdf"));
    sv::platform::setprinteroutputfile(out.toStdString());
    // 120 lines of 8 points need at least 960 points, more than the 842 of an A4 page, so the list
    // has to run on to a second page.
    std::vector<std::string> lines(120, "A line of the report");
    EXPECT_EQ(sv::printtextlist("Title", lines, font("Arial", 8, 0)), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after /Page is part of the search, so that the /Type /Pages node of the page
    // tree is not counted as a page.
    EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
    sv::platform::resetprinters();
}

TEST(Input, KeyboardFlushAndCaretLines)
{
    QLineEdit edit;
    edit.show();
    // postEvent only queues the event and takes ownership of it, hence the new. The key is still
    // waiting when flushkeyboard is called.
    QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    sv::flushkeyboard();
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QString());
    // The same steps without the flush do deliver the letter, which shows that the flush removed
    // the first one.
    QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("b"));

    EXPECT_FALSE(sv::shiftdown());
    EXPECT_FALSE(sv::mousebuttondown(0));
    // The flushed "a" was never delivered, so its key does not count as down.
    EXPECT_FALSE(sv::keydown(65));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do.
    QApplication::sendEvent(&edit, &down);
    EXPECT_TRUE(sv::keydown(65));
    EXPECT_TRUE(sv::keydown(66));  // the "b" above went down and never up
    EXPECT_FALSE(sv::keydown(67));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &up);
    EXPECT_FALSE(sv::keydown(65));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(&edit, &f5);
    // Keys are asked for by Windows virtual key code, where F5 is 0x74, and not by Qt's key value.
    EXPECT_TRUE(sv::keydown(0x74));

    int start = -1;
    EXPECT_EQ(sv::memolineat({}, 0, start), -1);
    // Each line is followed by CR and LF, so the lines start at 0, 4 and 9. Position 4 is the
    // first character of "cde", and start receives that line's beginning.
    EXPECT_EQ(sv::memolineat({"ab", "cde", "f"}, 4, start), 1);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(sv::memolineat({"ab", "cde", "f"}, 2, start), 0); // the end of a line belongs to it
    EXPECT_EQ(sv::memolineat({"ab", "cde", "f"}, 3, start), -1); // between CR and LF
    // Position 10 lies just behind "f", the end of the text, and still belongs to the last line.
    EXPECT_EQ(sv::memolineat({"ab", "cde", "f"}, 10, start), 2);
}

} // namespace
