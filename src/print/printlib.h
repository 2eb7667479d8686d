// The printing unit. The page data the model and layout read lives low in
// services/pagedata.h.
#pragma once

#include "services/pagedata.h"
