// The message settings without their page: the record as the controls show
// it, Apply, and a ready SIM, over a recording library.

#include "FakeSmsSettingsLibrary.h"
#include "config/AllConfigFile.h"
#include "sms/SmsSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A byte of the record at its offset in "allconfig.ran".
char recordByte(const AllConfig& record, std::size_t offset)
{
    // Reads the record's raw bytes so the tests can pin fixed offsets of the file layout: 37 to 39
    // for validity, its terminator and report, and 4046 for the storage location.
    return reinterpret_cast<const char*>(&record)[offset];
}

// file and library are declared before settings, and members are built in declaration order, so
// both exist when settings is built from them.
class SmsSettingsTest : public ::testing::Test {
protected:
    SmsSettingsTest()
    {
        // The factory values: validity 3, report 1, location 0, matching the first case of
        // TheRecordAsTheControlsShowIt.
        store("+8613800000000", "3", "1", "0");
    }

    void store(const char* centre, const char* validity, const char* report, const char* location)
    {
        AllConfig& r = file.record();
        setAllConfigText(r.smsCenter, QString::fromUtf8(centre));
        setAllConfigText(r.validity, QString::fromUtf8(validity));
        setAllConfigText(r.deliveryReport, QString::fromUtf8(report));
        setAllConfigText(r.smsStorage, QString::fromUtf8(location));
    }

    static SmsSettingsChoice choose(const char* centre, int validity, int report, int location)
    {
        return {QString::fromUtf8(centre), validity, report, location};
    }
    // Apply with a card that answers at once: the keys it reports.
    QStringList apply(const SmsSettingsChoice& choice, bool cardReady)
    {
        QStringList keys{QStringLiteral("no answer")};
        settings.apply(choice, cardReady, [&keys](const QStringList& reported) { keys = reported; });
        return keys;
    }
    QString refreshCentre()
    {
        QString centre = QStringLiteral("no answer");
        settings.refreshCentre([&centre](const QString& read) { centre = read; });
        return centre;
    }

    AllConfigFile file{QStringLiteral("unused-allconfig.ran")};
    FakeSmsSettingsLibrary library;
    SmsSettings settings{file, library};
};

TEST_F(SmsSettingsTest, TheRecordAsTheControlsShowIt)
{
    struct Case {
        const char* name;
        const char* validity;
        const char* report;
        const char* location;
        int shownValidity, shownReport, shownLocation;
    } const cases[] = {
        {"the factory values", "3", "1", "0", 3, 1, 0},
        {"12 hours, reports, SIM", "0", "0", "1", 0, 0, 1},
        {"a day, PC", "1", "1", "2", 1, 1, 2},
        {"a week", "2", "1", "0", 2, 1, 0},
        // What the library makes of a damaged record is what the page shows.
        {"a zeroed record", "", "", "", 3, 0, 0},
        {"letters", "x", "x", "x", 3, 0, 0},
        {"numbers out of range", "9", "2", "3", 3, 1, 0},
    };
    for (const Case& c : cases) {
        // The centre is the same in every case and is checked to come back unchanged.
        store("+447785016005", c.validity, c.report, c.location);
        const SmsSettingsChoice shown = settings.stored();
        EXPECT_EQ(shown.validity, c.shownValidity) << c.name;
        EXPECT_EQ(shown.report, c.shownReport) << c.name;
        EXPECT_EQ(shown.location, c.shownLocation) << c.name;
        EXPECT_EQ(shown.centre, QStringLiteral("+447785016005")) << c.name;
    }
}

TEST_F(SmsSettingsTest, ApplyStoresTheChoicesAndHandsThemToTheLibrary)
{
    struct Case {
        int validity, report, location;
        char validityDigit, reportDigit, locationDigit;
        // The flag handed to the library is the opposite of the control's report index: report 0
        // gives 1 and report 1 gives 0.
        std::uint8_t reportFlag;
    } const cases[] = {
        {0, 0, 0, '0', '0', '0', 1},
        {1, 1, 1, '1', '1', '1', 0},
        {2, 0, 2, '2', '0', '2', 1},
        {3, 1, 2, '3', '1', '2', 0},
    };
    for (const Case& c : cases) {
        // Cleared so that only this case's library calls are compared.
        library.calls.clear();
        const QStringList keys = apply(choose("+8613800100500", c.validity, c.report, c.location), true);
        const std::string name = "validity " + std::to_string(c.validity) + " report " + std::to_string(c.report)
                                 + " location " + std::to_string(c.location);
        EXPECT_EQ(keys, QStringList{"SET_MSG_STR_SETINGSUCCESS"}) << name;
        const AllConfig& r = file.record();
        EXPECT_EQ(recordByte(r, 37), c.validityDigit) << name;
        // The validity digit is followed by a terminator at 38, and the report digit sits just
        // after it.
        EXPECT_EQ(recordByte(r, 38), '\0') << name;
        EXPECT_EQ(recordByte(r, 39), c.reportDigit) << name;
        EXPECT_EQ(recordByte(r, 4046), c.locationDigit) << name;
        EXPECT_STREQ(r.smsCenter, "+8613800100500") << name;
        // Centre first, then location, then the whole config, in that order.
        EXPECT_EQ(library.calls, (std::vector<std::string>{"SetSmsCenter +8613800100500",
                                                           "SetSmsSaveLocation " + std::to_string(c.location),
                                                           "SetSmsConfig"}))
            << name;
        const MecSmsConfig& handed = library.configs.back();
        EXPECT_STREQ(handed.smsCenter, "+8613800100500") << name;
        EXPECT_EQ(handed.validity, c.validityDigit) << name;
        EXPECT_EQ(handed.report, c.reportFlag) << name;
        EXPECT_EQ(handed.storage, c.locationDigit) << name;
    }
}

