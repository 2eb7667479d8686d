// Helpers shared by the document tests.
#pragma once

#include "../support/scoretest.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/scorewriter.h"
#include "model/common.h"
#include "model/session.h"
#include "services/uihooks.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QString>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace documenttest {

// Every test starts and ends with no score, no reader state and no boxes.
class Cleanscore : public svtest::Scoretest {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    void reset()
    {
        sv::resetscore(doc, session);
        sv::resetfonttable();
        sv::resetscramble();
        sv::installuihooks(nullptr);
        score.naturalsinkeychange = false;
    }
};

// Message boxes answered by the test; the request is kept.
class Scriptedboxes : public sv::Tuihooks {
public:
    std::function<int(const sv::Tmessagerequest &)> answer;
    std::vector<sv::Tmessagerequest> shown;
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        ticked = false;
        shown.push_back(request);
        return answer ? answer(request) : 1;
    }
};

inline std::string readfile(const std::string &name)
{
    QFile f(QString::fromStdString(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

inline void writefile(const std::string &name, const std::string &data)
{
    QFile f(QString::fromStdString(name));
    if (f.open(QIODevice::WriteOnly)) f.write(data.data(), static_cast<qint64>(data.size()));
}

// What `run` returns while this process may write no file past `bytes`:
// a write past it fails as on a full disk.
template <class Run>
auto withinfilesize(rlim_t bytes, Run run)
{
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    struct Restore {
        const rlimit &limit;
        const struct sigaction &handler;
        ~Restore()
        {
            setrlimit(RLIMIT_FSIZE, &limit);
            sigaction(SIGXFSZ, &handler, nullptr);
        }
    } restore{saved, old};
    return run();
}

// Who a file belongs to and its permission bits.
struct Towner {
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
    mode_t mode = 0;
    bool operator==(const Towner &) const = default;
};
inline void PrintTo(const Towner &o, std::ostream *out)
{
    *out << "user " << o.uid << ", group " << o.gid << ", mode " << std::oct << o.mode << std::dec;
}
inline Towner ownerof(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_uid, info.st_gid, mode_t(info.st_mode & 07777)};
}
// The file given to that user and group, with that mode.
inline bool giveto(const std::string &path, const Towner &owner)
{
    return ::chown(path.c_str(), owner.uid, owner.gid) == 0 && ::chmod(path.c_str(), owner.mode) == 0;
}

inline std::string fixture(const std::string &name)
{
    return std::string(SV_FIXTURES) + "/" + name;
}

// Lines of a text ending in CR LF, without their ends.
inline std::vector<std::string> crlflines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Written from the format's description alone, independent of the
// program's code: the key letter is the fifth character of line 1; each
// further line is groups of five base-94 digits (character - 33, least
// significant first) whose value, XOR the fourth power of the key, gives four
// characters, lowest byte first. Blanks padded on by the scrambler go.
inline std::string descramble(const std::string &file)
{
    const std::vector<std::string> lines = crlflines(file);
    const long long key = static_cast<unsigned char>(lines.at(0).at(4));
    const long long mask = key * key * key * key;
    std::string out = lines[0].substr(0, 4) + "C" + lines[0].substr(5) + "\n";
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::string &s = lines[l];
        std::string plain;
        for (size_t g = 0; g + 5 <= s.size(); g += 5) {
            long long v = 0, scale = 1;
            for (int d = 0; d < 5; ++d, scale *= 94) v += (s[g + d] - 33) * scale;
            v ^= mask;
            for (int b = 0; b < 4; ++b) plain += static_cast<char>((v >> (8 * b)) & 255);
        }
        while (!plain.empty() && plain.back() == ' ') plain.pop_back();
        out += plain + "\n";
    }
    return out;
}

// A plain text as the descrambler gives it back: each line trimmed of
// blanks, LF line ends.
inline std::string trimmedlines(const std::string &plain)
{
    std::string out;
    for (const std::string &l : crlflines(plain)) {
        const size_t b = l.find_first_not_of(' ');
        const size_t e = l.find_last_not_of(' ');
        out += (b == std::string::npos ? std::string() : l.substr(b, e - b + 1)) + "\n";
    }
    return out;
}

// Runs the built svdoc; its exit code, or -1 when it did not end normally.
// Standard error goes to err when asked for.
inline int runsvdoc(const QStringList &arguments, std::string *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(SV_SVDOC), arguments);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit) return -1;
    if (err) *err = p.readAllStandardError().toStdString();
    return p.exitCode();
}

// A five-line stave at 100 on page 1 from x 25 to 700, appended.
inline sv::Tstaverecord &recordstave(sv::Tscore &score)
{
    sv::Tstaverecord &st = *sv::appendstave(score);
    st.sy = 100;
    st.minx = 25;
    st.maxx = 700;
    st.lines = 5;
    st.pagen = 1;
    return st;
}

// Reads a tagged score file into score; the reader's result, 0 when it read.
inline int readtaggedback(sv::Tscore &score, const std::string &file)
{
    return sv::replacewithtaggedscorefile(score, file).status;
}

} // namespace documenttest
