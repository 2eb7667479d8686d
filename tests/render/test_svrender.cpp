// The svrender driver as scripts use it, on a score written by the
// program's own writer.
#include "../support/scoretest.h"
#include "documents/readwrite.h"
#include "layout/barqueries.h"
#include "layout/transposition.h"
#include "model/extents.h"
#include "model/presets.h"
#include "operations/tabstaves.h"
#include "renderfixture.h"
#include "../support/recordbuilders.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {
using SvrenderDocuments = svtest::Scoretest;
} // namespace

namespace {

using namespace sv;

// Runs the driver as a separate process, so a test's score reaches it only through the file
// written beforehand. Returns the exit code, or -1 if the process did not start, took over 60
// seconds or crashed. In the first two cases err keeps its earlier text; otherwise it is replaced,
// not appended to.
int svrender(const QStringList &arguments, std::string *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVRENDER), arguments);
    if (!p.waitForFinished(60000)) return -1;
    if (err) *err = p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

using svtest::add;
using svtest::note;

// One stave of music (clef, chord with a sharp, a beamed pair, a rest) and
// the TAB stave below it, on a page of Letter size.
void writesample(sv::Tdocument &doc, sv::Tsession &session, const std::string &file)
{
    sv::Tscore &score = doc.score;
    resetscore(doc, session);
    initpresets();
    initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
    score.scorefonts[1] = {true, "Arial", 10, 0, 0, 1};
    createstavezero(score);
    Tstaverecord &r = svtest::plainstave(score, 100);
    add(r, okclef, 30, 100).clef.clef = 0;
    // The sharp stands ten pixels left of the chord and has the same -2 as the chord's second
    // note. The two notes form a chord by sharing x 100.
    Tobjectrecord &acc = add(r, okaccidental, 90, 0);
    acc.acc.ap = -2;
    acc.acc.atyp = 1;
    note(r, 100, -6, 3).note.s = 0;
    note(r, 100, -2, 3).note.s = 0;
    Tobjectrecord &q1 = note(r, 150, 1, 4);
    Tobjectrecord &q2 = note(r, 180, 3, 4);
    // The beam links are object indices counted from 1, so they must be set before anything else
    // is added. After the clef, the accidental and two chord notes, q1 is object 5 and q2 object
    // 6: q1 points right to 6 and q2 left to 5.
    q1.note.b_rt = uint8_t(r.nobj);
    q2.note.b_lf = uint8_t(r.nobj - 1);
    note(r, 220, 0, 3).note.rest = true;
    add(r, okbarline, 260, 100);
    // Done once the stave holds all its objects, since extents computed earlier would miss the
    // later ones.
    computestaveextents(score, r);
    // The six elements not listed are zero.
    const uint8_t tuning[12] = {40, 45, 50, 55, 59, 64};
    // A fatal assertion needs a function returning void, and it leaves this helper alone: the
    // calling test carries on, with no file written.
    ASSERT_TRUE(addtabstave(score, 1, 3, 10, 0, 0, tuning));
    // Keeps the TAB stave on page 1, so the sample has no second page; the bad input test relies
    // on that.
    score.staves[2]->pagen = 1;
    filltabstave(score, session, 1, true, false, false);
    writepreparedscorefile(score, file, Tsavescope::whole(score));
}

using Svrender = sv::test::RenderTest;

// A Letter page with one empty stave at y 100.
Tstaverecord &onestavescore(sv::Tdocument &doc, sv::Tsession &session)
{
    // The returned reference points into the score, so callers that loop ask for a new one after
    // each reset instead of keeping the old.
    sv::Tscore &score = doc.score;
    resetscore(doc, session);
    initpresets();
    initscoreoptions(score.scoreoptions);
    score.pagesetup = {8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, false, 0};
    createstavezero(score);
    return svtest::plainstave(score, 100);
}

