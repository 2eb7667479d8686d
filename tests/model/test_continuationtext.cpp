// Continuation pieces of long texts: which objects are passed over when
// objects are changed or searched.
#include "model/common.h"
#include "model/objects.h"

#include <gtest/gtest.h>

namespace {

TEST(Continuationtext, FlagByteByKind)
{
    const struct {
        sv::Tobjectkind kind;
        int byte;
        uint8_t value;
        bool immobile, printable;
    } cases[] = {
        {sv::oktext, 2, 0x80, true, false},
        {sv::okheadertext, 2, 0x80, true, false},
        {sv::okfootertext, 2, 0xFF, true, false},
        // The same mark elsewhere in a simple text means nothing.
        {sv::oktext, 4, 0x80, false, true},
        {sv::okfulltext, 4, 0x80, true, false},
        {sv::okfulltext, 2, 0x80, false, true},
        // The text's own Immobile flag is no continuation.
        {sv::oktext, 2, 0x02, false, true},
        {sv::okfulltext, 4, 0x02, false, true},
        // An empty slot is never found, whatever it holds.
        {sv::oknothing, 2, 0x80, false, false},
        {sv::oknothing, 2, 0x00, false, false},
        // Other kinds are always found.
        {sv::oknote, 2, 0x80, false, true},
        {sv::okclef, 4, 0x80, false, true},
    };
    for (const auto &c : cases) {
        sv::Tobjectrecord o;
        sv::initobjectrecord(o);
        o.typ = c.kind;
        o.payload[c.byte] = c.value;
        EXPECT_EQ(sv::isimmobiletext(o), c.immobile) << int(c.kind) << " byte " << c.byte;
        EXPECT_EQ(sv::isprintableobject(o), c.printable) << int(c.kind) << " byte " << c.byte;
    }
}

TEST(Continuationtext, TheFlagFieldsAreThoseBytes)
{
    sv::Tobjectrecord o;
    sv::initobjectrecord(o);
    o.typ = sv::oktext;
    o.text.tatt = 0x80;
    EXPECT_TRUE(sv::isimmobiletext(o));
    sv::initobjectrecord(o);
    o.typ = sv::okfulltext;
    o.ftext.fatt = 0x81;
    EXPECT_TRUE(sv::isimmobiletext(o));
}

} // namespace
