// svmidi: writes the performance of a score document as a Standard MIDI
// File, as the Save MIDI command does; with --wav also plays that file
// through the built-in synthesizer into a WAV file.
#include "scoreread.h"

#include "model/presets.h"
#include "platform/midi.h"
#include "playback/performance.h"
#include "playback/tracks.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--wav") == 0)) {
        std::fputs("usage: svmidi IN OUT.mid [--wav OUT.wav]\n", stderr);
        return 64;
    }
    try {
        sv::initpresets();
        svtool::Stderrboxes boxes("svmidi");
        sv::installuihooks(&boxes);
        // On the heap: a score is too large for the stack.
        const auto doc = std::make_unique<sv::Tdocument>();
        const auto session = std::make_unique<sv::Tsession>();
        if (!svtool::openscore(*doc, *session, argv[1])) return 1;
        sv::Tperformance made;
        const bool built = sv::buildmidiwithoutundo(doc->score, argv[2], sv::wholescoremidioptions(doc->score), made);
        sv::installuihooks(nullptr);
        if (!built) {
            std::fprintf(stderr, "svmidi: %s: no performance written\n", argv[1]);
            return 1;
        }
        std::printf("%zu MIDI events, %d tracks\n", made.events.size(), int(made.tracks.trackcount));
        if (argc == 5) {
            const std::string error = sv::platform::rendermidifiletowav(argv[2], argv[4]);
            if (!error.empty()) {
                std::fprintf(stderr, "svmidi: %s\n", error.c_str());
                return 1;
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "svmidi: %s\n", e.what());
        return 1;
    }
    return 0;
}
