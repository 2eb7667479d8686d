/*
 * Runs child programs, lists the executables of running processes and reads memory figures through
 * Linux facilities: posix_spawnp, /proc and sysinfo. A command line is cut into words by
 * splitcommandline and handed over as the argument list with no shell between; quotedword makes a
 * word that survives the cutting. Memory figures come from the text of /proc/meminfo, with sysinfo
 * as second source when the text gives no total.
 */
#include "platform/process.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sv::platform {

std::vector<std::string> splitcommandline(const std::string &commandline)
{
    // Words split at blanks; double quotes group (\" and \\ inside them
    // are a quote and a backslash), single quotes group literally.
    std::vector<std::string> out;
    std::string word;
    // This flag, not the length of word, decides whether a word is stored, so a pair of empty
    // quotes gives an empty argument. Pieces that touch join: a"b c"d is the one word ab cd. A
    // backslash outside double quotes is an ordinary character, and a quote left open runs to the
    // end of the line.
    bool inword = false;
    for (size_t i = 0; i < commandline.size(); ++i) {
        const char c = commandline[i];
        if (c == ' ' || c == '\t') {
            if (inword) out.push_back(word);
            word.clear();
            inword = false;
        } else if (c == '"' || c == '\'') {
            inword = true;
            for (++i; i < commandline.size() && commandline[i] != c; ++i) {
                if (c == '"' && commandline[i] == '\\' && i + 1 < commandline.size() &&
                    (commandline[i + 1] == '"' || commandline[i + 1] == '\\'))
                    ++i;
                word += commandline[i];
            }
        } else {
            inword = true;
            word += c;
        }
    }
    if (inword) out.push_back(word);
    return out;
}

std::string quotedword(const std::string &word)
{
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int32_t runprogramandwait(const std::string &commandline, const std::function<bool()> &pump)
{
    std::vector<std::string> args = splitcommandline(commandline);
    if (args.empty()) return -1;
    std::vector<char *> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program inherits nothing of ours but the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;

    // The descriptor becomes readable when the child ends, so the poll below wakes early; without
    // one the loop looks again every 10 ms.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (pidfd >= 0) close(pidfd);
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        if (r < 0 && errno != EINTR) {
            if (pidfd >= 0) close(pidfd);
            return -1;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, 100);
        } else {
            usleep(10000);
        }
        // Stopping the wait does not stop the child: it runs on, and 259 tells the caller so.
        if (pump && !pump()) {
            if (pidfd >= 0) close(pidfd);
            return 259;
        }
    }
}

std::vector<std::string> runningexecutables()
{
    std::vector<std::string> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &e : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        e.toInt(&numeric);
        if (!numeric) continue;
        const std::string link = "/proc/" + e.toStdString() + "/exe";
        char buf[4096];
        // Fails for kernel threads and for processes we may not look into; those are left out.
        const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
        if (n > 0) {
            std::string path(buf, static_cast<size_t>(n));
            const std::string deleted = " (deleted)";
            // The kernel adds this ending when the file was removed or replaced while running;
            // without it the path is again the one the program was started from.
            if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
                path.resize(path.size() - deleted.size());
            out.push_back(path);
        }
    }
    return out;
}

Memoryfigures memoryfiguresfrom(const std::string &meminfo)
{
    // Lines such as "MemAvailable:   21889284 kB".
    auto kilobytes = [&](const char *key, bool &found) -> uint64_t {
        const std::string name = std::string("\n") + key + ":";
        // The newline before text and key ties the match to the start of a line, so that "Cached"
        // does not find "SwapCached".
        const std::string text = "\n" + meminfo;
        const size_t at = text.find(name);
        found = at != std::string::npos;
        if (!found) return 0;
        return std::strtoull(text.c_str() + at + name.size(), nullptr, 10);
    };
    Memoryfigures m;
    bool hastotal = false, hasavailable = false, found = false;
    const uint64_t total = kilobytes("MemTotal", hastotal);
    if (!hastotal || total == 0) return m;
    uint64_t available = kilobytes("MemAvailable", hasavailable);
    // Kernels before 3.14 do not say; free memory, buffers and cache come near.
    if (!hasavailable)
        available = kilobytes("MemFree", found) + kilobytes("Buffers", found) + kilobytes("Cached", found);
    // Keeps the unsigned subtraction below from wrapping. With a total of 16000 and 12000
    // available the load is 100 - 75 = 25.
    available = std::min(available, total);
    m.totalphysical = total * 1024;
    m.availablephysical = available * 1024;
    m.totalpagefile = (total + kilobytes("SwapTotal", found)) * 1024;
    m.loadpercent = static_cast<uint32_t>(100 - available * 100 / total);
    return m;
}

Memoryfigures memoryfigures()
{
    std::string text;
    if (std::FILE *f = std::fopen("/proc/meminfo", "re")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    Memoryfigures m = memoryfiguresfrom(text);
    if (m.totalphysical) return m;
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return m;
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    m.totalphysical = static_cast<uint64_t>(si.totalram) * unit;
    // sysinfo does not tell the page cache, so this can come out lower than the figure from
    // MemAvailable.
    m.availablephysical = static_cast<uint64_t>(si.freeram + si.bufferram) * unit;
    m.totalpagefile = static_cast<uint64_t>(si.totalram + si.totalswap) * unit;
    if (m.totalphysical) m.loadpercent = static_cast<uint32_t>(100 - (m.availablephysical * 100 / m.totalphysical));
    return m;
}

} // namespace sv::platform
