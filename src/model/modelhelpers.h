// Small jobs of the score model for the window, the dialogs and the tools:
// proximity tests and clamps used while dragging, moving an object, a few
// byte and list utilities.
#pragma once

#include "model/common.h"

#include <QPoint>

#include <cstdint>
#include <string>

namespace sv {

struct Tlinedata;
struct Tscore;
struct Tsession;
class Tpagedata; // services/pagedata.h

// Full name of the last stave copy saved by savestavetotempfile.
extern std::string stavecopyfilename;

// Switches the score window's edit mode, unless an insertion is pending.
void requestmode(const Tsession &session, int mode);
void showerrorpair(const std::string &a, const std::string &b);
void showerrorresource(int n);
void markactivewindowmodified(bool modified);
// Copies stave s (the old form: the current stave) into a new temporary
// file; its name goes to stavecopyfilename.
void savestavetotempfile(const Tscore &score, uint16_t s);
// Page size and unprintable margins of the printer, in the orientation the
// record asks for; returns the orientation.
uint8_t pagesetupfromprinter(Tpagedata &pagedata, Tpagesetup &record);
// Asks users from level 2 up for a new stave size; the size itself when
// they are not asked or cancel.
double askstavesize(double size);

// A point packed as two 16-bit values.
struct Tsmallpoint {
    int16_t x;
    int16_t y;
};

bool nearpoint(QPoint a, QPoint b);
bool nearanypoint(QPoint a, int n, const QPoint *points);
bool nearsmallpoint(Tsmallpoint a, Tsmallpoint b);
// With onaxis the point moves onto the nearer of the two axes through r;
// without it onto the horizontal through r.
void snaptoaxis(int32_t &x, int32_t &y, QPoint r, bool onaxis);
double pointdistance(QPoint a, QPoint b);

// Moves the object; y only for the kinds whose y is not tied to the stave.
void moveobjectto(Tobjectrecord &o, int32_t x, int32_t y);
// Sets the first payload byte (a note's duration) of every member.
void setpayloadbyteforset(Tscore &score, uint16_t s, const Tobjectset &set, uint8_t value);

// Note-entry code 0..7 split into a stem value and an odd flag.
void splitentrycode(uint8_t code, uint8_t &stem, bool &odd);
void nextcyclevalue(uint8_t &v);   // 0..5 round again
void togglebyte(uint8_t &v);       // 0 becomes 1, anything else 0
uint8_t clampbyte(uint8_t &v, uint8_t lo, uint8_t hi);
int32_t clampinteger(int32_t &v, int32_t lo, int32_t hi);
void sortwords(uint16_t *words, int count);
// A line of type 6 keeps its point list in ascending order.
void sortlinepoints(Tlinedata &line);

// No insertion pending and no stave copy named.
void resetmodelhelpers(Tsession &session);

void addsingle(float &v, float d);
void subtractsingle(float &v, float d);
void addintsingle(float &v, int32_t d);
void subtractintsingle(float &v, int32_t d);

} // namespace sv
