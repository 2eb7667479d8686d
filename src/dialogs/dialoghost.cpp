/*
 * Connects dialogs with the score window and the modal runner through replaceable functions, and
 * builds on them to sound and to choose an instrument.
 */
#include "dialogs/dialoghost.h"

#include "operations/instrumentgroups.h"
#include "playback/midiservices.h"
#include "playback/ui/instrumentform.h"
#include "services/programsettings.h"

#include <QApplication>
#include <QDialog>

#include <utility>

namespace sv {

namespace {

std::function<Tdialoghost *()> hostlookup;

} // namespace

Tdialoghost *scorehost() { return hostlookup ? hostlookup() : nullptr; }

void installscorehost(std::function<Tdialoghost *()> lookup) { hostlookup = std::move(lookup); }

void hearinstrument(const Tscore &score, int instrument, int velocity)
{
    // Numbers 1 to 128 are played by the window and 130 to 255 are looked up as groups in the
    // score; 0 and 129 make no sound.
    if (instrument >= 1 && instrument <= 128) {
        if (Tdialoghost *w = scorehost()) w->playinstrumentscale(uint8_t(instrument), uint8_t(velocity), 0.25);
    } else if (instrument >= 130 && instrument <= 255) {
        Tstavegroup group;
        getoverlaygroup(score, instrument, group);
        hearoverlaygroup(group, velocity, 60, 0.25);
    }
}

std::function<int(QDialog &)> framedialogrunner;

int runframedialog(QDialog &dialog) { return framedialogrunner ? framedialogrunner(dialog) : dialog.exec(); }

bool chooseinstrument(Tscore &score, uint16_t cursorstave, uint8_t &instrument)
{
    TInstrumentForm d(score, cursorstave, QApplication::activeWindow());
    d.setinstrument(instrument);
    d.favourites = favouriteinstruments;
    const int result = runframedialog(d);
    // Copied back before the result is tested, so changes to the favourites are kept even when the
    // choice is abandoned.
    favouriteinstruments = d.favourites;
    if (result != QDialog::Accepted) return false;
    instrument = d.choseninstrument;
    return true;
}

} // namespace sv
