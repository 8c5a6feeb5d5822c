// The voice operations over a card played on a pseudo-terminal: the
// commands each one sends, the answers it reads, and the input it refuses
// before anything is sent.

#include "LibraryFixture.h"
#include "LogCapture.h"
#include "VoiceCard.h"

#include <cstring>
#include <functional>

namespace {

using Strings = std::vector<std::string>;
using VoiceOperations = VoiceCard;

// The final result line a healthy card ends each answer with. The scripted answers below append
// it.
const std::string ok = "\r\nOK\r\n";

// Rows share one library session, so order matters. The first earphone row asks the card for its
// range, and the second, already knowing it, sends only the level.
TEST_F(VoiceOperations, TheCommandsEachOperationSends)
{
    // On this 1-7 range, position 3 is sent as level 5 and position 0 as level 1. Reading level 4
    // gives the raw value 155.
    answers.set("AT+CLVL=?", "\r\n+CLVL: (1-7)\r\n" + ok);
    answers.set("AT+CLVL?", "\r\n+CLVL: 4\r\n" + ok);
    std::uint8_t answerResult = 0;
    std::int32_t raw = -1;
    std::uint8_t present = 9;
    const struct {
        const char* name;
        std::function<MecCode()> operation;
        Strings sent;
        MecCode code;
    } cases[] = {
        {"dial", [] { return MEC_Dial("+4917612345", nullptr); }, {"ATD+4917612345;"}, mec::Ok},
        {"dial 40 characters",
         [] { return MEC_Dial("*31#012345678901234567890123456789012345", nullptr); },
         {"ATD*31#012345678901234567890123456789012345;"}, mec::Ok},
        {"answer", [&] { return MEC_Answer(&answerResult); }, {"ATA"}, mec::Ok},
        {"hang up", [] { return MEC_Hangup(); }, {"AT+CHUP"}, mec::Ok},
        {"reject the waiting call", [] { return MEC_SendCHLDCommand(0); }, {"AT+CHLD=0"}, mec::Ok},
        {"release and take", [] { return MEC_SendCHLDCommand(1); }, {"AT+CHLD=1"}, mec::Ok},
        {"hold and take", [] { return MEC_SendCHLDCommand(2); }, {"AT+CHLD=2"}, mec::Ok},
        {"conference", [] { return MEC_SendCHLDCommand(3); }, {"AT+CHLD=3"}, mec::Ok},
        {"release call 2", [] { return MEC_SendCHLDCommand(12); }, {"AT+CHLD=12"}, mec::Ok},
        {"private with call 7", [] { return MEC_SendCHLDCommand(27); }, {"AT+CHLD=27"}, mec::Ok},
        {"tone 5", [] { return MEC_SetDTMF('5'); }, {"AT+VTS=5"}, mec::Ok},
        {"tone #", [] { return MEC_SetDTMF('#'); }, {"AT+VTS=#"}, mec::Ok},
        {"tone D", [] { return MEC_SetDTMF('D'); }, {"AT+VTS=D"}, mec::Ok},
        {"mute", [] { return MEC_SetMicMute(1); }, {"AT+CMUT=1"}, mec::Ok},
        {"unmute", [] { return MEC_SetMicMute(0); }, {"AT+CMUT=0"}, mec::Ok},
        {"earphone level, range asked first", [] { return MEC_SetEarphoneVol(3); }, {"AT+CLVL=?", "AT+CLVL=5"}, mec::Ok},
        {"earphone level, range known", [] { return MEC_SetEarphoneVol(0); }, {"AT+CLVL=1"}, mec::Ok},
        {"earphone level read", [&] { return MEC_ReadEarPhoneVol(&raw); }, {"AT+CLVL?"}, mec::Ok},
        {"earphone check: no command for it", [&] { return MEC_CheckEarPhone(&present); }, {}, mec::Ok},
        {"microphone gain: no command for it", [] { return MEC_SetMicrophoneVol(2); }, {}, mec::NotSupported},
    };
    // The mark taken before each operation limits the comparison to what that one operation sent,
    // list reads left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = mark();
        EXPECT_EQ(c.operation(), c.code);
        EXPECT_EQ(sentSince(from), c.sent);
    }
    // The answer, level-read and earphone-check rows write these values. The earphone check sends
    // no command yet reports 1.
    EXPECT_EQ(answerResult, 1) << "connected";
    EXPECT_EQ(raw, 155) << "level 4 of 1-7 is the bar's middle step";
    EXPECT_EQ(present, 1);
}