TEST_F(SmsSettingsTest, CentreNumbersThatMayReachTheCard)
{
    // "+" and 31 nines, 32 characters, is the longest accepted; one more nine is refused.
    const QString longest = QStringLiteral("+") + QString(31, QChar(u'9'));
    for (const QString& good : {QStringLiteral("+8613010112500"), QStringLiteral("10086"), QStringLiteral("+1"),
                                longest})
        EXPECT_TRUE(SmsSettings::isCentreNumber(good)) << good.toStdString();
    // Refused: empty or bare plus, a plus anywhere but first, spaces, quotes and semicolons, star
    // and hash, and digits outside ASCII.
    const QString bad[] = {
        QString(),
        QStringLiteral("+"),
        QStringLiteral("++86"),
        QStringLiteral("86+10"),
        QStringLiteral("+86 130"),
        QStringLiteral("138\";+CFUN=0"),
        QStringLiteral("*100#"),
        longest + QChar(u'9'),
        QStringLiteral("\uFF11\uFF13\uFF18"), // full-width digits
        QStringLiteral("\u0661\u0663\u0668"), // Arabic-Indic digits
    };
    for (const QString& number : bad)
        EXPECT_FALSE(SmsSettings::isCentreNumber(number)) << number.toStdString();
}

TEST_F(SmsSettingsTest, WhatTheCardRefusesKeepsItsStoredValue)
{
    struct Case {
        const char* name;
        MecCode centreCode, locationCode;
        QStringList keys;
        const char* storedCentre;
        char storedLocation;
    } const cases[] = {
        {"both taken", mec::Ok, mec::Ok, {"SET_MSG_STR_SETINGSUCCESS"}, "+8613800100500", '2'},
        {"centre refused", mec::Failed, mec::Ok, {"SET_CSCA_FAIL"}, "+8613800000000", '2'},
        {"location refused", mec::Ok, mec::Timeout, {"SET_SMSLOC_FAIL"}, "+8613800100500", '0'},
        {"both refused", mec::NoCard, mec::NoCard, {"SET_CSCA_FAIL", "SET_SMSLOC_FAIL"}, "+8613800000000", '0'},
    };
    for (const Case& c : cases) {
        // Resets the record, since the previous case's apply changed it.
        store("+8613800000000", "3", "1", "0");
        library.setCentreCode = c.centreCode;
        library.setLocationCode = c.locationCode;
        EXPECT_EQ(apply(choose("+8613800100500", 0, 0, 2), true), c.keys) << c.name;
        EXPECT_STREQ(file.record().smsCenter, c.storedCentre) << c.name;
        EXPECT_EQ(recordByte(file.record(), 4046), c.storedLocation) << c.name;
        // Validity and report are the library's: taken whatever the card says.
        EXPECT_EQ(recordByte(file.record(), 37), '0') << c.name;
        EXPECT_EQ(recordByte(file.record(), 39), '0') << c.name;
        // The library works on with what is stored, not with what was refused.
        EXPECT_STREQ(library.configs.back().smsCenter, c.storedCentre) << c.name;
        EXPECT_EQ(library.configs.back().storage, c.storedLocation) << c.name;
    }
}

TEST_F(SmsSettingsTest, AMalformedCentreIsNeverSent)
{
    for (const char* number : {"", "+", "12+34", "138\";+CFUN=0"}) {
        library.calls.clear();
        // A bad centre is reported as SET_CSCA_FAIL without a card call; the location is still
        // sent and taken.
        EXPECT_EQ(apply(choose(number, 1, 1, 1), true), QStringList{"SET_CSCA_FAIL"}) << number;
        EXPECT_EQ(library.cardCalls(), std::vector<std::string>{"SetSmsSaveLocation 1"}) << number;
        EXPECT_STREQ(file.record().smsCenter, "+8613800000000") << number;
    }
}

