// Tools > Part extraction: the wizard, then the page brought up to date.
#pragma once

namespace sv {

class TMDIChild;

void acPartExtractExecute(TMDIChild &w);

} // namespace sv
