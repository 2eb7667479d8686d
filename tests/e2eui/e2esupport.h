// The real program on a virtual display: a private X server, the program's
// environment, xdotool, screenshots and finding the drawn page on them.
#pragma once

#include "platform/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>
#include <string>
#include <vector>

namespace {

// A private X server for one test, with its own display number.
class Virtualdisplay {
public:
    Virtualdisplay()
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        // -displayfd picks a free display and writes its number to fd 1.
        // Without -noreset the server resets when its last client leaves, and
        // a program started during the reset cannot connect.
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1400x1500x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server_.start();
        if (!server_.waitForStarted(10000)) return;
        QElapsedTimer t;
        t.start();
        while (!server_.canReadLine() && t.elapsed() < 15000) server_.waitForReadyRead(200);
        const QByteArray line = server_.readLine().trimmed();
        if (!line.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~Virtualdisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString &display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

QProcessEnvironment programenvironment(const QString &display, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    // A program a test stops leaves its run's folder in the home, which goes.
    env.insert(QStringLiteral("TMPDIR"), home);
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The library files of a user past the first start, so that their set-up
    // asks nothing; a test of the first start removes them.
    const QString library = home + QStringLiteral("/data/Tollanby Software/Quenby/Library/");
    QDir().mkpath(library);
    for (const char *name : {"Tablib.xml", "PercMap.xml", "Groups.lib", "Hyphen.lib"})
        QFile::copy(QStringLiteral(SV_SOURCE_DIR "/resources/library/") + QLatin1String(name), library + QLatin1String(name));
    return env;
}

// Polls the condition (every `every` ms) until it holds or the time is up;
// whether it held. The pause is between looks, never instead of one.
template <class Condition>
bool waitfor(Condition condition, int milliseconds = 30000, int every = 100)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (condition()) return true;
        if (t.elapsed() >= milliseconds) return false;
        QThread::msleep(every);
    }
}

// Runs xdotool on the display: true when it succeeded, its output in `out`.
bool xdotool(const QString &display, const QStringList &arguments, QString *out = nullptr)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool ok = tool.waitForFinished(20000) && tool.exitCode() == 0;
    if (out) *out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return ok;
}