TEST_F(SmsSettingsTest, WithoutAReadySimOnlyValidityAndReportChange)
{
    // With no ready SIM the centre and location are left alone, yet apply still reports success
    // and hands one config over.
    EXPECT_EQ(apply(choose("+8613800100500", 1, 0, 2), false), QStringList{"SET_MSG_STR_SETINGSUCCESS"});
    EXPECT_TRUE(library.cardCalls().empty());
    const AllConfig& r = file.record();
    EXPECT_STREQ(r.smsCenter, "+8613800000000");
    EXPECT_EQ(recordByte(r, 4046), '0');
    ASSERT_EQ(library.configs.size(), 1u);
    EXPECT_EQ(library.configs.back().validity, '1');
    // Report 0 is handed over as flag 1, the same inversion as in ApplyStoresTheChoices….
    EXPECT_EQ(library.configs.back().report, 1);
    EXPECT_EQ(library.configs.back().storage, '0');
}

TEST_F(SmsSettingsTest, AReadySimGivesItsCentreAndLocation)
{
    library.centre = "+447785016005";
    library.location = 2;
    // The card's centre and location are stored and one config is handed to the library.
    settings.readFromCard();
    EXPECT_EQ(settings.storedCentre(), QStringLiteral("+447785016005"));
    EXPECT_EQ(recordByte(file.record(), 4046), '2');
    ASSERT_EQ(library.configs.size(), 1u);
    EXPECT_STREQ(library.configs.back().smsCenter, "+447785016005");
    EXPECT_EQ(library.configs.back().storage, '2');

    // A centre that cannot be read is not kept from an earlier SIM; a
    // location the library cannot give, or one out of range, leaves the
    // stored one.
    library.getCentreCode = mec::Timeout;
    library.location = 7;
    settings.readFromCard();
    // A centre that cannot be read leaves the stored centre empty; location 7 is out of range, so
    // '2' stays.
    EXPECT_EQ(settings.storedCentre(), QString());
    EXPECT_EQ(recordByte(file.record(), 4046), '2');
    library.getLocationCode = mec::Failed;
    library.location = 1;
    settings.readFromCard();
    EXPECT_EQ(recordByte(file.record(), 4046), '2');
    EXPECT_EQ(library.configs.back().smsCenter[0], '\0');

    // A centre as long as the card's field fits the record cut, never past it.
    library.getCentreCode = mec::Ok;
    // The card's field is longer than the record keeps: 33 characters are stored and byte 33 is
    // the terminator.
    library.centre = std::string(mecsms::CenterSize, '8');
    EXPECT_EQ(refreshCentre(), QString(33, QChar(u'8')));
    EXPECT_EQ(file.record().smsCenter[33], '\0');
}

TEST_F(SmsSettingsTest, ApplyWaitsForEachAnswerAndAReadingDroppedIsNotTakenIn)
{
    // Answers are held, so each answerHeld delivers one pending card answer.
    library.hold = true;
    QStringList keys;
    ASSERT_TRUE(settings.apply(choose("+8613800100500", 0, 0, 2), true, [&](const QStringList& k) { keys = k; }));
    EXPECT_EQ(library.cardCalls(), std::vector<std::string>{"SetSmsCenter +8613800100500"})
        << "the location waits for the centre's answer";
    EXPECT_TRUE(settings.applying());
    // A second apply is refused, returning false, while the first is still waiting.
    EXPECT_FALSE(settings.apply(choose("+1", 0, 0, 0), true, {})) << "one apply at a time";
    library.answerHeld();
    EXPECT_EQ(library.cardCalls(),
              (std::vector<std::string>{"SetSmsCenter +8613800100500", "SetSmsSaveLocation 2"}));
    // The keys arrive only after the last answer, the location's.
    EXPECT_TRUE(keys.isEmpty());
    library.answerHeld();
    EXPECT_EQ(keys, QStringList{"SET_MSG_STR_SETINGSUCCESS"});
    EXPECT_FALSE(settings.applying());
    EXPECT_EQ(library.calls.back(), "SetSmsConfig");

    // A reading whose answer comes after the readings were dropped changes
    // nothing.
    library.centre = "+447785016005";
    library.location = 1;
    bool read = false;
    settings.readFromCard([&] { read = true; });
    settings.dropReadings();
    // The count is taken now, so any config handed over by the dropped reading would show as one
    // more.
    const std::size_t configs = library.configs.size();
    library.answerHeld();
    EXPECT_FALSE(read);
    EXPECT_STREQ(file.record().smsCenter, "+8613800100500");
    EXPECT_EQ(recordByte(file.record(), 4046), '2');
    EXPECT_EQ(library.configs.size(), configs);
}

} // namespace
