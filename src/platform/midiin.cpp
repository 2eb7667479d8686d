/*
 * Lists and opens MIDI inputs: the ALSA sequencer's ports through RtMidi, then one more device
 * that replays messages from a text file. Both kinds of port keep their own callbacks and hand raw
 * messages to one shared routine, which parts system-exclusive from short ones. RtMidi calls a
 * sequencer port from its own thread; the replaying port has a thread that waits for a folder
 * change, reads and removes the file, then delivers with the written delays. The replay path is
 * shared under a mutex and copied when a replaying port opens.
 */
#include "platform/midiin.h"

#include "platform/shell.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace sv::platform {

const char *const replayingmidiinputname = "Replaying MIDI input";

namespace {

std::mutex replaymutex;
std::string replaypath;

// ALSA prints library errors to stderr unless a handler replaces that; this one drops them. The
// handler holds for the whole process.
void quietalsa(const char *, int, const char *, int, const char *, ...) {}

// Asked before any RtMidi object is made. The error_code form turns a failed check into false
// instead of an exception.
bool hassequencer()
{
    snd_lib_error_set_handler(quietalsa);
    std::error_code ec;
    return std::filesystem::exists("/dev/snd/seq", ec);
}

// A position in this list is the device id that openmidiinput takes. The RtMidi client made here
// lives only for the listing.
std::vector<std::string> sequencerinputs()
{
    std::vector<std::string> names;
    if (!hassequencer()) return names;
    try {
        RtMidiIn in(RtMidi::LINUX_ALSA, "Scorevane");
        const unsigned n = in.getPortCount();
        for (unsigned i = 0; i < n; ++i) names.push_back(in.getPortName(i));
    } catch (const RtMidiError &) {
        // no sequencer: no ports
    }
    return names;
}

// The bytes 90 3C 64 reach the callback as (0x90, 0x3C, 0x64), and C0 05 as (0xC0, 5, 0). System
// exclusive without a handler is dropped, not passed to the short-message callback.
void deliver(const std::vector<unsigned char> &message, const Midiinputcallback &callback,
             const Midisysexcallback &sysex)
{
    if (message.empty()) return;
    if (message.front() == 0xF0) {
        if (sysex) sysex(message);
        return;
    }
    // A first byte below 0x80 is data without a status, so there is no message to report.
    if (message.front() < 0x80) return;
    const uint8_t d1 = message.size() > 1 ? message[1] : 0;
    const uint8_t d2 = message.size() > 2 ? message[2] : 0;
    if (callback) callback(message.front(), d1, d2);
}

// RtMidi holds the address of this object from start on, so it must stay in place until the
// destructor cancels the callback.
class Sequencerinput : public Midiinputport {
public:
    Sequencerinput(std::unique_ptr<RtMidiIn> in, Midiinputcallback callback, Midisysexcallback sysex)
        : in_(std::move(in)), callback_(std::move(callback)), sysex_(std::move(sysex))
    {
    }
    ~Sequencerinput() override
    {
        // Cancelling comes first, while the callbacks still exist. An exception must not leave a
        // destructor, so RtMidi's errors end here.
        try {
            in_->cancelCallback();
            in_->closePort();
        } catch (const RtMidiError &) {
        }
    }
    // The callback is set before the port opens, so no message arrives without a receiver. May
    // throw RtMidiError, which openmidiinput turns into its error text.
    void start(unsigned port)
    {
        in_->setCallback(&Sequencerinput::received, this);
        // Nothing is filtered: clock and active sensing reach the handler too.
        in_->ignoreTypes(false, false, false);
        in_->openPort(port, "Scorevane input");
    }

private:
    static void received(double, std::vector<unsigned char> *message, void *data)
    {
        auto *self = static_cast<Sequencerinput *>(data);
        if (message) deliver(*message, self->callback_, self->sysex_);
    }
    std::unique_ptr<RtMidiIn> in_;
    Midiinputcallback callback_;
    Midisysexcallback sysex_;
};

struct Timedmessage {
    int delay = 0;
    std::vector<unsigned char> bytes;
};

// The line "250 90 3C 64" gives delay 250 and three bytes; a delay of -5 becomes 0. A line with a
// delay but no bytes is left out, and the delay of a skipped line is not added to the next one.
std::vector<Timedmessage> readreplay(const std::string &text)
{
    std::vector<Timedmessage> messages;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        Timedmessage m;
        try {
            m.delay = std::max(0, std::stoi(word));
            while (words >> word) {
                const unsigned long b = std::stoul(word, nullptr, 16);
                // The word "100" is 256 in hexadecimal, too large for a byte: the throw discards
                // the whole line, not just this word.
                if (b > 0xFF) throw std::out_of_range(word);
                m.bytes.push_back((unsigned char)b);
            }
        } catch (const std::exception &) {
            continue; // a line that is not a message is skipped
        }
        if (!m.bytes.empty()) messages.push_back(std::move(m));
    }
    return messages;
}

// Watches the replay file on a thread of its own, as a driver would call
// from its thread, and plays each file that appears. The thread sleeps in
// the kernel until the file's folder changes: an open device that is not
// used costs no wake-ups.
class Replayinginput : public Midiinputport {
public:
    // The path is fixed here, so a later setmidireplayfile does not move an open device. The
    // thread starts last because it uses both descriptors.
    Replayinginput(Midiinputcallback callback, Midisysexcallback sysex)
        : callback_(std::move(callback)), sysex_(std::move(sysex)), path_(midireplayfile())
    {
        stopfd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        watchfd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "svmidireplay");
            run();
        });
    }
    // Closing has to reach the thread in either of its sleeps: the condition variable ends a timed
    // wait, the eventfd ends a poll. The descriptors are closed after the join, since the thread
    // polls them until then. Must not be called from this device's own callbacks, which run on the
    // thread being joined.
    ~Replayinginput() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (stopfd_ >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = write(stopfd_, &one, sizeof one);
        }
        thread_.join();
        if (watchfd_ >= 0) close(watchfd_);
        if (stopfd_ >= 0) close(stopfd_);
    }

