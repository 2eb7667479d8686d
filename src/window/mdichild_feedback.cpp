// Audible feedback of entered notes through the MIDI output: held notes on
// the stave's instrument or instrument group, percussion sounds, and the
// note-off timer that ends them.
#include "window/mdichild.h"

#include "model/common.h"
#include "playback/midiout.h"
#include "playback/midiservices.h"
#include "services/screen.h"

#include <QAction>
#include <QTimer>

#include <cmath>

namespace sv {

// Plays entered notes and instrument demonstrations by sending short MIDI messages to the feedback
// device. playheldnotes records the keys, the transposition and the channel it used, then starts a
// timer whose timeout calls notesoff, which needs exactly that record to release the same notes.
// sendfeedback is the common way out and marks each channel used, so that silencechannels can
// later quiet those and no others. The demonstrations wait between notes and end them on their
// own, without the timer.
int TMDIChild::feedbackdevice = 0;

namespace {

// Demonstration keys of an instrument's scale and the programs (1-based)
// whose notes sound an octave or two off or must be released each step.
const int scalekeys[7] = {36, 48, 60, 64, 67, 72, 76};

// Gives semitones to add to every scale key: program 33 gets -12, so the first key 36 is sent as
// 24.
int scaleshift(int program)
{
    for (int p : {8, 9, 10, 13, 14, 16, 22, 23, 32, 41, 42, 57, 60, 65, 69, 70, 72, 74, 75, 76, 78, 79, 80, 105,
                  111, 117})
        if (p == program) return 12;
    if (program == 11 || program == 73 || program == 113) return 24;
    if ((program >= 33 && program <= 40) || program == 44 || program == 59) return -12;
    return 0;
}

bool releasedeachstep(int program)
{
    return (program >= 41 && program <= 44) || (program >= 57 && program <= 61) || (program >= 65 && program <= 80) ||
           (program >= 110 && program <= 112);
}

} // namespace

// Below 0xF0 the low four bits of a status are the channel, so 0x93 marks channel 3. Data is
// clamped, not wrapped: a key transposed to 130 goes out as 127.
void TMDIChild::sendfeedback(uint8_t status, int data1, int data2)
{
    if (!midioutput || !midioutput->isopen()) return;
    if (status < 0xF0) soundedchannels.set(status & 0x0F);
    midioutput->putshortmessage(status, uint8_t(std::clamp(data1, 0, 127)), uint8_t(std::clamp(data2, 0, 127)));
}

void TMDIChild::startnoteofftimer()
{
    if (!timernoteoff) {
        timernoteoff = new QTimer(this);
        timernoteoff->setInterval(500);
    }
    // Connected once only; a second connection would run notesoff twice per timeout.
    if (!noteoffwired) {
        QObject::connect(timernoteoff, &QTimer::timeout, this, [this] { notesoff(); });
        noteoffwired = true;
    }
    // Starting a running timer begins its 500 ms again, so quick typing puts the release off until
    // after the last note.
    timernoteoff->start();
}

// The Audible Feedback tool button.
bool TMDIChild::feedbackon() const
{
    const QAction *a = action(QStringLiteral("tbfeedback"));
    return a && a->isChecked();
}

void TMDIChild::actogglefeedbackExecute()
{
    if (QAction *a = action(QStringLiteral("tbfeedback"))) a->setChecked(!a->isChecked());
}

int TMDIChild::playheldnotes(uint16_t s, const std::bitset<256> &keys, uint8_t velocity)
{
    Tscore &sc = score();
    feedbackchannel = 0;
    soundingnotes = keys;
    if (!midioutput || !isstave(sc, s)) return 0;
    selectmidioutput(feedbackdevice);
    const Tstaverecord &r = *sc.staves[s];
    const uint8_t instrument = r.midiU;
    // Instrument 129 makes no sound on this path; values from 130 up name a stave group.
    if (instrument == 129) return 0;
    soundingxpose = r.xpose;
    if (instrument < 130) {
        // Instruments count from 1 and MIDI programs from 0; 0 and 1 both give program 0.
        const int program = instrument == 0 ? 0 : instrument - 1;
        sendfeedback(uint8_t(0xC0 | feedbackchannel), program, 0);
        // soundingnotes keeps the key without transposition, and notesoff adds soundingxpose
        // again: key 60 with xpose -2 sounds and is released as 58.
        for (int k = 1; k <= 127; ++k)
            if (keys.test(size_t(k))) sendfeedback(uint8_t(0x90 | feedbackchannel), k + r.xpose, velocity);
        noteofftag = feedbackchannel;
    } else {
        const Tstavegroup &g = sc.stavegroups[instrument];
        for (int k = 1; k <= 127; ++k) {
            if (!keys.test(size_t(k))) continue;
            // Each member plays on its own channel 1 to 5, so their programs do not replace one
            // another; instrument 0 is an empty place.
            for (int m = 1; m <= 5; ++m) {
                const Tgroupmember &member = g.members[m];
                if (member.instrument == 0) continue;
                sendfeedback(uint8_t(0xC0 | m), member.instrument - 1, 0);
                const int key = k + r.xpose + member.shift;
                // The member's volume scales the velocity: volume 64 at velocity 100 gives 50.
                sendfeedback(uint8_t(0x90 | m), key, int(std::nearbyint(member.volume * velocity / 127.0)));
                // Recorded as finally sounded, transposition and shift included, since the group
                // release adds neither. The loop reads keys, not soundingnotes, so these added
                // bits are not struck in turn.
                if (key >= 0 && key <= 255) soundingnotes.set(size_t(key));
            }
        }
        // 255 is no channel but the sign that tells notesoff to release on channels 0 to 5.
        noteofftag = 255;
    }
    startnoteofftimer();
    return 0;
}

// Status 0x99 is a note-on for channel index 9, the General MIDI percussion channel. soundingnotes
// and noteofftag stay untouched, so held notes can still be released.
int TMDIChild::playnote(uint8_t key, uint8_t velocity)
{
    feedbackchannel = 9;
    if (!midioutput) return 0;
    selectmidioutput(feedbackdevice);
    sendfeedback(0x99, key, velocity);
    return 0;
}

void TMDIChild::notesoff()
{
    // The timer repeats by itself, so it is stopped here to give one release per start.
    if (timernoteoff) timernoteoff->stop();
    if (!midioutput) return;
    selectmidioutput(feedbackdevice);
    for (int k = 1; k <= 127; ++k) {
        if (!soundingnotes.test(size_t(k))) continue;
        // The channel they sounded on: a percussion sound since then must not
        // leave them hanging.
        if (noteofftag != 255)
            sendfeedback(uint8_t(0x80 | noteofftag), k + soundingxpose, 0);
        else
            for (int c = 0; c <= 5; ++c) sendfeedback(uint8_t(0x80 | c), k, 0);
    }
    soundingnotes.reset();
}

int TMDIChild::playinstrumentscale(uint8_t program, uint8_t velocity, double seconds)
{
    const int shift = scaleshift(program);
    const bool release = releasedeachstep(program);
    if (!midioutput) return 0;
    selectmidioutput(feedbackdevice);
    sendfeedback(0xC0, program > 0 ? program - 1 : 0, 0);
    for (int d : scalekeys) {
        sendfeedback(0x90, d + shift, velocity);
        waitseconds(seconds);
        // Only programs on the release list end each key before the next; the others ring on until
        // controller 120, All Sound Off, at the end.
        if (release) sendfeedback(0x80, d + shift, 0);
    }
    waitseconds(0.5);
    sendfeedback(0xB0, 120, 0);
    return 0;
}

int TMDIChild::playinstrumentrange(uint8_t program, int lowest, int highest, uint8_t velocity, double seconds)
{
    if (!midioutput) return 1;
    selectmidioutput(feedbackdevice);
    sendfeedback(0xC0, program > 0 ? program - 1 : 0, 0);
    // More than 36 semitones, three octaves, is walked in larger steps. The loop tests at its end,
    // so the lowest key sounds even when highest lies below it.
    const bool wide = highest - lowest > 36;
    int o = 0;
    do {
        sendfeedback(0x90, lowest + o, velocity);
        waitseconds(seconds);
        sendfeedback(0x80, lowest + o, 0);
        static const int narrowsteps[7] = {2, 2, 1, 2, 2, 2, 1};
        static const int widesteps[3] = {4, 3, 5};
        o += wide ? widesteps[o % 3] : narrowsteps[o % 7];
    } while (lowest + o <= highest);
    waitseconds(0.5);
    return 1;
}

// All Notes Off on each channel the window sounded on.
void TMDIChild::silencechannels()
{
    // With the output closed the marks are kept, so a later call can still send the messages.
    if (soundedchannels.none() || !midioutput || !midioutput->isopen()) return;
    for (int c = 0; c < 16; ++c)
        if (soundedchannels.test(size_t(c))) midioutput->putshortmessage(uint8_t(0xB0 | c), 123, 0);
    soundedchannels.reset();
}

} // namespace sv
