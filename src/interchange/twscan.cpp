/*
 * Drives a scanner through SANE and turns one scan into a QImage. The manager and the source are
 * opened on demand: opensource first calls openmanager, then opens the remembered source name, or
 * the first device found when there is none. acquire looks the source's options up by name, goes
 * on when one is missing, starts the scan, reads raw bytes up to the end of file and copies them
 * row by row into the picture. The open handle, source name, pixel type and resolution are kept
 * between calls.
 */
#include "interchange/twscan.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>

#include <cmath>
#include <cstring>

namespace sv {

namespace {

SANE_Handle handleof(void *h)
{
    return static_cast<SANE_Handle>(h);
}

// The largest picture taken: beyond it the source is treated as broken.
constexpr qsizetype largestpicture = qsizetype(512) << 20;

} // namespace

TTWSCAN::TTWSCAN() = default;

TTWSCAN::~TTWSCAN()
{
    closetwain();
}

// Initialises SANE once; a failure leaves manager_ false, so the next call tries again.
bool TTWSCAN::openmanager()
{
    if (manager_) return true;
    SANE_Int version = 0;
    manager_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return manager_;
}

bool TTWSCAN::isavailable()
{
    if (!openmanager()) return false;
    const SANE_Device **list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return false;
    return list[0] != nullptr;
}

// SANE owns the device list and may replace it at the next query, so the names are copied out. The
// name stands before the tab because selectsource wants it alone: for "dev0\tMaker Model" pass
// "dev0".
std::vector<std::string> TTWSCAN::sources()
{
    std::vector<std::string> names;
    const SANE_Device **list = nullptr;
    if (!openmanager() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
    for (int i = 0; list[i]; ++i)
        names.push_back(std::string(list[i]->name) + "\t" + (list[i]->vendor ? list[i]->vendor : "") + " " +
                        (list[i]->model ? list[i]->model : ""));
    return names;
}

// The old handle is closed first, since opensource returns at once while a handle is open and
// would keep the old device. An empty name selects the first device found.
bool TTWSCAN::selectsource(const std::string &name)
{
    if (handle_) sane_close(handleof(handle_));
    handle_ = nullptr;
    source_ = name;
    lastresult = opensource() ? 1 : 0;
    return lastresult == 1;
}

bool TTWSCAN::opensource()
{
    if (handle_) return true;
    if (!openmanager()) {
        error = -1;
        return false;
    }
    if (source_.empty()) {
        // The found name is stored, so currentsource reports it and a reopening asks for the same
        // device.
        const SANE_Device **list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list && list[0]) source_ = list[0]->name;
    }
    SANE_Handle h = nullptr;
    if (source_.empty() || sane_open(source_.c_str(), &h) != SANE_STATUS_GOOD) {
        error = -2;
        return false;
    }
    handle_ = h;
    return true;
}

// The source must be closed before sane_exit, after which no handle may be used. Both members are
// reset, so a second call, such as the destructor's, does nothing and a later opensource starts
// afresh.
void TTWSCAN::closetwain()
{
    if (handle_) sane_close(handleof(handle_));
    handle_ = nullptr;
    if (manager_) sane_exit();
    manager_ = false;
}

// Option 0 holds the number of options, so the search starts at 1 and ends at the null descriptor
// past the last one. An inactive or read-only option counts as missing. The index is looked up
// each time, since setting one option can switch others on or off.
int TTWSCAN::findoption(const char *name) const
{
    if (!handle_) return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleof(handle_), i);
        if (!d) return -1;
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
            SANE_OPTION_IS_SETTABLE(d->cap))
            return i;
    }
}

// SANE_FIX keeps 16 fraction bits, so 300 goes out as 19660800, while an integer option gets 300
// itself. The range limits are in the same form as the option's value, so clamping comes after the
// conversion: 1200 asked of a source that ends at 600 becomes 600.
bool TTWSCAN::setoption(const char *name, double value)
{
    const int i = findoption(name);
    if (i < 0) return false;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleof(handle_), i);
    SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
    if (d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_INT) return false;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        word = std::max(word, d->constraint.range->min);
        word = std::min(word, d->constraint.range->max);
    }
    SANE_Int info = 0;
    return sane_control_option(handleof(handle_), i, SANE_ACTION_SET_VALUE, &word, &info) == SANE_STATUS_GOOD;
}

bool TTWSCAN::hasstring(const char *name, const std::string &value) const
{
    const int i = findoption(name);
    if (i < 0) return false;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleof(handle_), i);
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
    for (const SANE_String_Const *s = d->constraint.string_list; s && *s; ++s)
        if (value == *s) return true;
    return false;
}

bool TTWSCAN::setoption(const char *name, const std::string &value)
{
    const int i = findoption(name);
    if (i < 0) return false;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleof(handle_), i);
    if (d->type != SANE_TYPE_STRING) return false;
    // The source may write the value it really took back into this buffer, so it is at least
    // d->size bytes long, and always has room for the closing zero. "Gray" with a size of 10 gets
    // 10 bytes, the last six of them zero.
    QByteArray buffer(qsizetype(std::max<SANE_Int>(d->size, SANE_Int(value.size()) + 1)), '\0');
    std::memcpy(buffer.data(), value.c_str(), value.size());
    SANE_Int info = 0;
    return sane_control_option(handleof(handle_), i, SANE_ACTION_SET_VALUE, buffer.data(), &info) ==
           SANE_STATUS_GOOD;
}

