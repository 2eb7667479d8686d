// Scores the benchmarks share, so that figures of different programs are
// taken on the same music.
#pragma once

#include "model/document.h"
#include "model/session.h"
#include "platform/canvas.h"

#include <QSize>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace svbench {

// A benchmark's own document and session, on the heap (a score is too large
// for the stack); shared, so that a score window can hold them too.
struct Tbenchdocument {
    std::shared_ptr<sv::Tdocument> owneddocument = std::make_shared<sv::Tdocument>();
    std::shared_ptr<sv::Tsession> ownedsession = std::make_shared<sv::Tsession>();
    sv::Tdocument &doc = *owneddocument;
    sv::Tscore &score = doc.score;
    sv::Tsession &session = *ownedsession;
};

// Staves of bars of four notes with the odd text, slur and hairpin, eight
// to a page, both staves of a system named alike.
void buildpagesscore(sv::Tdocument &doc, sv::Tsession &session, int staves);
constexpr int stavesperpage = 8;

// One full page of a dense score: 8 staves in two systems of 20 bars each
// (40 bars), every bar holding two beamed quaver pairs, a three-note chord
// and a crotchet with its accidental.
void builddensepage(sv::Tdocument &doc, sv::Tsession &session);

// The dense page and its page image: draw() is the redraw after an edit.
struct Tdensepage {
    Tbenchdocument held;
    QSize size;
    sv::Bitmap image;
    Tdensepage();
    void draw();
    int objects() const;
};

// The anchor the other figures are told against: the dense page drawn again.
void drawdensepage(benchmark::State &state);

} // namespace svbench
