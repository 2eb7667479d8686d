#include "model/document.h"

#include "model/undo.h"
#include "services/programstate.h"

namespace sv {

// Here, where the record is complete.
Tjournal::Tjournal() = default;
Tjournal::~Tjournal() = default;
Tjournal::Tjournal(Tjournal &&) noexcept = default;
Tjournal &Tjournal::operator=(Tjournal &&) noexcept = default;

} // namespace sv
