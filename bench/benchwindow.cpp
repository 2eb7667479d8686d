/*
 * Opens a score window on a built document and drives it with synthetic keys, so that benchmarks
 * can time editing. The constructor resets the shared drawing and entry state, opens the undo
 * journal and draws the stave's page. A benchmark then sends keys and calls takeback after each
 * stored note, so every round starts from the same stave.
 */
#include "benchwindow.h"

#include "model/common.h"
#include "model/compact.h"
#include "model/modelhelpers.h"
#include "model/noteentry.h"
#include "model/undo.h"
#include "render/draw.h"
#include "render/editmarks.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace svbench {

// Copying the document struct copies its shared pointers, so window and benchmark work on one
// score.
Tbenchwindow::Tbenchwindow(const Tbenchdocument &built, uint16_t shownstave) : held(built), stave(shownstave)
{
    sv::Tdocument &doc = held.doc;
    sv::Tsession &session = held.session;
    sv::resetdrawstate();
    sv::resetnoteentry();
    sv::resetmodelhelpers(session);
    doc.journal.levels = 10;
    sv::undoopen(doc.journal);
    session.editmode = 1;
    session.currentstave = shownstave;
    window = std::make_unique<sv::TMDIChild>(QStringLiteral("bench.svq"), held.owneddocument, held.ownedsession);
    window->setuppageimage();
    // Set before drawall, which is given this page.
    window->shownpage = doc.score.staves[shownstave]->pagen;
    window->drawall(static_cast<uint8_t>(window->shownpage));
}

Tbenchwindow::~Tbenchwindow()
{
    // The window goes first, since it holds the document that is reset next.
    window.reset();
    sv::resetundo(held.doc);
    sv::resetscore(held.doc, held.session);
}

void Tbenchwindow::send(int key, const QString &text)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.get(), &override);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.get(), &release);
}

void Tbenchwindow::type(int key, const QString &text) { send(key, text); }

void Tbenchwindow::keyandevents(int key, const QString &text)
{
    send(key, text);
    QCoreApplication::processEvents();
}

void Tbenchwindow::takeback(benchmark::State &state, int x, int objectsbefore)
{
    sv::Tscore &score = held.score;
    sv::Tsession &session = held.session;
    sv::Tstaverecord &r = *score.staves[stave];
    if (r.nobj != objectsbefore + 1) state.SkipWithError("the note was not stored");
    // Matches by x alone, so x must be a place where the stave has no other object.
    for (int k = 1; k <= r.nobj; ++k)
        if (r.objects[k].x == x) r.objects[k].typ = sv::oknothing;
    sv::compactstave(score, session, stave, true);
    window->drawall(static_cast<uint8_t>(window->shownpage));
}

} // namespace svbench
