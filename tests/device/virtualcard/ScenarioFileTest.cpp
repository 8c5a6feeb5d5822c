/*
 * Tests the scenario loader and parser directly, without starting a card. loadScenario must refuse
 * special files quickly and name the file in its error. parseScenario must read the quirks and a
 * context's authentication, fall back to defaults when a key is missing, and fail with a non-empty
 * error on a wrong value.
 */
#include "device/virtualcard/Scenario.h"

#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using virtualcard::loadScenario;

TEST(ScenarioFile, OnlyARegularFileOfAScenarioSizeIsRead)
{
    // A FIFO given as the scenario would block the card's start for good, a
    // link to /dev/zero would fill memory: both are refused at once.
    TempFolder dir;
    ASSERT_TRUE(special::makeFifo(dir.file("fifo.json")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("zero.json")));
    // The sparse file claims 64 MiB while taking almost no disk, so only the size check can refuse
    // it, with "larger than".
    ASSERT_TRUE(special::makeSparse(dir.file("huge.json"), 64LL * 1024 * 1024));
    // The default scenario is copied into the same folder, so the accepted case goes through the
    // same path handling as the refused ones.
    QFile::copy(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"),
                dir.file("default.json"));
    struct Case {
        const char* name;
        bool loads;
        const char* error;
    } const cases[] = {
        {"default.json", true, ""},
        {"fifo.json", false, "not a regular file"},
        {"zero.json", false, "not a regular file"},
        {"huge.json", false, "larger than"},
        {"none.json", false, "cannot open"},
    };
    for (const Case& c : cases) {
        std::string error;
        bool loaded = false;
        // Each load runs under finishesInTime, so a loader that blocks on the FIFO fails the test
        // instead of hanging it.
        ASSERT_TRUE(special::finishesInTime(
            [&] { loaded = loadScenario(dir.file(c.name).toStdString(), &error).has_value(); },
            {dir.file("fifo.json")}))
            << c.name << ": loading blocked";
        EXPECT_EQ(loaded, c.loads) << c.name << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        if (!c.loads) {
            // For every refusal the message must contain the file's name, for example "fifo.json".
            EXPECT_NE(error.find(c.name), std::string::npos) << "the error names the file: " << error;
        }
    }
}

TEST(ScenarioFile, QuirksAreReadAndCheckedLikeEveryOtherKey)
{
    std::string error;
    const auto quirky = virtualcard::parseScenario(
        R"({"quirks": {"bareAtAnswersError": true, "refusesNumericErrors": true, "plainPinErrors": true,
                       "refusesStorageQuery": true, "simSuccessStatus": "9F", "serialNumberForm": "quoted",
                       "refusesS3": true}})",
        &error);
    ASSERT_TRUE(quirky) << error;
    EXPECT_TRUE(quirky->quirks.refusesS3);
    EXPECT_TRUE(quirky->quirks.bareAtAnswersError);
    EXPECT_TRUE(quirky->quirks.refusesNumericErrors);
    EXPECT_TRUE(quirky->quirks.plainPinErrors);
    EXPECT_TRUE(quirky->quirks.refusesStorageQuery);
    // The hex text "9F" is read into the number 0x9F; without the key the value is 0x90, as the
    // plain case shows.
    EXPECT_EQ(quirky->quirks.simSuccessWord, 0x9F);
    EXPECT_EQ(quirky->quirks.serialNumberForm, virtualcard::SerialNumberForm::Quoted);

    const auto plain = virtualcard::parseScenario("{}", &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->quirks.bareAtAnswersError);
    EXPECT_FALSE(plain->quirks.refusesS3);
    EXPECT_FALSE(plain->quirks.refusesNumericErrors);
    EXPECT_EQ(plain->quirks.simSuccessWord, 0x90);
    EXPECT_EQ(plain->quirks.serialNumberForm, virtualcard::SerialNumberForm::Bare);

    for (const char* bad : {R"({"quirks": {"simSuccessStatus": "12"}})", R"({"quirks": {"serialNumberForm": "odd"}})",
                            R"({"quirks": {"refusesNumericErrors": "yes"}})", R"({"quirks": {"refusesS3": 1}})"}) {
        // The error is cleared first, so a message left by an earlier call cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(virtualcard::parseScenario(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ScenarioFile, AContextMayCarryItsAuthentication)
{
    std::string error;
    const auto card = virtualcard::parseScenario(
        R"({"contexts": [{"cid": 1, "apn": "3gnet", "auth": 2, "user": "u", "password": "p"}, {"cid": 2}]})", &error);
    ASSERT_TRUE(card) << error;
    // Only cid 1 gives "auth", so cid 1 has an entry and cid 2 has none.
    ASSERT_EQ(card->auths.count(1), 1u);
    EXPECT_EQ(card->auths.at(1).protocol, 2);
    EXPECT_EQ(card->auths.at(1).user, "u");
    EXPECT_EQ(card->auths.at(1).password, "p");
    EXPECT_EQ(card->auths.count(2), 0u) << "none given, none held";
    // Protocol 3 is refused while 2 is accepted above.
    EXPECT_FALSE(virtualcard::parseScenario(R"({"contexts": [{"cid": 1, "auth": 3}]})", &error));
}

} // namespace
