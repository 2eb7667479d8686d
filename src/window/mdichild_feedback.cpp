// Audible feedback of entered notes through the MIDI output: held notes on
// the stave's instrument or instrument group, percussion sounds, and the
// note-off timer that ends them.
#include "window/mdichild.h"

#include "model/common.h"
#include "playback/midiout.h"
#include "playback/midiservices.h"

#include <QAction>
#include <QTimer>

#include <cmath>

namespace sv {

int TMDIChild::feedbackdevice = 0;

namespace {

void send(uint8_t status, int data1, int data2)
{
    if (!midioutput || !midioutput->isopen()) return;
    midioutput->putshortmessage(status, uint8_t(std::clamp(data1, 0, 127)), uint8_t(std::clamp(data2, 0, 127)));
}

} // namespace

void TMDIChild::startnoteofftimer()
{
    if (!timernoteoff) {
        timernoteoff = new QTimer(this);
        timernoteoff->setInterval(500);
    }
    if (!noteoffwired) {
        QObject::connect(timernoteoff, &QTimer::timeout, this, [this] { notesoff(); });
        noteoffwired = true;
    }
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
    feedbackchannel = 0;
    soundingnotes = keys;
    if (!midioutput || !isstave(s)) return 0;
    selectmidioutput(feedbackdevice);
    const Tstaverecord &r = *staves[s];
    const uint8_t instrument = r.midiU;
    if (instrument == 129) return 0;
    if (instrument < 130) {
        const int program = instrument == 0 ? 0 : instrument - 1;
        send(uint8_t(0xC0 | feedbackchannel), program, 0);
        for (int k = 1; k <= 127; ++k)
            if (keys.test(size_t(k))) send(uint8_t(0x90 | feedbackchannel), k + r.xpose, velocity);
        noteofftag = feedbackchannel;
    } else {
        const Tstavegroup &g = stavegroups[instrument];
        for (int k = 1; k <= 127; ++k) {
            if (!keys.test(size_t(k))) continue;
            for (int m = 1; m <= 5; ++m) {
                const Tgroupmember &member = g.members[m];
                if (member.instrument == 0) continue;
                send(uint8_t(0xC0 | m), member.instrument - 1, 0);
                const int key = k + r.xpose + member.shift;
                send(uint8_t(0x90 | m), key, int(std::nearbyint(member.volume * velocity / 127.0)));
                if (key >= 0 && key <= 255) soundingnotes.set(size_t(key));
            }
        }
        noteofftag = 255;
    }
    startnoteofftimer();
    return 0;
}

int TMDIChild::playnote(uint8_t key, uint8_t velocity)
{
    feedbackchannel = 9;
    if (!midioutput) return 0;
    selectmidioutput(feedbackdevice);
    send(0x99, key, velocity);
    return 0;
}

void TMDIChild::notesoff()
{
    if (timernoteoff) timernoteoff->stop();
    if (!midioutput) return;
    selectmidioutput(feedbackdevice);
    const int xpose = isstave(currentstave) ? staves[currentstave]->xpose : 0;
    for (int k = 1; k <= 127; ++k) {
        if (!soundingnotes.test(size_t(k))) continue;
        if (noteofftag != 255)
            send(uint8_t(0x80 | feedbackchannel), k + xpose, 0);
        else
            for (int c = 0; c <= 5; ++c) send(uint8_t(0x80 | c), k, 0);
    }
    soundingnotes.reset();
}

} // namespace sv
