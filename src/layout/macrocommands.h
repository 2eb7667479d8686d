// The command list an import leaves for the score window: one command word
// and its parameters a line, run over the score once it is loaded. Nothing
// here records undo or redraws; the caller draws the page afterwards.
#pragma once

#include <string>

namespace sv {

struct Tdocument;
struct Tsession;

// Parses and runs one line (cut to 255 characters); malformed lines and
// unknown words do nothing. A neaten works at the session's cursor x.
void play1macro(Tdocument &doc, Tsession &session, const std::string &line);
// Every line of macrolist, first to last. The list is left as it is.
void playmacrocommands(Tdocument &doc, Tsession &session);

} // namespace sv
