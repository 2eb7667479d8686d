/*
 * Checks that file names pass between raw bytes and Qt text without loss, and that a command line
 * is divided between Qt and the program's files. The name tests use byte strings and a real file
 * in a temporary folder. The last test builds an argument vector by hand and compares both halves
 * of the result.
 */
#include "platform/filenames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using sv::platform::chosenfilename;
using sv::platform::filenamebytes;
using sv::platform::filenametext;

TEST(Filenames, EveryNameKeepsItsBytes)
{
    const std::string names[] = {
        "score.svq",
        "/home/k/Dvo\xc5\x99\xc3\xa1k.svq",   // well-formed UTF-8
        "\xff\xfe.svq",                       // stray bytes
        "a\xc3(b",                            // a sequence cut short by a plain character
        "\xc0\xaf",                           // an overlong slash
        "\xed\xa0\x80",                       // a surrogate written out
        "x\xe2\x82",                          // cut short at the end
        "\xf4\x90\x80\x80",                   // past U+10FFFF
    };
    for (const std::string &name : names) EXPECT_EQ(filenamebytes(filenametext(name)), name) << name;
    // Well-formed names are Qt's own texts.
    EXPECT_EQ(filenametext(names[1]), QFile::decodeName(QByteArray::fromStdString(names[1])));
    // 0xC3 announces a two-byte sequence, but ( cannot continue it, so the byte becomes one unit
    // by itself and ( stays a character.
    EXPECT_EQ(filenametext(names[3]).size(), 4) << "a, the stray byte, (, b";
}

TEST(Filenames, ANameADialogShowsWithoutItsStrayBytesIsFoundInItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string name = folder + "Sonate \xe9t\xe9.svq";   // Latin-1 bytes
    // Made with the POSIX call so that the lone 0xE9 bytes reach the folder as written, with no
    // encoding from text.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // What a Qt file dialog hands back for it: the stray bytes replaced.
    const QString shown = QFile::decodeName(QByteArray::fromStdString(name));
    // If the dialog's text still held the bytes, the next check would prove nothing about
    // recovering them.
    ASSERT_NE(filenamebytes(shown), name);
    EXPECT_EQ(chosenfilename(shown), name);
    EXPECT_EQ(chosenfilename(filenametext(name)), name);
    EXPECT_EQ(chosenfilename(QString::fromStdString(folder + "new.svq")), folder + "new.svq") << "a new name as it is";
    ::unlink(name.c_str());
}

} // namespace

namespace {

// A file named like an option stays a file; Qt gets the rest.
TEST(Filenames, FilesNamedLikeOptionsAreNotGivenToQt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string existing = dir.filePath(QStringLiteral("-reverse")).toStdString();
    QFile f(QString::fromStdString(existing));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        std::vector<std::string> arguments, forqt, files;
    };
    // A leading dash does not decide alone: -style=fusion.svq is a file, -style=fusion an option.
    // The first -- is dropped and makes the rest files, so a second one is kept as a name. The
    // offscreen after -platform goes to Qt with it.
    const Case cases[] = {
        {{"-style=fusion.svq"}, {}, {"-style=fusion.svq"}},
        {{"-style=fusion", "tune.SVQ"}, {"-style=fusion"}, {"tune.SVQ"}},
        {{existing}, {}, {existing}},
        {{"-reverse", "--", "-platform", "x"}, {"-reverse"}, {"-platform", "x"}},
        {{"--", "--"}, {}, {"--"}},
        {{"-platform", "offscreen"}, {"-platform", "offscreen"}, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> storage = {"quenby8"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv;
        // The pointers reach into the strings of storage, which must not grow while argv is in
        // use.
        for (std::string &a : storage) argv.push_back(a.data());
        const sv::platform::Tcommandline line = sv::platform::splitcommandline(int(argv.size()), argv.data());
        ASSERT_FALSE(line.forqt.empty());
        EXPECT_EQ(line.forqt.back(), nullptr);
        std::vector<std::string> forqt;
        // Skips the program name at 0 and the closing null, from which no string may be built.
        for (size_t i = 1; i + 1 < line.forqt.size(); ++i) forqt.emplace_back(line.forqt[i]);
        EXPECT_EQ(std::string(line.forqt[0]), "quenby8");
        EXPECT_EQ(forqt, c.forqt) << c.arguments[0];
        EXPECT_EQ(line.files, c.files) << c.arguments[0];
    }
}

} // namespace
