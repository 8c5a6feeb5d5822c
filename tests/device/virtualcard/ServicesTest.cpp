// The network's supplementary services on the virtual card: forwarding per
// reason and class, barring with its password, call waiting per class, the
// number presentation, the scenario's keys and a card's way of naming the
// forwarding class.

#include "CardTestSupport.h"
#include "device/virtualcard/Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;
using Edit = std::function<void(QJsonObject&)>;

// The fixture's start turns the PIN request off, so the tests need no enterPin. The optional edit
// runs after that change, so an edit could set pinEnabled again.
class Services : public CardTest {
protected:
    void start(const Edit& edit = {})
    {
        startCard(scenarioWith([&](QJsonObject& root) {
            QJsonObject sim = root["sim"].toObject();
            sim["pinEnabled"] = false;
            root["sim"] = sim;
            if (edit)
                edit(root);
        }));
        ASSERT_EQ(at("AT+CMEE=1"), Lines{"OK"});
    }
};

// The returned edit replaces the whole "services" object of the scenario with the given one.
Edit withServices(const QJsonObject& services)
{
    return [services](QJsonObject& root) { root["services"] = services; };
}

TEST_F(Services, ForwardingIsKeptPerReasonAndClass)
{
    start();
    // The standard's classes are 1 voice, 2 data and 4 fax. Before any registration, a query (mode
    // 2) for busy (reason 1) gives one line: not active, for class 7, which covers all three.
    EXPECT_EQ(at("AT+CCFC=1,2"), (Lines{"+CCFC: 0,7", "OK"}));
    EXPECT_EQ(at("AT+CCFC=1,3,\"+8613800138000\",145,1"), Lines{"OK"});
    // The registration was for voice only, so the query lists class 1 with its number and type.
    EXPECT_EQ(at("AT+CCFC=1,2"), (Lines{"+CCFC: 1,1,\"+8613800138000\",145", "OK"}));
    EXPECT_EQ(at("AT+CCFC=1,2,,,2"), (Lines{"+CCFC: 0,2", "OK"}));  // data is not forwarded
    EXPECT_EQ(at("AT+CCFC=0,2"), (Lines{"+CCFC: 0,7", "OK"}));      // another reason
    // No reply carries its time; a registration without a class covers voice, data and fax.
    EXPECT_EQ(at("AT+CCFC=2,3,\"0123\",129,,,,15"), Lines{"OK"});
    EXPECT_EQ(at("AT+CCFC=2,2,,,1"), (Lines{"+CCFC: 1,1,\"0123\",129,,,15", "OK"}));
    // A query without a class lists each active class on a line of its own: 1, 2 and 4.
    EXPECT_EQ(at("AT+CCFC=2,2"), (Lines{"+CCFC: 1,1,\"0123\",129,,,15", "+CCFC: 1,2,\"0123\",129,,,15",
                                       "+CCFC: 1,4,\"0123\",129,,,15", "OK"}));
    // Erasure for voice leaves the other classes.
    EXPECT_EQ(at("AT+CCFC=2,4,,,1"), Lines{"OK"});
    EXPECT_EQ(at("AT+CCFC=2,2,,,1"), (Lines{"+CCFC: 0,1", "OK"}));
    EXPECT_EQ(at("AT+CCFC=2,2,,,2"), (Lines{"+CCFC: 1,2,\"0123\",129,,,15", "OK"}));
    // "All conditional" erases busy, no reply and not reachable.
    EXPECT_EQ(at("AT+CCFC=5,4"), Lines{"OK"});
    // Busy and no reply are both back to inactive for class 7 after the "all conditional" erasure.
    EXPECT_EQ(at("AT+CCFC=1,2"), (Lines{"+CCFC: 0,7", "OK"}));
    EXPECT_EQ(at("AT+CCFC=2,2"), (Lines{"+CCFC: 0,7", "OK"}));
}

TEST_F(Services, ForwardingRefusals)
{
    start();
    const struct {
        const char* command;
        Lines answer;
    } cases[] = {
        {"AT+CCFC=1,3,\"12a4\",129,1", {"+CME ERROR: 27"}},
        {"AT+CCFC=1,3,,129,1", {"+CME ERROR: 27"}},
        {"AT+CCFC=1,3,\"12345678901234567890123456789012345678901\",129,1", {"+CME ERROR: 26"}},
        {"AT+CCFC=4,2", {"+CME ERROR: 3"}},
        {"AT+CCFC=1,1", {"+CME ERROR: 3"}},
        {"AT+CCFC=6,2", {"ERROR"}},
        {"AT+CCFC=2,3,\"0123\",129,1,,,31", {"ERROR"}},
        {"AT+CCFC=1", {"ERROR"}},
    };
    // The number checks follow the phonebook's: a letter or no number gives 27 and 41 digits give
    // 26. Reason 4 cannot be queried and enabling without a number gives 3. Reason 6, a time of 31
    // and a missing mode give a plain ERROR.
    for (const auto& c : cases)
        EXPECT_EQ(at(c.command), c.answer) << c.command;
    // Busy is still inactive after all the refusals, so none of them changed the stored state.
    EXPECT_EQ(at("AT+CCFC=1,2"), (Lines{"+CCFC: 0,7", "OK"}));
    // Without the network nothing is asked or changed.
    ASSERT_EQ(control("network none").rfind("OK", 0), 0u);
    EXPECT_EQ(at("AT+CCFC=1,3,\"0123\",129,1"), Lines{"+CME ERROR: 30"});
    EXPECT_EQ(at("AT+CLCK=\"AO\",2"), Lines{"+CME ERROR: 30"});
    EXPECT_EQ(at("AT+CLIR?"), Lines{"+CME ERROR: 30"});
}