// Rows cover a missing, empty or plus-only number, letters, separators, line ends and quotes, a
// plus after the start, and 41 characters. They also cover hold codes other than 0-3 or 1x and 2x
// with x from 1, tones such as E, a, CR and ;, earphone positions 6 and -1, microphone position 4,
// mute 2, and null output pointers. Microphone position 4 gives BadArgument, while position 2
// gives NotSupported.
TEST_F(VoiceOperations, BadInputIsRefusedWithNothingSent)
{
    std::string tooLong(41, '1');
    const struct {
        const char* name;
        std::function<MecCode()> operation;
    } cases[] = {
        {"no number", [] { return MEC_Dial(nullptr, nullptr); }},
        {"empty number", [] { return MEC_Dial("", nullptr); }},
        {"only a plus", [] { return MEC_Dial("+", nullptr); }},
        {"a letter", [] { return MEC_Dial("12a4", nullptr); }},
        {"a second command", [] { return MEC_Dial("123;ATH", nullptr); }},
        {"a line end", [] { return MEC_Dial("1\r2", nullptr); }},
        {"a quote", [] { return MEC_Dial("1\"2", nullptr); }},
        {"a plus inside", [] { return MEC_Dial("12+3", nullptr); }},
        {"two plus", [] { return MEC_Dial("++123", nullptr); }},
        {"pause characters", [] { return MEC_Dial("123P4", nullptr); }},
        {"41 characters", [&] { return MEC_Dial(tooLong.c_str(), nullptr); }},
        {"hold code 4", [] { return MEC_SendCHLDCommand(4); }},
        {"hold code -1", [] { return MEC_SendCHLDCommand(-1); }},
        {"call id 0 to release", [] { return MEC_SendCHLDCommand(10); }},
        {"call id 0 to keep", [] { return MEC_SendCHLDCommand(20); }},
        {"hold code 30", [] { return MEC_SendCHLDCommand(30); }},
        {"hold code 110", [] { return MEC_SendCHLDCommand(110); }},
        {"tone E", [] { return MEC_SetDTMF('E'); }},
        {"tone a", [] { return MEC_SetDTMF('a'); }},
        {"tone CR", [] { return MEC_SetDTMF('\r'); }},
        {"tone ;", [] { return MEC_SetDTMF(';'); }},
        {"earphone position 6", [] { return MEC_SetEarphoneVol(6); }},
        {"earphone position -1", [] { return MEC_SetEarphoneVol(-1); }},
        {"microphone position 4", [] { return MEC_SetMicrophoneVol(4); }},
        {"mute 2", [] { return MEC_SetMicMute(2); }},
        {"answer without its result", [] { return MEC_Answer(nullptr); }},
        {"call list without a record", [] { return MEC_SendCLCCCmd(nullptr); }},
        {"emergency numbers without a list", [] { return MEC_GetEmergencyCall(nullptr); }},
        {"earphone level without a place", [] { return MEC_ReadEarPhoneVol(nullptr); }},
        {"earphone check without a place", [] { return MEC_CheckEarPhone(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw command count is used rather than sentSince, so even a stray AT+CLCC would fail
        // the row.
        const std::size_t from = card->commands().size();
        EXPECT_EQ(c.operation(), mec::BadArgument);
        EXPECT_EQ(card->commands().size(), from) << "sent: " << ::testing::PrintToString(sentSince(from));
    }
    // A refused dial must not have started call-list polling.
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling()) << "a refused dial is no call";
}

// A plain ERROR to AT+CHUP makes the library hang up with ATH instead and keep doing so for the
// session. An ATH that fails then gives Failed.
TEST_F(VoiceOperations, HangingUpWithAthOnACardWithoutChup)
{
    answers.set("AT+CHUP", "\r\nERROR\r\n");
    std::size_t from = mark();
    EXPECT_EQ(MEC_Hangup(), mec::Ok);
    EXPECT_EQ(sentSince(from), (Strings{"AT+CHUP", "ATH"}));
    // Remembered for the session: no +CHUP again.
    from = mark();
    EXPECT_EQ(MEC_Hangup(), mec::Ok);
    EXPECT_EQ(sentSince(from), (Strings{"ATH"}));

    answers.set("ATH", "\r\n+CME ERROR: 30\r\n");
    EXPECT_EQ(MEC_Hangup(), mec::Failed) << "the hang-up's own failure";
}

// A +CME ERROR to AT+CHUP is reported as Failed with no second command; only a plain ERROR leads
// to ATH.
TEST_F(VoiceOperations, AChupRefusedForAnotherReasonIsAFailureNotAFallback)
{
    answers.set("AT+CHUP", "\r\n+CME ERROR: 3\r\n");
    const std::size_t from = mark();
    EXPECT_EQ(MEC_Hangup(), mec::Failed);
    EXPECT_EQ(sentSince(from), (Strings{"AT+CHUP"}));
}

// For every answer to ATA, MEC_Answer returns Ok and puts the outcome in result: 1 for OK or
// CONNECT, and 2 for NO CARRIER and both errors. result starts at 0, so a result that was never
// written would show.
TEST_F(VoiceOperations, WhatTheAnswerSays)
{
    const struct {
        const char* answer;
        MecCode code;
        std::uint8_t result;  // 0: not written
    } cases[] = {
        {"\r\nOK\r\n", mec::Ok, 1},
        {"\r\nCONNECT\r\n", mec::Ok, 1},
        {"\r\nNO CARRIER\r\n", mec::Ok, 2},     // the caller was gone
        {"\r\n+CME ERROR: 3\r\n", mec::Ok, 2},  // nothing to answer
        {"\r\nERROR\r\n", mec::Ok, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answers.set("ATA", c.answer);
        std::uint8_t result = 0;
        EXPECT_EQ(MEC_Answer(&result), c.code);
        EXPECT_EQ(result, c.result);
    }
}

// A dial the card refuses leaves no call to follow: polling stays off and no message reaches the
// window.
TEST_F(VoiceOperations, DialRefusedByTheCard)
{
    answers.set("ATD0123;", "\r\n+CME ERROR: 30\r\n");
    EXPECT_EQ(MEC_Dial("0123", nullptr), mec::Failed);
    EXPECT_FALSE(DeviceLibrary::instance().calls().polling()) << "no call to follow";
    EXPECT_TRUE(posted().empty());
}

// Four +CLCC lines give three records. The line whose fourth field is 1 is skipped, and a bare
// number with type 145 gains a leading plus. An empty number with type 128 gives numberType 0.
// Stat 1, 5 and 4 give Held, Waiting and Incoming.
TEST_F(VoiceOperations, TheCallList)
{
    answers.setCalls("\r\n+CLCC: 1,0,1,0,0,\"+8613912345678\",145"
                     "\r\n+CLCC: 2,1,5,0,0,4917612345,145,\"Bob\",0,0"
                     "\r\n+CLCC: 3,0,0,1,0"  // the dial-up connection's data call
                     "\r\n+CLCC: 4,1,4,0,0,\"\",128\r\n");
    MEC_CALL_LIST list;
    // Filling the record with 0x77 first shows that the library clears what it does not fill:
    // calls[3] must read 0.
    std::memset(&list, 0x77, sizeof list);
    ASSERT_EQ(MEC_SendCLCCCmd(&list), mec::Ok);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.calls[0].index, 1);
    EXPECT_EQ(list.calls[0].state, mecCallState::Held);
    EXPECT_STREQ(list.calls[0].number, "+8613912345678");
    EXPECT_EQ(list.calls[1].index, 2);
    EXPECT_EQ(list.calls[1].direction, 1);
    EXPECT_EQ(list.calls[1].state, mecCallState::Waiting);
    EXPECT_STREQ(list.calls[1].number, "+4917612345");
    EXPECT_EQ(list.calls[1].numberType, 145);
    EXPECT_EQ(list.calls[2].index, 4);
    EXPECT_EQ(list.calls[2].state, mecCallState::Incoming);
    EXPECT_EQ(list.calls[2].numberType, 0);
    EXPECT_EQ(list.calls[3].index, 0) << "the rest is zero";

    answers.setCalls("");
    ASSERT_EQ(MEC_SendCLCCCmd(&list), mec::Ok);
    EXPECT_EQ(list.count, 0);

    LogCapture log;
    // One field that is not a number fails the whole read, and the line is logged as the card gave
    // it. A plain ERROR fails as well.
    answers.set("AT+CLCC", "\r\n+CLCC: 1,0,zero,0,0\r\n" + ok);
    EXPECT_EQ(MEC_SendCLCCCmd(&list), mec::Failed);
    EXPECT_TRUE(LogCapture::contains("+CLCC: 1,0,zero,0,0")) << "what the card said is logged";
    answers.set("AT+CLCC", "\r\nERROR\r\n");
    EXPECT_EQ(MEC_SendCLCCCmd(&list), mec::Failed);
}

// +CMUT: 1 and 0 give MecMicMuted and MecMicNotMuted. Another value or +CME ERROR: 3 gives Failed,
// and +CME ERROR: 4 gives NotSupported.
TEST_F(VoiceOperations, TheMicrophonesMute)
{
    const struct {
        const char* answer;
        MecCode code;
    } cases[] = {
        {"\r\n+CMUT: 1\r\n\r\nOK\r\n", MecMicMuted},
        {"\r\n+CMUT: 0\r\n\r\nOK\r\n", MecMicNotMuted},
        {"\r\n+CMUT: 7\r\n\r\nOK\r\n", mec::Failed},      // not understood
        {"\r\n+CME ERROR: 3\r\n", mec::Failed},           // no call
        {"\r\n+CME ERROR: 4\r\n", mec::NotSupported},
    };
    for (const auto& c : cases) {
        answers.set("AT+CMUT?", c.answer);
        EXPECT_EQ(MEC_GetMicMuteState(), c.code) << c.answer;
    }
}

// Level 2 of 0-5 reads as 111, 80 of 0-100 as 205, and 7 of a listed 0-7 as 255. An unreadable
// level gives Failed and leaves raw at -1.
TEST_F(VoiceOperations, TheEarphoneLevelOnCardsOfDifferentRanges)
{
    const struct {
        const char* range;
        const char* level;
        std::int32_t raw;
        MecCode code;
    } cases[] = {
        {"+CLVL: (0-5)", "+CLVL: 2", 111, mec::Ok},
        {"+CLVL: (0-100)", "+CLVL: 80", 205, mec::Ok},
        {"+CLVL: (0,1,2,3,4,5,6,7)", "+CLVL: 7", 255, mec::Ok},
        {"+CLVL: (0-5)", "+CLVL: x", -1, mec::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // The range is learnt once per session: start one for each card.
        ASSERT_EQ(MEC_Shutdown(), mec::Ok);
        answers.set("AT+CLVL=?", std::string("\r\n") + c.range + "\r\n" + ok);
        answers.set("AT+CLVL?", std::string("\r\n") + c.level + "\r\n" + ok);
        card = std::make_unique<ScriptedCard>([this](const std::string& command) { return answers.answer(command); });
        dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card->path()) + "\n");
        ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
        card->releaseSlave();
        std::int32_t raw = -1;
        EXPECT_EQ(MEC_ReadEarPhoneVol(&raw), c.code);
        EXPECT_EQ(raw, c.raw);
    }
    // For a card that answers ERROR to the range query, setting a level fails after that one
    // query, with no level command sent.
    answers.set("AT+CLVL=?", "\r\nERROR\r\n");
    ASSERT_EQ(MEC_Shutdown(), mec::Ok);
    card = std::make_unique<ScriptedCard>([this](const std::string& command) { return answers.answer(command); });
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card->path()) + "\n");
    ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card->releaseSlave();
    const std::size_t from = mark();
    EXPECT_EQ(MEC_SetEarphoneVol(2), mec::Failed) << "no level is guessed for a card that gives no range";
    EXPECT_EQ(sentSince(from), (Strings{"AT+CLVL=?"}));
}

