/*
 * Opens MIDI outputs by number and turns packed or raw messages into calls on FluidSynth, sends to
 * an ALSA sequencer port, or entries in an in-memory log. FluidSynth is loaded at run time through
 * a table of function pointers, and a synthesizer port prepares itself on a worker thread while
 * its first message waits for the result. Open synthesizers are kept in a set so that a gain
 * change reaches them all. Two mutexes guard the shared state, one for the log and one for that
 * set. Rendering to a WAV file uses a separate synthesizer outside the set.
 */
#include "platform/midi.h"

#include "platform/mixer.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fluidsynth.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <set>

namespace sv::platform {

const char *const loggingmidioutputname = "Logging MIDI output";

namespace {

// Guards the log, which all logging ports share and which outlives them until resetmidilog()
// clears it.
std::mutex logmutex;
std::vector<std::vector<uint8_t>> logged;

const char *const synthname = "Scorevane synthesizer";

// The sound library's own complaints (no card, no sequencer) would reach
// the terminal; the failures themselves are reported as texts.
void quietalsa(const char *, int, const char *, int, const char *, ...) {}

void quietsoundlibrary()
{
    // The initializer of a local static runs once even when several threads arrive together, so
    // the handler is installed a single time for the whole process.
    static const bool done = [] {
        snd_lib_error_set_handler(quietalsa);
        return true;
    }();
    (void)done;
}

// Output ports of the ALSA sequencer, asked afresh each time (ports come and go).
std::vector<std::string> sequencerports()
{
    std::vector<std::string> names;
    quietsoundlibrary();
    std::error_code ec;
    // Without the sequencer's device node there is nothing to ask, so RtMidi is not set up at all.
    // The error code overload keeps a failed check from throwing.
    if (!std::filesystem::exists("/dev/snd/seq", ec)) return names;
    try {
        RtMidiOut out(RtMidi::LINUX_ALSA, "Scorevane");
        unsigned int n = out.getPortCount();
        for (unsigned int i = 0; i < n; ++i) names.push_back(out.getPortName(i));
    } catch (const RtMidiError &) {
        // no sequencer: no ports
    }
    return names;
}

class Loggingport : public Midioutputport {
public:
    std::string shortmessage(uint32_t message) override
    {
        std::lock_guard<std::mutex> lock(logmutex);
        // The low byte is the status, so 0x403C90 is logged as 90 3C 40. All three bytes are kept
        // even for messages that use fewer.
        logged.push_back({uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)});
        return {};
    }
    std::string longmessage(const std::vector<uint8_t> &bytes) override
    {
        std::lock_guard<std::mutex> lock(logmutex);
        logged.push_back(bytes);
        return {};
    }
};

class Sequencerport : public Midioutputport {
public:
    explicit Sequencerport(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    std::string shortmessage(uint32_t message) override
    {
        uint8_t status = uint8_t(message);
        std::vector<uint8_t> bytes{status, uint8_t(message >> 8), uint8_t(message >> 16)};
        // Program change and channel pressure carry one data byte.
        if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) bytes.resize(2);
        return longmessage(bytes);
    }
    std::string longmessage(const std::vector<uint8_t> &bytes) override
    {
        try {
            out_->sendMessage(&bytes);
        } catch (const RtMidiError &e) {
            // RtMidi reports failure by exception; it is turned into text here because the callers
            // of a port expect an error string.
            return e.getMessage();
        }
        return {};
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

// The synthesizer library, and the three dozen sound libraries only it
// needs, load on the first sound, not at every start of every program.
#define SV_FLUID_FUNCTIONS(X) \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) \
    X(fluid_settings_setstr) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) \
    X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc) \
    X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) X(fluid_synth_sysex) \
    X(fluid_synth_set_gain) X(new_fluid_audio_driver) X(delete_fluid_audio_driver) X(new_fluid_player) \
    X(delete_fluid_player) X(fluid_player_add) X(fluid_player_play) X(fluid_player_get_status) \
    X(fluid_player_join) X(new_fluid_file_renderer) X(delete_fluid_file_renderer) \
    X(fluid_file_renderer_process_block)

struct Fluidlibrary {
// decltype takes each pointer's type from the FluidSynth header without using the function itself,
// so the table needs no linking against the library. A function added to the list above gets its
// member here and its lookup in loadfluidsynth().
#define SV_FLUID_POINTER(name) decltype(&::name) name = nullptr;
    SV_FLUID_FUNCTIONS(SV_FLUID_POINTER)
#undef SV_FLUID_POINTER
};

