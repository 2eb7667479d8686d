// The preview of mode 19: reduced images of a pair of facing pages (or the
// only page) below a small panel with its outline and margin choices, the
// Previous and Next buttons, the page label and Close.
#pragma once

#include <cstdint>
#include <string>

class QLabel;
class QWidget;

namespace sv {

class TMDIChild;
struct Tscore;

struct Tpreviewstate {
    // The page on the left; 0 leaves the left side empty.
    int32_t page = 0;
    bool twopages = false;
};
extern Tpreviewstate previewstate;

void showpreview(TMDIChild &w, int32_t page);
void steppreview(TMDIChild &w, int32_t delta);
void closepreview(TMDIChild &w);
void drawpreviewmargins(TMDIChild &w, bool show);
std::string previewpagelabel(const Tscore &score, int32_t page, bool twopages);

// The preview's widgets, made on first use as children of the window.
QWidget *previewpanel(TMDIChild &w);
QLabel *previewimage(TMDIChild &w, bool right);
QWidget *previewcontrol(TMDIChild &w, const char *name);

} // namespace sv
