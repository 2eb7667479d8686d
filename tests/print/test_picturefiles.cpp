// PCX, TIFF, BMP and GIF pictures of pages: the bytes the writers produce,
// what independent readers make of them, and the picture export's choices.
#include "print/pcxfile.h"
#include "print/picturesave.h"
#include "print/tifffile.h"
#include "printfixture.h"
#include "services/files.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace svtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Read in binary mode so that no byte is changed. A file that cannot be opened gives an empty
// vector, so tests check the size before they index into the result.
Bytes readall(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Both PCX and the TIFF files read here store the low byte first: 0x2C, 0x01 is 0x2C + 0x100 =
// 300. The shift binds tighter than the or, so no parentheses are needed.
int u16(const Bytes &b, size_t at) { return b[at] | b[at + 1] << 8; }
// The upper half is made unsigned before it is shifted, because a value of 0x8000 or more would
// not fit a signed int after moving up 16 bits.
uint32_t u32(const Bytes &b, size_t at) { return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16; }

// A picture whose rows are the given bytes, eight pixels a byte, a set bit white.
sv::Bitmap rowsbitmap(const std::vector<Bytes> &rows, int width)
{
    // The bitmap starts out white and the clear bits are painted black. Each row needs at least
    // width / 8 bytes, rounded up; bits beyond the width are ignored, so a 20 pixel row uses four
    // bits of its third byte.
    sv::Bitmap b(width, int(rows.size()), true);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < width; ++x)
            if (!(rows[size_t(y)][size_t(x / 8)] & (0x80 >> (x % 8)))) b.image().setPixel(x, y, 0xFF000000u);
    return b;
}

// Pixels black in one picture and white in the other.
int inkdifferences(const QImage &a, const QImage &b)
{
    // Both pixels are reduced to dark or light at grey 128, and a pixel counts when the answers
    // differ. The loops follow the size of a, so b must be at least as large; callers make sure
    // the sizes agree first.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128);
    return n;
}

// Skips the fixed PCX header of 128 bytes. The file must be at least that long, which the caller
// asserts beforehand.
Bytes pcxdata(const Bytes &file) { return Bytes(file.begin() + 128, file.end()); }

class PictureFiles : public PrintTest {};

TEST_F(PictureFiles, PageWriterRunsStopAtSixtyThreeAndEscapeHighBytes)
{
    // A byte with its top two bits set is a count, 0xC0 plus the length, so a run ends at 63: 70
    // equal bytes become 0xFF for 63 and 0xC7 for 7. A lone 0xC5 would read as a count and is
    // written as a run of one, 0xC1, 0xC5, while a lone 0x41 stands for itself. Two equal one-byte
    // rows stay two bytes, as a run ends with its line.
    struct Case {
        const char *what;
        std::vector<Bytes> rows;
        int width;
        Bytes encoded;
    } cases[] = {
        {"white line of 20 pixels", {{0xFF, 0xFF, 0xFF}}, 20, {0xC3, 0xFF}},
        {"70 equal bytes", {Bytes(70, 0xAA)}, 560, {0xFF, 0xAA, 0xC7, 0xAA}},
        {"lone high byte, lone low byte", {{0x00, 0xC5, 0x41, 0x00}}, 32, {0x00, 0xC1, 0xC5, 0x41, 0x00}},
        {"runs never cross lines", {{0x00}, {0x00}}, 8, {0x00, 0x00}},
    };
    for (const Case &c : cases) {
        sv::Bitmap b = rowsbitmap(c.rows, c.width);
        ASSERT_TRUE(sv::writepcx(path("p.pcx"), b, c.width, int(c.rows.size()), "not written"));
        const Bytes f = readall(path("p.pcx"));
        ASSERT_GE(f.size(), 128u) << c.what;
        EXPECT_EQ(pcxdata(f), c.encoded) << c.what;
        EXPECT_EQ(f[0], 10);
        EXPECT_EQ(f[1], 2);
        // The header stores the last column and row, not the size, so both are one less than the
        // width and height.
        EXPECT_EQ(u16(f, 8), c.width - 1);
        EXPECT_EQ(u16(f, 10), int(c.rows.size()) - 1);
        EXPECT_EQ(u16(f, 12), 300);
        // Bytes per line are the width in whole bytes without rounding up to an even number: 20
        // pixels give 3. The first two palette entries checked below are black and white, in the
        // order of the bit values.
        EXPECT_EQ(u16(f, 66), (c.width + 7) / 8) << c.what;
        EXPECT_EQ(f[65], 1);
        EXPECT_EQ((Bytes{f[16], f[17], f[18], f[19], f[20], f[21]}), (Bytes{0, 0, 0, 255, 255, 255}));
    }
}

