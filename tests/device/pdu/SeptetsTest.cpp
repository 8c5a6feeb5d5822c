#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Septets.h"

#include "PduTestSupport.h"

#include <gtest/gtest.h>

using namespace pdu;

namespace {

struct PackCase {
    const char* text;
    unsigned fillBits;
    const char* packedHex;
};

const PackCase packCases[] = {
    {"hellohello", 0, "E8329BFD4697D9EC37"},
    {"How are you?", 0, "C8F71D14969741F977FD07"},
    // Eight septets fill seven octets exactly.
    {"12345678", 0, "31D98C56B3DD70"},
    {"", 0, ""},
    // After a six-octet header, one fill bit puts the text on a septet.
    {"Lorem", 1, "986F79B90D"},
    {"A", 6, "4010"},
};

TEST(Septets, PackAndUnpack)
{
    for (const auto& c : packCases) {
        SCOPED_TRACE(c.text);
        const auto codes = utf8ToGsm(c.text).value();
        const auto packed = packSeptets(codes, c.fillBits);
        EXPECT_EQ(toHex(packed), c.packedHex);
        EXPECT_EQ(packed.size(), packedLength(codes.size(), c.fillBits));
        const auto unpacked = unpackSeptets(packed, codes.size(), c.fillBits);
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_EQ(*unpacked, codes);
    }
}

TEST(Septets, EveryFillAndLengthRoundTrips)
{
    std::vector<std::uint8_t> codes;
    for (int n = 0; n < 24; ++n) {
        for (unsigned fill = 0; fill < 7; ++fill) {
            const auto packed = packSeptets(codes, fill);
            EXPECT_EQ(unpackSeptets(packed, codes.size(), fill), codes) << n << "/" << fill;
            // The fill bits themselves stay zero.
            if (!packed.empty()) {
                EXPECT_EQ(packed[0] & ((1u << fill) - 1), 0u);
            }
        }
        codes.push_back(static_cast<std::uint8_t>((n * 37 + 11) & 0x7F));
    }
}

TEST(Septets, UnpackRefusesTooFewOctets)
{
    const std::vector<std::uint8_t> seven(7, 0xFF);
    EXPECT_TRUE(unpackSeptets(seven, 8).has_value());
    EXPECT_FALSE(unpackSeptets(seven, 9).has_value());
    EXPECT_FALSE(unpackSeptets(seven, 8, 1).has_value());
    EXPECT_FALSE(unpackSeptets(seven, 1, 8).has_value());
}

TEST(Hex, BothWays)
{
    EXPECT_EQ(toHex(std::vector<std::uint8_t>{0x00, 0xAB, 0x7F}), "00AB7F");
    EXPECT_EQ(fromHex("00ab7F"), (std::vector<std::uint8_t>{0x00, 0xAB, 0x7F}));
    EXPECT_EQ(fromHex(""), std::vector<std::uint8_t>{});
    for (const char* bad : {"0", "0G", "+1", "1 2", "AB\n"})
        EXPECT_FALSE(fromHex(bad).has_value()) << bad;
}

}  // namespace
