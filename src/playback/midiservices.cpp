/*
 * Switches and replaces the shared midioutput, previews an instrument group through it, and saves
 * a score by way of the performance builder. The preview selects device 0, sets up one channel per
 * group member, plays its chord step by step, and finally swaps in a fresh output. The other
 * functions only answer questions about devices, names and file sizes.
 */
#include "playback/midiservices.h"

#include "platform/midiin.h"
#include "playback/midiout.h"
#include "playback/performance.h"
#include "services/files.h"
#include "services/screen.h"
#include "model/common.h"

#include <cmath>
#include "services/programstate.h"

#include <QFileInfo>

namespace sv {

void selectmidioutput(int device)
{
    if (!midioutput) midioutput = std::make_unique<Tmidioutput>();
    // A device that is gone leaves the output closed: the notes are not heard.
    try {
        if (midioutput->isopen() && midioutput->deviceid() != device) {
            // Closing comes first because setdeviceid throws while the device is open.
            midioutput->closedevice();
            midioutput->setdeviceid(device);
            midioutput->opendevice();
        }
        // Covers an output that was closed from the start, and gives a failed reopening above a
        // second try.
        if (!midioutput->isopen()) {
            midioutput->setdeviceid(device);
            midioutput->opendevice();
        }
    } catch (const Emidioutputerror &) {
        midioutput->closedevice();
    }
}

void recreatemidioutput()
{
    midioutput = std::make_unique<Tmidioutput>();
}

void hearoverlaygroup(const Tstavegroup &group, int velocity, int basenote, double seconds)
{
    if (group.name.str().empty()) return;
    selectmidioutput(0);
    if (!midioutput) return;
    for (int i = 1; i <= 5; ++i)
        if (group.members[i].instrument)
            midioutput->putshortmessage(uint8_t(0xC0 + i), uint8_t(group.members[i].instrument - 1), 0);
    for (int interval : {0, 4, 7, 12}) {
        for (int i = 1; i <= 5; ++i) {
            const Tgroupmember &m = group.members[i];
            if (!m.instrument) continue;
            const int key = std::clamp(basenote + interval + m.shift, 0, 127);
            // Scales by the member's share of 127: velocity 100 at volume 64 gives 50.
            const int v = int(std::nearbyint(double(velocity) * m.volume / 127.0));
            midioutput->putshortmessage(uint8_t(0x90 + i), uint8_t(key), uint8_t(std::clamp(v, 0, 127)));
        }
        waitseconds(seconds);
    }
    waitseconds(1.5);
    // No Note Off is sent, so the steps pile up and ring until the output is replaced here. The
    // new one is closed, and the next selectmidioutput opens it.
    recreatemidioutput();
}

int midiinputcount()
{
    return platform::midiinputcount();
}

std::string proposedmidiname(const Tdocument &doc)
{
    if (doc.path.empty()) return "NoName";
    // Only the last extension goes: "a.b.c" proposes "a.b".
    return QFileInfo(QString::fromStdString(doc.path)).completeBaseName().toStdString();
}

int64_t writescoremidifile(Tscore &score, const std::string &filename)
{
    if (!buildmidiwithoutundo(score, filename, wholescoremidioptions(score))) return 0;
    // The folder is remembered only once the build has succeeded.
    mididirectory = QFileInfo(QString::fromStdString(filename)).absolutePath().toStdString();
    const int64_t size = filesize64(filename);
    return size > 0 ? size : 0;
}

} // namespace sv