TEST_F(PictureFiles, DebugLettersChangeVersionAndPaletteInformation)
{
    sv::Bitmap b = rowsbitmap({{0xFF}}, 8);
    // Both letters are set together: the version byte drops to 0, where the plain page writer
    // gives 2, and the palette information word at 68 becomes 1.
    sv::setdebugoption('M', true);
    sv::setdebugoption('N', true);
    sv::writepcx(path("d.pcx"), b, 8, 1, "");
    const Bytes f = readall(path("d.pcx"));
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(u16(f, 68), 1);
}

TEST_F(PictureFiles, GeneralWriterLayouts)
{
    // Layout 1 of a nine by one picture.
    QImage mono(9, 1, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so the filled row is white and just its first pixel is
    // dark. That gives 0x7F, and the ninth pixel alone in the top bit of the second byte gives
    // 0x80, with the padding bits clear.
    mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    mono.fill(1);
    mono.setPixel(0, 0, 0);
    sv::savepcxfile(path("l1.pcx"), mono, 1);
    Bytes f = readall(path("l1.pcx"));
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(u16(f, 8), 8);
    EXPECT_EQ(u16(f, 10), 0);
    // The words at 12 and 14 hold the picture's own width and height here, where the page writer
    // puts 300 at 12.
    EXPECT_EQ(u16(f, 12), 9);
    EXPECT_EQ(u16(f, 14), 1);
    EXPECT_EQ(u16(f, 66), 2);
    EXPECT_EQ(u16(f, 68), 1);
    // The header, two data bytes and the closing palette: a marker byte of 12 and 256 colours of
    // three bytes make 769. Neither data byte has both top bits set, so no count bytes are added.
    ASSERT_EQ(f.size(), 128u + 2 + 769);
    EXPECT_EQ((Bytes{f[128], f[129]}), (Bytes{0x7F, 0x80}));
    EXPECT_EQ(f[f.size() - 769], 12);
    // The 768 palette bytes end the file, so the second colour starts at size - 768 + 3 = size -
    // 765. It is the white of index 1.
    EXPECT_EQ((Bytes{f[f.size() - 765], f[f.size() - 764], f[f.size() - 763]}), (Bytes{255, 255, 255}));

    // Layout 2 spreads the index bits over four planes; 3 keeps the indexes.
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorCount(16);
    for (int i = 0; i < 16; ++i) indexed.setColor(i, qRgb(i * 16, 0, 255 - i * 16));
    // The three indexes 5, 10 and 15 are 0101, 1010 and 1111 in binary, so the planes differ from
    // one another and a swapped or missing plane would show.
    indexed.setPixel(0, 0, 5);
    indexed.setPixel(1, 0, 10);
    indexed.setPixel(2, 0, 15);
    sv::savepcxfile(path("l2.pcx"), indexed, 2);
    f = readall(path("l2.pcx"));
    EXPECT_EQ(f[65], 4);
    // bit 0: 1,0,1; bit 1: 0,1,1; bit 2: 1,0,1; bit 3: 0,1,1.
    EXPECT_EQ((Bytes(f.begin() + 128, f.end() - 769)), (Bytes{0xA0, 0x60, 0xA0, 0x60}));
    // Six-bit palette colours written back at eight bits: 80 -> 20 -> 80; 175 -> 43 -> 174.
    EXPECT_EQ((Bytes{f[16 + 15], f[16 + 17]}), (Bytes{80, 174}));
    sv::savepcxfile(path("l3.pcx"), indexed, 3);
    f = readall(path("l3.pcx"));
    EXPECT_EQ(f[3], 8);
    // Three pixels take three bytes per line; the odd count is kept without padding. The indexes
    // 5, 10 and 15 then appear unchanged, since all lie below 0xC0.
    EXPECT_EQ(u16(f, 66), 3);
    EXPECT_EQ((Bytes(f.begin() + 128, f.end() - 769)), (Bytes{5, 10, 15}));

    // Layout 4: red, green and blue planes; a high byte alone is escaped.
    QImage rgb(2, 1, QImage::Format_RGB32);
    // Both reds are 200, so their plane becomes the run 0xC2, 200. The greens 1, 3 and the blues
    // 2, 4 differ and are low, so they are written as they are, plane after plane.
    rgb.setPixel(0, 0, qRgb(200, 1, 2));
    rgb.setPixel(1, 0, qRgb(200, 3, 4));
    sv::savepcxfile(path("l4.pcx"), rgb, 4);
    f = readall(path("l4.pcx"));
    EXPECT_EQ(f[65], 3);
    EXPECT_EQ((Bytes(f.begin() + 128, f.end() - 769)), (Bytes{0xC2, 200, 1, 3, 2, 4}));

    // Layout 1 does not take a 32-bit colour picture, and the mismatch is raised as an exception
    // instead of being converted.
    EXPECT_THROW(sv::savepcxfile(path("bad.pcx"), rgb, 1), sv::Einouterror);
}

TEST_F(PictureFiles, TiffLayoutOfEachKind)
{
    QImage mono(17, 2, QImage::Format_Mono);
    mono.setColorTable({0xFF000000u, 0xFFFFFFFFu});
    mono.fill(1);
    mono.setPixel(3, 1, 0);
    ASSERT_TRUE(sv::savetifffile(path("m.tif"), mono));
    Bytes f = readall(path("m.tif"));
    // The size adds up from the parts: 8 bytes of header, 2 rows of 3 bytes, 16 bytes up to offset
    // 30, the 10 letters of the name, and a directory at 40 with a count of 2 bytes, 14 entries of
    // 12 and a closing 4, which ends at 214.
    ASSERT_EQ(f.size(), 214u);
    EXPECT_EQ(u32(f, 4), 40u);
    EXPECT_EQ(u16(f, 40), 14);
    EXPECT_EQ(std::string(f.begin() + 30, f.begin() + 40), "Pemlo soft");
    // Seventeen pixels need three bytes, the last with a single pixel in its top bit. The dark
    // pixel at column 3 of the second row clears bit 0x10 and turns 0xFF into 0xEF.
    EXPECT_EQ((Bytes(f.begin() + 8, f.begin() + 14)), (Bytes{0xFF, 0xFF, 0x80, 0xEF, 0xFF, 0x80}));
    // The resolution is a fraction of two 32-bit numbers, 877 over 10, or 87.7. It follows
    // straight after the six data bytes, at 8 + 6 = 14.
    EXPECT_EQ(u32(f, 14), 877u);
    EXPECT_EQ(u32(f, 18), 10u);

    QImage four(10, 1, QImage::Format_Indexed8);
    four.setColorCount(16);
    four.fill(0);
    ASSERT_TRUE(sv::savetifffile(path("4.tif"), four));
    f = readall(path("4.tif"));
    const uint32_t dir4 = u32(f, 4);
    EXPECT_EQ(u16(f, dir4), 15);
    // An entry has 12 bytes with its value 8 bytes in, so past the 2 byte count this reads the
    // second entry's value. The ten pixels asked for come out as 8.
    EXPECT_EQ(u16(f, dir4 + 2 + 12 + 8), 8) << "the width is cut to a multiple of four";

    QImage eight(4, 2, QImage::Format_Indexed8);
    eight.setColorCount(256);
    eight.fill(7);
    ASSERT_TRUE(sv::savetifffile(path("8.tif"), eight));
    f = readall(path("8.tif"));
    const uint32_t dir8 = u32(f, 4);
    // The colour map is the fifteenth entry, behind the count and 14 others. Its tag is 320, its
    // length 3 * 256 = 768 values, and it points to offset 8, directly behind the header. At two
    // bytes a value it fills 1536 bytes, which puts the resolution at 1544.
    const size_t colormap = dir8 + 2 + 14 * 12;
    EXPECT_EQ(u16(f, colormap), 320);
    EXPECT_EQ(u32(f, colormap + 4), 768u);
    EXPECT_EQ(u32(f, colormap + 8), 8u);
    EXPECT_EQ(u32(f, 8 + 1536), 877u) << "the resolution follows the colour map's 1536 bytes";

    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(sv::savetifffile(path("c.tif"), rgb));

    for (const char *name : {"m.tif", "4.tif", "8.tif", "c.tif"}) {
        int code = -1;
        // The process is run here directly because the warnings on its error output are examined
        // line by line, not just its exit code.
        QProcess p;
        p.start(QStringLiteral("tiffinfo"), {QString::fromStdString(path(name))});
        ASSERT_TRUE(p.waitForFinished(60000));
        code = p.exitCode();
        EXPECT_EQ(code, 0) << name;
        // The name of the writing program has no closing zero, which the
        // reader mentions; nothing else may be wrong.
        for (const QByteArray &line : p.readAllStandardError().trimmed().split('\n'))
            if (!line.isEmpty()) EXPECT_TRUE(line.contains("\"Software\" does not end in null byte")) << name << ": " << line.toStdString();
    }
    // ImageMagick reads the pixels back.
    const QString text = QString::fromUtf8(run(QStringLiteral("convert"),
                                               {QString::fromStdString(path("c.tif")), QStringLiteral("txt:-")}));
    EXPECT_TRUE(text.contains(QStringLiteral("(10,20,30)"))) << text.toStdString();
}

// The page of the printing fixture through every file format: each reads
// back with an independent reader at the bitmap's size, with its pixels.
TEST_F(PictureFiles, PageReadsBackInEveryFormat)
{
    makepages(2);
    const QSize size = sv::printbitmapsize(score);
    // The first render goes through the BMP path just to obtain the picture that is kept in
    // memory. Its monochrome form is the reference for all the files written below.
    ASSERT_TRUE(sv::renderpagebitmap(score, session, 2, path("page.png"), sv::pcbmp, false, "", true, nullptr));
    const QImage reference = sv::savedpicture().tomonochrome().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), size);
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    // A blank reference would match a blank file in every format, so the page has to show some ink
    // before the comparisons mean anything.
    ASSERT_GT(inkdifferences(reference, white), 0) << "the page shows its box";

    struct Case {
        int code;
        const char *file;
        QStringList convert; // to a PNG: program and arguments, %1 in, %2 out
    } cases[] = {
        {sv::pcbmp, "page.bmp", {"convert", "%1", "%2"}},
        {sv::pcpcx, "page.pcx", {"sh", "-c", "pcxtoppm '%1' | pnmtopng > '%2'"}},
        {sv::pctiff, "page.tif", {"sh", "-c", "tifftopnm '%1' | pnmtopng > '%2'"}},
        {sv::pcgif, "page.gif", {"sh", "-c", "giftopnm '%1' | pnmtopng > '%2'"}},
    };
    // New files normally get mode 0666 less the mask. Fixing the mask at 022 makes the expected
    // mode 0644 whatever the environment of the test run is.
    const mode_t oldmask = ::umask(022);
    for (const Case &c : cases) {
        // The file name asked for ends in .png: the writer names the format.
        ASSERT_TRUE(sv::renderpagebitmap(score, session, 2, path("page.png"), c.code, false, "", true, nullptr)) << c.file;
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path(c.file)))) << c.file;
        struct stat info {};
        ASSERT_EQ(::stat(path(c.file).c_str(), &info), 0) << c.file;
        EXPECT_EQ(info.st_mode & 0777, 0644u) << c.file << ": the user's umask, as for every format";
        // The first word of the list is the program, and the rest are its arguments. Each is
        // copied, as replace changes the string in place while the table stays as it is.
        QStringList args;
        for (QString a : c.convert.mid(1))
            args << a.replace("%1", QString::fromStdString(path(c.file))).replace("%2", QString::fromStdString(path("back.png")));
        int code = -1;
        run(c.convert.front(), args, &code);
        ASSERT_EQ(code, 0) << c.file;
        const QImage back = QImage(QString::fromStdString(path("back.png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), size) << c.file;
        EXPECT_EQ(inkdifferences(back, reference), 0) << c.file;
        // Removed after each format, so that a conversion that writes nothing cannot be judged by
        // the picture of the format before it.
        QFile::remove(QString::fromStdString(path("back.png")));
    }
    ::umask(oldmask);
    EXPECT_TRUE(hooks.messages.empty());
}

TEST_F(PictureFiles, BoxesNamesAndDestinations)
{
    sv::Bitmap source(600, 800, true);
    source.image().setPixel(10, 10, 0xFF000000u);

    // The two corners may come in either order: from 500, 700 back to 0, 0 gives a picture of 500
    // by 700. The last figure identify prints is the depth, one bit.
    ASSERT_TRUE(sv::picturesave(path("box.bmp"), sv::pcbmp, source, nullptr, false, {500, 700}, {0, 0}));
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z"),
                                               QString::fromStdString(path("box.bmp"))}),
              QByteArray("500 700 1"));

    // Both corners have x = 0, so the box is 700 high but has no width. It is refused with a
    // message before a file is made.
    EXPECT_FALSE(sv::picturesave(path("flat.bmp"), sv::pcbmp, source, nullptr, false, {0, 0}, {0, 700}));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Graphics file save");
    EXPECT_EQ(hooks.messages[0].text, "The box to be output has no thickness. File not saved.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("flat.bmp"))));

    // A folder that does not exist: the writer's failure is reported, and why.
    hooks.messages.clear();
    EXPECT_FALSE(sv::picturesave(path("none/x.pcx"), sv::pcpcx, source, nullptr, false, {5, 5}, {0, 0}));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].text, "Unable to save output picture file.\r\r" + path("none/x.pcx") +
                                          " could not be saved.\r\rThe folder " + path("none") +
                                          " does not exist.\r\rNothing was written.");

    // An extension that fits the format is kept in the letters given, a different one is replaced
    // and a missing one is added. The PNG and converter codes use .bmp. Just the part after the
    // last dot counts, and a dot in a folder's name is not an extension.
    struct Name {
        const char *given;
        int code;
        const char *written;
    } names[] = {
        {"/t/score.pcx", sv::pcpcx, "/t/score.pcx"},
        {"/t/score.PCX", sv::pcpcx, "/t/score.PCX"},
        {"/t/score.svq", sv::pcgif, "/t/score.gif"},
        {"/t/score", sv::pctiff, "/t/score.tif"},
        {"/t/my.song.bmp", sv::pcpng, "/t/my.song.bmp"},
        {"/t/s.pcx", sv::pcpcxconverter, "/t/s.bmp"},
        {"/t.d/score", sv::pcbmp, "/t.d/score.bmp"},
    };
    for (const Name &n : names) EXPECT_EQ(sv::picturefilename(n.given, n.code), n.written) << n.given;

    // Into the caller's bitmap: the box, and false since nothing was written.
    sv::Bitmap target;
    EXPECT_FALSE(sv::picturesave("", sv::pcbitmap, source, &target, false, {0, 0}, {20, 30}));
    // The target starts empty and takes the size of the box. The box begins at the source's
    // origin, so the dark pixel is still at 10, 10; the mask drops the alpha byte from the
    // comparison.
    EXPECT_EQ(target.width(), 20);
    EXPECT_EQ(target.height(), 30);
    EXPECT_EQ(target.image().pixel(10, 10) & 0xFFFFFF, 0u);
}