TEST_F(Svrender, DrawsThePageImageAndThePrintBitmap)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sample.svq"), png = dir.filePath("page.png"), printed = dir.filePath("print.png");
    writesample(doc, session, file.toStdString());
    std::string err;
    ASSERT_EQ(svrender({file, png}, &err), 0) << err;
    const QImage image(png);
    // The image covers the paper less its margins: 8.5 - 0.5 - 0.5 = 7.5 inches by 11 - 0.5 - 0.5
    // = 10 inches.
    const int w = int(std::nearbyint(7.5 * score.pixelsperinch)), h = int(std::nearbyint(10 * score.pixelsperinch));
    EXPECT_EQ(image.size(), QSize(w, h));
    // The music stave's lines one row above their y, from minx to maxx.
    for (int y : {83, 91, 99, 107, 115}) {
        // QImage::pixel also returns alpha in the top byte, so it is masked off before comparing.
        // White on the next row shows that a screen line is one pixel thick.
        EXPECT_EQ(image.pixel(300, y) & 0xFFFFFF, 0u) << y;
        EXPECT_EQ(image.pixel(300, y + 1) & 0xFFFFFF, 0xFFFFFFu) << y;
    }
    EXPECT_EQ(image.pixel(10, 99) & 0xFFFFFF, 0xFFFFFFu);

    ASSERT_EQ(svrender({file, printed, "--print", "--page", "1"}, &err), 0) << err;
    const QImage bitmap(printed);
    // Print has three pixels for each screen pixel both ways, at one bit per pixel.
    EXPECT_EQ(bitmap.size(), QSize(3 * w, 3 * h));
    EXPECT_EQ(bitmap.depth(), 1);
    // Bitmap pixel (900, 300) is screen pixel (300, 100) times three, which falls on the middle
    // stave line.
    EXPECT_EQ(bitmap.pixel(900, 300) & 0xFFFFFF, 0u);
}

// Each picture format reads back with an independent reader at the PNG's
// size with the PNG's pixels.
TEST_F(Svrender, WritesEveryPictureFormatThroughTheProgramsWriters)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sample.svq");
    writesample(doc, session, file.toStdString());
    std::string err;
    // The PNG taken as reference is made with --print like the other formats, so all of them hold
    // the same bitmap.
    ASSERT_EQ(svrender({file, dir.filePath("page.png"), "--print"}, &err), 0) << err;
    const QImage png = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char *file, *reader;
    } cases[] = {{"page.pcx", "pcxtoppm"}, {"page.tif", "tifftopnm"}, {"page.bmp", "bmptopnm"}, {"page.gif", "giftopnm"}};
    for (const Case &c : cases) {
        ASSERT_EQ(svrender({file, dir.filePath(c.file), "--print"}, &err), 0) << c.file << err;
        QProcess reader;
        // The shell reports the exit status of the last command in the pipe, pnmtopng. The
        // three-argument form of arg replaces all the markers in one pass, so a percent sign in a
        // path is not taken for a marker.
        reader.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("%1 '%2' | pnmtopng > '%3'")
                                                                      .arg(c.reader, dir.filePath(c.file),
                                                                           dir.filePath("back.png"))});
        ASSERT_TRUE(reader.waitForFinished(60000));
        ASSERT_EQ(reader.exitCode(), 0) << c.file;
        const QImage back = QImage(dir.filePath("back.png")).convertToFormat(QImage::Format_RGB32);
        // Sizes must agree before the loops below, which index both images with the PNG's
        // coordinates.
        ASSERT_EQ(back.size(), png.size()) << c.file;
        int differences = 0;
        // Pixels are compared as dark or light, so a format's palette or depth does not matter.
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                differences += (qGray(back.pixel(x, y)) < 128) != (qGray(png.pixel(x, y)) < 128);
        EXPECT_EQ(differences, 0) << c.file;
    }
    // The score file is good, so the refusal comes from the output name. Status 64 is also what a
    // page number of 0 or a lacking output name gives.
    EXPECT_EQ(svrender({file, dir.filePath("page.jpg")}, &err), 64);
    EXPECT_NE(err.find("names no picture format"), std::string::npos) << err;
}

