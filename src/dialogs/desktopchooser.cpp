/*
 * Lets the user page through picture files, drawn as tiles over a preview label, and returns the
 * index chosen. The position is kept in current, which choosedesktopbackground sets before exec
 * and reads back after OK; stepping, showing and resizing redraw through showchoice. The wallpaper
 * button works apart from that result: it hands the current file to setdesktopwallpaper and leaves
 * the chooser open.
 */
#include "dialogs/desktopchooser.h"

#include "dialogs/optionsdialog.h"
#include "services/mydialoglib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace sv {

namespace {

// The desktops that keep their wallpaper in the settings store take it
// from there; the file's name goes as one argument, never through a shell.
void gsettingswallpaper(const std::string &file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    // Without gsettings on the search path nothing is changed.
    if (tool.isEmpty()) return;
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded);
    for (const char *key : {"picture-uri", "picture-uri-dark"})
        QProcess::execute(tool, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                 QString::fromLatin1(key), uri});
}

} // namespace

std::function<void(const std::string &)> setdesktopwallpaper = gsettingswallpaper;

Tformdesktop::Tformdesktop(const std::vector<std::string> &list, QWidget *parent) : TKitDialog(parent), files(list)
{
    setWindowTitle(QStringLiteral("Desktop background"));
    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("Image1"));
    // An explicit minimum is needed because a QLabel otherwise asks for at least the size of its
    // pixmap; as the pixmap is made as large as the label, the window could grow but not shrink.
    preview->setMinimumSize(200, 120);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bbprev = new QPushButton(QStringLiteral("&Previous"), this);
    bbnext = new QPushButton(QStringLiteral("&Next"), this);
    bbwin = new QPushButton(QStringLiteral("Windows"), this);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbprev);
    buttons->addWidget(bbnext);
    buttons->addWidget(bbwin);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
    // Narrower than this and the buttons would not fit.
    setMinimumSize(376, 251);
    resize(575, 380);
    connect(bbprev, &QPushButton::clicked, this, [this] { step(-1); });
    connect(bbnext, &QPushButton::clicked, this, [this] { step(1); });
    connect(bbwin, &QPushButton::clicked, this, [this] { bbwinClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

void Tformdesktop::showchoice()
{
    if (current < 0 || size_t(current) >= files.size()) return;
    const std::string &file = files[size_t(current)];
    setWindowTitle(QStringLiteral("Desktop choice: ") + QString::fromStdString(shortdeskname(file)));
    const QImage pattern(QString::fromStdString(file));
    // At least 1 by 1, because QPainter cannot paint on a null pixmap.
    QPixmap tiled(preview->size().expandedTo(QSize(1, 1)));
    tiled.fill(Qt::white);
    // An unreadable file gives a null image of height 0, with which the loops would never advance;
    // the preview then stays white.
    if (!pattern.isNull()) {
        QPainter painter(&tiled);
        // A 64 by 64 pattern on a 200 by 120 label is drawn at x 0, 64, 128 and 192 and y 0 and
        // 64, the surplus being cut off at the edges.
        for (int y = 0; y < tiled.height(); y += pattern.height())
            for (int x = 0; x < tiled.width(); x += pattern.width()) painter.drawImage(x, y, pattern);
    }
    preview->setPixmap(tiled);
}

void Tformdesktop::step(int32_t delta)
{
    const int32_t count = int32_t(files.size());
    current += delta;
    // With three files, 0 - 1 gives -1 and wraps to 2, and 2 + 1 gives 3 and wraps to 0. An empty
    // list ends at -1 or 0, which showchoice ignores.
    if (current < 0) current = count - 1;
    if (current > count - 1) current = 0;
    showchoice();
}

void Tformdesktop::bbwinClick()
{
    if (current < 0 || size_t(current) >= files.size()) return;
    if (showmessagebox("Windows Desktop Wallpaper",
                       "Please confirm that you would like this patter to be your new Windows Desktop Wallpaper",
                       mtconfirmation, mbyes | mbno) == mryes &&
        setdesktopwallpaper)
        setdesktopwallpaper(files[size_t(current)]);
}

void Tformdesktop::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    showchoice();
}

void Tformdesktop::resizeEvent(QResizeEvent *event)
{
    TKitDialog::resizeEvent(event);
    showchoice();
}

bool choosedesktopbackground(const std::vector<std::string> &files, int &index)
{
    Tformdesktop chooser(files);
    chooser.current = index;
    // The caller's index stays untouched unless OK was pressed.
    if (chooser.exec() != 1) return false;
    index = chooser.current;
    return true;
}

} // namespace sv