// Null when the library or one of its functions is missing; never unloaded,
// as a synthesizer may outlive the other statics.
const Fluidlibrary *loadfluidsynth()
{
    // The outcome, failure included, is kept for the life of the process: a library that could not
    // be loaded is not tried again.
    static const Fluidlibrary *const loaded = []() -> const Fluidlibrary * {
        void *handle = dlopen(SV_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        auto *f = new Fluidlibrary;
        bool complete = true;
// The looked-up name is the macro argument as text, and one missing symbol makes the whole table
// count as incomplete.
#define SV_FLUID_RESOLVE(name) \
    f->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = complete && f->name;
        SV_FLUID_FUNCTIONS(SV_FLUID_RESOLVE)
#undef SV_FLUID_RESOLVE
        if (!complete) {
            delete f;
            return nullptr;
        }
        // A null handler silences FluidSynth's own messages at each level; failures reach the
        // caller as return values.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            f->fluid_set_log_function(level, nullptr, nullptr);
        return f;
    }();
    return loaded;
}

// Only reached through a synthesizer already made, so loaded.
const Fluidlibrary &fluid()
{
    // There is no null check, so code that may run first must call loadfluidsynth() itself, as
    // Synthcore::start() does.
    return *loadfluidsynth();
}

// Settings and synthesizer with the SoundFont loaded; both freed together.
struct Synthcore {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    ~Synthcore()
    {
        // The synthesizer was made from the settings and goes before them. The null tests also
        // keep fluid() from being called when the library never loaded.
        if (synth) fluid().delete_fluid_synth(synth);
        if (settings) fluid().delete_fluid_settings(settings);
    }
    // Answers an error text, empty on success. After a failure midway, whatever was already made
    // stays in the members for the destructor to free.
    std::string start(bool filerender)
    {
        quietsoundlibrary();
        std::string font = soundfontpath();
        if (font.empty()) return "No General MIDI SoundFont is installed for the synthesizer";
        if (!loadfluidsynth()) return "The synthesizer library could not be loaded";
        settings = fluid().new_fluid_settings();
        if (!settings) return "The synthesizer could not be set up";
        // Samples are read when an instrument is chosen: the whole General
        // MIDI SoundFont would take well over a hundred megabytes.
        fluid().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        // When rendering to a file, the player's time advances with the samples produced instead
        // of the system clock, so the result does not depend on the speed of the machine. These
        // settings must be in place before the synthesizer is created from them.
        if (filerender) {
            fluid().fluid_settings_setstr(settings, "player.timing-source", "sample");
            fluid().fluid_settings_setint(settings, "synth.lock-memory", 0);
        }
        synth = fluid().new_fluid_synth(settings);
        if (!synth) return "The synthesizer could not be set up";
        // The last argument makes the channels take their instruments from the newly loaded font.
        if (fluid().fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED)
            return "The SoundFont " + font + " could not be loaded";
        return {};
    }
};

// The synthesizers open now, for the mixer's gain.
// Never destroyed: a synthesizer of the program-wide output may close
// after the other statics have gone.
std::mutex &synthmutex = *new std::mutex;
// Guarded by synthmutex. An entry must be removed before its synthesizer is deleted, since
// applysynthgain() calls into each one.
std::set<fluid_synth_t *> &opensynths = *new std::set<fluid_synth_t *>;

class Synthport : public Midioutputport {
public:
    // The SoundFont loads on a thread of its own, so that opening the device
    // need not hold up the window; a message waits for what is left of the load.
    std::string start()
    {
        // A missing SoundFont is reported at once here, even to a caller that does not wait for
        // the background load.
        if (soundfontpath().empty()) return "No General MIDI SoundFont is installed for the synthesizer";
        // The thread works on this object through its pointer, so the port must stay at its
        // address, and the destructor has to wait for the thread.
        loading_ = std::async(std::launch::async, [this] { return load(); });
        return {};
    }
    std::string loaded() override
    {
        ready();
        return error_;
    }
    ~Synthport() override
    {
        // The load may still be filling core_ and driver_, so nothing is taken down before it
        // ends. The future is no longer valid once ready() has collected its result.
        if (loading_.valid()) loading_.wait();
        {
            std::lock_guard<std::mutex> lock(synthmutex);
            // Removal under the lock means no gain change can be using this synthesizer when it is
            // deleted. After a failed load the pointer may be null or unregistered, and the erase
            // then does nothing.
            opensynths.erase(core_.synth);
        }
        // The driver draws its sound from the synthesizer, so it stops before core_ is destroyed,
        // which happens after this body.
        if (driver_) fluid().delete_fluid_audio_driver(driver_);
    }
    std::string shortmessage(uint32_t message) override
    {
        if (!ready()) return error_;
        // Data bytes are cut to seven bits, the range MIDI allows them; the low four bits of the
        // status are the channel, 0 to 15.
        int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        int ch = status & 0x0F;
        fluid_synth_t *s = core_.synth;
        int r = FLUID_OK;
        switch (status & 0xF0) {
        case 0x80: r = fluid().fluid_synth_noteoff(s, ch, d1); break;
        case 0x90:
            // A note on with velocity 0 means note off in MIDI.
            r = d2 == 0 ? fluid().fluid_synth_noteoff(s, ch, d1) : fluid().fluid_synth_noteon(s, ch, d1, d2);
            break;
        case 0xA0: r = fluid().fluid_synth_key_pressure(s, ch, d1, d2); break;
        case 0xB0: r = fluid().fluid_synth_cc(s, ch, d1, d2); break;
        case 0xC0: r = fluid().fluid_synth_program_change(s, ch, d1); break;
        case 0xD0: r = fluid().fluid_synth_channel_pressure(s, ch, d1); break;
        // The bend is a 14-bit number with the low seven bits first: data bytes 0 and 64 give 64 *
        // 128 = 8192, the centre position.
        case 0xE0: r = fluid().fluid_synth_pitch_bend(s, ch, d1 | (d2 << 7)); break;
        // System messages and values without a status bit have no channel call here and are passed
        // over as success.
        default: return {};
        }
        // A note off for a note not sounding is no fault of the caller's.
        (void)r;
        return {};
    }
    std::string longmessage(const std::vector<uint8_t> &bytes) override
    {
        // Anything that is not a system-exclusive message is dropped without an error, and without
        // waiting for the load.
        if (bytes.size() < 2 || bytes.front() != 0xF0) return {};
        if (!ready()) return error_;
        // FluidSynth takes the contents without the framing bytes: the six bytes F0 7E 7F 09 01 F7
        // give a length of 4. A message lacking the closing F7 loses just its first byte.
        size_t n = bytes.size() - (bytes.back() == 0xF7 ? 2 : 1);
        if (fluid().fluid_synth_sysex(core_.synth, reinterpret_cast<const char *>(bytes.data() + 1), int(n), nullptr,
                              nullptr, nullptr, 0) == FLUID_FAILED)
            return "The synthesizer refused the system-exclusive message";
        return {};
    }

private:
    // Runs on the thread begun by start(). It returns its error through the future rather than
    // setting error_, which ready() fills in for all callers.
    std::string load()
    {
        std::string error = core_.start(false);
        if (!error.empty()) return error;
        {
            std::lock_guard<std::mutex> lock(synthmutex);
            // Reading the gain and joining the set happen under one lock, so applysynthgain()
            // cannot run between them and miss this synthesizer.
            fluid().fluid_synth_set_gain(core_.synth, float(synthgain()));
            opensynths.insert(core_.synth);
        }
        // The driver comes last because it begins to pull sound as soon as it exists, and by then
        // the font and gain are set.
        driver_ = fluid().new_fluid_audio_driver(core_.settings, core_.synth);
        if (!driver_) return "The synthesizer found no sound output";
        return {};
    }
    // Waits for the load if need be and tells whether the port can play. The result stays the same
    // for the port's lifetime, so each later message after a failed load gets the same error.
    bool ready()
    {
        // Playback, MIDI input and the window may all send the first note.
        std::call_once(loadedonce_, [this] {
            // A future gives its result once, hence the call_once; other threads block there until
            // error_ is set and can then read it without a lock.
            if (loading_.valid()) error_ = loading_.get();
        });
        return error_.empty();
    }

    // Freed after the destructor body has deleted the driver that uses it.
    Synthcore core_;
    fluid_audio_driver_t *driver_ = nullptr;
    std::future<std::string> loading_;
    std::once_flag loadedonce_;
    std::string error_;
};

} // namespace

