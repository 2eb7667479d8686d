// A score window over the score built, as the program opens one, with its
// keys delivered as the event loop delivers them.
#pragma once

#include "benchscores.h"
#include "window/mdichild.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <memory>

namespace svbench {

struct Tbenchwindow {
    Tbenchdocument held;
    std::unique_ptr<sv::TMDIChild> window;
    uint16_t stave;
    // The window over the document built shows the page of the stave, which
    // is the current one.
    Tbenchwindow(const Tbenchdocument &built, uint16_t shownstave);
    ~Tbenchwindow();
    Tbenchwindow(const Tbenchwindow &) = delete;
    Tbenchwindow &operator=(const Tbenchwindow &) = delete;
    // The shortcut override first, which the window's menu states may act
    // on, then press and release.
    void send(int key, const QString &text);
    // The timed keys, kept out of line so that a profile can take them alone.
    [[gnu::noinline]] void type(int key, const QString &text);
    // A key and the events that follow it, the repaint among them.
    [[gnu::noinline]] void keyandevents(int key, const QString &text);
    // Takes the note stored at x away again and draws the page, outside the
    // timing; an error when the stave does not hold one more object.
    void takeback(benchmark::State &state, int x, int objectsbefore);
};

} // namespace svbench