TEST_F(PictureFiles, ClipboardAsksOnlyWhenItHoldsSomething)
{
    sv::Bitmap source(40, 30, true);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is shared by the whole process, so it is emptied first; something left from
    // another test would bring up the question.
    clipboard->clear();
    ASSERT_TRUE(sv::picturesave("", sv::pcclipboard, source, nullptr, true, {0, 0}, {40, 30}));
    EXPECT_TRUE(hooks.messages.empty()) << "an empty clipboard is never asked about";
    EXPECT_EQ(clipboard->image().size(), QSize(40, 30));

    clipboard->setText(QStringLiteral("kept"));
    // The answer is queued before the call, which asks and gets No. The save then returns false
    // and the text has to be there still.
    hooks.answers = {sv::mrno};
    EXPECT_FALSE(sv::picturesave("", sv::pcclipboard, source, nullptr, true, {0, 0}, {40, 30}));
    ASSERT_EQ(hooks.messages.size(), 1u);
    EXPECT_EQ(hooks.messages[0].heading, "Clipboard operation");
    EXPECT_EQ(hooks.messages[0].text, "The clipboard currently contains data.\n\nOverwrite it?");
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

    hooks.answers = {sv::mryes};
    EXPECT_TRUE(sv::picturesave("", sv::pcclipboard, source, nullptr, true, {0, 0}, {40, 30}));
    EXPECT_EQ(clipboard->image().size(), QSize(40, 30));
    // Without the ask flag the clipboard is replaced without a question.
    clipboard->setText(QStringLiteral("gone"));
    hooks.messages.clear();
    EXPECT_TRUE(sv::picturesave("", sv::pcclipboard, source, nullptr, false, {0, 0}, {40, 30}));
    EXPECT_TRUE(hooks.messages.empty());
}

