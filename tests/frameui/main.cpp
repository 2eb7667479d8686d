#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // Qt keeps the file dialogs' own settings under the configuration folder
    // it first sees, for the whole run; tests that point the folder at a home
    // of their own would have it written again after their home is gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scorevane 8"));
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).sync();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
