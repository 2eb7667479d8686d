#include "model/toolstate.h"

namespace sv {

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
uint8_t linewidth = 1;
uint8_t curvedepth = 2;
bool fastcpu = false;
bool drawingenabled = true;
Tscorefont lyricfont, chordfont;

void resettoolstate()
{
    lastmousex = lastmousey = 0;
    rubberbanding = false;
    dragorigin = dragpoint = crosshairpoint = QPoint();
    newlineset.reset();
    curvepointcount = 0;
    chosensymbol = 0;
    curvedashed = false;
    typedtext.clear();
    typedtextwidth = 0;
    textposition = tetherpoint = QPoint();
    textflags = 0;
    textobjectset.reset();
    linewidth = 1;
    curvedepth = 2;
    fastcpu = false;
    drawingenabled = true;
    lyricfont = chordfont = Tscorefont{};
}

} // namespace sv
