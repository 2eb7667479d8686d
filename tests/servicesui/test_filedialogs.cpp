/*
 * Runs a real save dialog, types a name into it and compares the path it hands back with the one
 * expected. The name goes in through a callback set up beforehand, because exec() does not return
 * until the dialog is closed.
 */
#include "platform/filenames.h"
#include "services/ui/filedialogs.h"
#include "modal.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// What a save dialog hands back for a name typed into it.
std::string savedname(const QString &folder, const QString &typed)
{
    sv::Tsavedialog dialog(nullptr, QStringLiteral("Save"), QString(), QStringLiteral("PDF file (*.PDF *.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("PDF"));
    // The dialog starts with a proposed name, so a wrong result could also show up as
    // proposed.PDF.
    sv::proposefile(dialog, sv::platform::filenamebytes(folder), "proposed.PDF");
    svtest::whenmodal([typed](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) return;
        edit->setText(typed);
        static_cast<QDialog *>(w)->accept();
    });
    if (dialog.exec() != QDialog::Accepted) return "(cancelled)";
    return sv::dialogfile(dialog);
}

TEST(SaveDialog, ATypedNameIsOneFileQuotesAndAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = sv::platform::filenamebytes(dir.path()) + "/";
    // "plain" has no suffix and gains .PDF; a typed .pdf is kept in its own case. Quotes stay part
    // of the name.
    const struct {
        const char *typed;
        const char *saved;
    } cases[] = {
        {"plain", "plain.PDF"},
        {"Song \"two\" verses", "Song \"two\" verses.PDF"},
        {"\"quoted\".pdf", "\"quoted\".pdf"},
        {"a \"b\" \"c\".pdf", "a \"b\" \"c\".pdf"},
        {"Caf\xc3\xa9 \"no\xc3\xabl\"", "Caf\xc3\xa9 \"no\xc3\xabl\".PDF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(savedname(dir.path(), QString::fromUtf8(c.typed)), folder + c.saved) << c.typed;
}

} // namespace
