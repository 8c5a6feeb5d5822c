// The engine against a card that misbehaves: answers late or in halves,
// never ends an answer, refuses the resync's ATS3?, stops answering, floods
// its reports.

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <iterator>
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

TEST_F(EngineTest, AfterACardRefusesS3TheNextCommandGetsItsOwnAnswer)
{
    struct Case {
        const char* name;
        std::string afterS3;  // what the card sends once ATS3? went out
        bool settles;         // the line must go quiet before the command goes out
    };
    const Case cases[] = {
        {"the old answer ends late, then ATS3? is refused", "\r\n+CSQ: 5,99\r\n\r\nOK\r\n\r\nERROR\r\n", true},
        {"the old command fails late, then ATS3? is refused", "\r\nERROR\r\n\r\n+CME ERROR: 4\r\n", true},
        {"the old command never ends, ATS3? is refused", "\r\n+CME ERROR: operation not supported\r\n", true},
        // However the finals come, those before the line goes quiet are not
        // the next command's.
        {"a refusal, then a report and a stray final", "\r\nERROR\r\n\r\n+CREG: 1\r\n\r\nOK\r\n", true},
        {"the old command fails late, then S3 after all", "\r\nERROR\r\n" + kS3Answer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto old = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 200ms});
        EXPECT_EQ(modem.command(), "AT+CSQ");
        EXPECT_EQ(old.get().outcome, Outcome::Timeout);

        auto next = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
        EXPECT_EQ(modem.command(), "ATS3?");
        const auto sent = Clock::now();
        modem.send(c.afterS3);
        EXPECT_EQ(modem.command(), "AT+CSQ");
        if (c.settles) {
            EXPECT_GE(Clock::now() - sent, at::AtEngine::kResyncSettle);
        }
        modem.send("\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
        const AtResult r = next.get();
        EXPECT_EQ(r.outcome, Outcome::Ok);
        EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 20,99"});
        EXPECT_TRUE(engine.answering());

        // In sync again: the next command goes out directly.
        auto third = start({.text = "AT"});
        EXPECT_EQ(modem.command(), "AT");
        modem.send("\r\nOK\r\n");
        EXPECT_EQ(third.get().outcome, Outcome::Ok);
    }
    EXPECT_EQ(engine.stats().timeouts, std::size(cases));
}

TEST_F(EngineTest, AfterARefusedS3EveryLineDefersTheCommandWithinTheResyncsTime)
{
    // Paces the card below the quiet time: each line comes while the engine
    // still waits for quiet.
    constexpr auto kPace = at::AtEngine::kResyncSettle / 6;
    engine.addUrcHandler("+CREG:", [&](const at::Urc& u) { urcs.add(u.line); });

    // Finals, reports and old answer lines for longer than the quiet time,
    // then quiet: the command goes out after them and gets its own answer.
    auto old = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 200ms});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    EXPECT_EQ(old.get().outcome, Outcome::Timeout);
    auto next = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 2s});
    EXPECT_EQ(modem.command(), "ATS3?");
    modem.send("\r\nERROR\r\n");
    const std::string late[] = {"\r\nOK\r\n", "\r\n+CREG: 1\r\n", "\r\n+CSQ: 5,99\r\n", "\r\n+CME ERROR: 4\r\n",
                                "\r\nERROR\r\n", "\r\n+CREG: 2\r\n", "\r\nOK\r\n", "\r\nERROR\r\n"};
    for (const std::string& line : late) {
        EXPECT_EQ(next.wait_for(kPace), std::future_status::timeout);
        modem.send(line);
    }
    EXPECT_EQ(modem.command(), "AT+CSQ");
    modem.send("\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
    AtResult r = next.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 20,99"});
    // The reports went on to their handler all the same.
    ASSERT_TRUE(urcs.waitFor(2));
    EXPECT_EQ(urcs.items(), (std::vector<std::string>{"+CREG: 1", "+CREG: 2"}));

    // A card that never goes quiet: the command fails when the resync's
    // time is up, unsent.
    old = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 200ms});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    EXPECT_EQ(old.get().outcome, Outcome::Timeout);
    next = start({.text = "AT+CBC", .prefixes = {"+CBC:"}, .timeout = 1s});
    EXPECT_EQ(modem.command(), "ATS3?");
    modem.send("\r\nERROR\r\n");
    while (next.wait_for(kPace) != std::future_status::ready)
        modem.send("\r\n+CREG: 1\r\n");
    r = next.get();
    EXPECT_EQ(r.outcome, Outcome::Timeout);
    EXPECT_FALSE(modem.pending());
    EXPECT_EQ(engine.stats().timeouts, 3u);
    // The refusal showed the card there: two timeouts, yet not in a row.
    EXPECT_TRUE(engine.answering());

    // Once it is quiet, the next command goes out after a resync.
    auto last = start({.text = "AT+CBC", .prefixes = {"+CBC:"}});
    EXPECT_EQ(modem.command(), "ATS3?");
    modem.send("\r\nERROR\r\n");
    EXPECT_EQ(modem.command(), "AT+CBC");
    modem.send("\r\n+CBC: 0,80\r\n\r\nOK\r\n");
    EXPECT_EQ(last.get().lines, std::vector<std::string>{"+CBC: 0,80"});
}

TEST_F(EngineTest, AQuoteThatNeverClosesEndsAtTheNextCommandsAnswer)
{
    engine.addQuotedTextUrcHandler("+CUSD:", [&](const at::Urc& u) { urcs.add(u.line); });
    engine.addUrcHandler("RING", [&](const at::Urc& u) { urcs.add(u.line); });
    struct Case {
        const char* name;
        std::string answer;          // what the card sends after the broken report
        std::vector<std::string> lines;
        Outcome outcome;
        const char* after;           // the line read as itself after the report, if any
    };
    const Case cases[] = {
        {"an answer line and OK", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", {"+CSQ: 20,99"}, Outcome::Ok, nullptr},
        {"OK alone", "\r\nOK\r\n", {}, Outcome::Ok, nullptr},
        {"ERROR", "\r\nERROR\r\n", {}, Outcome::Error, nullptr},
        {"+CME ERROR", "\r\n+CME ERROR: 30\r\n", {}, Outcome::CmeError, nullptr},
        {"+CMS ERROR", "\r\n+CMS ERROR: 500\r\n", {}, Outcome::CmsError, nullptr},
        {"another report first", "\r\nRING\r\n\r\n+CSQ: 21,99\r\n\r\nOK\r\n", {"+CSQ: 21,99"}, Outcome::Ok, "RING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = urcs.items().size();
        modem.send("\r\n+CUSD: 1,\"unterminated quote,15\r\n");
        auto f = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 2s});
        EXPECT_EQ(modem.command(), "AT+CSQ");
        modem.send(c.answer);
        const AtResult r = f.get();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.lines, c.lines);
        // The broken report goes on as far as it got, alone.
        ASSERT_TRUE(urcs.waitFor(before + (c.after ? 2 : 1)));
        const auto items = urcs.items();
        EXPECT_EQ(items[before], "+CUSD: 1,\"unterminated quote,15");
        if (c.after) {
            EXPECT_EQ(items[before + 1], c.after);
        }
    }
    EXPECT_EQ(engine.stats().timeouts, 0u);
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
