#include "layout/layouthooks.h"

#include "services/programstate.h"

namespace sv {

namespace {
Tlayouthooks silent;
Tlayouthooks *installed = &silent;
} // namespace

Tlayouthooks &layouthooks()
{
    return *installed;
}

void installlayouthooks(Tlayouthooks *hooks)
{
    installed = hooks ? hooks : &silent;
}

bool layoutdebugging()
{
    return debugoption('H');
}

} // namespace sv