// The converters: LFC for every code above PCX, with the file, its folder
// and the format's switch; GIFFY for GIF without LFC; none for BMP and PCX.
TEST_F(PictureFiles, ConvertersGetTheFileTheFolderAndTheSwitch)
{
    sv::Bitmap source(40, 30, true);
    const std::string bin = path("bin");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin)));
    const std::string log = path("converter.log");
    // Each stand-in writes its name and arguments, one a line.
    for (const char *name : {"LFC", "GIFFY"}) {
        const QString script = QString::fromStdString(bin + "/" + name);
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\necho ") + name + " >> '" + QByteArray::fromStdString(log) +
                "'\nfor a in \"$@\"; do echo \"$a\" >> '" + QByteArray::fromStdString(log) + "'; done\n");
        // The script must be closed before it is run: its buffered text has to reach the disk, and
        // Linux refuses to execute a file that is open for writing.
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const std::string stem = path("p");
    // Cuts the two characters of /p, which leaves the folder without a closing slash, the form in
    // which LFC is expected to receive it.
    const std::string dir = stem.substr(0, stem.size() - 2);
    struct Case {
        bool lfc;
        int code;
        const char *file;
        std::vector<std::string> run; // the converter's name and arguments, or nothing
    } cases[] = {
        {true, sv::pcgif, "p.gif", {"LFC", dir + "/p.gif", dir, "/F2", "/NOUI"}},
        {true, sv::pctiff, "p.tif", {"LFC", dir + "/p.tif", dir, "/F17", "/NOUI"}},
        {true, sv::pcpng, "p.bmp", {"LFC", dir + "/p.bmp", dir, "/F75", "/NOUI"}},
        {true, sv::pceps, "p.bmp", {"LFC", dir + "/p.bmp", dir, "/F16", "/NOUI"}},
        {true, sv::pcpcxconverter, "p.bmp", {"LFC", dir + "/p.bmp", dir, "/F1", "/NOUI"}},
        {false, sv::pcgif, "p.gif", {"GIFFY", "/ay", dir + "/p.gif", dir + "/p.gif"}},
        {false, sv::pctiff, "p.tif", {}},
        {true, sv::pcbmp, "p.bmp", {}},
        {true, sv::pcpcx, "p.pcx", {}},
    };
    for (const Case &c : cases) {
        if (!c.lfc) QFile::remove(QString::fromStdString(bin + "/LFC"));
        // The search is repeated for each case, so a converter removed just above is no longer
        // found.
        sv::findpictureconverters(bin);
        // The scripts append to the log, so it is removed before each save. If no converter runs
        // there is no log, the read loop ends at once, and the empty list matches the cases that
        // expect nothing.
        QFile::remove(QString::fromStdString(log));
        sv::picturesave(path("p"), c.code, source, nullptr, false, {0, 0}, {40, 30});
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path(c.file)))) << c.file;
        std::vector<std::string> run;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) run.push_back(line);
        EXPECT_EQ(run, c.run) << c.code << " lfc " << c.lfc;
    }
    sv::findpictureconverters();
    EXPECT_TRUE(hooks.messages.empty());
}

} // namespace
} // namespace svtest
