/*
 * Keeps one shared mixer pointer; installing another replaces it without deleting it.
 */
#include "playback/synthmixer.h"

namespace sv {

namespace {

Tsynthmixer *installedmixer = nullptr;

} // namespace

void installsynthmixer(Tsynthmixer *mixer) { installedmixer = mixer; }
Tsynthmixer *installedsynthmixer() { return installedmixer; }

} // namespace sv