// The shown windows whose title matches the pattern.
inline QStringList shownwindows(const QString &display, const QString &pattern)
{
    QString out;
    xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern},
            &out);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QSize windowsize(const QString &display, const QString &window)
{
    QString out;
    xdotool(display, {QStringLiteral("getwindowgeometry"), window}, &out);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// A window's place on the screen; invalid when it is not known.
inline QRect windowplace(const QString &display, const QString &window)
{
    QString out;
    xdotool(display, {QStringLiteral("getwindowgeometry"), window}, &out);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(out);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

// A shown box titled as the pattern says: a window narrower than the
// frame, which fills the screen. Empty when there is none.
inline QString findbox(const QString &display, const QString &pattern)
{
    for (const QString &w : shownwindows(display, pattern)) {
        const QSize size = windowsize(display, w);
        if (size.isValid() && size.width() < 1000) return w;
    }
    return {};
}

// The frame's title (the screen-wide window titled "Scorevane..."), empty
// when it is not shown.
inline QString frametitle(const QString &display)
{
    for (const QString &w : shownwindows(display, QStringLiteral("^Scorevane"))) {
        if (windowsize(display, w).width() < 1000) continue;
        QString title;
        xdotool(display, {QStringLiteral("getwindowname"), w}, &title);
        return title;
    }
    return {};
}

inline bool waitfortitle(const QString &display, const QString &pattern, int milliseconds = 60000)
{
    const QRegularExpression re(pattern);
    return waitfor([&] { return re.match(frametitle(display)).hasMatch(); }, milliseconds, 200);
}

// Gives the window the keyboard, waiting until it has it.
inline bool focuswindowid(const QString &display, const QString &window)
{
    return xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

// Keys with a pause between them, as a typist presses them.
inline bool presskeys(const QString &display, const QStringList &names)
{
    return xdotool(display, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} + names);
}

// The frame takes the keys.
inline bool focusframe(const QString &display)
{
    for (const QString &w : shownwindows(display, QStringLiteral("^Scorevane")))
        if (windowsize(display, w).width() >= 1000) return focuswindowid(display, w);
    return false;
}

// Waits for the box titled as the pattern says, presses the keys in it and
// waits until it has gone; whether all that happened.
inline bool answerbox(const QString &display, const QString &pattern, const QStringList &keys, int milliseconds = 60000)
{
    QString box;
    if (!waitfor([&] { return !(box = findbox(display, pattern)).isEmpty(); }, milliseconds, 200)) return false;
    if (!focuswindowid(display, box) || !presskeys(display, keys)) return false;
    return waitfor([&] { return !shownwindows(display, QStringLiteral("^")).contains(box); }, milliseconds, 200);
}

QImage screenshot(const QString &display, const QString &file)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    import.waitForFinished(30000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool ink(QRgb c) { return qGray(c) < 128; }

// Where the page's top-left corner lies on the screen: the offset at which
// the first ink pixels of the page are ink on the screen too, and the paper
// between them is paper, so that a screen still black (the program not yet
// shown) or a stave line alone is not taken for the page.
bool findpage(const QImage &shown, const QImage &drawn, QPoint &at)
{
    const QImage screen = shown.convertToFormat(QImage::Format_RGB32);
    const QImage page = drawn.convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> marks, blank;
    for (int y = 0; y < page.height() && marks.size() < 400; ++y)
        for (int x = 0; x < page.width() && marks.size() < 400; ++x)
            if (ink(page.pixel(x, y))) marks.emplace_back(x, y);
    if (marks.size() < 400) return false;
    QRect box;
    for (const QPoint &m : marks) box |= QRect(m, QSize(1, 1));
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!ink(page.pixel(x, y))) blank.emplace_back(x, y);
    if (blank.empty()) return false;
    // Raw rows: a search of every offset through QImage::pixel took most of
    // each test's time. Offsets that put a mark off the screen cannot match,
    // so the search keeps to those that keep the marks' box on it.
    std::vector<const QRgb *> screenrows(std::size_t(screen.height())), pagerows(std::size_t(page.height()));
    for (int y = 0; y < screen.height(); ++y)
        screenrows[std::size_t(y)] = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
    for (int y = 0; y < page.height(); ++y)
        pagerows[std::size_t(y)] = reinterpret_cast<const QRgb *>(page.constScanLine(y));
    const auto at_ = [](const std::vector<const QRgb *> &rows, QPoint p) { return rows[std::size_t(p.y())][p.x()]; };
    // The edit cursor, shown once a score is open, may cross the first
    // marks (the clef of the first stave): most of them, not all, must match.
    // The marks that differ at an offset, counted up to one past the limit.
    const auto wrongat = [&](QPoint offset, std::size_t limit) {
        std::size_t wrong = 0;
        for (const QPoint &m : marks)
            if (at_(screenrows, m + offset) != at_(pagerows, m) && ++wrong > limit) break;
        return wrong;
    };
    // The edit cursor may stand on the paper: most of it, not all, must match.
    const auto mostlypaper = [&](QPoint offset) {
        const std::size_t allowed = blank.size() / 20;
        std::size_t wrong = 0;
        for (const QPoint &m : blank)
            if (at_(screenrows, m + offset) != at_(pagerows, m) && ++wrong > allowed) return false;
        return true;
    };
    // The first marks alone can match elsewhere too: level lines a few
    // pixels aside, or a stave below that looks like the first while the
    // edit cursor stands on the first. Of the offsets they allow, the page's
    // is the one where the fewest of all its ink differs (off the screen
    // counts as differing); a perfect one ends the search.
    std::vector<QPoint> all;
    std::size_t inkcount = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) inkcount += ink(pagerows[std::size_t(y)][x]) ? 1 : 0;
    const std::size_t stride = std::max<std::size_t>(1, inkcount / 4000);
    std::size_t seen = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (ink(pagerows[std::size_t(y)][x]) && seen++ % stride == 0) all.emplace_back(x, y);
    const auto wrongoverall = [&](QPoint offset, std::size_t limit) {
        std::size_t wrong = 0;
        for (const QPoint &m : all) {
            const QPoint p = m + offset;
            const bool off = p.x() < 0 || p.y() < 0 || p.x() >= screen.width() || p.y() >= screen.height();
            if ((off || at_(screenrows, p) != at_(pagerows, m)) && ++wrong > limit) break;
        }
        return wrong;
    };
    const std::size_t allowed = marks.size() / 20;
    bool found = false;
    std::size_t best = all.size() + 1;
    for (int dy = -box.top(); dy + box.bottom() < screen.height() && best > 0; ++dy)
        for (int dx = -box.left(); dx + box.right() < screen.width() && best > 0; ++dx) {
            const QPoint offset(dx, dy);
            if (wrongat(offset, allowed) > allowed || !mostlypaper(offset)) continue;
            const std::size_t wrong = wrongoverall(offset, best - 1);
            if (wrong < best) {
                at = offset;
                best = wrong;
                found = true;
            }
        }
    return found;
}

// Waits (up to a minute, while the program runs) until the page is on the
// screen at the same place in two screenshots in a row, so that a window
// still being laid out (maximised late on a loaded machine) is not taken;
// the last screenshot goes to `screen`, the page's place to `at`.
inline bool waitforpage(const QProcess &program, const QString &display, const QString &shot, const QImage &page,
                        QImage &screen, QPoint &at)
{
    bool settled = false;
    std::optional<QPoint> previous;
    QElapsedTimer t;
    t.start();
    while (!settled && t.elapsed() < 60000 && program.state() == QProcess::Running) {
        if (previous) QThread::msleep(500); // between two looks at the same place
        screen = screenshot(display, shot);
        QPoint place;
        const bool found = !screen.isNull() && findpage(screen, page, place);
        settled = found && previous == place;
        previous = found ? std::optional<QPoint>(place) : std::nullopt;
        if (found) at = place;
    }
    return settled;
}

// Starts the editor on the score with its own home; false when it did not start.
inline bool startprogram(QProcess &program, const QString &display, const QString &home, const QString &score)
{
    program.setProcessEnvironment(programenvironment(display, home));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), {score});
    return program.waitForStarted(10000);
}