void applysynthgain(double gain)
{
    // The lock holds off closing ports, so each synthesizer in the set stays alive during the
    // loop.
    std::lock_guard<std::mutex> lock(synthmutex);
    for (fluid_synth_t *synth : opensynths) fluid().fluid_synth_set_gain(synth, float(gain));
}

std::string soundfontpath()
{
    // The first path that is a regular file, or a link to one, wins; the order of the list is the
    // preference.
    for (const char *p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

int midioutputcount()
{
    // The two extra devices are the synthesizer at 0 and the logging device at the end: with three
    // sequencer ports the count is 5 and the log has id 4.
    return int(sequencerports().size()) + 2;
}

std::string midioutputname(int id, std::string &name)
{
    if (id == -1 || id == 0) {
        name = id == -1 ? "MIDI Mapper" : synthname;
        return {};
    }
    // The ports are listed anew on each call, so an id may mean another device after a port has
    // come or gone, and the logging device's id moves with their number.
    std::vector<std::string> ports = sequencerports();
    if (id >= 1 && id <= int(ports.size())) {
        name = ports[size_t(id - 1)];
        return {};
    }
    if (id == int(ports.size()) + 1) {
        name = loggingmidioutputname;
        return {};
    }
    return "The specified device identifier is out of range";
}

std::unique_ptr<Midioutputport> openmidioutput(int id, std::string &error, bool inbackground)
{
    error.clear();
    if (id == -1 || id == 0) {
        auto synth = std::make_unique<Synthport>();
        error = synth->start();
        // Waiting here turns a failed load into a failed opening. In the background case that
        // error comes from loaded() or from a message instead.
        if (error.empty() && !inbackground) error = synth->loaded();
        if (!error.empty()) return nullptr;
        return synth;
    }
    std::vector<std::string> ports = sequencerports();
    if (id == int(ports.size()) + 1) return std::make_unique<Loggingport>();
    if (id < 1 || id > int(ports.size())) {
        error = "The specified device identifier is out of range";
        return nullptr;
    }
    quietsoundlibrary();
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Scorevane");
        // Device ids count sequencer ports from 1, RtMidi from 0.
        out->openPort(unsigned(id - 1), "Scorevane output");
        return std::make_unique<Sequencerport>(std::move(out));
    } catch (const RtMidiError &e) {
        error = e.getMessage();
        return nullptr;
    }
}

std::vector<std::vector<uint8_t>> midilog()
{
    std::lock_guard<std::mutex> lock(logmutex);
    // The copy is made while the lock is held, so the caller can read it while ports go on
    // logging.
    return logged;
}

void resetmidilog()
{
    std::lock_guard<std::mutex> lock(logmutex);
    logged.clear();
}

std::string rendermidifiletowav(const std::string &midifile, const std::string &wavfile)
{
    // This synthesizer does not enter opensynths, so the mixer's gain is not applied to the file.
    // Declared first, it is destroyed after the player and the renderer made from it.
    Synthcore core;
    std::string error = core.start(true);
    if (!error.empty()) return error;
    // The renderer takes the file's name and type from the settings when it is created, so both
    // are set before that.
    fluid().fluid_settings_setstr(core.settings, "audio.file.name", wavfile.c_str());
    fluid().fluid_settings_setstr(core.settings, "audio.file.type", "wav");
    fluid_player_t *player = fluid().new_fluid_player(core.synth);
    if (!player) return "The synthesizer could not make a player";
    if (fluid().fluid_player_add(player, midifile.c_str()) == FLUID_FAILED) {
        fluid().delete_fluid_player(player);
        return "The MIDI file " + midifile + " could not be read";
    }
    fluid_file_renderer_t *renderer = fluid().new_fluid_file_renderer(core.synth);
    if (!renderer) {
        fluid().delete_fluid_player(player);
        return "The WAV file " + wavfile + " could not be written";
    }
    fluid().fluid_player_play(player);
    // Each call renders one block and thereby moves the player on, until it reaches the end of the
    // MIDI file.
    while (fluid().fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
        if (fluid().fluid_file_renderer_process_block(renderer) != FLUID_OK) break;
    fluid().fluid_player_join(player);
    // The renderer and the player both refer to the synthesizer, so they are deleted before core
    // goes out of scope.
    fluid().delete_fluid_file_renderer(renderer);
    fluid().delete_fluid_player(player);
    return {};
}

} // namespace sv::platform
