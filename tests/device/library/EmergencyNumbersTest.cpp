// The SIM's emergency numbers from the bytes of EF_ECC, the file headers
// that say how to read it, and the list the program gets.

#include "device/EmergencyNumbers.h"
#include "device/SimFileHeader.h"
#include "device/SimText.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Each case gives the file as hex and the numbers expected in order. Unused entries are skipped, a
// trailing entry cut short is dropped, and an empty file gives no numbers.
TEST(EmergencyNumbers, FromTheSimsBytes)
{
    const struct {
        const char* name;
        const char* hex;
        Strings numbers;
    } cases[] = {
        {"two numbers", "11F2FF19F1FF", {"112", "911"}},
        {"five numbers, the file full", "11F2FF1900FF19FFFF00FFFF99F9FF", {"112", "9100", "91", "00", "999"}},
        {"six digits", "214365", {"123456"}},
        {"unused entries between", "FFFFFF11F2FFFFFF", {"112"}},
        {"none", "FFFFFFFFFFFF", {}},
        {"star and hash", "1A2BFF", {"*1#2"}},
        {"a digit C ends the number", "C132FF", {"1"}},
        {"a last entry cut short is left out", "11F2FF1911", {"112"}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(emergency::fromSimFile(hexBytes(c.hex)), c.numbers) << c.name;

    // This builds 30 three-byte entries, 90 bytes, and the result is capped at kMaxNumbers.
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 30; ++i)
        many.insert(many.end(), {0x11, 0xF2, 0xFF});
    EXPECT_EQ(emergency::fromSimFile(many).size(), emergency::kMaxNumbers);
}

TEST(EmergencyNumbers, FromUsimRecords)
{
    // Three bytes of number, an alpha text, the emergency category.
    EXPECT_EQ(emergency::fromRecord(hexBytes("11F2FF506F6C696365FF01")), "112");
    // Records with no number, or too short to hold one, give an empty string rather than an error.
    EXPECT_EQ(emergency::fromRecord(hexBytes("FFFFFFFFFFFFFFFF00")), "");
    EXPECT_EQ(emergency::fromRecord(hexBytes("11F2")), "") << "shorter than a number";
}

// programList puts the SIM's numbers first, drops empty and repeated ones, and then appends 112
// and 911 when they are missing. For example, {110, 110, 911} becomes {110, 911, 112}: the SIM's
// 911 keeps its place and 112 is added. With 16 SIM numbers, 200 to 213 fill places 0 to 13.
TEST(EmergencyNumbers, TheProgramsList)
{
    const struct {
        const char* name;
        Strings sim;
        Strings list;
    } cases[] = {
        {"the SIM has none", {}, {"112", "911"}},
        {"the SIM's own first", {"999", "112"}, {"999", "112", "911"}},
        {"repeats once", {"110", "110", "911"}, {"110", "911", "112"}},
        {"empty entries dropped", {"", "08"}, {"08", "112", "911"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(emergency::programList(c.sim), c.list) << c.name;

    Strings full;
    for (int i = 0; i < 16; ++i)
        full.push_back(std::to_string(200 + i));
    const Strings list = emergency::programList(full);
    ASSERT_EQ(list.size(), emergency::kMaxNumbers);
    EXPECT_EQ(list[13], "213");
    EXPECT_EQ(list[14], "112") << "112 and 911 keep their places in a full list";
    EXPECT_EQ(list[15], "911");
}

// Record files report their total size, record length and record count; 3 records of 28 give 84. A
// USIM header without a size object still yields 5 × 4 = 20. Anything that is not an elementary
// file, is too short or is malformed gives nullopt.
TEST(SimFileHeader, SimAndUsimHeaders)
{
    using S = SimFileHeader::Structure;
    const struct {
        const char* name;
        const char* hex;
        std::optional<SimFileHeader> header;
    } cases[] = {
        {"SIM, transparent, 15 bytes", "0000000F6FB7040011FFFF01020000", SimFileHeader{S::Transparent, 15, 0, 0}},
        {"SIM, linear fixed, 3 records of 28", "000000546F40040011FFFF0102011C", SimFileHeader{S::LinearFixed, 84, 28, 3}},
        {"SIM, not an elementary file", "0000000F3F00010011FFFF01020000", std::nullopt},
        {"SIM, too short", "0000000F6FB70400", std::nullopt},
        {"USIM, linear fixed, 5 records of 4",
         "621A8205422100040583026FB78A01058B036F0606800200148801B8", SimFileHeader{S::LinearFixed, 20, 4, 5}},
        {"USIM, records and no size object", "620B8205422100040583026FB7", SimFileHeader{S::LinearFixed, 20, 4, 5}},
        {"USIM, transparent", "620E8202412183026FB78002000F8800", SimFileHeader{S::Transparent, 15, 0, 0}},
        {"USIM, an object longer than the template", "6206820541210004", std::nullopt},
        {"USIM, no descriptor", "62048002000F", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSimFileHeader(hexBytes(c.hex)), c.header) << c.name;
}

} // namespace
