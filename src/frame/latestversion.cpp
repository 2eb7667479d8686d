/*
 * Fetches the version history over HTTP, compares its newest version with the running one and
 * words the result for the user. The menu command calls latestversionreport, which gets the text
 * through httpget, splits it into lines, has the version picked out and compares both as numbers
 * from versionnumber. A failed fetch and an unreadable version end in the same "unable to connect"
 * message. The fetch blocks its caller in a local event loop, limited by time and size.
 */
#include "frame/latestversion.h"

#include "services/library1.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/myini.h"
#include "services/programsettings.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>

namespace sv {

namespace {

const char *const heading = "Scorevane 8 latest version";
// 1048576 bytes; httpget gives up on a reply that is larger.
constexpr qint64 maxhistorybytes = 1 << 20;
const char *const unabletoconnect =
    "Unable to connect to the Tollanby Software website to find what the latest version is.";

std::string trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

} // namespace

// Packs exactly four parts, filling missing ones with 0: "8.1.2" goes 8, 801, 80102, 8010200. Each
// part has two decimal digits, so the order holds while parts stay below 100; 1.100 would equal
// 2.0.
int32_t versionnumber(const std::string &text)
{
    std::string rest = trim(text);
    int32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = rest.find('.');
        const std::string token = rest.substr(0, dot);
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
        char *end = nullptr;
        const long n = std::strtol(token.c_str(), &end, 10);
        // The whole token must be a number: "3b" stops at the b and counts 0, as does an empty
        // part.
        const bool number = !token.empty() && end && *end == 0;
        result = int32_t(int64_t(result) * 100 + (number ? n : 0));
    }
    return result;
}

// Waits in a local event loop until the reply finishes, the time is up or the reply proves too
// large. In the last two cases the result stays empty with ok false.
Thttpresult httpget(const std::string &url, int timeoutms)
{
    Thttpresult result;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    // This limit concerns a transfer that stalls; the timer below bounds the whole request, even
    // one that keeps trickling in.
    request.setTransferTimeout(timeoutms);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A version history is a short text: anything larger is not one, and is
    // not taken into memory.
    bool toolarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // The total is -1 when the server does not announce a length, so the bytes received are
        // checked as well.
        if (received > maxhistorybytes || total > maxhistorybytes) {
            toolarge = true;
            loop.quit();
        }
    });
    timer.start(timeoutms);
    // A quit given before exec would be lost, hence the test first. User input is held back so
    // that no command can start during the wait.
    if (!reply->isFinished() && !toolarge) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (reply->isFinished() && !toolarge) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status code exists once a server has answered, so a 404 also counts as ok; a failed
        // connection leaves it invalid.
        result.ok = status.isValid();
        result.body = reply->readAll().toStdString();
        for (const QNetworkReply::RawHeaderPair &h : reply->rawHeaderPairs())
            result.header += h.first.toStdString() + ": " + h.second.toStdString() + "\r\n";
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

std::string latestversionurl()
{
    return readsettingstring("Options", "Versionurl", "https://www.scorevane.example/history8.txt");
}

std::string downloadpageurl()
{
    return readsettingstring("Options", "Downloadurl", "https://www.scorevane.example/download.html");
}

// The error flag goes with the message alone: a caller can show the text as it is in either case.
Tversionreport latestversionreport(const std::string &url, const std::string &running, int timeoutms)
{
    const Thttpresult got = httpget(url, timeoutms);
    if (!got.ok) return {true, unabletoconnect};
    std::vector<std::string> lines;
    size_t start = 0;
    // Also takes the last line when no newline ends it, and strips the '\r' of CRLF files.
    // "a\r\nb" gives "a" and "b"; an empty body gives one empty line.
    while (start <= got.body.size()) {
        const size_t nl = got.body.find('\n', start);
        std::string line = got.body.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const std::string latest = parselatestversion(lines);
    std::string text = "I have visited the Tollanby Software website and find that the latest version of this "
                       "software which is available is " +
                       latest + ".\r\rYou are currently running version " + running + "\r\r";
    const int32_t have = versionnumber(running), newest = versionnumber(latest);
    // Zero means that no version could be read from one of the two texts, so they are not
    // compared. An equal or higher running version counts as the latest.
    if (have == 0 || newest == 0) return {true, unabletoconnect};
    if (have < newest)
        text += "In view of this you may like to download the latest update from\r\r" + downloadpageurl() +
                "\r\rClose this program first.";
    else
        text += "You are running the latest available. No worries!";
    return {false, text};
}

void miGetlatestversionreportClick(QWidget *)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Tversionreport report = latestversionreport(latestversionurl(), buildversiontext());
    // Override cursors form a stack, so this undoes exactly the one set above, and does so before
    // the box appears.
    QApplication::restoreOverrideCursor();
    showmessagebox(heading, report.text, report.error ? mterror : mtinformation, mbok);
}

} // namespace sv
