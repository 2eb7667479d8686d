// Fonts described and measured, the screen's colour depth and display
// text, the printer's duplex and plain-text printing, keyboard and mouse
// state, and waits that keep the user interface alive.
#pragma once

#include "platform/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

class QRect;

namespace sv {

// Fonts (style bits fsBold, fsItalic, fsUnderline, fsStrikeOut)
std::string fontstyleletters(int style);
int fontstylefromletters(const std::string &letters);
std::string fontstylenames(int style);
std::string fontshortdescription(const Font &font);
std::string fontdescription(const Font &font, bool oneline);
std::string charsetname(int charset);
bool samefont(const Font &a, const Font &b);
void assignfont(Font &font, const std::string &name, int style, int size);
int textwidthinfont(const std::string &text, const Font &font);
void textextentinfont(const std::string &text, const Font &font, double heightfactor, int &width, int &height);
// Drawn with its top-left at (x, y), turned anticlockwise by the angle in degrees.
void textoutangled(Canvas &canvas, int x, int y, const std::string &text, const std::string &fontname, int size,
                   int style, double angle);
// Word-wrapped and centred across, then centred down the rectangle.
void drawtextvcentred(Canvas &canvas, const QRect &rect, const std::string &text);
std::string colourname(uint32_t colour);

// Screen
int screencolourbits();
// spelling 0 "colors", 1 "colours"
std::string colourdepthname(int bits, int spelling);
std::string displaydescription();
// The display text from its parts.
std::string displaytext(int monitors, int width, int height, int bits);

// Printer
bool noprinter();
void resetprinter();
bool printercanduplex(const std::string &name);
bool setprinterduplex(int mode);
// Prints the title in bold and the lines in the font's face at 12 points
// on the current printer; raises Einouterror when it cannot be opened.
int printtextlist(const std::string &title, const std::vector<std::string> &lines, const Font &font);

// Input and waiting (virtual key codes as the classic ones: 1 left button,
// 2 right, 4 middle, 16 Shift, 17 Ctrl, 18 Alt, "A".."Z", "0".."9" ...).
// Other keys than the modifiers count as held from the moment the program
// saw them go down until it saw them come up.
bool mousebuttondown(int button);
bool ctrldown();
bool altdown();
bool shiftdown();
bool keydown(int virtualkey);
void flushkeyboard();
void waitseconds(double seconds);
// The line holding the caret in lines joined by CR LF: its index and start
// offset, or -1 when no line holds it.
int memolineat(const std::vector<std::string> &lines, int caret, int &start);

} // namespace sv
