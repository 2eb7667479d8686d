#include "model/pointerstate.h"

namespace sv {

uint8_t hitpart = 5;
uint8_t hitpedalpoint = 0;
int32_t hitlineoffset = 0;
bool blockhasfreeobjects = false;

void resetpointerstate()
{
    hitpart = 5;
    hitpedalpoint = 0;
    hitlineoffset = 0;
    blockhasfreeobjects = false;
}

} // namespace sv