// G major with its time signature close after the sharp, transposed a tone
// up: the three sharps of A major and the time signature share no ink on
// the drawn page, nor do the time signature and the first note.
TEST_F(Svrender, ATransposedKeySignatureKeepsClearOfTheTimeSignature)
{
    QTemporaryDir dir;
    for (bool respace : {false, true}) {
        SCOPED_TRACE(respace ? "respaced" : "not respaced");
        Tstaverecord &r = onestavescore(doc, session);
        add(r, okclef, 30, 100).clef.clef = cleftreble;
        add(r, okkeysig, 60, 100).keysig.ks = 1;
        Tobjectrecord &time = add(r, oktimesig, 0, 100);
        time.timesig.top = 4;
        time.timesig.bot = 4;
        // The time signature is added at x 0 and moved once the key signature is there to be
        // measured. Six pixels after a single sharp leaves no room for three, which is what makes
        // the signatures meet when nothing is respaced.
        time.x = int16_t(keysignatureend(score, 1) + 6);
        // The notes are placed relative to the time signature, so they keep their distance from it
        // whatever the measured width.
        note(r, time.x + 30, -1, 3).note.s = 0;
        note(r, time.x + 60, 0, 3).note.s = 0;
        add(r, okbarline, 300, 100);
        computestaveextents(score, r);
        Ttransposition t = wholescoretransposition(score, 2);
        t.respace = respace;
        ASSERT_TRUE(runtransposition(score, session, t));
        // The clef is object 1, so the key signature is object 2; a tone up takes it from one
        // sharp to three.
        ASSERT_EQ(r.objects[2].keysig.ks, 3);

        // The page drawn with only the stave lines, then with one kind more.
        const Tstaverecord transposed = r;
        auto drawn = [&](std::initializer_list<uint8_t> kinds, const char *name) {
            // Each call starts again from the transposed stave, because the previous call blanked
            // the kinds it did not want.
            r = transposed;
            // Unwanted objects are retyped rather than removed, so the rest keep their indices and
            // positions.
            for (int k = 1; k <= r.nobj; ++k)
                if (std::find(kinds.begin(), kinds.end(), r.objects[k].typ) == kinds.end()) r.objects[k].typ = oknothing;
            const QString file = dir.filePath(QStringLiteral("%1.svq").arg(name));
            const QString png = dir.filePath(QStringLiteral("%1.png").arg(name));
            writepreparedscorefile(score, file.toStdString(), Tsavescope::whole(score));
            std::string err;
            // A non-fatal check, since this lambda returns a value and a fatal assertion would
            // need it to return void.
            EXPECT_EQ(svrender({file, png}, &err), 0) << err;
            return QImage(png).convertToFormat(QImage::Format_RGB32);
        };
        const QImage lines = drawn({}, "lines"), key = drawn({okkeysig}, "key"), timesig = drawn({oktimesig}, "time"),
                     notes = drawn({oknote}, "notes");
        ASSERT_EQ(key.size(), lines.size());
        // Ink means dark here and light in the picture with stave lines alone. Without the second
        // half, the stave lines present in all the pictures would count as shared ink.
        auto ink = [&](const QImage &a, int x, int y) { return qGray(a.pixel(x, y)) < 128 && qGray(lines.pixel(x, y)) >= 128; };
        int keyink = 0, shared = 0, notetime = 0;
        for (int y = 0; y < lines.height(); ++y)
            for (int x = 0; x < lines.width(); ++x) {
                keyink += ink(key, x, y);
                shared += ink(key, x, y) && ink(timesig, x, y);
                notetime += ink(notes, x, y) && ink(timesig, x, y);
            }
        // A key signature that was not drawn would share no ink with anything, and the respaced
        // case would then pass for nothing.
        ASSERT_GT(keyink, 0);
        EXPECT_EQ(notetime, 0);
        if (respace) EXPECT_EQ(shared, 0) << "the sharps run into the time signature";
        else EXPECT_GT(shared, 0) << "the case must be one where the signatures would meet";
    }
    resetscore(doc, session);
}

