// The card's call list as the program gets it: numbers it can call back,
// voice calls only, at most 20, in the 1284-byte record.

#include "device/CallList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CallList, NumbersFitToCallBack)
{
    const struct {
        const char* number;
        int type;
        const char* fit;
    } cases[] = {
        {"+8613912345678", 145, "+8613912345678"},
        {"8613912345678", 145, "+8613912345678"},  // international without its '+'
        {"013912345678", 129, "013912345678"},
        {"+4917", 129, "+4917"},                   // the '+' says it whatever the type
        {"*31#0123", 129, "*31#0123"},
        {"", 128, ""},
        {"Unknown", 129, ""},                      // a network's text in the number field
        {"01 23", 129, ""},
        {"0123+", 129, ""},
        {"+", 145, ""},
        {"012345678901234567890123456789012345678", 129, "012345678901234567890123456789012345678"},
        {"0123456789012345678901234567890123456789", 129, ""},  // 40 digits: longer than the record holds
        {"01234567890123456789012345678901234567", 145, "+01234567890123456789012345678901234567"},
        {"012345678901234567890123456789012345678", 145, ""},   // 39 digits and the '+'
    };
    for (const auto& c : cases)
        EXPECT_EQ(calls::callerNumber(c.number, c.type), c.fit) << c.number << "," << c.type;
}

at::CurrentCall listed(int id, int stat, int mode, std::string number = "0123", int type = 129)
{
    at::CurrentCall c;
    c.id = id;
    c.dir = 1;
    c.stat = stat;
    c.mode = mode;
    c.number = std::move(number);
    c.type = type;
    return c;
}

TEST(CallList, VoiceCallsOnly)
{
    const std::vector<at::CurrentCall> card = {
        listed(1, 0, 0),                     // voice
        listed(2, 0, 1),                     // data
        listed(3, 1, 2),                     // fax
        listed(4, 4, 9, "4917", 145),        // unknown mode counts as voice
        listed(5, 0, 4),                     // the voice part of an alternating call
        listed(6, 0, 7),                     // its data part
        listed(7, 6, 0),                     // being released on some cards
    };
    const std::vector<at::CurrentCall> voice = calls::voiceCalls(card);
    ASSERT_EQ(voice.size(), 3u);
    EXPECT_EQ(voice[0].id, 1);
    EXPECT_EQ(voice[1].id, 4);
    EXPECT_EQ(voice[1].number, "+4917");
    EXPECT_EQ(voice[1].mode, 9);
    EXPECT_EQ(voice[2].id, 5);
    EXPECT_EQ(voice[2].mode, 0);

    std::vector<at::CurrentCall> many;
    for (int i = 1; i <= 30; ++i)
        many.push_back(listed(i, 0, 0));
    EXPECT_EQ(calls::voiceCalls(many).size(), calls::kMaxCalls);
}

TEST(CallList, TheProgramsRecord)
{
    MEC_CALL_LIST record;
    std::memset(&record, 0x5A, sizeof record);
    at::CurrentCall held = listed(1, 1, 0, "+8613912345678", 145);
    held.dir = 0;
    held.mpty = 1;
    const at::CurrentCall withheld = listed(2, 5, 0, "", 128);
    const at::CurrentCall national = listed(3, 4, 9, "0123", 129);
    calls::fillCallList(std::vector{held, withheld, national}, record);

    ASSERT_EQ(record.count, 3);
    const MEC_CALL_INFO& a = record.calls[0];
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(a.direction, 0);
    EXPECT_EQ(a.state, 1);
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.multiparty, 1);
    EXPECT_EQ(a.numberType, 145);
    EXPECT_STREQ(a.number, "+8613912345678");
    EXPECT_EQ(record.calls[1].numberType, 0) << "no number";
    EXPECT_STREQ(record.calls[1].number, "");
    EXPECT_EQ(record.calls[1].state, 5);
    EXPECT_EQ(record.calls[2].numberType, 129);
    EXPECT_EQ(record.calls[2].mode, 9);
    // The rest of the record is zero, not what was there before.
    const auto* rest = reinterpret_cast<const unsigned char*>(&record.calls[3]);
    for (std::size_t i = 0; i < sizeof(MEC_CALL_INFO) * 17; ++i)
        ASSERT_EQ(rest[i], 0) << "byte " << i;
}

} // namespace
