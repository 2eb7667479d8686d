// Scores the benchmarks share, so that figures of different programs are
// taken on the same music.
#pragma once

#include "platform/canvas.h"

#include <QSize>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace svbench {

// Staves of bars of four notes with the odd text, slur and hairpin, eight
// to a page, both staves of a system named alike.
void buildpagesscore(int staves);
constexpr int stavesperpage = 8;

// One full page of a dense score: 8 staves in two systems of 20 bars each
// (40 bars), every bar holding two beamed quaver pairs, a three-note chord
// and a crotchet with its accidental.
void builddensepage();

// The dense page and its page image: draw() is the redraw after an edit.
struct Tdensepage {
    QSize size;
    sv::Bitmap image;
    Tdensepage();
    void draw();
    int objects() const;
};

// The anchor the other figures are told against: the dense page drawn again.
void drawdensepage(benchmark::State &state);

} // namespace svbench
