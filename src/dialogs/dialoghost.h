// What dialogs need of the windows that open them, without knowing those
// windows: the score window shows their sub-dialogs and sounds their
// choices; dialogs that no score window opens run through one runner that
// tests can answer.
#pragma once

#include <cstdint>
#include <functional>

class QDialog;

namespace sv {

struct Tscore;

// The score window as its dialogs see it.
class Tdialoghost {
public:
    // Modal, coloured and centred the window's way; the result as mr*.
    virtual int showdialog(QDialog &dialog) = 0;
    // Sounds through the window's feedback output.
    virtual int playnote(uint8_t key, uint8_t velocity) = 0;
    virtual int playinstrumentscale(uint8_t program, uint8_t velocity, double seconds) = 0;
    virtual int playinstrumentrange(uint8_t program, int lowest, int highest, uint8_t velocity, double seconds) = 0;

protected:
    ~Tdialoghost() = default;
};

// The open score window, or nullptr; the window installs the lookup.
Tdialoghost *scorehost();
void installscorehost(std::function<Tdialoghost *()> lookup);

// An instrument's scale on the open score window, or the arpeggio of a
// group of the score; nothing for no instrument or silence.
void hearinstrument(const Tscore &score, int instrument, int velocity);

// Runs the modal dialogs that no score window opens (the frame's, and those
// they open in turn); tests answer without showing.
extern std::function<int(QDialog &)> framedialogrunner;
int runframedialog(QDialog &dialog);

// The instrument chooser, shown modally with the program's favourites;
// false when abandoned. Groups it defines go into the score; a group is
// heard from the clef of the cursor stave.
bool chooseinstrument(Tscore &score, uint16_t cursorstave, uint8_t &instrument);

} // namespace sv
