// What the layout tools ask of the score window: diagnostic marks on the
// page image while the debug letter "H" is on, and a redraw of the page it
// shows. Layout cannot reach the window or the drawing layer, so the score
// window installs its implementation here; without one nothing is drawn.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

class Tlayouthooks {
public:
    virtual ~Tlayouthooks() = default;
    // A straight line of the given thickness in page units and colour
    // (0x00BBGGRR) on the page image.
    virtual void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness, uint32_t colour) {}
    // Redraws the page the window shows and shows the edit cursor.
    virtual void redrawshownpage() {}
    // Puts the mouse pointer at a page point.
    virtual void movemouseto(int32_t x, int32_t y) {}
    // A left click on the page image at (x, y), then the window's neaten
    // command with extent choice 0..3, right-justified, on the document
    // and session given. Without a window the stave nearest the point on the
    // page shown becomes the session's cursor stave and its extent is
    // neatened.
    virtual void neatennotes(Tdocument &doc, Tsession &session, int32_t x, int32_t y, int choice);
};

// The installed hooks (never null); nullptr restores the silent ones.
// Moves the cursor to the stave nearest (x, y) on the shown page, then
// neatens the extent choice names around it.
void neatennotesat(Tdocument &doc, Tsession &session, uint16_t &cursorstave, int32_t &cursor, int32_t x, int32_t y, int choice);

Tlayouthooks &layouthooks();
void installlayouthooks(Tlayouthooks *hooks);

// Debug letter "H": the layout tools mark and log what they do.
bool layoutdebugging();

} // namespace sv
