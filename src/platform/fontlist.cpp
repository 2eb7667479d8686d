/*
 * Asks fontconfig which families are installed and which of them stands in for a given name. Both
 * functions hold a counted reference to the current configuration, keep fontconfig's objects in
 * smart pointers, and answer with an empty result when one of these cannot be made. The list built
 * by the first function is the lookup table of the second, which relies on its sorted order.
 */
#include "platform/fontlist.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace sv {

namespace {

// The configuration the program's text is drawn with, brought up to date
// with fonts installed since it was read; loading a fresh one costs more
// than a page's drawing. Released with FcConfigDestroy.
FcConfig *currentconfig()
{
    FcInitBringUptoDate();
    // A null argument takes a reference to the current configuration, so the caller's
    // FcConfigDestroy drops that reference and leaves the shared configuration in use.
    return FcConfigReference(nullptr);
}

} // namespace

std::vector<std::string> installedfontfamilies()
{
    std::vector<std::string> names;
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(currentconfig(), FcConfigDestroy);
    if (!config) return names;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> fields(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      FcObjectSetDestroy);
    if (!pattern || !fields) return names;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config.get(), pattern.get(), fields.get()), FcFontSetDestroy);
    if (!fonts) return names;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *family = nullptr;
        // A font may carry several family names, for instance translated ones; n steps through
        // them until no value is left. The strings belong to the font set, hence the copies.
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            names.emplace_back(reinterpret_cast<const char *>(family));
    }
    // std::unique removes neighbouring repeats only, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string aliasedfontfamily(const std::string &family, const std::vector<std::string> &installed)
{
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(currentconfig(), FcConfigDestroy);
    if (!config) return {};
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    // Aliases fontconfig holds equivalent (the metric-compatible ones) keep
    // the family's strong binding; generic fallbacks are bound weakly.
    FcPatternIter it;
    FcPatternIterStart(pattern.get(), &it);
    // A continue in this loop jumps to the while condition, so skipped entries still advance the
    // iterator.
    do {
        if (!FcPatternIterIsValid(pattern.get(), &it) ||
            std::strcmp(FcPatternIterGetObject(pattern.get(), &it), FC_FAMILY) != 0)
            continue;
        // Value 0 is normally the requested family itself, so the search for substitutes begins at
        // 1.
        for (int n = 1; n < FcPatternIterValueCount(pattern.get(), &it); ++n) {
            FcValue value;
            FcValueBinding binding;
            if (FcPatternIterGetValue(pattern.get(), &it, n, &value, &binding) != FcResultMatch ||
                value.type != FcTypeString || binding != FcValueBindingStrong)
                continue;
            const std::string candidate(reinterpret_cast<const char *>(value.u.s));
            // The lookup is exact, case included, and the first installed candidate in
            // fontconfig's order wins.
            if (std::binary_search(installed.begin(), installed.end(), candidate)) return candidate;
        }
    } while (FcPatternIterNext(pattern.get(), &it));
    return {};
}

} // namespace sv
