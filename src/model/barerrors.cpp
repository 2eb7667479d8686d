/*
 * Starts and resets the shared list with one blank entry.
 */
#include "model/barerrors.h"

namespace sv {

std::vector<Tbarerror> midievents(1);

void resetbarerrors()
{
    midievents.assign(1, Tbarerror{});
}

} // namespace sv
