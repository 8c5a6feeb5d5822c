// The engine against a card that misbehaves: answers late or in halves,
// never ends an answer, stops answering, floods its reports.

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace {

using namespace enginetest;

// The card's answer to the engine's resynchronisation.
const std::string kS3Answer = "\r\n013\r\n\r\nOK\r\n";

TEST_F(EngineTest, TheRestOfAGivenUpAnswerNeverCompletesTheNextCommand)
{
    // The card starts an answer, stalls past the timeout, then sends the rest.
    auto first = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 200ms});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    modem.send("\r\n+CSQ: 1");
    EXPECT_EQ(first.get().outcome, Outcome::Timeout);

    auto second = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
    EXPECT_EQ(modem.command(), "ATS3?");
    // The late rest of the first answer: it would turn the half line into
    // "+CSQ: 15,99" and end the second command with the old value.
    modem.send("5,99\r\n\r\nOK\r\n");
    EXPECT_FALSE(modem.pending());
    modem.send(kS3Answer);
    EXPECT_EQ(modem.command(), "AT+CSQ");
    modem.send("\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
    const AtResult r = second.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 20,99"});

    // In sync again: the next command goes out directly.
    auto third = start({.text = "AT"});
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(third.get().outcome, Outcome::Ok);
}

TEST_F(EngineTest, AWholeLateAnswerIsNotTakenForTheNextOne)
{
    auto first = start({.text = "AT+CPMS?", .prefixes = {"+CPMS:"}, .timeout = 200ms});
    EXPECT_EQ(modem.command(), "AT+CPMS?");
    EXPECT_EQ(first.get().outcome, Outcome::Timeout);
    auto second = start({.text = "AT+CPMS?", .prefixes = {"+CPMS:"}});
    EXPECT_EQ(modem.command(), "ATS3?");
    // The old answer, a bare number (as +CGSN gives), an error the card had
    // for something else, then S3.
    modem.send("\r\n+CPMS: \"SM\",1,10,\"SM\",1,10,\"SM\",1,10\r\n\r\nOK\r\n\r\n356938035643809123456789\r\n"
               "\r\nERROR\r\n" + kS3Answer);
    EXPECT_EQ(modem.command(), "AT+CPMS?");
    modem.send("\r\n+CPMS: \"SM\",2,10,\"SM\",2,10,\"SM\",2,10\r\n\r\nOK\r\n");
    EXPECT_EQ(second.get().lines, std::vector<std::string>{"+CPMS: \"SM\",2,10,\"SM\",2,10,\"SM\",2,10"});
}

TEST_F(EngineTest, AnAnswerPastItsBoundsFailsAndItsRestIsSkipped)
{
    struct Case {
        const char* name;
        std::string line;   // sent over and over
        std::size_t count;  // enough to pass one of the bounds
    };
    const Case cases[] = {
        {"many short lines", "+CPBR: 1,\"123\",129,\"A\"", at::kMaxAnswerLines + 50},
        {"few long lines", "+CPBR: 1,\"123\",129,\"" + std::string(4000, 'A') + "\"",
         at::kMaxAnswerBytes / 4000 + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = start({.text = "AT+CPBR=1,9999", .prefixes = {"+CPBR:"}, .timeout = 20s});
        EXPECT_EQ(modem.command(), "AT+CPBR=1,9999");
        const auto t0 = Clock::now();
        std::string burst;
        for (std::size_t i = 0; i < c.count; ++i)
            burst += "\r\n" + c.line;
        burst += "\r\n";
        // The card never ends the answer; the command fails at the bound,
        // long before its timeout.
        modem.send(burst);
        ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
        const AtResult r = f.get();
        EXPECT_EQ(r.outcome, Outcome::TooLong);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_LT(Clock::now() - t0, 5s);

        // More of the endless answer, then its end: none of it reaches the
        // next command.
        auto next = start({.text = "AT+CPBR=1", .prefixes = {"+CPBR:"}});
        EXPECT_EQ(modem.command(), "ATS3?");
        modem.send(burst + "\r\nOK\r\n" + kS3Answer);
        EXPECT_EQ(modem.command(), "AT+CPBR=1");
        modem.send("\r\n+CPBR: 1,\"555\",129,\"B\"\r\n\r\nOK\r\n");
        EXPECT_EQ(next.get().lines, std::vector<std::string>{"+CPBR: 1,\"555\",129,\"B\""});
    }
    EXPECT_EQ(engine.stats().tooLong, 2u);
}

TEST_F(EngineTest, ACardThatStopsAnsweringFailsCommandsAtOnceUntilAProbeIsAnswered)
{
    for (int i = 0; i < 2; ++i) {
        auto f = start({.text = "AT+CREG?", .timeout = 150ms});
        EXPECT_EQ(modem.command(), i == 0 ? "AT+CREG?" : "ATS3?");
        EXPECT_EQ(f.get().outcome, Outcome::Timeout);
    }
    EXPECT_FALSE(engine.answering());

    // Unsent, whatever the command's own timeout.
    const std::size_t sent = engine.stats().commands;
    const auto t0 = Clock::now();
    EXPECT_EQ(engine.run({.text = "AT+CFUN=4", .timeout = at::kRadioTimeout}).outcome, Outcome::Timeout);
    EXPECT_LT(Clock::now() - t0, 100ms);
    EXPECT_EQ(engine.stats().commands, sent);
    EXPECT_FALSE(modem.pending());

    // The probe goes out, and its answer brings the card back.
    auto probe = start({.text = "AT", .probe = true});
    EXPECT_EQ(modem.command(), "ATS3?");
    modem.send(kS3Answer);
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(probe.get().outcome, Outcome::Ok);
    EXPECT_TRUE(engine.answering());
    auto f = start({.text = "AT+CSQ"});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(f.get().outcome, Outcome::Ok);
}

TEST_F(EngineTest, AReportFloodCostsOneCallbackPerKindAndBoundedMemory)
{
    // The event thread is held up by a slow callback while the card floods.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    engine.addUrcHandler("+HOLD", [released](const at::Urc&) { released.wait(); });
    std::atomic<int> registrations{0};
    std::string lastRegistration;
    std::mutex lastLock;
    engine.addLatestUrcHandler("+CREG:", [&](const at::Urc& u) {
        ++registrations;
        std::lock_guard lock(lastLock);
        lastRegistration = u.line;
    });
    std::atomic<int> rings{0};
    engine.addUrcHandler("RING", [&](const at::Urc&) { ++rings; });

    modem.send("\r\n+HOLD\r\n");
    std::string flood;
    for (int i = 0; i < 20000; ++i)
        flood += "\r\n+CREG: " + std::to_string(i % 6) + "\r\nRING";
    flood += "\r\n+CREG: 5,\"00C3\",\"0A1B\",2\r\n";
    modem.send(flood);
    // Every line has been read once a command sent after them is answered
    // (run() completes on the reader thread, not behind the held callback).
    auto f = std::async(std::launch::async, [&] { return engine.run({.text = "AT"}); });
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(f.get().outcome, Outcome::Ok);
    release.set_value();
    ASSERT_TRUE(engine.waitForCallbacks(2s));

    EXPECT_EQ(registrations.load(), 1);
    EXPECT_EQ(lastRegistration, "+CREG: 5,\"00C3\",\"0A1B\",2");
    EXPECT_LE(rings.load(), static_cast<int>(at::EventThread::kMaxPendingReports));
    EXPECT_GT(rings.load(), 0);
    EXPECT_EQ(engine.stats().droppedReports, 20000u - rings.load());
}

}  // namespace