// Asks the source for its current value; when it has no such option or the query fails, the answer
// is dpi_ instead.
double TTWSCAN::resolution()
{
    if (!opensource()) {
        if (error == -1) lastresult = 0;
        return 0;
    }
    const int i = findoption(SANE_NAME_SCAN_RESOLUTION);
    if (i < 0) return dpi_;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleof(handle_), i);
    SANE_Word word = 0;
    if (sane_control_option(handleof(handle_), i, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return dpi_;
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

// dpi_ is kept even when the source refuses it, and acquire sends it again before each scan. When
// no source opens, dpi_ stays as it was and -4 replaces the code from opensource.
void TTWSCAN::setresolution(double dpi)
{
    if (!opensource()) {
        error = -4;
        return;
    }
    dpi_ = dpi;
    lastresult = setoption(SANE_NAME_SCAN_RESOLUTION, dpi) ? 1 : 0;
    error = ~lastresult;
}

// Only remembered here; acquire sends it to the source.
void TTWSCAN::setpalettetype(int type)
{
    pixeltype_ = type;
}

QImage TTWSCAN::acquire()
{
    error = 0;
    lastmessage.clear();
    if (!opensource()) {
        error = -5;
        return {};
    }
    // Black and white through the source's line-art mode, or grey at one
    // bit where it has none.
    if (pixeltype_ == twpixelcolour) {
        // The mode goes before the depth, because a source can make other options active or
        // inactive according to it. Results are ignored: the format check after sane_start decides
        // whether the picture can be used.
        setoption(SANE_NAME_SCAN_MODE, std::string(SANE_VALUE_SCAN_MODE_COLOR));
        setoption(SANE_NAME_BIT_DEPTH, 8.0);
    } else if (pixeltype_ == twpixelgrey) {
        setoption(SANE_NAME_SCAN_MODE, std::string(SANE_VALUE_SCAN_MODE_GRAY));
        setoption(SANE_NAME_BIT_DEPTH, 8.0);
    } else if (hasstring(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART)) {
        setoption(SANE_NAME_SCAN_MODE, std::string(SANE_VALUE_SCAN_MODE_LINEART));
    } else {
        setoption(SANE_NAME_SCAN_MODE, std::string(SANE_VALUE_SCAN_MODE_GRAY));
        setoption(SANE_NAME_BIT_DEPTH, 1.0);
    }
    setoption(SANE_NAME_SCAN_RESOLUTION, dpi_);

    SANE_Handle h = handleof(handle_);
    SANE_Status status = sane_start(h);
    SANE_Parameters p{};
    // SANE guarantees exact parameters only once the scan has started; before that they are an
    // estimate.
    if (status == SANE_STATUS_GOOD) status = sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD || p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
        (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) ||
        (p.format == SANE_FRAME_RGB && p.depth != 8) || (p.depth != 1 && p.depth != 8)) {
        lastmessage = status != SANE_STATUS_GOOD ? sane_strstatus(status) : "unsupported picture format";
        sane_cancel(h);
        error = -5;
        return {};
    }
    QByteArray data;
    std::vector<SANE_Byte> buffer(65536);
    // The height in the parameters is not used, since a source may not know it in advance; the
    // rows are counted from the data afterwards.
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &got);
        if (status == SANE_STATUS_EOF) break;
        // Tested before appending, so data never grows beyond largestpicture, 536870912 bytes.
        if (status != SANE_STATUS_GOOD || data.size() + got > largestpicture) {
            lastmessage = status != SANE_STATUS_GOOD ? sane_strstatus(status) : "picture too large";
            sane_cancel(h);
            error = -5;
            return {};
        }
        data.append(reinterpret_cast<const char *>(buffer.data()), got);
    }
    // Needed after a normal end of file too, so that the next sane_start begins a new scan; the
    // source itself stays open.
    sane_cancel(h);
    const int width = p.pixels_per_line;
    // An unfinished last row is dropped: 1000 bytes at 300 a row make 3 rows.
    const int height = int(data.size() / p.bytes_per_line);
    if (height <= 0) {
        lastmessage = "no picture";
        error = -5;
        return {};
    }
    QImage picture;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    if (p.depth == 1) {
        // SANE gives 1 for black; the program's one-bit pictures hold black
        // as colour 0.
        picture = QImage(width, height, QImage::Format_Mono);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        const int rowbytes = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            uchar *line = picture.scanLine(y);
            // Only bytes that hold pixels are copied: 17 pixels take 3 bytes, even if SANE's row
            // is longer. Inverting turns 0xF0, four black pixels and four white, into 0x0F.
            for (int b = 0; b < rowbytes; ++b) line[b] = uchar(~bytes[qsizetype(y) * p.bytes_per_line + b]);
        }
    } else if (p.format == SANE_FRAME_GRAY) {
        picture = QImage(width, height, QImage::Format_Grayscale8);
        // Rows go one by one because the two sides pad differently: QImage aligns each row to 4
        // bytes, SANE's rows lie bytes_per_line apart.
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.scanLine(y), bytes + qsizetype(y) * p.bytes_per_line, size_t(width));
    } else {
        picture = QImage(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.scanLine(y), bytes + qsizetype(y) * p.bytes_per_line, size_t(width) * 3);
    }
    return picture;
}

} // namespace sv
