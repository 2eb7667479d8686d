// A score for the bar tools and bar moves: presets loaded, no debug letters
// and the bar tools' own state fresh, before and after each test.
#pragma once

#include "layout/bartools.h"
#include "model/presets.h"
#include "services/programstate.h"
#include "../model/scorebuilder.h"

namespace svtest {

class BarScoreTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        sv::initpresets();
        sv::debugoptions.reset();
        sv::resetbartools();
    }
    void TearDown() override
    {
        sv::debugoptions.reset();
        sv::resetbartools();
        ScoreTest::TearDown();
    }
};

} // namespace svtest