TEST_F(Services, TheForwardingClassAsSomeCardsGiveIt)
{
    const struct {
        const char* form;
        Lines none;
        Lines voice;
    } cases[] = {
        {"given", {"+CCFC: 0,7", "OK"}, {"+CCFC: 1,1,\"0123\",129", "OK"}},
        {"255", {"+CCFC: 0,255", "OK"}, {"+CCFC: 1,255,\"0123\",129", "OK"}},
        {"omitted", {"+CCFC: 0", "OK"}, {"+CCFC: 1,,\"0123\",129", "OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // The loop starts a card from the quirk for each form, and TearDown at the end of each
        // pass stops it so the next start begins from a new card. gtest also runs TearDown once
        // more after the test.
        start([&](QJsonObject& root) {
            QJsonObject quirks = root["quirks"].toObject();
            quirks["forwardingClass"] = c.form;
            root["quirks"] = quirks;
        });
        // With "omitted" the class field is left out, and when a number follows, the field stays
        // empty between its commas.
        EXPECT_EQ(at("AT+CCFC=0,2"), c.none);
        EXPECT_EQ(at("AT+CCFC=0,3,\"0123\",129,1"), Lines{"OK"});
        EXPECT_EQ(at("AT+CCFC=0,2"), c.voice);
        TearDown();
    }
}

TEST_F(Services, BarringNeedsItsPassword)
{
    start(withServices({{"barringPassword", "4321"}, {"barring", QJsonObject{{"AI", 2}}}}));
    EXPECT_EQ(at("AT+CLCK=\"OI\",2"), (Lines{"+CLCK: 0,7", "OK"}));
    // A wrong password and no password both give 16, and the query after them shows OI still
    // unlocked.
    EXPECT_EQ(at("AT+CLCK=\"OI\",1,\"0000\",1"), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CLCK=\"OI\",1,,1"), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CLCK=\"OI\",2"), (Lines{"+CLCK: 0,7", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"OI\",1,\"4321\",1"), Lines{"OK"});
    // Facility names are matched regardless of case: "oi" reads the lock just set on "OI".
    EXPECT_EQ(at("AT+CLCK=\"oi\",2"), (Lines{"+CLCK: 1,1", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"AI\",2"), (Lines{"+CLCK: 1,2", "OK"}));  // from the scenario: data only
    // The groups lift but never lock.
    EXPECT_EQ(at("AT+CLCK=\"AG\",1,\"4321\",1"), Lines{"+CME ERROR: 3"});
    // Lifting the "AB" group also clears AI, which came from the scenario, as the query below
    // shows.
    EXPECT_EQ(at("AT+CLCK=\"AB\",0,\"4321\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CLCK=\"OI\",2"), (Lines{"+CLCK: 0,7", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"AI\",2"), (Lines{"+CLCK: 0,7", "OK"}));
    // A new barring password; the SIM's PIN is not touched by it.
    EXPECT_EQ(at("AT+CPWD=\"AB\",\"0000\",\"1111\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CPWD=\"AB\",\"4321\",\"11\""), Lines{"+CME ERROR: 50"});
    EXPECT_EQ(at("AT+CPWD=\"AB\",\"4321\",\"1111\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CLCK=\"AO\",1,\"4321\",1"), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CLCK=\"AO\",1,\"1111\",1"), Lines{"OK"});
    // The SIM's own facilities still answer as before.
    EXPECT_EQ(at("AT+CLCK=\"SC\",2"), (Lines{"+CLCK: 0", "OK"}));
    // An unknown facility gives error 4.
    EXPECT_EQ(at("AT+CLCK=\"XX\",2"), Lines{"+CME ERROR: 4"});
}

TEST_F(Services, CallWaitingPerClass)
{
    start(withServices({{"waitingClasses", 3}}));
    // waitingClasses 3 covers voice and data; a query without a class answers for voice alone.
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 1,1", "OK"}));
    EXPECT_EQ(at("AT+CCWA=1,2,7"), (Lines{"+CCWA: 1,1", "+CCWA: 1,2", "OK"}));
    // Mode 0 for class 1 turns waiting off for voice alone, and data keeps waiting, as the query
    // with class 7 then shows.
    EXPECT_EQ(at("AT+CCWA=1,0,1"), Lines{"OK"});
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 0,1", "OK"}));
    EXPECT_EQ(at("AT+CCWA=1,2,7"), (Lines{"+CCWA: 1,2", "OK"}));
    EXPECT_EQ(at("AT+CCWA=1,1,5"), Lines{"OK"});
    // Enabling class 5 adds voice and fax, so the query with class 255 lists 1, 2 and 4.
    EXPECT_EQ(at("AT+CCWA=1,2,255"), (Lines{"+CCWA: 1,1", "+CCWA: 1,2", "+CCWA: 1,4", "OK"}));
    // +CCWA? reports the first field, which every command here set to 1.
    EXPECT_EQ(at("AT+CCWA?"), (Lines{"+CCWA: 1", "OK"}));
}

TEST_F(Services, ClirKeepsNAndTellsTheProvisioning)
{
    start(withServices({{"clir", 1}, {"clirProvisioning", 3}}));
    // The first field is the setting, 1 from the scenario; the second is the provisioning, 3.
    EXPECT_EQ(at("AT+CLIR?"), (Lines{"+CLIR: 1,3", "OK"}));
    EXPECT_EQ(at("AT+CLIR=2"), Lines{"OK"});
    EXPECT_EQ(at("AT+CLIR?"), (Lines{"+CLIR: 2,3", "OK"}));
    EXPECT_EQ(at("AT+CLIR=3"), Lines{"ERROR"});
    EXPECT_EQ(at("AT+CLIR=?"), (Lines{"+CLIR: (0-2)", "OK"}));
    // The refused +CLIR=3 and the test command leave the setting at 2.
    EXPECT_EQ(at("AT+CLIR?"), (Lines{"+CLIR: 2,3", "OK"}));
}

TEST_F(Services, TheScenarioGivesTheStartingState)
{
    start(withServices({{"forwarding", QJsonArray{QJsonObject{{"reason", 0}, {"number", "+49301234"}},
                                                 QJsonObject{{"reason", 2}, {"class", 3}, {"number", "555"},
                                                             {"time", 30}}}}}));
    // A number with a '+' is reported with type 145; with no class given, the entry counts for
    // voice.
    EXPECT_EQ(at("AT+CCFC=0,2"), (Lines{"+CCFC: 1,1,\"+49301234\",145", "OK"}));
    // Class 3 gives one line for voice and one for data, each with the scenario's time of 30.
    EXPECT_EQ(at("AT+CCFC=2,2"), (Lines{"+CCFC: 1,1,\"555\",129,,,30", "+CCFC: 1,2,\"555\",129,,,30", "OK"}));
    // Without the keys, CLIR reports 0,0 and voice waits, as the next line shows.
    EXPECT_EQ(at("AT+CLIR?"), (Lines{"+CLIR: 0,0", "OK"}));
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 1,1", "OK"}));  // voice waits by default

    const struct {
        const char* what;
        QJsonObject services;
    } bad[] = {
        {"reason 4", {{"forwarding", QJsonArray{QJsonObject{{"reason", 4}, {"number", "1"}}}}}},
        {"a letter in the number", {{"forwarding", QJsonArray{QJsonObject{{"reason", 1}, {"number", "1a"}}}}}},
        {"a time of 40 s", {{"forwarding", QJsonArray{QJsonObject{{"reason", 2}, {"number", "1"}, {"time", 40}}}}}},
        {"a group facility", {{"barring", QJsonObject{{"AB", 1}}}}},
        {"a class mask of 256", {{"barring", QJsonObject{{"AO", 256}}}}},
        {"a password of 3 digits", {{"barringPassword", "123"}}},
        {"clir 3", {{"clir", 3}}},
        {"provisioning 5", {{"clirProvisioning", 5}}},
    };
    // Each bad services object is passed to parseScenario inside a root that holds nothing else,
    // so no card is started. The keys it lacks take their defaults, as "{}" does in the scenario
    // file tests.
    for (const auto& c : bad) {
        QJsonObject root;
        root["services"] = c.services;
        std::string error;
        const std::string json = QJsonDocument(root).toJson().toStdString();
        EXPECT_FALSE(virtualcard::parseScenario(json, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(virtualcard::parseScenario(R"({"quirks": {"forwardingClass": "none"}})", &error));
    // The error for the refused quirk value names its key.
    EXPECT_NE(error.find("forwardingClass"), std::string::npos);
}

TEST_F(Services, TheServicesOutliveAReplugAndTheVoiceWaitingKeyStillCounts)
{
    // voice.waiting false turns waiting off for voice, even though the services object gives
    // nothing.
    start([](QJsonObject& root) { root["voice"] = QJsonObject{{"waiting", false}}; });
    EXPECT_EQ(at("AT+CCWA=1,2"), (Lines{"+CCWA: 0,1", "OK"}));
    EXPECT_EQ(at("AT+CCFC=3,3,\"0123\",129,1"), Lines{"OK"});
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_EQ(control("plug"), "OK");
    // After "plug" the card's pty must be opened again.
    ASSERT_TRUE(port.open(card.ptyPath()));
    // A replugged card starts with echo on, as SimLock's powerCycle shows, so ATE0 turns it off
    // and its echoed answer is not checked.
    at("ATE0");
    // The forwarding registered before the unplug is still there.
    EXPECT_EQ(at("AT+CCFC=3,2"), (Lines{"+CCFC: 1,1,\"0123\",129", "OK"}));
}

}  // namespace
}  // namespace cardtest
