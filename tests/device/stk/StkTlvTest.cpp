// The TLV layer: length forms and the walk over data objects, on well
// formed and on hostile bytes.

#include "device/pdu/Hex.h"
#include "device/stk/StkTlv.h"

#include <gtest/gtest.h>

namespace {

// A hex string that fails to parse fails the current test and yields an empty vector, so the case
// then runs on empty input instead of crashing.
std::vector<std::uint8_t> bytes(std::string_view hex)
{
    auto b = pdu::fromHex(hex);
    EXPECT_TRUE(b.has_value()) << hex;
    return b.value_or(std::vector<std::uint8_t>{});
}

TEST(StkTlv, LengthFormsReadAndWrite)
{
    // Every refused case expects length nullopt and pos still at 0, so readLength must not advance
    // on failure.
    struct Case {
        const char* name;
        const char* hex;
        std::optional<std::size_t> length;
        std::size_t consumed;
    } cases[] = {
        {"one byte", "7F", 0x7F, 1},
        {"zero", "00", 0, 1},
        {"0x81 form", "81C8", 0xC8, 2},
        {"0x82 form", "820123", 0x123, 3},
        {"0x81 cut short", "81", std::nullopt, 0},
        {"0x82 cut short", "8201", std::nullopt, 0},
        {"0x80 is no length", "8005", std::nullopt, 0},
        {"0x83 is not used", "83000001", std::nullopt, 0},
        {"nothing at all", "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto data = bytes(c.hex);
        std::size_t pos = 0;
        EXPECT_EQ(stk::readLength(data, pos), c.length) << c.name;
        EXPECT_EQ(pos, c.consumed) << c.name;
    }
    // Each n must read back whole, consuming exactly what appendLength wrote, in the shortest
    // form. For example, 0x80 is not below 0x80 but is at most 0xFF, so it takes two bytes, while
    // 0x100 takes three.
    for (const std::size_t n : {0u, 0x7Fu, 0x80u, 0xFFu, 0x100u, 0xFFFFu}) {
        std::vector<std::uint8_t> out;
        stk::appendLength(out, n);
        std::size_t pos = 0;
        EXPECT_EQ(stk::readLength(out, pos), n);
        EXPECT_EQ(pos, out.size());
        EXPECT_EQ(out.size(), n < 0x80 ? 1u : n <= 0xFF ? 2u : 3u) << n;
    }
}

TEST(StkTlv, SplitsDataObjectsAndRefusesOverruns)
{
    const auto good = bytes("810301250082028182" "7F8001020AFF" "0500");
    const auto tlvs = stk::splitTlvs(good);
    // Bails out before indexing, since a refused or short list would make the element checks below
    // read out of range.
    ASSERT_TRUE(tlvs);
    ASSERT_EQ(tlvs->size(), 4u);
    EXPECT_EQ((*tlvs)[0].tag, stk::tag::CommandDetails);
    EXPECT_TRUE((*tlvs)[0].required);
    EXPECT_EQ((*tlvs)[0].value.size(), 3u);
    EXPECT_EQ((*tlvs)[2].tag, 0x10001u) << "a three-byte tag never passes for a one-byte one";
    EXPECT_TRUE((*tlvs)[2].required);
    EXPECT_EQ((*tlvs)[2].value.size(), 2u);
    EXPECT_FALSE((*tlvs)[3].required);
    EXPECT_TRUE((*tlvs)[3].value.empty());

    // Each of these byte strings must make splitTlvs refuse the whole input; no partial list of
    // data objects is accepted.
    for (const char* hex : {"8104010203", "81", "7F80", "7F8001", "0DFF", "0D8205", "000100", "FF0100", "8000"})
        EXPECT_FALSE(stk::splitTlvs(bytes(hex))) << hex;
}

}  // namespace
