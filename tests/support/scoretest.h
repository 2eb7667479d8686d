// A test's own document and session: each test starts from a document as
// constructed (options all zero, no journal open) and a fresh session.
// A test that opens a score window hands it `owneddocument` and
// `ownedsession`; `doc`, `score` and `session` stay valid while either the
// test or the window holds them.
#pragma once

#include "model/document.h"
#include "model/session.h"

#include <gtest/gtest.h>

#include <memory>

namespace svtest {

struct Scoretest : ::testing::Test {
    std::shared_ptr<sv::Tdocument> owneddocument = std::make_shared<sv::Tdocument>();
    std::shared_ptr<sv::Tsession> ownedsession = std::make_shared<sv::Tsession>();
    sv::Tdocument &doc = *owneddocument;
    sv::Tscore &score = doc.score;
    sv::Tsession &session = *ownedsession;
};

} // namespace svtest
