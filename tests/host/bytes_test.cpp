#include <gtest/gtest.h>
#include "runtime/format/bytes.h"

using qv::ByteReader;

TEST(ByteReader, ReadsLittleEndianAndRefusesWhatDoesNotFit) {
    const uint8_t b[] = {0x01, 0x00, 0x01, 0x52, 0xFF, 0xFF};
    ByteReader r(b, sizeof b);
    uint32_t v = 0;
    ASSERT_TRUE(r.u32(v));
    EXPECT_EQ(v, 0x52010001u);
    int32_t i = 0;
    EXPECT_FALSE(r.i32(i)); // two bytes left
    EXPECT_EQ(r.pos(), 4u); // a failed read takes nothing
    uint16_t h = 0;
    ASSERT_TRUE(r.u16(h));
    EXPECT_EQ(h, 0xFFFF);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, TerminatedTextNeedsItsZero) {
    ByteReader r(std::string_view("ab\0cd", 5));
    std::string_view s;
    ASSERT_TRUE(r.terminated(s));
    EXPECT_EQ(s, "ab");
    EXPECT_FALSE(r.terminated(s)); // "cd" has no zero after it
    EXPECT_EQ(r.left(), 2u);
    ASSERT_FALSE(r.bytesUpTo(5, s)); // takes what is there
    EXPECT_EQ(s, "cd");
}