// However a test ends, the program goes with it.
inline void stopprogram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished(5000);
}

// The score's first page on the screen, after any box the loader shows
// (fonts this computer lacks) has gone with Return. The loader shows such a
// box before the page is painted, so once the page is there, so is the box.
inline bool waitforscore(const QProcess &program, const QString &display, const QString &shot, const QImage &page,
                         QImage &screen, QPoint &at)
{
    if (!waitforpage(program, display, shot, page, screen, at)) return false;
    if (findbox(display, QStringLiteral(".")).isEmpty()) return true;
    if (!answerbox(display, QStringLiteral("."), {QStringLiteral("Return")})) return false;
    return waitforpage(program, display, shot, page, screen, at);
}

// Waits until the score window shows its page: paper (a large white area)
// on the screen, the same in two screenshots in a row.
inline bool waitforpaper(const QProcess &program, const QString &display, const QString &shot, QImage &screen)
{
    QImage previous;
    return waitfor(
        [&] {
            if (program.state() != QProcess::Running) return false;
            screen = screenshot(display, shot);
            int white = 0;
            for (int y = 0; y < screen.height(); y += 4)
                for (int x = 0; x < screen.width(); x += 4) white += screen.pixel(x, y) == qRgb(255, 255, 255);
            const bool same = !previous.isNull() && previous == screen;
            previous = screen;
            return same && white > 20000;
        },
        60000, 300);
}

// Settings of a user past the first runs, so no tutorial offer covers the
// window; returns the settings file's path, empty when it was not written.
inline std::string pastfirstruns(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/config/Tollanby Software"));
    const std::string settings = (home + QStringLiteral("/config/Tollanby Software/Scorevane.ini")).toStdString();
    sv::platform::IniFile ini(settings);
    return ini.write("User", "Runs", "10") ? settings : std::string();
}

