/*
 * Picks a black-and-white cut-off for a picture and applies it, chooses a starting folder, fills a
 * favourite-font slot, and converts a percussion map to text and back. The cut-off is found by
 * scoring sample rows and columns and is only returned; applying it is a separate call that
 * changes the picture in place. The folder and font functions work on the shared program state,
 * and the two map conversions must agree on one number layout.
 */
#include "operations/pictureservices.h"

#include "platform/shell.h"
#include "services/files.h"
#include "services/programstate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sv {

namespace {

// Scores one threshold along one line of pixels: single dark pixels are
// speckle, runs of 3 to 10 look like lines and stems.
int32_t runscore(const uint8_t *pixels, int count, int threshold)
{
    // Runs of 2, or of more than 10, count nothing: dark runs of 1, 4 and 12 pixels give -2 + 1 +
    // 0 = -1.
    int32_t score = 0;
    int i = 0;
    while (i < count) {
        while (i < count && pixels[i] > threshold) ++i;
        int run = 0;
        while (i < count && pixels[i] <= threshold) {
            ++run;
            ++i;
        }
        if (run == 1) score -= 2;
        else if (run >= 3 && run <= 10) score += 1;
    }
    return score;
}

std::string uppercased(std::string s)
{
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int32_t monochromethreshold(const QImage &picture)
{
    const int w = picture.width(), h = picture.height();
    if (w < 500 || h < 500) return 128;
    const QImage grey =
        picture.format() == QImage::Format_Grayscale8 ? picture : picture.convertToFormat(QImage::Format_Grayscale8);
    // The edges are left out of the scoring: a width of 500 skips 125 on each side and samples
    // 250, a width of 2000 skips 200 and samples 1600.
    const int mx = std::min(w / 4, 200), my = std::min(h / 4, 200);
    const int columns = w - 2 * mx, rows = h - 2 * my;
    // Columns are read through a copy so that both directions step by one.
    std::vector<uint8_t> column(size_t(std::max(rows, 0)));
    // Index 8, a threshold of 160, stands when no candidate scores above 0. From index 14 the
    // threshold exceeds 255, so each line is one long dark run scoring 0 and cannot win.
    int32_t best = 8, bestscore = 0;
    for (int t = 0; t <= 15; ++t) {
        const int threshold = 16 * t + 32;
        int32_t score = 0;
        for (int x = mx; x < w - mx; x += 10) {
            for (int y = my; y < h - my; ++y) column[size_t(y - my)] = grey.constScanLine(y)[x];
            score += runscore(column.data(), rows, threshold);
        }
        for (int y = my; y < h - my; y += 10) score += runscore(grey.constScanLine(y) + mx, columns, threshold);
        // The strict comparison keeps the lowest threshold among equal scores.
        if (score > bestscore) {
            bestscore = score;
            best = t;
        }
    }
    return 16 * best + 32;
}

void thresholdbitmap(QImage &picture, int32_t threshold)
{
    if (picture.format() != QImage::Format_Grayscale8) picture = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        // scanLine detaches shared pixel data, so other copies of the image keep their grey
        // levels.
        uint8_t *row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) row[x] = row[x] < threshold ? 0 : 255;
    }
}

std::string userfolderpath(int kind)
{
    // Pointers, not copies, so that a static table still gives the directories as they are at each
    // call.
    static std::string *const lastused[4] = {&filedirectory, &mididirectory, &picdirectory, &scandirectory};
    if (kind < 0 || kind > 3) return {};
    // The desktop's own folder for the kind: documents, music, pictures, pictures.
    static const int desktop[4] = {5, 13, 39, 39};
    // The order is the preference: the fixed directory, the last used one, then the desktop's
    // folders. The list is built whole before the first test, so the platform lookups run on every
    // call.
    for (const std::string &folder : {fixeddirectories[size_t(kind)], *lastused[kind],
                                      platform::specialfolderpath(desktop[kind]), platform::documentsfolderpath(),
                                      platform::specialfolderpath(40)})
        if (!keptfolder(folder).empty()) return folder;
    return {};
}

int claimfavouritefont(const std::string &name, const std::string &fontname, int32_t size, uint8_t style)
{
    const std::string wanted = uppercased(name);
    // Unclaimed slots take part too, so a name like "Font 3" gives 0 while slot 3 still bears that
    // title.
    for (const Tfavouritefont &f : favouritefonts)
        if (uppercased(f.title) == wanted) return 0;
    // A slot is free while its title is "Font" and its own number, in any case. The search runs
    // downwards, so with 7 and 9 free, 9 is claimed.
    for (int n = int(favouritefonts.size()); n >= 1; --n) {
        Tfavouritefont &f = favouritefonts[size_t(n - 1)];
        if (uppercased(f.title) != "FONT " + std::to_string(n)) continue;
        f.title = name.substr(0, 32);
        f.font.assigned = true;
        f.font.name = fontname;
        f.font.size = size;
        f.font.style = style;
        return n;
    }
    return -1;
}

std::string percmaptotext(const Tpercmap &map)
{
    std::string text;
    for (int row = 0; row < 16; ++row)
        for (int position = -5; position <= 7; ++position) {
            const uint8_t key = map[row][position + 5];
            if (key == 0) continue;
            if (!text.empty()) text += ',';
            // Adding 20000 shifts the position by 20, which keeps its two digits positive: row 2,
            // position -3, key 38 gives 200000 - 3000 + 38 + 20000 = 217038.
            text += std::to_string(row * 100000 + position * 1000 + key + 20000);
        }
    return text;
}

void texttopercmap(const std::string &text, Tpercmap &map)
{
    // The text replaces the whole map: cells it does not name end up 0, which means empty.
    std::memset(map, 0, sizeof(Tpercmap));
    std::string plain;
    for (char c : text)
        if (c == '\0' || std::strchr("\"([)]", c) == nullptr) plain += c;
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find(',', start);
        if (end == std::string::npos) end = plain.size();
        std::string item = plain.substr(start, end - start);
        const size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
        item = a == std::string::npos ? std::string() : item.substr(a, b - a + 1);
        char *stop = nullptr;
        long long v = item.empty() ? 0 : std::strtoll(item.c_str(), &stop, 10);
        // The empty test must come first, as stop is still null then. An item with trailing
        // characters that are not digits is dropped whole.
        if (item.empty() || *stop != '\0') v = 0;
        if (v > 0) {
            const long long row = v / 100000, position = (v % 100000) / 1000 - 20, key = v % 1000;
            // The ranges are checked before indexing, and a later item for the same cell
            // overwrites an earlier one. 217038 splits back into row 2, position 17 - 20 = -3 and
            // key 38.
            if (row <= 15 && position >= -5 && position <= 7 && key <= 255)
                map[row][position + 5] = uint8_t(key);
        }
        start = end + 1;
    }
}

bool percmapsequal(const Tpercmap &a, const Tpercmap &b) { return std::memcmp(a, b, sizeof(Tpercmap)) == 0; }

} // namespace sv