// A dotted-crotchet tempo mark prints its note, "=" and number together, where
// the screen shows them, three bitmap pixels to a screen pixel.
TEST_F(Svrender, APrintedTempoMarkStandsWhereTheScreenShowsIt)
{
    QTemporaryDir dir;
    Tstaverecord &r = onestavescore(doc, session);
    Tobjectrecord &t = add(r, oktempo, 150, 50);
    t.tempo.tdur = 3;
    t.tempo.tdots = 1;
    t.tempo.tbpm = 60;
    computestaveextents(score, r);
    const QString file = dir.filePath("tempo.svq"), png = dir.filePath("page.png"), printed = dir.filePath("print.png");
    writepreparedscorefile(score, file.toStdString(), Tsavescope::whole(score));
    std::string err;
    ASSERT_EQ(svrender({file, png}, &err), 0) << err;
    ASSERT_EQ(svrender({file, printed, "--print"}, &err), 0) << err;
    // The ink above the stave, in screen pixels.
    auto inkbox = [](const QString &file, int scale) {
        const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        QRect box;
        // Stops above the stave, whose top line is on row 83, so that the stave lines do not widen
        // the box. This local inkbox hides the fixture's function of the same name.
        for (int y = 0; y < 78 * scale; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) box |= QRect(x / scale, y / scale, 1, 1);
        return box;
    };
    // Print coordinates are divided by three, so both boxes are in screen pixels: bitmap column
    // 453 becomes 151.
    const QRect screen = inkbox(png, 1), print = inkbox(printed, 3);
    ASSERT_GT(screen.width(), 20) << "note, equals sign and number";
    // Three screen pixels of tolerance amount to nine on the print bitmap.
    EXPECT_NEAR(print.left(), screen.left(), 3);
    EXPECT_NEAR(print.right(), screen.right(), 3) << "the number beside its note";
    EXPECT_NEAR(print.top(), screen.top(), 3);
    EXPECT_NEAR(print.bottom(), screen.bottom(), 3);
    resetscore(doc, session);
}

// The octave figure of a treble clef, above or below it, prints where the
// screen shows it, and nowhere else on the page.
TEST_F(Svrender, APrintedClefsOctaveFigureStandsWhereTheScreenShowsIt)
{
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "up an octave" : "down an octave");
        QTemporaryDir dir;
        Tstaverecord &r = onestavescore(doc, session);
        Tobjectrecord &c = add(r, okclef, 30, 100);
        c.clef.clef = 0;
        // Exactly one of the two flags is set in each round.
        c.clef.up8 = up;
        c.clef.dn8 = !up;
        computestaveextents(score, r);
        const QString file = dir.filePath("clef.svq"), png = dir.filePath("page.png"), printed = dir.filePath("print.png");
        writepreparedscorefile(score, file.toStdString(), Tsavescope::whole(score));
        std::string err;
        ASSERT_EQ(svrender({file, png}, &err), 0) << err;
        ASSERT_EQ(svrender({file, printed, "--print"}, &err), 0) << err;
        // The ink beyond the clef's own reach above or below the stave, in screen pixels.
        auto inkbox = [up](const QString &file, int scale) {
            const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
            QRect box;
            for (int y = 0; y < image.height(); ++y) {
                // With the figure above, rows from 70 down are skipped; with it below, rows up to
                // 128 are. That cuts out the clef and the stave. All the remaining rows are
                // scanned at full width, so stray ink there would stretch the box and fail the
                // comparison.
                if (up ? y >= 70 * scale : y <= 128 * scale) continue;
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) box |= QRect(x / scale, y / scale, 1, 1);
            }
            return box;
        };
        const QRect screen = inkbox(png, 1), print = inkbox(printed, 3);
        // Two empty boxes have equal edges and would pass the comparisons below, so both must hold
        // ink first.
        ASSERT_FALSE(screen.isEmpty()) << "no figure on the screen";
        ASSERT_FALSE(print.isEmpty()) << "no figure in print";
        EXPECT_NEAR(print.left(), screen.left(), 3);
        EXPECT_NEAR(print.right(), screen.right(), 3);
        EXPECT_NEAR(print.top(), screen.top(), 3);
        EXPECT_NEAR(print.bottom(), screen.bottom(), 3);
        resetscore(doc, session);
    }
}

