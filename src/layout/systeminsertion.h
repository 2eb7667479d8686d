// Inserting an empty system shaped like another one, and deleting a whole
// system. Both record their own undo step and leave the score repaginated.
#pragma once

#include <cstdint>

namespace sv {

struct Tdocument;
struct Tscore;
struct Tsession;

// Inserts after stave a as many empty staves as the system of m has (m is
// the first stave of that model system), joined, named and sized like it.
// Insert below passes the model's last stave as a; insert above passes the
// model's first stave - 1 and above.
void insertsystem(Tdocument &doc, const Tsession &session, uint16_t m, uint16_t a, bool above);
// Deletes the system holding s; the only system stays. The cursor moves
// to the stave that takes its place.
void deletesystem(Tdocument &doc, Tsession &session, uint16_t s);

} // namespace sv
