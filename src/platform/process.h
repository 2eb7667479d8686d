// Child processes, the running-process list and memory figures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sv::platform {

// Splits a command line as a shell would split plain words and quotes.
std::vector<std::string> splitcommandline(const std::string &commandline);
// One word of a command line, quoted so that splitcommandline gives it back
// whole and unchanged, whatever characters it holds.
std::string quotedword(const std::string &word);

// Starts the program of the command line (searched on PATH) in the current
// folder and waits for it in steps of 100 ms, calling between steps
// "pump", which answers false to stop waiting. Returns the exit code, -1
// when the program could not be started, 259 when waiting stopped while
// it still ran, 128 + the signal number when a signal ended it.
int32_t runprogramandwait(const std::string &commandline, const std::function<bool()> &pump);

// Executable paths of the running processes (readable ones).
std::vector<std::string> runningexecutables();

struct Memoryfigures {
    uint32_t loadpercent = 0;
    uint64_t totalphysical = 0;
    uint64_t availablephysical = 0;
    uint64_t totalpagefile = 0;
};
// This machine's figures: available memory is what programs can have
// without swapping (free memory, buffers and the cache the kernel gives back).
Memoryfigures memoryfigures();
// The figures from the text of /proc/meminfo; all 0 when it names no total.
Memoryfigures memoryfiguresfrom(const std::string &meminfo);

} // namespace sv::platform
