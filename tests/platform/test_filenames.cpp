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
    EXPECT_EQ(filenametext(names[3]).size(), 4) << "a, the stray byte, (, b";
}

TEST(Filenames, ANameADialogShowsWithoutItsStrayBytesIsFoundInItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string name = folder + "Sonate \xe9t\xe9.svq";   // Latin-1 bytes
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // What a Qt file dialog hands back for it: the stray bytes replaced.
    const QString shown = QFile::decodeName(QByteArray::fromStdString(name));
    ASSERT_NE(filenamebytes(shown), name);
    EXPECT_EQ(chosenfilename(shown), name);
    EXPECT_EQ(chosenfilename(filenametext(name)), name);
    EXPECT_EQ(chosenfilename(QString::fromStdString(folder + "new.svq")), folder + "new.svq") << "a new name as it is";
    ::unlink(name.c_str());
}

} // namespace
