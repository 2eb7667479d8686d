#include "platform/mixer.h"

#include <gtest/gtest.h>

namespace {

using namespace sv::platform;

// On a machine whose sound card has no synthesizer line (a test machine has
// no card at all), the volume is the built-in synthesizer's gain.
TEST(Mixer, VolumeAndMuteSetTheSynthesizersGain)
{
    std::string name;
    struct Case {
        uint32_t set, read;
        double gain;
    } cases[] = {{0xFFFF, 0xFFFF, 0.2}, {1023, 1023, 0.2 * 1023 / 65535}, {0, 0, 0.0}, {70000, 0xFFFF, 0.2}};
    for (const Case &c : cases) {
        ASSERT_TRUE(setsynthvolume(c.set, name));
        uint32_t volume = 12345;
        ASSERT_TRUE(getsynthvolume(volume));
        EXPECT_EQ(volume, c.read) << c.set;
        EXPECT_NEAR(synthgain(), c.gain, 1e-9) << c.set;
    }
    EXPECT_EQ(name, "Synthesizer");
    ASSERT_TRUE(setsynthmute(true));
    EXPECT_EQ(synthgain(), 0.0);
    uint32_t volume = 0;
    ASSERT_TRUE(getsynthvolume(volume));
    EXPECT_EQ(volume, 0xFFFFu) << "muting keeps the volume";
    ASSERT_TRUE(setsynthmute(false));
    EXPECT_NEAR(synthgain(), 0.2, 1e-9);
}

} // namespace
