// Leaks the fuzz targets' sanitizer does not report: the font library keeps
// what it loads for the whole run, found as it is first needed; that is no
// leak of the code under test. One target program includes this once.
#pragma once

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