// Waits until a window whose title matches pattern is shown.
inline bool waitforwindow(const QString &display, const QString &pattern, int milliseconds = 30000)
{
    return waitfor([&] { return !shownwindows(display, pattern).isEmpty(); }, milliseconds, 250);
}

// Whether a shown window's title matches pattern.
inline bool windowshown(const QString &display, const QString &pattern)
{
    return !shownwindows(display, pattern).isEmpty();
}

// The title of a window by its id.
inline QString windowtitle(const QString &display, const QString &id)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
    if (!tool.waitForFinished(20000)) return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Waits until exactly count shown windows have a title matching pattern.
inline bool waitforwindowcount(const QString &display, const QString &pattern, int count, int milliseconds = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        if (shownwindows(display, pattern).size() == count) return true;
        QThread::msleep(250);
    }
    return false;
}

inline bool typetext(const QString &display, const QString &text)
{
    return xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

// Gives the keyboard to the last shown window whose title matches pattern.
inline bool focuswindow(const QString &display, const QString &pattern)
{
    const QStringList ids = shownwindows(display, pattern);
    return !ids.isEmpty() && focuswindowid(display, ids.back());
}

// Waits until the file exists and is not empty.
inline bool waitforfile(const QString &path, int milliseconds = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        if (QFileInfo(path).size() > 0) return true;
        QThread::msleep(250);
    }
    return false;
}

inline bool waitforpaper(const QProcess &program, const QString &display, const QString &shot)
{
    QImage screen;
    return waitforpaper(program, display, shot, screen);
}

// A fresh user: no settings at all, so the introduction box comes first;
// the desktop's document opener is a script that notes what it was given
// in home/opened.txt.
inline QProcessEnvironment freshuserenvironment(const QString &display, const QString &home)
{
    QProcessEnvironment env = programenvironment(display, home);
    QDir(home).mkpath(QStringLiteral("bin"));
    const QString opener = home + QStringLiteral("/bin/xdg-open");
    QFile script(opener);
    if (script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\necho \"$1\" >> \"$HOME/opened.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    env.insert(QStringLiteral("PATH"), home + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
    return env;
}

// The introduction box a fresh user gets first (it shares the frame's
// title), dismissed; true once only the frame is left.
inline bool dismissintroduction(const QProcess &program, const QString &display)
{
    if (!waitforwindowcount(display, QStringLiteral("^Scorevane$"), 2)) return false;
    xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")});
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && program.state() == QProcess::Running) {
        if (shownwindows(display, QStringLiteral("^Scorevane")).size() == 1) return true;
        QThread::msleep(250);
    }
    return false;
}

// The screen once two screenshots a second apart agree.
inline QImage settledscreen(const QString &display, const QString &file)
{
    QImage previous;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QThread::msleep(1000);
        const QImage now = screenshot(display, file);
        if (!now.isNull() && now == previous) return now;
        previous = now;
    }
    return previous;
}

// The score's first page drawn by the render driver into home; a null image
// when it failed.
inline QImage scorepage(const QString &home, const QString &score)
{
    const QString reference = home + QStringLiteral("/page1.png");
    if (QProcess::execute(QStringLiteral(SV_SVRENDER), {score, reference}) != 0) return {};
    return QImage(reference).convertToFormat(QImage::Format_RGB32);
}

// The program started with no score named, in that environment.
inline bool startwithoutscore(QProcess &program, const QProcessEnvironment &environment)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SV_QUENBY8), QStringList{});
    return program.waitForStarted(10000);
}

// The program on a display of its own over a score in a fresh home, its
// introduction answered and the score on the screen, or with no score for a
// fresh user; stopped when it goes.
struct Scoresession {
    Virtualdisplay display;
    QProcess program;
    QString shot;
    QImage screen;
    QPoint at;

