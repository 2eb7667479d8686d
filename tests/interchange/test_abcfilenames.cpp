// A converted tune is written to a file named after its title: the name is
// UTF-8, as Linux file names are, whatever the title's letters.
#include "../support/scoretest.h"
#include "abcfixture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace {

using Abcfilenames = svtest::Scoretest;

TEST_F(Abcfilenames, TheFileIsNamedAfterTheTitleInUtf8)
{
    const std::string longtitle(150, '\xe9');
    const struct {
        std::string title;   // as the tune book gives it to the converter (Windows-1252)
        std::string file;    // empty: checked for length and UTF-8 only
    } cases[] = {
        {"W\xe4r Gott nicht mit uns", "W\xc3\xa4r Gott nicht mit uns.SVQ"},
        {"Caf\xe9 \x80 5", "Caf\xc3\xa9 \xe2\x82\xac 5.SVQ"},
        {"a/b:c", "a_b$c.SVQ"},
        {longtitle, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.substr(0, 30));
        svtest::resetforabc(doc, session);
        QTemporaryDir dir;
        sv::Tabccharset unsupported;
        sv::Tabcconversion cv;
        std::string path, title;
        ASSERT_TRUE(sv::importabc(cv, svtest::textlines("X:1\nT:" + c.title + "\nM:4/4\nL:1/4\nK:C\nCDEF|\n"), 1,
                                  unsupported, path, title, 0.25, dir.path().toStdString()));
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(QString::fromUtf8(name.data(), qsizetype(name.size())).toUtf8().toStdString(), name)
            << "whole UTF-8 characters";
        if (!c.file.empty()) EXPECT_EQ(name, c.file);
        else EXPECT_LE(name.size(), 130u);
        svtest::clearabc(doc, session);
    }
}

} // namespace