TEST_F(Svrender, BadInputExitsNonZeroWithAMessage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sample.svq");
    writesample(doc, session, file.toStdString());
    std::string err;
    // A page beyond the last has its own status, 2, unlike page 0, which gets the 64 of a wrong
    // command line.
    EXPECT_EQ(svrender({file, dir.filePath("a.png"), "--page", "2"}, &err), 2);
    EXPECT_NE(err.find("no page 2"), std::string::npos) << err;
    EXPECT_NE(svrender({dir.filePath("missing.svq"), dir.filePath("a.png")}, &err), 0);
    EXPECT_NE(err.find("Score cannot be found"), std::string::npos) << err;
    EXPECT_NE(svrender({QString::fromStdString(std::string(SV_FIXTURES) + "/staves-cut-short-plain.svq"),
                        dir.filePath("a.png")}),
              0);
    EXPECT_EQ(svrender({file, dir.filePath("a.png"), "--page", "0"}), 64);
    EXPECT_EQ(svrender({file}), 64);
    EXPECT_NE(svrender({file, dir.filePath("no/such/folder/a.png")}), 0);
    // The failing runs given this name share it, so a picture left behind by any of them would be
    // found here.
    EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
}

} // namespace

namespace {

// Every document of the fixtures and the examples: each page drawn both ways
// without a crash; a document the reader refuses exits 1 with a message.
TEST_F(SvrenderDocuments, EveryPageOfEveryDocumentDrawsWithoutACrash)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char *folder : {SV_SOURCE_DIR "/tests/fixtures", SV_SOURCE_DIR "/examples"})
        for (const QString &f : QDir(QString::fromUtf8(folder)).entryList({"*.svq"}))
            files << QString::fromUtf8(folder) + "/" + f;
    // Guards against a wrong folder, which would give an empty list and a test that checks
    // nothing.
    ASSERT_GE(files.size(), 8);
    int drawn = 0;
    for (const QString &f : files) {
        // Pages are tried upward until the driver refuses one. A document of two pages draws 1 and
        // 2, fails on 3 with a message and adds two to the count. Twenty is the limit for a longer
        // one.
        for (int page = 1; page <= 20; ++page) {
            std::string err;
            const QString out = dir.filePath("p.png");
            const int screen = svrender({f, out, "--page", QString::number(page)}, &err);
            // Here -1 stands for a crash, a timeout or a driver that did not start; other non-zero
            // results are orderly refusals.
            ASSERT_NE(screen, -1) << f.toStdString() << " page " << page << " crashed";
            if (screen != 0) {
                EXPECT_FALSE(err.empty()) << f.toStdString();
                break;  // past the last page, or refused
            }
            // A page that drew for the screen has to print as well, so here any non-zero result is
            // a failure.
            const int print = svrender({f, out, "--page", QString::number(page), "--print"}, &err);
            ASSERT_EQ(print, 0) << f.toStdString() << " page " << page << ": " << err;
            ++drawn;
        }
    }
    // Refused documents add nothing to the count, so without a minimum the test would pass even if
    // all of them were refused.
    EXPECT_GE(drawn, 7);
}

} // namespace
