// What the machine is built from: the slots, the dial string and its
// number check, the emergency list, the situation codes.

#include "PackedField.h"
#include "calls/CallSituation.h"
#include "calls/CallSlots.h"
#include "calls/DialString.h"
#include "calls/EmergencyList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

TEST(CallSlots, TakeFillsTheFirstFreeSlotUntilAllThreeAreInUse)
{
    CallSlots calls;
    EXPECT_EQ(calls.take("111", "Ann", mecCall::Dialled), 0);
    EXPECT_EQ(calls.take("222", "", mecCall::Missed), 1);
    EXPECT_EQ(calls.take("333", "", mecCall::Missed), 2);
    EXPECT_EQ(calls.inUseCount(), 3);
    EXPECT_FALSE(calls.take("444", "", mecCall::Missed).has_value());

    calls.clear(1);
    EXPECT_EQ(calls.inUseCount(), 2);
    // The same number as a call in use is a call of its own.
    EXPECT_EQ(calls.take("111", "", mecCall::Missed), 1);
    EXPECT_EQ(calls.inUseCount(), 3);

    const CallSlot& first = calls.at(0);
    EXPECT_EQ(valueOf(first.callId), -1);
    EXPECT_EQ(valueOf(first.status), callStatus::SettingUp);
    EXPECT_EQ(first.kind, mecCall::Dialled);
    EXPECT_EQ(first.displayText(), "Ann");
    EXPECT_EQ(calls.at(2).displayText(), "333");
    EXPECT_FALSE(calls.holdsNumber("222"));
    EXPECT_TRUE(calls.holdsNumber("333"));

    calls.clearAll();
    EXPECT_EQ(calls.inUseCount(), 0);
    EXPECT_EQ(calls.roles, CallRoles{});
}

TEST(CallSlots, TextsAreCutTo32CharactersAndNeverInsideACharacter)
{
    CallSlots calls;
    const QString longNumber = QString(40, u'7');
    // 32 two-byte characters are 64 bytes: the field keeps 17 whole ones.
    const QString longName = QString(32, QChar(0x00E9));
    const int i = *calls.take(longNumber, longName, mecCall::Missed);
    EXPECT_EQ(calls.at(i).numberText(), QString(32, u'7'));
    EXPECT_EQ(calls.at(i).nameText(), QString(17, QChar(0x00E9)));
    EXPECT_EQ(calls.at(i).number[32], '\0');
    EXPECT_TRUE(calls.holdsNumber(longNumber));
}

TEST(CallSlots, StartTimeKeepsTheLocalTimeInTheSystemLayout)
{
    const QDateTime t(QDate(2026, 5, 3), QTime(14, 15, 16, 170));
    const CallTime kept = CallTime::of(t);
    EXPECT_EQ(kept.dayOfWeek, 0);  // a Sunday
    EXPECT_EQ(kept.toDateTime(), t);
    EXPECT_FALSE(CallTime{}.toDateTime().isValid());
}

TEST(DialString, SplitsAtTheFirstPauseOrWait)
{
    struct Row {
        const char* text;
        const char* dialPart;
        const char* suffix;
        bool pending;
    };
    const Row rows[] = {
        {"5551234P12W34", "5551234", "P12W34", true},
        {"12W3P4", "12", "W3P4", true},
        {"0301234", "", "", false},
        {"12p34", "", "", false},  // lower case is no pause
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        DialString d;
        d.paused = true;
        d.split(QString::fromLatin1(row.text));
        EXPECT_EQ(d.dialPart, row.dialPart);
        EXPECT_EQ(d.suffix, row.suffix);
        EXPECT_EQ(d.pending, row.pending);
        d.dropSuffix();
        EXPECT_TRUE(d.suffix.isEmpty());
        EXPECT_FALSE(d.pending || d.paused);
    }
}

TEST(DialString, NumberCheck)
{
    struct Row {
        QString text;
        NumberCheck expected;
    };
    const Row rows[] = {
        {"", NumberCheck::Empty},
        {"0301234567", NumberCheck::Valid},
        {"+49301234", NumberCheck::Valid},
        {"*#06#", NumberCheck::Valid},
        {"12P+3W4", NumberCheck::Valid},  // a '+' in the suffix is only shown
        {"12a", NumberCheck::Invalid},
        {"123;ATH", NumberCheck::Invalid},
        {"12 34", NumberCheck::Invalid},
        {"12p3", NumberCheck::Invalid},
        {"P123", NumberCheck::Invalid},   // nothing to dial before the pause
        {"12+3", NumberCheck::Invalid},   // '+' only first
        {QString(32, u'1'), NumberCheck::Valid},
        {QString(33, u'1'), NumberCheck::TooLong},
        {QString(40, u'1') + ";", NumberCheck::Invalid},  // beyond 32 characters too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(checkNumber(row.text), row.expected);
    }
}

TEST(EmergencyList, MatchesWholeEntriesOnlyAndNeverAnEmptyText)
{
    EmergencyList list;
    EXPECT_FALSE(list.contains("112"));
    EXPECT_FALSE(list.contains(""));

    std::array<char, MecEmergencyListSize> raw{};
    std::strcpy(raw.data(), "112");
    std::strcpy(raw.data() + MecEmergencyEntrySize, "911");
    const QString long32(32, u'9');
    std::memcpy(raw.data() + 2 * MecEmergencyEntrySize, long32.toLatin1().constData(), 32);
    // An entry that fills its 36 bytes without a NUL is cut.
    std::memset(raw.data() + 3 * MecEmergencyEntrySize, '5', MecEmergencyEntrySize);
    list.fill(raw.data());

    EXPECT_TRUE(list.contains("112"));
    EXPECT_TRUE(list.contains("911"));
    EXPECT_FALSE(list.contains("1120"));
    EXPECT_FALSE(list.contains("11"));
    EXPECT_FALSE(list.contains(""));
    EXPECT_TRUE(list.contains(long32 + "123"));  // the first 32 characters count
    EXPECT_EQ(list.entry(3), QString(35, u'5'));
}

TEST(CallSituationCodes, RolesAndGroupsFollowTheCodes)
{
    int ringing = 0, dialling = 0;
    for (int code = 0; code < CallSituationCount; ++code) {
        const auto s = static_cast<CallSituation>(code);
        ringing += isRinging(s);
        dialling += isDialling(s);
        EXPECT_EQ(hasConference(s), (rolesOf(s) & RoleMemberA) != 0) << situationName(s);
        EXPECT_EQ((rolesOf(s) & RoleMemberA) != 0, (rolesOf(s) & RoleMemberB) != 0);
    }
    EXPECT_EQ(ringing, 6);
    EXPECT_EQ(dialling, 3);
    EXPECT_TRUE(stopsRingingFirst(CallSituation::HeldActiveWaiting));
    EXPECT_FALSE(stopsRingingFirst(CallSituation::ConferenceHeldIncoming));
}
