// The editing session: where the cursor stands, what is selected and in
// focus, what is being inserted, the edit mode and the tools' state. It
// belongs to the score window (window/mdichild.h), which hands it down.
#pragma once

#include "model/common.h"
#include "services/scorefont.h"

#include <QPoint>

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace sv {

// The drawing tools' state; model/toolstate.h says what each part is.
struct Ttoolstate {
    int32_t lastmousex = 0, lastmousey = 0;
    bool rubberbanding = false;
    QPoint dragorigin, dragpoint;
    QPoint crosshairpoint;
    std::bitset<256> newlineset;
    int32_t curvepointcount = 0;
    uint8_t chosensymbol = 0;
    bool curvedashed = false;
    std::string typedtext;
    int32_t typedtextwidth = 0;
    QPoint textposition;
    uint8_t textflags = 0;
    std::bitset<256> textobjectset;
    QPoint tetherpoint;
    Tscorefont lyricfont, chordfont;
    bool drawingenabled = true;
};

// What the last hit test found; model/pointerstate.h says what each part is.
struct Tpointerstate {
    uint8_t hitpart = 5;
    uint8_t hitpedalpoint = 0;
    int32_t hitlineoffset = 0;
    bool blockhasfreeobjects = false;
};

// The block being defined or dragged, one at a time: its corners on the
// page and its staves, and the corners of its dragged outline and the
// staves that outline lands on.
struct Tblockstate {
    QPoint start, end, dragstart, dragend;
    uint16_t firststave = 0, laststave = 0, targetfirststave = 0, targetlaststave = 0;
};

struct Tsession {
    // The cursor: its stave and its x.
    uint16_t currentstave = 0;
    int32_t cursorx = 0;
    // Entries 1..selectioncount are in use; entry 0 is never used.
    std::vector<Tselectionentry> selection;
    int32_t selectioncount = 0;
    int32_t focusstave = 0;
    int32_t focusobject = -1;    // -1 none
    // The focus object is open for editing: the pointer found it, and the
    // edit keys act on it.
    bool focusopen = false;
    // An insertion is pending, and the object a following insertion copies
    // its settings from. The pending object lives here only: the score
    // receives it when the insertion is completed. A pending note may unbeam
    // the chord it joins.
    bool inserting = false;
    Tobjectrecord inserttemplate{};
    bool pendingunbeam = false;
    // The window's edit mode, and the mode before the last real change.
    uint8_t editmode = 0;
    uint8_t previouseditmode = 0;
    // While set, neaten passes a system without barlines over without the
    // error box: the tidy-up an import queues leaves such a line as it was
    // converted.
    bool neatenquietly = false;
    Ttoolstate tools;
    Tpointerstate pointer;
    Tblockstate block;
    // Index in the cursor stave of the object dragged in the Edit mode.
    int editobject = 0;
};

} // namespace sv
