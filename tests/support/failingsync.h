// fsync failing with EIO while a Failingsync lives, for the tests of what a
// writer does when its file cannot be flushed to the disk. The test program
// defines fsync itself (tests/print/failingsync.cpp), in front of the C
// library's.
#pragma once

#include <atomic>

namespace svtest {

inline std::atomic<bool> syncfails{false};

struct Failingsync {
    Failingsync() { syncfails = true; }
    ~Failingsync() { syncfails = false; }
    Failingsync(const Failingsync &) = delete;
    Failingsync &operator=(const Failingsync &) = delete;
};

} // namespace svtest