    ~Scoresession() { stopprogram(program); }
    // What went wrong, or empty once the page shows.
    // A home past its first runs shows no introduction to answer.
    QString start(const QString &home, const QString &score, const QImage &page, bool firstrun = true)
    {
        const QString &d = display.display();
        if (d.isEmpty()) return QStringLiteral("Xvfb did not start");
        if (!startprogram(program, d, home, score)) return QStringLiteral("the program did not start");
        if (firstrun && !answerbox(d, QStringLiteral("^Scorevane$"), {QStringLiteral("Return")}))
            return QStringLiteral("no introduction on a first run");
        shot = home + QStringLiteral("/screen.png");
        if (!waitforscore(program, d, shot, page, screen, at)) return QStringLiteral("the score is not on the screen");
        return {};
    }
    // The same with the page the render driver draws of the score.
    QString start(const QString &home, const QString &score)
    {
        const QImage page = scorepage(home, score);
        if (page.isNull()) return QStringLiteral("the render driver drew no page");
        return start(home, score, page);
    }
    // The program with no score named, for a fresh user, its introduction
    // answered.
    QString startempty(const QString &home)
    {
        const QString &d = display.display();
        if (d.isEmpty()) return QStringLiteral("Xvfb did not start");
        if (!startwithoutscore(program, freshuserenvironment(d, home))) return QStringLiteral("the program did not start");
        if (!dismissintroduction(program, d)) return QStringLiteral("no introduction box for a first-time user");
        return {};
    }
};

// The fixture copied to score, writable; whether it was.
inline bool copyfixture(const QString &fixture, const QString &score)
{
    return QFile::copy(QStringLiteral(SV_FIXTURES "/") + fixture, score) &&
           QFile::setPermissions(score, QFile::ReadOwner | QFile::WriteOwner);
}

// A test's own score: a home past the first-run boxes, the fixture copied
// into it as name, and the page the renderer draws of it; whether all were.
inline bool fixtureinhome(const QTemporaryDir &home, const QString &fixture, const QString &name, QString &score,
                          QImage &page)
{
    if (!home.isValid() || pastfirstruns(home.path()).empty()) return false;
    score = home.path() + QLatin1Char('/') + name;
    if (!copyfixture(fixture, score)) return false;
    page = scorepage(home.path(), score);
    return !page.isNull();
}

// File > Import ABC with the keys, from the window that has the keyboard,
// and the tune's file named in its dialog; what went wrong, or empty.
inline QString importabcfile(const QString &display, const QString &tune)
{
    if (!presskeys(display, {QStringLiteral("alt+f"), QStringLiteral("a")})) return QStringLiteral("xdotool failed");
    if (!waitforwindow(display, QStringLiteral("^Import ABC$"))) return QStringLiteral("Import ABC showed no dialog");
    if (!focuswindow(display, QStringLiteral("^Import ABC$")) || !typetext(display, tune) ||
        !presskeys(display, {QStringLiteral("Return")}))
        return QStringLiteral("the file name was not typed into the dialog");
    return {};
}

// The example minuet copied to score and its first page drawn by the render
// driver into home; a null image when either failed.
inline QImage minuetpage(const QString &home, const QString &score)
{
    if (!QFile::copy(QStringLiteral(SV_SOURCE_DIR "/examples/minuet.svq"), score)) return {};
    return scorepage(home, score);
}

// Every note a MIDI file strikes, as midicsv reads the file: its track,
// tick and key, in the file's order; empty when midicsv failed.
struct Tstruck {
    int track;
    long tick;
    int key;
};
inline std::vector<Tstruck> struckkeys(const QString &midi)
{
    std::vector<Tstruck> notes;
    QProcess csv;
    csv.start(QStringLiteral("midicsv"), {midi});
    if (!csv.waitForFinished(30000) || csv.exitCode() != 0) return notes;
    for (const QByteArray &line : csv.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() == 6 && f[2].trimmed() == "Note_on_c" && f[5].trimmed().toInt() > 0)
            notes.push_back({f[0].trimmed().toInt(), f[1].trimmed().toLong(), f[4].trimmed().toInt()});
    }
    return notes;
}

} // namespace
