// The library on cards that answer as real ones do where they differ from
// the letter of 3GPP TS 27.007: each behaviour is a quirk of the virtual
// card's scenario, so the library is tested through its real port.

#include "LibraryFixture.h"
#include "ScriptedCard.h"

namespace {

// The shipped card with some of its quirks switched on.
class QuirkyCard : public LibraryTest {
protected:
    virtual QJsonObject quirks() const = 0;
    QJsonObject scenarioChanges() const override { return {{"quirks", quirks()}}; }
};

// Answers a line of just "AT" with ERROR.
class CardAnsweringAtWithError : public QuirkyCard {
    QJsonObject quirks() const override { return {{"bareAtAnswersError", true}}; }
};

TEST_F(CardAnsweringAtWithError, IsFoundAndCountsAsPresent)
{
    ASSERT_EQ(startCode, mec::Ok) << "the port answers: a card is there";
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    bringUp();
    int csq = -1;
    EXPECT_EQ(MEC_GetCsq(&csq), mec::Ok);

    // Pulled out and put back: the watcher's probe finds it again.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.meStates == std::vector<int>{2};
    }, 1000));
    EXPECT_EQ(MEC_Echo(), mec::NoCard);
    ASSERT_EQ(control("plug"), "OK");
    EXPECT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.meStates == std::vector<int>{2, 1};
    }, 3000));
    EXPECT_EQ(MEC_Echo(), mec::Ok);
}

TEST(ConfiguredPort, ACardAnsweringAtWithErrorIsACard)
{
    ScriptedCard card([](const std::string& command) -> std::optional<std::string> {
        if (command == "AT")
            return std::string("\r\nERROR\r\n");
        return ScriptedCard::healthy(command);
    });
    TempFolder dir;
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card.path()) + "\n");
    EXPECT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card.releaseSlave();
    EXPECT_EQ(MEC_Echo(), mec::Ok);
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
}

} // namespace
