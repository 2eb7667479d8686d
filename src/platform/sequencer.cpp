/*
 * Plays a Standard MIDI File in real time. Opening reads the whole file, merges its tracks into
 * one list of messages timed in seconds and then opens the output port; playing starts a thread
 * that waits for each message's time and sends it. The lock covers the two flags alone: list and
 * port are changed just while no thread runs, which is why opening, playing and closing first stop
 * and join the thread.
 */
#include "platform/sequencer.h"

#include "platform/midi.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace sv::platform {

double playbackspeed = 1.0;

int64_t performancecounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t performancefrequency()
{
    // Faster playback lowers the ticks per second, so clocks built on the counter run ahead: at
    // speed 2 this is 500000000, and one real second of nanoseconds reads as two. The limits
    // prevent a division by zero and an answer below 1.
    return std::max<int64_t>(1, int64_t(1e9 / std::max(playbackspeed, 1e-6)));
}

namespace {

struct Timedmessage {
    double seconds = 0;
    std::vector<uint8_t> bytes;
};

struct Rawevent {
    uint32_t tick = 0;
    size_t order = 0;
    int32_t tempo = -1;         // microseconds per crotchet of a tempo event
    std::vector<uint8_t> bytes; // a message to send
};

// Seven bits a byte, with the high bit set while more follow: 0x81 0x48 gives 1 * 128 + 72 = 200.
// Stops after four bytes or at end, and leaves p behind the last byte read.
uint32_t readvarlen(const std::vector<uint8_t> &d, size_t &p, size_t end)
{
    uint32_t v = 0;
    for (int n = 0; n < 4 && p < end; ++n) {
        const uint8_t b = d[p++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return v;
    }
    return v;
}

uint32_t bigendian(const std::vector<uint8_t> &d, size_t p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | d[p + i];
    return v;
}

// The file's messages in playing order with their times; false when it is
// no Standard MIDI File.
bool parsemidifile(const std::vector<uint8_t> &d, std::vector<Timedmessage> &out)
{
    if (d.size() < 14 || std::string(d.begin(), d.begin() + 4) != "MThd") return false;
    const uint32_t headlen = bigendian(d, 4, 4);
    const uint32_t tracks = bigendian(d, 10, 2);
    const uint32_t division = bigendian(d, 12, 2);
    double tickseconds = 0; // fixed for time-code divisions
    uint32_t ppq = 96;
    if (division & 0x8000) {
        // The high byte is the negative frame rate, the low byte the ticks per frame: 0xE728 is 25
        // frames of 40 ticks, 1 ms a tick.
        const int fps = -int8_t(division >> 8);
        tickseconds = 1.0 / (std::max(fps, 1) * std::max<uint32_t>(division & 0xFF, 1));
    } else {
        ppq = std::max<uint32_t>(division, 1);
    }
    std::vector<Rawevent> raw;
    size_t p = 8 + headlen;
    for (uint32_t t = 0; t < tracks && p + 8 <= d.size(); ++t) {
        if (std::string(d.begin() + long(p), d.begin() + long(p) + 4) != "MTrk") return false;
        // A length that runs past the file is cut to it. An event cut short ends its track below,
        // and what was read before it is kept.
        const size_t end = std::min(d.size(), p + 8 + bigendian(d, p + 4, 4));
        p += 8;
        uint32_t tick = 0;
        uint8_t running = 0;
        while (p < end) {
            tick += readvarlen(d, p, end);
            if (p >= end) break;
            // Running status: a byte without the high bit is already data, so the last status is
            // used again and p stays on that byte.
            uint8_t status = d[p];
            if (status & 0x80) ++p;
            else status = running;
            if (status == 0xFF) {
                if (p >= end) break;
                const uint8_t type = d[p++];
                const uint32_t len = readvarlen(d, p, end);
                if (p + len > end) break;
                if (type == 0x51 && len == 3) raw.push_back({tick, raw.size(), int32_t(bigendian(d, p, 3)), {}});
                p += len;
                if (type == 0x2F) break;
            } else if (status == 0xF0 || status == 0xF7) {
                const uint32_t len = readvarlen(d, p, end);
                if (p + len > end) break;
                Rawevent e{tick, raw.size(), -1, {}};
                // The file keeps the leading 0xF0 outside the counted bytes, so it is put back; a
                // 0xF7 event sends its bytes as they are.
                if (status == 0xF0) e.bytes.push_back(0xF0);
                e.bytes.insert(e.bytes.end(), d.begin() + long(p), d.begin() + long(p + len));
                raw.push_back(std::move(e));
                p += len;
            } else if (status & 0x80) {
                running = status;
                // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
                // channel messages two.
                const int count = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (p + size_t(count) > end) break;
                Rawevent e{tick, raw.size(), -1, {status, d[p]}};
                if (count == 2) e.bytes.push_back(d[p + 1]);
                raw.push_back(std::move(e));
                p += size_t(count);
            } else {
                return false; // data without a status
            }
        }
        p = end;
    }
    // Stable, so events of one tick keep the file's order: a note-off written before a note-on
    // goes out first.
    std::stable_sort(raw.begin(), raw.end(), [](const Rawevent &a, const Rawevent &b) { return a.tick < b.tick; });
    // Until a tempo event comes, a crotchet lasts half a second. With ppq 480, a tempo of 600000
    // makes a tick 0.6 / 480 = 1.25 ms, so 960 ticks take 1.2 s.
    double seconds = 0, secondspertick = tickseconds > 0 ? tickseconds : 0.5 / ppq;
    uint32_t lasttick = 0;
    for (auto &e : raw) {
        seconds += (e.tick - lasttick) * secondspertick;
        lasttick = e.tick;
        if (e.tempo >= 0) {
            if (tickseconds == 0) secondspertick = e.tempo / 1e6 / ppq;
        } else {
            out.push_back({seconds, std::move(e.bytes)});
        }
    }
    return true;
}

} // namespace

struct Midisequencer::State {
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool running = false;
    std::vector<Timedmessage> messages;
    std::unique_ptr<Midioutputport> port;
    std::thread thread;
};

Midisequencer::Midisequencer() : state_(std::make_shared<State>()) {}

Midisequencer::~Midisequencer()
{
    close();
}

std::string Midisequencer::open(const std::string &filename, int device)
{
    // Closing first means that a failed open leaves the sequencer closed. The device is opened
    // last, so an unreadable file does not take it.
    close();
    std::ifstream in(filename, std::ios::binary);
    if (!in) return "The specified file cannot be opened: " + filename;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Timedmessage> messages;
    if (!parsemidifile(bytes, messages)) return "The file is not a valid MIDI file: " + filename;
    std::string error;
    auto port = openmidioutput(device, error);
    if (!port) return error.empty() ? "The MIDI output device cannot be opened." : error;
    state_->messages = std::move(messages);
    state_->port = std::move(port);
    return {};
}

bool Midisequencer::isopen() const
{
    return state_->port != nullptr;
}

bool Midisequencer::playing() const
{
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->running;
}

double Midisequencer::length() const
{
    return state_->messages.empty() ? 0 : state_->messages.back().seconds;
}

std::string Midisequencer::play(std::function<void(Sequencerresult)> onend)
{
    if (!state_->port) return "The device is not open.";
    // Joins the thread of an earlier play and leaves stopping set; with no thread running, the
    // flags can be reset without the lock.
    stop();
    std::shared_ptr<State> s = state_;
    s->stopping = false;
    s->running = true;
    const double speed = std::max(playbackspeed, 1e-6);
    s->thread = std::thread([s, speed, onend = std::move(onend)] {
        const auto start = std::chrono::steady_clock::now();
        Sequencerresult result = Sequencerresult::successful;
        for (const auto &m : s->messages) {
            // Counted from the start of play, not from the message before, so delays do not add
            // up; a message already due goes out at once.
            const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(m.seconds / speed));
            std::unique_lock<std::mutex> guard(s->lock);
            if (s->wake.wait_until(guard, due, [&] { return s->stopping; })) {
                result = Sequencerresult::aborted;
                break;
            }
            guard.unlock();
            // Short messages are packed into one number, status byte lowest: 0x90 0x3C 0x40
            // becomes 0x403C90.
            const std::string error =
                m.bytes.size() == 3 || (m.bytes.size() == 2 && m.bytes[0] != 0xF0)
                    ? s->port->shortmessage(m.bytes[0] | uint32_t(m.bytes[1]) << 8 |
                                            (m.bytes.size() == 3 ? uint32_t(m.bytes[2]) << 16 : 0))
                    : s->port->longmessage(m.bytes);
            if (!error.empty()) {
                result = Sequencerresult::failed;
                break;
            }
        }
        // A play cut short may have sent notes whose note-offs will not follow.
        if (result != Sequencerresult::successful)
            for (uint8_t ch = 0; ch < 16; ++ch) s->port->shortmessage(0xB0u | ch | 123u << 8); // all notes off
        {
            std::lock_guard<std::mutex> guard(s->lock);
            s->running = false;
        }
        if (!onend) return;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            std::weak_ptr<State> weak = s;
            // Queued, not called here: onend may start or stop play, which joins this thread, and
            // a thread cannot wait for itself. The weak pointer drops the call when the sequencer
            // has been destroyed meanwhile.
            QMetaObject::invokeMethod(
                app,
                [weak, onend, result] {
                    if (weak.lock()) onend(result);
                },
                Qt::QueuedConnection);
        }
    });
    return {};
}

void Midisequencer::stop()
{
    {
        // Set under the lock, or the thread could test the flag, miss the notice and sleep on
        // until its next message.
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
}

void Midisequencer::close()
{
    stop();
    state_->port.reset();
    state_->messages.clear();
}

} // namespace sv::platform
