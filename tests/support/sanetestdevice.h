// The scanner library's test device for tests: its backend stays loaded to
// the end of the process, so that the leak checker can name the memory the
// backend leaves behind (and the suppressions can match it) after the
// library would otherwise have unloaded it.
#pragma once

#include <dlfcn.h>

namespace svtest {

inline void keepsanetestbackend()
{
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1",
                             "/usr/lib64/sane/libsane-test.so.1"})
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return;
}

} // namespace svtest