private:
    // False when the device was closed during the wait.
    bool wait(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns the predicate's value: false once the time has run out, true as soon as
        // stop_ is set.
        return !wake_.wait_for(lock, time, [this] { return stop_; });
    }
    bool stopped()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }
    // Watches the file's folder for a file written or moved in. False when
    // there is no folder to watch yet.
    bool watchfolder()
    {
        if (watchfd_ < 0) return false;
        const std::string folder = std::filesystem::path(path_).parent_path().string();
        // The folder is watched, not the file, because the file is removed at each playing.
        // Waiting for the close after writing avoids reading a file half written.
        return inotify_add_watch(watchfd_, folder.empty() ? "." : folder.c_str(),
                                 IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    }
    // Waits until the folder changes or the device is closed; without a
    // watch (no folder yet, no inotify) it looks again after a second.
    // Clears `watching` when the folder went away.
    bool waitforchange(bool &watching)
    {
        // Without a watch just the first entry is polled, for at most a second; with one the poll
        // has no time limit.
        pollfd fds[2] = {{stopfd_, POLLIN, 0}, {watchfd_, POLLIN, 0}};
        const int n = poll(fds, watching ? 2 : 1, watching ? -1 : 1000);
        // Waiting here keeps a poll that fails at once from turning run into a busy loop.
        if (n < 0 && errno != EINTR) return wait(std::chrono::milliseconds(1000));
        if (fds[0].revents & POLLIN) return false;
        if (watching && (fds[1].revents & POLLIN)) {
            alignas(inotify_event) char buffer[4096];
            ssize_t got;
            // The descriptor does not block, so this empties the queue and several events lead to
            // one look at the file. Each event is followed by e->len bytes of name, which the step
            // must include.
            while ((got = read(watchfd_, buffer, sizeof buffer)) > 0) {
                for (ssize_t at = 0; at < got;) {
                    const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                    // The kernel sends IN_IGNORED when the watch is gone, for example with its
                    // folder; run then tries to add a new one.
                    if (e->mask & IN_IGNORED) watching = false;
                    at += ssize_t(sizeof(inotify_event) + e->len);
                }
            }
        }
        return !stopped();
    }
    void play()
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path_, ec)) return;
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        // Removed before the messages are played, so that the same file is not played again and a
        // new one can be put in its place meanwhile.
        std::filesystem::remove(path_, ec);
        for (const Timedmessage &m : readreplay(text.str())) {
            // The delay is spent in wait, so closing the device cuts even a long one short.
            // Messages without a delay skip it and need the check below.
            if (m.delay > 0 && !wait(std::chrono::milliseconds(m.delay))) return;
            if (stopped()) return;
            deliver(m.bytes, callback_, sysex_);
        }
    }
    void run()
    {
        // Without the eventfd nothing could wake the poll on closing, so the thread ends at once.
        if (stopfd_ < 0) return;
        // The watch comes before the first play, so a file that arrives between the two still
        // leaves an event.
        bool watching = watchfolder();
        // A file already there when the device opens plays at once.
        play();
        while (!stopped()) {
            if (!watching) watching = watchfolder();
            if (!waitforchange(watching)) return;
            play();
        }
    }
    Midiinputcallback callback_;
    Midisysexcallback sysex_;
    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_; set once, by the destructor.
    bool stop_ = false;
    int stopfd_ = -1;
    int watchfd_ = -1;
    std::thread thread_;
};

} // namespace

// An empty stored path stands for the default, so setting an empty one brings the default back.
std::string midireplayfile()
{
    std::lock_guard<std::mutex> lock(replaymutex);
    if (!replaypath.empty()) return replaypath;
    return programdatafolder() + "MIDI input replay.txt";
}

void setmidireplayfile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(replaymutex);
    replaypath = path;
}

std::vector<std::string> midiinputnames()
{
    std::vector<std::string> names = sequencerinputs();
    // Its index equals the number of sequencer ports, which is how openmidiinput recognises it.
    names.push_back(replayingmidiinputname);
    return names;
}

int midiinputcount()
{
    return int(midiinputnames().size());
}

// With two sequencer ports, ids 0 and 1 open them, 2 opens the replaying device, and 3 or -1 is an
// error. The ports are listed afresh, so an id counts against the ports present now.
std::unique_ptr<Midiinputport> openmidiinput(int id, Midiinputcallback callback, std::string &error,
                                             Midisysexcallback sysex)
{
    error.clear();
    const std::vector<std::string> ports = sequencerinputs();
    if (id == int(ports.size())) return std::make_unique<Replayinginput>(std::move(callback), std::move(sysex));
    if (id < 0 || id > int(ports.size())) {
        error = "The specified device identifier is out of range";
        return nullptr;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "Scorevane");
        // Counted again on the new client, because a port may have gone since the listing above.
        if (unsigned(id) >= in->getPortCount()) {
            error = "The specified device identifier is out of range";
            return nullptr;
        }
        auto port = std::make_unique<Sequencerinput>(std::move(in), std::move(callback), std::move(sysex));
        port->start(unsigned(id));
        return port;
    } catch (const RtMidiError &e) {
        error = e.getMessage();
        return nullptr;
    }
}

} // namespace sv::platform
