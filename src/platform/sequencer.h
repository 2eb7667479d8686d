// The sequencer: plays a Standard MIDI File to an output device on a thread
// of its own and reports the end of play on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sv::platform {

enum class Sequencerresult { successful, superseded, aborted, failed };

class Midioutputport;

class Midisequencer {
public:
    Midisequencer();
    ~Midisequencer();
    Midisequencer(const Midisequencer &) = delete;
    Midisequencer &operator=(const Midisequencer &) = delete;

    // Reads the file and opens output device `device` for it; an error text,
    // empty on success.
    std::string open(const std::string &filename, int device);
    // Starts play; onend runs once on the user-interface thread when play
    // ends or is stopped (aborted), unless the sequencer is gone by then.
    std::string play(std::function<void(Sequencerresult)> onend);
    void stop();
    // Stops and gives the device back.
    void close();
    bool isopen() const;
    bool playing() const;
    // Seconds of music in the opened file.
    double length() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Playback runs this many times faster than written (tests raise it).
extern double playbackspeed;
// The high-resolution counter and its ticks per second, which follow
// playbackspeed.
int64_t performancecounter();
int64_t performancefrequency();

} // namespace sv::platform
