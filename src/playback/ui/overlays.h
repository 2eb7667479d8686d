// The sound-overlay editor: one group of up to five General MIDI sounds,
// each with its own pitch offset and volume, that sound together.
#pragma once

#include "services/ui/dialogkit.h"

#include <array>
#include <cstdint>
#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QSpinBox;

namespace sv {

struct Tscore;

class Toverlays : public TKitDialog {
    Q_OBJECT
public:
    // Names the groups of the score; Hear starts from the clef of the
    // cursor stave.
    Toverlays(const Tscore &score, uint16_t cursorstave, QWidget *parent = nullptr);

    void setname(const std::string &name);
    std::string name() const;
    void setnumber(int number);
    int number() const;
    // Members 1..5.
    void setinstrument(int k, int instrument);
    int instrument(int k) const;
    void setpitch(int k, int offset);
    int pitch(int k) const;
    void setvolume(int k, int volume);
    int volume(int k) const;

    // The closing checks; false keeps the dialog open. `asifcancelled` is
    // set when the group has nothing to sound and is not to be stored.
    bool closecheck(bool &asifcancelled);
    void select(int k);
    void removemember(int k);
    void choosefamily(int family);
    void chooseinstrument(int item);
    void setnaming(int style);
    // The base note "Hear" sounds from: the first clef of stave s.
    static int hearbasenote(const Tscore &score, uint16_t s);

    QLineEdit *edName = nullptr;
    QSpinBox *seNumber = nullptr;
    QGroupBox *gbSelection = nullptr;
    QListWidget *lbFamilies = nullptr, *lbInstruments = nullptr;
    QButtonGroup *rgNaming = nullptr;

    struct Member {
        QSpinBox *instrument = nullptr;
        QLineEdit *name = nullptr;
        QSlider *volume = nullptr;
        QLabel *percent = nullptr;
        QListWidget *pitch = nullptr;
    };
    std::array<Member, 6> members{};  // 1..5

    void done(int result) override;

private:
    const Tscore &score_;
    uint16_t cursorstave_;
    int choosing_ = 0;
    int family_ = -1;
};

// Offsets of the thirteen pitch rows, highest first.
extern const std::array<int, 13> overlayoffsets;

} // namespace sv
