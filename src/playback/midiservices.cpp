#include "playback/midiservices.h"

#include "platform/midiin.h"
#include "playback/midiout.h"
#include "playback/performance.h"
#include "services/files.h"
#include "services/programstate.h"

#include <QFileInfo>

namespace sv {

void selectmidioutput(int device)
{
    if (!midioutput) midioutput = std::make_unique<Tmidioutput>();
    // A device that is gone leaves the output closed: the notes are not heard.
    try {
        if (midioutput->isopen() && midioutput->deviceid() != device) {
            midioutput->closedevice();
            midioutput->setdeviceid(device);
            midioutput->opendevice();
        }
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

int midiinputcount()
{
    return platform::midiinputcount();
}

std::string proposedmidiname()
{
    if (scorefilename.empty()) return "NoName";
    return QFileInfo(QString::fromStdString(scorefilename)).completeBaseName().toStdString();
}

int64_t writescoremidifile(const std::string &filename)
{
    Tbuildoptions options;
    options.pickupshift = true;
    options.rangekind = 4;
    if (!buildmidiwithoutundo(filename, options)) return 0;
    mididirectory = QFileInfo(QString::fromStdString(filename)).absolutePath().toStdString();
    const int64_t size = filesize64(filename);
    return size > 0 ? size : 0;
}

} // namespace sv