TEST_F(VoiceOperations, EmergencyNumbersFromTheSim)
{
    const std::string simHeader6 = "\r\n+CRSM: 144,0,\"000000066FB7040011FFFF01020000\"\r\n" + ok;
    const std::string usimRecords2 = "\r\n+CRSM: 144,0,\"62178205422100040283026FB78A01058B036F060680020008\"\r\n" + ok;
    // With a header answer, the file is read in one binary read, or record by record for the USIM.
    // When the header is refused, 15 bytes are asked for first, and the 103,3 answer leads to a
    // read of 3. Every row expects 112 and 911, even when the card gives nothing.
    const struct {
        const char* name;
        std::map<std::string, std::string> sim;
        Strings sent;
        Strings list;
    } cases[] = {
        {"a SIM's file",
         {{"AT+CRSM=192,28599", simHeader6},
          {"AT+CRSM=176,28599,0,0,6", "\r\n+CRSM: 144,0,\"99F9FF11F2FF\"\r\n" + ok}},
         {"AT+CRSM=192,28599", "AT+CRSM=176,28599,0,0,6"},
         {"999", "112", "911"}},
        {"a USIM's records",
         {{"AT+CRSM=192,28599", usimRecords2},
          {"AT+CRSM=178,28599,1,4,4", "\r\n+CRSM: 144,0,\"00F0FF00\"\r\n" + ok},
          {"AT+CRSM=178,28599,2,4,4", "\r\n+CRSM: 144,0,\"11F0FF00\"\r\n" + ok}},
         {"AT+CRSM=192,28599", "AT+CRSM=178,28599,1,4,4", "AT+CRSM=178,28599,2,4,4"},
         {"000", "110", "112", "911"}},
        {"no header: the length the SIM names",
         {{"AT+CRSM=192,28599", "\r\n+CME ERROR: 4\r\n"},
          {"AT+CRSM=176,28599,0,0,15", "\r\n+CRSM: 103,3\r\n" + ok},
          {"AT+CRSM=176,28599,0,0,3", "\r\n+CRSM: 144,0,\"11F0FF\"\r\n" + ok}},
         {"AT+CRSM=192,28599", "AT+CRSM=176,28599,0,0,15", "AT+CRSM=176,28599,0,0,3"},
         {"110", "112", "911"}},
        {"no SIM",
         {{"AT+CRSM=192,28599", "\r\n+CME ERROR: 10\r\n"}, {"AT+CRSM=176,28599,0,0,15", "\r\n+CME ERROR: 10\r\n"}},
         {"AT+CRSM=192,28599", "AT+CRSM=176,28599,0,0,15"},
         {"112", "911"}},
        {"no such file",
         {{"AT+CRSM=192,28599", "\r\n+CRSM: 148,4\r\n" + ok}, {"AT+CRSM=176,28599,0,0,15", "\r\n+CRSM: 148,4\r\n" + ok}},
         {"AT+CRSM=192,28599", "AT+CRSM=176,28599,0,0,15"},
         {"112", "911"}},
    };
    // Answers set for one row stay set for the next. Each row therefore scripts every command it
    // expects to send.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [command, answer] : c.sim)
            answers.set(command, answer);
        char list[MecEmergencyListSize];
        // Filling with 0x55 shows whether the library zeroes every entry past the expected ones.
        std::memset(list, 0x55, sizeof list);
        const std::size_t from = mark();
        ASSERT_EQ(MEC_GetEmergencyCall(list), mec::Ok);
        EXPECT_EQ(sentSince(from), c.sent);
        Strings got;
        // The list holds MecEmergencyEntries slots of MecEmergencyEntrySize bytes each. Slot i
        // starts at i times that size, and each expected number is read from its slot as a
        // NUL-ended string.
        for (int i = 0; i < MecEmergencyEntries; ++i) {
            const char* entry = list + i * MecEmergencyEntrySize;
            if (i < static_cast<int>(c.list.size()))
                got.emplace_back(entry);
            else
                for (int b = 0; b < MecEmergencyEntrySize; ++b)
                    ASSERT_EQ(entry[b], 0) << "unused entry " << i << " is empty";
        }
        EXPECT_EQ(got, c.list);
    }
}

} // namespace
