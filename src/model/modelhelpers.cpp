/*
 * Gathers small, mostly independent operations that the user interface needs on the score model.
 * Some pass requests and messages on to the interface hooks, some read the printer's page or write
 * a stave to a temporary file, and the rest do arithmetic on points, bytes and lists. The state
 * they touch is the session's insertion fields and the name of the last stave copy. Many of the
 * value helpers change their argument in place.
 */
#include "model/modelhelpers.h"

#include "model/score.h"
#include "model/session.h"

#include "services/files.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/strings.h"

#include "services/uihooks.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace sv {

std::string stavecopyfilename;

void resetmodelhelpers(Tsession &session)
{
    session.inserting = false;
    session.pendingunbeam = false;
    initobjectrecord(session.inserttemplate);
    stavecopyfilename.clear();
}

void requestmode(const Tsession &session, int mode)
{
    // A pending insertion keeps its mode: the user gets a message and the hook is not called.
    if (session.inserting) {
        showmessageonce(924, 3, false);
        return;
    }
    uihooks().setmode(mode);
}

void showerrorpair(const std::string &a, const std::string &b)
{
    showmessagebox("Error", a + "\r\r" + b + "\r", mterror, mbok);
}

void showerrorresource(int n) { showerrorpair(loadstr(n), loadstr(n + 1)); }

void markactivewindowmodified(bool modified)
{
    if (uihooks().hasscorewindow()) uihooks().setmodified(modified);
}

void savestavetotempfile(const Tscore &score, uint16_t s)
{
    // For a missing stave nothing is written and stavecopyfilename keeps its former value.
    if (!isstave(score, s)) return;
    const std::string name = createtempfile("SV8");
    std::FILE *f = name.empty() ? nullptr : std::fopen(name.c_str(), "wb");
    if (!f) throw Einouterror("Cannot write the stave copy " + name);
    const auto image = std::make_unique<Tstaveimage>();
    staveimage(*score.staves[s], *image);
    const bool written = std::fwrite(image.get(), sizeof(Tstaveimage), 1, f) == 1;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here even
    // after a successful fwrite.
    const bool closed = std::fclose(f) == 0;
    // The name is stored before the check, so it is known even when the exception leaves a partial
    // file behind.
    stavecopyfilename = name;
    if (!written || !closed) throw Einouterror("Cannot write the stave copy " + name);
}

uint8_t pagesetupfromprinter(Tpagedata &pagedata, Tpagesetup &record)
{
    // The orientation has to be set before the measures are taken, since width, height and margins
    // are wanted for that orientation. It is read back at the end, so the record holds what the
    // page data reports.
    pagedata.setlandscape(record.orientation == 1 ? 1 : 0);
    auto inches = [&](uint8_t selector) { return pagedata.pagemeasure(selector, 1); };
    record.width = inches(0);
    record.height = inches(1);
    record.topm = inches(2);
    record.botm = inches(5);
    record.rightm = inches(4);
    record.leftm = inches(3);
    record.gutm = 0;
    record.headm = 0;
    record.footm = 0;
    record.orientation = pagedata.landscape() ? 1 : 0;
    return record.orientation;
}

double askstavesize(double size)
{
    if (userlevel < 2) return size;
    double chosen = size;
    // The hook works on a copy; whatever it left there is dropped when it returns false.
    return uihooks().askstavesize(chosen) ? chosen : size;
}

bool nearpoint(QPoint a, QPoint b)
{
    // Subtracting in 64 bits keeps two far apart coordinates from overflowing.
    const int64_t dx = std::llabs(int64_t(a.x()) - b.x());
    const int64_t dy = std::llabs(int64_t(a.y()) - b.y());
    return dx < 2 || (dx < 4 && dy < 4);
}

bool nearanypoint(QPoint a, int n, const QPoint *points)
{
    for (int i = 0; i < n; ++i)
        if (nearpoint(a, points[i])) return true;
    return false;
}

bool nearsmallpoint(Tsmallpoint a, Tsmallpoint b)
{
    return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2;
}

void snaptoaxis(int32_t &x, int32_t &y, QPoint r, bool onaxis)
{
    // With r at 100, 100 the point 103, 120 is 3 away from the vertical and 20 from the
    // horizontal, so x becomes 100 and y stays. At equal distances the horizontal wins.
    if (onaxis && std::llabs(int64_t(x) - r.x()) < std::llabs(int64_t(r.y()) - y)) x = r.x();
    else y = r.y();
}

double pointdistance(QPoint a, QPoint b)
{
    return std::hypot(double(a.x()) - b.x(), double(a.y()) - b.y());
}

void moveobjectto(Tobjectrecord &o, int32_t x, int32_t y)
{
    o.x = int16_t(x);
    if (placedbypoint(o.typ)) o.y = y;
}

void setpayloadbyteforset(Tscore &score, uint16_t s, const Tobjectset &set, uint8_t value)
{
    if (s > score.stavecount || !score.staves[s]) return;
    for (int i = 0; i < objectslots; ++i)
        if (set.test(i)) score.staves[s]->objects[i].payload[0] = value;
}

void splitentrycode(uint8_t code, uint8_t &stem, bool &odd)
{
    // Code 5 halves to 2, which picks stem 3, and its low bit sets odd. The mask keeps codes above
    // 7 inside the table.
    static const uint8_t stems[4] = {2, 0, 3, 1};
    stem = stems[(code / 2) & 3];
    odd = code & 1;
}

void nextcyclevalue(uint8_t &v) { v = v >= 5 ? 0 : uint8_t(v + 1); }

void togglebyte(uint8_t &v) { v = v == 0 ? 1 : 0; }

uint8_t clampbyte(uint8_t &v, uint8_t lo, uint8_t hi)
{
    // The upper limit is applied last, so it wins should lo exceed hi.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

int32_t clampinteger(int32_t &v, int32_t lo, int32_t hi)
{
    clampint(lo, v, hi);
    return v;
}

void sortwords(uint16_t *words, int count)
{
    // Each pass carries the largest remaining word to the end, so the next one can stop a place
    // earlier. Counts of 0 and 1 do nothing.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j + 1 < count - i; ++j)
            if (words[j] > words[j + 1]) std::swap(words[j], words[j + 1]);
}

void sortlinepoints(Tlinedata &line)
{
    if (line.ltyp != 6) return;
    // The stored count is limited to the array's size, so a record with too large a count cannot
    // send the sort past its end.
    const int count = std::min<int>(line.count, int(line.pedpts.size()));
    if (count > 1) sortwords(line.pedpts.begin(), count);
}

void addsingle(float &v, float d) { v += d; }
void subtractsingle(float &v, float d) { v -= d; }
void addintsingle(float &v, int32_t d) { v += float(d); }
void subtractintsingle(float &v, int32_t d) { v -= float(d); }

} // namespace sv
