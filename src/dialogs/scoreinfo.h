// The score information window: a read-only report on a score in five
// tabs, with one change allowed (a font redefined), which the window
// applies to the score once it is closed.
#pragma once

#include "services/scorefont.h"
#include "services/ui/dialogkit.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace sv {

struct Tdocument;
struct Tscore;

// What the Document and Fonts tabs show.
struct Tscorestatistics {
    std::bitset<256> fonts;               // 0 and 1 always
    std::array<uint16_t, 256> usage{};    // head texts per font
    int64_t objects = 0, notes = 0;
    int32_t maxobjects = 0, maxnotes = 0; // and the lowest stave holding each
    uint16_t maxobjectsstave = 0, maxnotesstave = 0;
    int32_t stavespersystem = 1;
    int32_t maxstavesonpage = 1, maxsystemsonpage = 1;
    uint16_t stavesonpage = 1, systemsonpage = 1; // the page of each maximum
    int64_t estimate = 0;                 // bytes
    int64_t kilobytes() const { return estimate / 1024 + 1; }
};
Tscorestatistics scorestatistics(const Tscore &score);
// One line of the Fonts tab for font number; plain leaves out the character
// set and the bar number note, as the list rebuilt after a change does.
std::string fontline(const Tscorefont &font, int number, uint16_t usage, bool plain);

class TInfoForm : public TKitDialog {
    Q_OBJECT
public:
    // The document's score and the file it lives in.
    explicit TInfoForm(const Tdocument &doc, QWidget *parent = nullptr);

    // Fills every tab from the score; also when the window is shown.
    void activate();
    // Redefines the font on the caret's line of the fonts list.
    void changefont();
    bool fontschanged = false;
    // The score's fonts with the changes made.
    const std::array<Tscorefont, 256> &fonts() const { return fonts_; }
    // Runs the Change font dialog (replaceable by tests): its result.
    std::function<int(QDialog &)> runchange;
    // Marks the score modified; set by the score window.
    std::function<void()> setmodified;

    QTabWidget *tabs = nullptr;
    QLabel *labfilename = nullptr, *LabUserNum = nullptr, *labProgver = nullptr, *LabFileVer = nullptr,
           *labdatestamp = nullptr, *labNstaves = nullptr, *labNsystems = nullptr, *labNPages = nullptr,
           *labheadfoot = nullptr, *LabNnotes = nullptr, *labNobjects = nullptr, *labNfonts = nullptr,
           *labfilesize2 = nullptr, *labmaxstaves = nullptr, *labmaxstavesonpage = nullptr,
           *labstaveonpage = nullptr, *Labmaxsystems = nullptr, *labmaxsysonpage = nullptr,
           *Labmaxobjects = nullptr, *labonstave = nullptr, *Labmaxnotes = nullptr, *labmaxnotesonstave = nullptr,
           *labdiskfree = nullptr, *LABondrive = nullptr, *labspacing = nullptr, *labpulse = nullptr,
           *Labprintname = nullptr, *labresolution = nullptr, *LabPght = nullptr, *LabPgWid = nullptr,
           *LabTM = nullptr, *LABBM = nullptr, *LabLM = nullptr, *LabRM = nullptr, *LabUnitsare = nullptr;
    QPlainTextEdit *memofont = nullptr;
    QPushButton *sbchange = nullptr, *OKBtn = nullptr, *bbwhat = nullptr;
    // Page size tab: name, inches, millimetres per row.
    std::vector<std::array<QLabel *, 3>> pagerows;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Tdocument &doc_;
    const Tscore &score_;
    std::array<Tscorefont, 256> fonts_{};
    Tscorestatistics stats_;
};

} // namespace sv
