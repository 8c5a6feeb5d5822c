// The SIM's codes and the card's network lock: attempts, blocking and
// unblocking, enabling and changing the PIN, and a card without a SIM.

#include "CardTestSupport.h"

#include <QJsonArray>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

// Fixture for tests that start their own card; each test chooses its scenario.
class SimLock : public CardTest {
protected:
    // Pulls the card out and puts it back: a new session, a new port.
    void powerCycle()
    {
        ASSERT_EQ(control("unplug"), "OK");
        ASSERT_EQ(control("plug"), "OK");
        ASSERT_TRUE(port.open(card.ptyPath()));
        // The echo in the expected answer shows the new session starts with echo on; ATE0 turns it
        // off and +CMEE=1 is set again for the commands that follow.
        ASSERT_EQ(at("ATE0;+CMEE=1"), Lines({"ATE0;+CMEE=1\r", "OK"}));
    }
};

TEST_F(SimLock, WrongPinsBlockThePinAndThePukUnblocksIt)
{
    startCard();
    at("AT+CMEE=1");
    // Three wrong PINs use up every PIN attempt, and the SIM then asks for the PUK.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(at("AT+CPIN=\"0000\""), Lines{"+CME ERROR: 16"}) << attempt;
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: SIM PUK", "OK"}));
    // +CPINR gives the attempts left, then the most allowed: 0 of 3.
    EXPECT_EQ(at("AT+CPINR=\"SIM PIN\""), Lines({"+CPINR: \"SIM PIN\",0,3", "OK"}));
    EXPECT_EQ(at("AT+CIMI"), Lines{"+CME ERROR: 12"});
    EXPECT_EQ(at("AT+CPIN=\"1234\""), Lines{"+CME ERROR: 3"});          // a new PIN must come along
    EXPECT_EQ(at("AT+CPIN=\"87654321\",\"4321\""), Lines{"+CME ERROR: 16"});
    // The wrong PUK above cost one attempt: 9 of 10 are left.
    EXPECT_EQ(at("AT+CPINR=\"SIM PUK\""), Lines({"+CPINR: \"SIM PUK\",9,10", "OK"}));
    EXPECT_EQ(at("AT+CPIN=\"12345678\",\"12\""), Lines{"+CME ERROR: 3"});  // new PIN too short
    // The right PUK with a new PIN of 4321 unblocks the SIM, and both counters are full again.
    EXPECT_EQ(at("AT+CPIN=\"12345678\",\"4321\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));
    EXPECT_EQ(at("AT+CPINR=\"SIM*\""), Lines({"+CPINR: \"SIM PIN\",3,3", "+CPINR: \"SIM PUK\",10,10", "OK"}));
    powerCycle();
    // The new PIN outlives the power cycle: 1234 is now wrong and 4321 is accepted.
    EXPECT_EQ(at("AT+CPIN=\"1234\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CPIN=\"4321\""), Lines{"OK"});
}

TEST_F(SimLock, ExhaustedPukLeavesADeadSim)
{
    // pinAttempts 0 starts the SIM already blocked, and pukAttempts 1 leaves a single PUK try.
    startCard(scenarioWith([](QJsonObject& root) {
        QJsonObject sim = root["sim"].toObject();
        sim["pinAttempts"] = 0;
        sim["pukAttempts"] = 1;
        root["sim"] = sim;
    }));
    at("AT+CMEE=1");
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: SIM PUK", "OK"}));
    EXPECT_EQ(at("AT+CPIN=\"00000000\",\"1111\""), Lines{"+CME ERROR: 16"});
    // One wrong PUK leaves no tries, and from then on every SIM command, even the right PUK, gives
    // 13.
    EXPECT_EQ(at("AT+CPIN?"), Lines{"+CME ERROR: 13"});
    EXPECT_EQ(at("AT+CPIN=\"12345678\",\"1111\""), Lines{"+CME ERROR: 13"});
    EXPECT_EQ(at("AT+CPMS?"), Lines{"+CMS ERROR: 313"});
    // +CGSN still answers with the serial number, since it does not need the SIM.
    EXPECT_EQ(at("AT+CGSN"), Lines({"356938035643809", "OK"}));
}

TEST_F(SimLock, PinRequestOnOffAndChange)
{
    startCard();
    at("AT+CMEE=1");
    EXPECT_EQ(at("AT+CLCK=\"SC\",0,\"1234\""), Lines{"+CME ERROR: 11"});  // not before the PIN
    enterPin();
    EXPECT_EQ(at("AT+CLCK=\"SC\",1,\"1234\""), Lines{"+CME ERROR: 3"});   // already on
    // A wrong PIN given to +CLCK costs a PIN attempt, as +CPINR then shows 2 of 3.
    EXPECT_EQ(at("AT+CLCK=\"SC\",0,\"9999\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CPINR=\"SIM PIN\""), Lines({"+CPINR: \"SIM PIN\",2,3", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"SC\",0,\"1234\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CLCK=\"SC\",2"), Lines({"+CLCK: 0", "OK"}));
    EXPECT_EQ(at("AT+CPWD=\"SC\",\"1234\",\"5678\""), Lines{"+CME ERROR: 3"});  // PIN is off
    powerCycle();
    // The switched-off PIN request outlives the power cycle: READY without a code.
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"SC\",1,\"1234\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CPWD=\"SC\",\"0000\",\"5678\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CPWD=\"SC\",\"1234\",\"56\""), Lines{"+CME ERROR: 3"});
    EXPECT_EQ(at("AT+CPWD=\"SC\",\"1234\",\"5678\""), Lines{"OK"});
    // Changing a code that the card does not know, such as "P2", gives 4.
    EXPECT_EQ(at("AT+CPWD=\"P2\",\"1234\",\"5678\""), Lines{"+CME ERROR: 4"});
    powerCycle();
    // The request is back on and the PIN is 5678 after the next power cycle.
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: SIM PIN", "OK"}));
    EXPECT_EQ(at("AT+CPIN=\"1234\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CPIN=\"5678\""), Lines{"OK"});
}

// Builds a network lock that is on, allows only network 46000, has 5 attempts at most and leaves
// the given number of attempts. The tests' SIM is not allowed by it, so the card asks for the
// control key.
QJsonObject lockedToAnotherNetwork(int attempts)
{
    QJsonObject lock;
    lock["supported"] = true;
    lock["enabled"] = true;
    lock["code"] = "1111222233334444";
    lock["networks"] = QJsonArray{"46000"};
    lock["attempts"] = attempts;
    lock["maxAttempts"] = 5;
    return lock;
}

TEST_F(SimLock, NetworkLockAsksForTheControlKey)
{
    startCard(scenarioWith([](QJsonObject& root) { root["netLock"] = lockedToAnotherNetwork(5); }));
    at("AT+CMEE=1");
    enterPin();
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: PH-NET PIN", "OK"}));
    EXPECT_EQ(at("AT+CIMI"), Lines{"+CME ERROR: 40"});
    // While the lock holds, the card does not register; after the key it reports 0,1.
    EXPECT_EQ(at("AT+CREG?"), Lines({"+CREG: 0,0", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"PN\",2"), Lines({"+CLCK: 1", "OK"}));
    EXPECT_EQ(at("AT+CPIN=\"0000000000000000\""), Lines{"+CME ERROR: 16"});
    // One wrong key leaves 4 of 5 attempts.
    EXPECT_EQ(at("AT+CPINR=\"PH-NET PIN\""), Lines({"+CPINR: \"PH-NET PIN\",4,5", "OK"}));
    EXPECT_EQ(at("AT+CPIN=\"1111222233334444\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));
    EXPECT_EQ(at("AT+CLCK=\"PN\",2"), Lines({"+CLCK: 0", "OK"}));
    EXPECT_EQ(at("AT+CREG?"), Lines({"+CREG: 0,1", "OK"}));
    // Locking again binds the card to the SIM inside.
    EXPECT_EQ(at("AT+CLCK=\"PN\",1,\"1111222233334444\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: READY", "OK"}));
}

TEST_F(SimLock, NetworkLockRunsOutOfAttempts)
{
    startCard(scenarioWith([](QJsonObject& root) { root["netLock"] = lockedToAnotherNetwork(2); }));
    at("AT+CMEE=1");
    enterPin();
    // Wrong keys through +CPIN and +CLCK "PN" use the same count, so two of them use up the 2
    // attempts.
    EXPECT_EQ(at("AT+CPIN=\"0000000000000000\""), Lines{"+CME ERROR: 16"});
    EXPECT_EQ(at("AT+CLCK=\"PN\",0,\"0000000000000000\""), Lines{"+CME ERROR: 41"});
    EXPECT_EQ(at("AT+CPIN?"), Lines({"+CPIN: PH-NET PUK", "OK"}));
    // The right key no longer helps: the card stays locked.
    EXPECT_EQ(at("AT+CPIN=\"1111222233334444\""), Lines{"+CME ERROR: 41"});
    EXPECT_EQ(at("AT+CLCK=\"PN\",0,\"1111222233334444\""), Lines{"+CME ERROR: 41"});
    // The count stays at 0 of 5, and the card asks for PH-NET PUK instead.
    EXPECT_EQ(at("AT+CPINR=\"PH-NET PIN\""), Lines({"+CPINR: \"PH-NET PIN\",0,5", "OK"}));
}

TEST_F(SimLock, CardWithoutSim)
{
    startCard(scenarioWith([](QJsonObject& root) {
        QJsonObject sim = root["sim"].toObject();
        sim["present"] = false;
        root["sim"] = sim;
    }));
    at("AT+CMEE=1");
    const struct {
        const char* command;
        Lines answer;
    } rows[] = {
        {"AT+CPIN?", {"+CME ERROR: 10"}},
        {"AT+CPIN=\"1234\"", {"+CME ERROR: 10"}},
        {"AT+CLCK=\"SC\",2", {"+CME ERROR: 10"}},
        {"AT+CPINR", {"+CME ERROR: 10"}},
        {"AT+CIMI", {"+CME ERROR: 10"}},
        {"AT+CRSM=176,28486,0,1,16", {"+CME ERROR: 10"}},
        {"AT+CPMS?", {"+CMS ERROR: 310"}},
        {"AT+CPBS?", {"+CME ERROR: 10"}},
        {"AT+CREG?", {"+CREG: 0,0", "OK"}},
        {"AT+CGSN", {"356938035643809", "OK"}},
    };
    // Every SIM command gives error 10, the message storage gives +CMS ERROR 310, +CREG answers
    // 0,0 without an error, and +CGSN still gives the serial number.
    for (const auto& row : rows)
        EXPECT_EQ(at(row.command), row.answer) << row.command;
}

}  // namespace
}  // namespace cardtest
