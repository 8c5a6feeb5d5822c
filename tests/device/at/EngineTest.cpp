// The engine over a real pseudo-terminal, the test playing the modem.

#include "device/at/ParseMessages.h"

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace enginetest;

TEST_F(EngineTest, AnswerLinesAndUnsolicitedCodesAreToldApart)
{
    // Each handler only records what it gets, so the recorded order shows the order in which the
    // engine handed unsolicited codes out.
    engine.addUrcHandler("+CREG:", [&](const at::Urc& u) { urcs.add(u.line); });
    engine.addUrcHandler("RING", [&](const at::Urc& u) { urcs.add(u.line); });
    // The trailing true makes the engine take the line after the +CMT header as that code's PDU:
    // the expected item joins header and PDU with '|', and the PDU never shows up in r.lines.
    engine.addUrcHandler("+CMT:", [&](const at::Urc& u) { urcs.add(u.line + "|" + u.pdu); }, true);

    auto f = start({.text = "AT+CPBR=1,10", .prefixes = {"+CPBR:"}});
    EXPECT_EQ(modem.command(), "AT+CPBR=1,10");
    // Two +CPBR answer lines are interleaved with three unsolicited codes. Only lines that start
    // with the command's prefix land in r.lines, and the others go to their handlers in the order
    // they arrived.
    modem.send("\r\n+CPBR: 1,\"123\",129,\"A\"\r\n"
               "\r\n+CREG: 1,\"2A1F\",\"0C35A1\"\r\n"
               "\r\n+CMT: ,23\r\n" + kPdu + "\r\n"
               "+CPBR: 2,\"456\",129,\"B\"\r\n"
               "\r\nRING\r\n"
               "\r\nOK\r\n");
    const AtResult r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"+CPBR: 1,\"123\",129,\"A\"", "+CPBR: 2,\"456\",129,\"B\""}));
    // Handlers may run after the future is already ready, so the test waits for three items before
    // it reads them.
    ASSERT_TRUE(urcs.waitFor(3));
    EXPECT_EQ(urcs.items(), (std::vector<std::string>{"+CREG: 1,\"2A1F\",\"0C35A1\"", "+CMT: ,23|" + kPdu, "RING"}));
}

TEST_F(EngineTest, EchoAndBareAnswerLines)
{
    engine.addUrcHandler("^RSSI:", [&](const at::Urc& u) { urcs.add(u.line); });
    engine.addUrcHandler("+CREG:", [&](const at::Urc& u) { urcs.add(u.line); });

    // With bareLines a line with no prefix, such as the serial number, counts as an answer line.
    // The echoed command and the two registered codes still stay out of r.lines.
    auto f = start({.text = "AT+CGSN", .bareLines = true});
    EXPECT_EQ(modem.command(), "AT+CGSN");
    // Echo on: the command comes back first. A maker's signal code and a
    // registration code arrive between it and the answer.
    modem.send("AT+CGSN\r\r\n^RSSI:5\r\n\r\n+CREG: 1\r\n356938035643809\r\n\r\nOK\r\n");
    const AtResult r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"356938035643809"});
    ASSERT_TRUE(urcs.waitFor(2));
    EXPECT_EQ(urcs.items(), (std::vector<std::string>{"^RSSI:5", "+CREG: 1"}));
}

TEST_F(EngineTest, FinalResults)
{
    // code is -1 where the result carries no number, and text holds only what a result keeps as
    // text, such as the speed after CONNECT.
    struct Case {
        const char* command;
        const char* answer;
        Outcome outcome;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"AT+CPIN=\"0000\"", "\r\n+CME ERROR: 16\r\n", Outcome::CmeError, 16, ""},
        {"AT+CPIN?", "\r\n+CME ERROR: SIM PIN required\r\n", Outcome::CmeError, 11, ""},
        {"AT+CMGR=99", "\r\n+CMS ERROR: 321\r\n", Outcome::CmsError, 321, ""},
        {"AT+XYZ", "\r\nERROR\r\n", Outcome::Error, -1, ""},
        {"ATD12345;", "\r\nBUSY\r\n", Outcome::Busy, -1, ""},
        {"ATD*99#", "\r\nCONNECT 3600000\r\n", Outcome::Connect, -1, "3600000"},
        {"ATA", "\r\nNO CARRIER\r\n", Outcome::NoCarrier, -1, ""},
    };
    // All cases share one engine and one pty, so each answer must end its command before the next
    // start; otherwise modem.command() would read a stale line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto f = start({.text = c.command});
        EXPECT_EQ(modem.command(), c.command);
        modem.send(c.answer);
        const AtResult r = f.get();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, c.text);
    }
}

TEST_F(EngineTest, CallProgressLinesEndOnlyCallCommands)
{
    // NO CARRIER is also a final result, but only for call commands; during AT+CLCC it must reach
    // this handler and leave the command running.
    engine.addUrcHandler("NO CARRIER", [&](const at::Urc& u) { urcs.add(u.line); });
    auto f = start({.text = "AT+CLCC", .prefixes = {"+CLCC:"}});
    EXPECT_EQ(modem.command(), "AT+CLCC");
    // The far end hangs up while the call list is read.
    modem.send("\r\n+CLCC: 1,0,0,0,0,\"123\",129\r\n\r\nNO CARRIER\r\n\r\nOK\r\n");
    const AtResult r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    // The single line is the +CLCC entry; NO CARRIER is not in the answer.
    EXPECT_EQ(r.lines.size(), 1u);
    ASSERT_TRUE(urcs.waitFor(1));
    EXPECT_EQ(urcs.items(), std::vector<std::string>{"NO CARRIER"});
}

TEST_F(EngineTest, AnswerInPiecesAndGarbage)
{
    // The answer arrives in pieces cut inside the prefix, the number and OK, so lines must be put
    // together regardless of where the writes split.
    auto f = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    modem.send("\r\n+CS");
    modem.send("Q: 17,");
    modem.send(raw("99\r\n\xff\x00\x13garbage\r\n"));
    // The 6000-byte run of 'A' ends at the next CRLF and forms one overlong line.
    modem.send(std::string(6000, 'A'));
    modem.send("\r\n\r\nO");
    modem.send("K\r\n");
    const AtResult r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 17,99"});
    // The two dropped lines are the one holding control bytes before "garbage" and the
    // 6000-character run, while the split +CSQ line and OK survive.
    EXPECT_EQ(engine.stats().droppedLines, 2u);
}

TEST_F(EngineTest, MessageListWithPdusAndAnEmptySlot)
{
    // pduLines makes each +CMGL header take the next line as its PDU, so r.lines alternates header
    // and PDU, which is the form parseCmgl expects.
    auto f = start({.text = "AT+CMGL=4", .prefixes = {"+CMGL:"}, .pduLines = true});
    EXPECT_EQ(modem.command(), "AT+CMGL=4");
    modem.send("\r\n+CMGL: 1,1,,23\r\n" + kPdu + "\r\n+CMGL: 2,0,,23\r\n" + kPdu + "\r\n\r\nOK\r\n");
    AtResult r = f.get();
    std::vector<at::ListedMessage> list;
    ASSERT_TRUE(at::parseCmgl(r.lines, list));
    EXPECT_EQ(list.size(), 2u);

    // An empty slot: the header comes without a PDU, OK follows at once.
    f = start({.text = "AT+CMGR=5", .prefixes = {"+CMGR:"}, .pduLines = true});
    EXPECT_EQ(modem.command(), "AT+CMGR=5");
    // The header is followed directly by OK, and the engine must not take OK as the PDU; r.lines
    // holds only the header.
    modem.send("\r\n+CMGR: 0,,0\r\n\r\nOK\r\n");
    r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CMGR: 0,,0"});
}

TEST_F(EngineTest, TimeoutThenTheNextCommandGoesOut)
{
    const auto t0 = Clock::now();
    auto first = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = 300ms});
    // This second command is queued behind the first and can go out only once the first has
    // finished.
    auto second = start({.text = "AT+CBC", .prefixes = {"+CBC:"}});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    // Never answered. The second command must wait for the first's timeout,
    // and for the card to show it is done with the first.
    EXPECT_EQ(modem.command(), "ATS3?");
    // The resync cannot come before the first command's 300 ms have passed.
    EXPECT_GE(Clock::now() - t0, 300ms);
    const AtResult r1 = first.get();
    EXPECT_EQ(r1.outcome, Outcome::Timeout);
    // The upper bound shows the timeout is not stretched far beyond 300 ms.
    EXPECT_LT(Clock::now() - t0, 1500ms);
    // "013" and OK answer the ATS3?, and only then does AT+CBC go out.
    modem.send("\r\n013\r\n\r\nOK\r\n");
    EXPECT_EQ(modem.command(), "AT+CBC");
    modem.send("\r\n+CBC: 0,80\r\n\r\nOK\r\n");
    const AtResult r2 = second.get();
    EXPECT_EQ(r2.outcome, Outcome::Ok);
    EXPECT_EQ(r2.lines, std::vector<std::string>{"+CBC: 0,80"});
    // Only AT+CSQ timed out; the answered resync adds no timeout.
    EXPECT_EQ(engine.stats().timeouts, 1u);
}

// The program ends: the card gets a bounded time, the command it has and
// those behind it included, whatever their own timeouts say.
TEST_F(EngineTest, ALimitOnWaitsEndsTheCommandInFlightAndThoseBehindIt)
{
    auto scan = start({.text = "AT+COPS=?", .prefixes = {"+COPS:"}, .timeout = 600000ms});
    auto next = start({.text = "AT+CFUN=4", .timeout = 600000ms});
    EXPECT_EQ(modem.command(), "AT+COPS=?");
    // limitWaits caps every wait at 200 ms from now, both for the scan in flight and for AT+CFUN=4
    // still queued behind it.
    engine.limitWaits(Clock::now() + 200ms);
    // Far below the commands' own ten minutes: only the limit can end them.
    ASSERT_EQ(scan.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(scan.get().outcome, Outcome::Timeout);
    ASSERT_EQ(next.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(next.get().outcome, Outcome::Timeout);

    // command(50ms) gives an empty optional when nothing is written within 50 ms, so the check
    // passes if nothing is written or only a resync is.
    EXPECT_EQ(modem.command(50ms).value_or("ATS3?"), "ATS3?") << "nothing but a resync was written";
}

TEST_F(EngineTest, PromptPayloadAndCtrlZ)
{
    // With promptPayload the engine writes the command, waits for the "> " prompt, then writes the
    // payload followed by Ctrl-Z.
    auto f = start({.text = "AT+CMGS=23", .prefixes = {"+CMGS:"}, .promptPayload = kPdu});
    EXPECT_EQ(modem.command(), "AT+CMGS=23");
    EXPECT_FALSE(modem.pending());  // nothing before the prompt
    modem.send("\r\n> ");
    // The bytes read up to and including Ctrl-Z are exactly the PDU plus Ctrl-Z, with nothing
    // before it.
    EXPECT_EQ(modem.readThrough('\x1a'), kPdu + "\x1a");
    modem.send("\r\n+CMGS: 7\r\n\r\nOK\r\n");
    const AtResult r = f.get();
    ASSERT_EQ(r.outcome, Outcome::Ok);
    int mr = -1;
    // r.line returns the first answer line with that prefix, or nullptr if there is none.
    ASSERT_NE(r.line("+CMGS:"), nullptr);
    EXPECT_TRUE(at::parseCmgs(*r.line("+CMGS:"), mr));
    EXPECT_EQ(mr, 7);
}

TEST_F(EngineTest, NoPromptInTimeSendsEsc)
{
    auto f = start({.text = "AT+CMGW=23", .prefixes = {"+CMGW:"}, .timeout = 300ms, .promptPayload = kPdu});
    EXPECT_EQ(modem.command(), "AT+CMGW=23");
    // The modem stays silent; the engine gives up and makes it leave text
    // entry with Esc, without sending the payload.
    EXPECT_EQ(modem.readThrough('\x1b'), "\x1b");
    EXPECT_EQ(f.get().outcome, Outcome::Timeout);
    auto next = start({.text = "AT"});
    // Even after an Esc the next command waits behind an ATS3? resync.
    EXPECT_EQ(modem.command(), "ATS3?");
    modem.send("\r\n013\r\n\r\nOK\r\n");
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(next.get().outcome, Outcome::Ok);
}

TEST_F(EngineTest, UnsafeCommandsAreRefusedUnsent)
{
    // From top to bottom these hold a CR that would start a second command, a Ctrl-Z inside the
    // text, empty text, a payload with commands after its Ctrl-Z, and a payload holding Esc.
    const AtCommand unsafe[] = {
        {.text = "AT+CPIN=\"1234\"\rATD112;"},
        {.text = "AT+CUSD=1,\"*100#\x1a\""},
        {.text = ""},
        {.text = "AT+CMGS=23", .promptPayload = kPdu + "\x1a" "AT+CFUN=0"},
        {.text = "AT+CMGS=23", .promptPayload = "00\x1b"},
    };
    for (const auto& c : unsafe)
        EXPECT_EQ(engine.run(c).outcome, Outcome::Refused);
    auto f = start({.text = "AT"});
    // The first thing on the line is the command after the refused ones.
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(f.get().outcome, Outcome::Ok);
    // Refused commands do not count; only the final AT does.
    EXPECT_EQ(engine.stats().commands, 1u);
}

TEST_F(EngineTest, OneCommandInFlightAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 20;
    std::atomic<int> overlaps{0};
    // The card thread plays the modem for all kThreads * kEach commands, echoing each command's
    // tag back in a +ECHO line.
    std::thread card([&] {
        for (int i = 0; i < kThreads * kEach; ++i) {
            auto cmd = modem.command();
            if (!cmd)
                return;
            // A second command already on the line means two in flight.
            if (modem.pending())
                ++overlaps;
            // substr(8) drops the eight characters of "AT+ECHO=", so the answer carries the
            // caller's tag, e.g. "1_7".
            modem.send("\r\n+ECHO: " + cmd->substr(8) + "\r\n\r\nOK\r\n");
        }
    });
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string tag = std::to_string(t) + "_" + std::to_string(i);
                const AtResult r = engine.run({.text = "AT+ECHO=" + tag, .prefixes = {"+ECHO:"}});
                // A caller that gets another thread's tag would count as wrong, so this checks
                // that answers never cross between callers.
                if (r.outcome != Outcome::Ok || r.lines != std::vector<std::string>{"+ECHO: " + tag})
                    ++wrong;
            }
        });
    }
    for (auto& c : callers)
        c.join();
    card.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(engine.stats().commands, static_cast<std::size_t>(kThreads * kEach));
}

TEST_F(EngineTest, CompletionsRunOnceInOrderOnTheEventThread)
{
    Recorder done;
    std::mutex m;
    std::vector<std::thread::id> threads;
    for (const char* c : {"AT+A", "AT+B", "AT+C"}) {
        // submit returns at once; the callback gets the result later.
        engine.submit({.text = c}, [&, c](const AtResult& r) {
            {
                std::lock_guard lock(m);
                threads.push_back(std::this_thread::get_id());
            }
            done.add(std::string(c) + ":" + at::outcomeName(r.outcome));
        });
    }
    for (const char* c : {"AT+A", "AT+B", "AT+C"}) {
        EXPECT_EQ(modem.command(), c);
        modem.send(std::string(c) == "AT+B" ? "\r\nERROR\r\n" : "\r\nOK\r\n");
    }
    ASSERT_TRUE(done.waitFor(3));
    // flushEvents lets any remaining event work finish before the lists are read.
    flushEvents();
    EXPECT_EQ(done.items(), (std::vector<std::string>{"AT+A:OK", "AT+B:ERROR", "AT+C:OK"}));
    std::lock_guard lock(m);
    ASSERT_EQ(threads.size(), 3u);
    // All three completions ran on one thread, and that thread is not the test's.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_EQ(threads[1], threads[2]);
}

TEST_F(EngineTest, AHandlerMayRunACommand)
{
    Recorder read;
    engine.addUrcHandler("+CMTI:", [&](const at::Urc& u) {
        at::MessageIndex index;
        ASSERT_TRUE(at::parseCmti(u.line, index));
        // run is called from inside a handler and blocks until the card answers, so the engine
        // must still read the port while a handler is running.
        const AtResult r = engine.run({.text = "AT+CMGR=" + std::to_string(index.index), .prefixes = {"+CMGR:"},
                                       .pduLines = true});
        // With pduLines, lines[1] is the PDU that follows the +CMGR header.
        read.add(r.ok() && r.lines.size() == 2 ? r.lines[1] : "failed");
    });
    modem.send("\r\n+CMTI: \"SM\",3\r\n");
    EXPECT_EQ(modem.command(), "AT+CMGR=3");
    modem.send("\r\n+CMGR: 0,,23\r\n" + kPdu + "\r\n\r\nOK\r\n");
    ASSERT_TRUE(read.waitFor(1));
    EXPECT_EQ(read.items(), std::vector<std::string>{kPdu});
}

TEST_F(EngineTest, PortGoneFailsEverythingWithinASecond)
{
    engine.setLostListener([&](const std::string& reason) { lost.add(reason); });
    auto inflight = start({.text = "AT+COPS=?", .prefixes = {"+COPS:"}, .timeout = at::kNetworkScanTimeout});
    auto queued1 = start({.text = "AT+CSQ"});
    auto queued2 = start({.text = "AT+CBC"});
    // A blocking run on its own thread is queued alongside the futures, so loss must also wake a
    // synchronous caller.
    auto blocking = std::async(std::launch::async, [&] { return engine.run({.text = "AT+CPIN?"}); });
    EXPECT_EQ(modem.command(), "AT+COPS=?");

    const auto t0 = Clock::now();
    // hangUp closes the modem side of the pty while AT+COPS=? is in flight with a long scan
    // timeout.
    modem.hangUp();
    for (auto* f : {&inflight, &queued1, &queued2}) {
        ASSERT_EQ(f->wait_for(1s), std::future_status::ready);
        EXPECT_EQ(f->get().outcome, Outcome::ChannelLost);
    }
    ASSERT_EQ(blocking.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(blocking.get().outcome, Outcome::ChannelLost);
    // All four end within a second despite the scan's own timeout.
    EXPECT_LT(Clock::now() - t0, 1s);
    ASSERT_TRUE(lost.waitFor(1, 1s));
    EXPECT_FALSE(engine.isOpen());

    // Later commands fail at once.
    const auto t1 = Clock::now();
    // After the loss, run fails without waiting for a timeout.
    EXPECT_EQ(engine.run({.text = "AT"}).outcome, Outcome::ChannelLost);
    EXPECT_LT(Clock::now() - t1, 100ms);
    flushEvents();
    // The failed run after the loss does not call the listener again; it fired once.
    EXPECT_EQ(lost.items().size(), 1u);

    // The card comes back on another pty.
    PtyModem again;
    std::string error;
    // The same engine opens again, and its lost listener stays set, as the second loss below
    // shows.
    ASSERT_TRUE(engine.open(again.path(), &error)) << error;
    again.releaseSlave();
    auto f = start({.text = "AT"});
    EXPECT_EQ(again.command(), "AT");
    again.send("\r\nOK\r\n");
    EXPECT_EQ(f.get().outcome, Outcome::Ok);
    again.hangUp();
    ASSERT_TRUE(lost.waitFor(2, 1s));
}

TEST_F(EngineTest, CloseFailsPendingWithoutTellingTheListener)
{
    engine.setLostListener([&](const std::string& reason) { lost.add(reason); });
    auto f = start({.text = "AT+CSQ"});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    // close ends the pending command with ChannelLost, like a hang-up, but is not reported as a
    // loss.
    engine.close();
    EXPECT_EQ(f.get().outcome, Outcome::ChannelLost);
    flushEvents();
    EXPECT_TRUE(lost.items().empty());
}

TEST(EngineWithoutPort, FailsAtOnce)
{
    at::AtEngine engine;
    // An engine never opened fails a command with ChannelLost.
    EXPECT_EQ(engine.run({.text = "AT"}).outcome, Outcome::ChannelLost);
    std::string error;
    EXPECT_FALSE(engine.open("/nonexistent/ttyUSB9", &error));
    EXPECT_FALSE(error.empty());
    // open checks that the device is a terminal, and a failed open leaves the engine closed.
    EXPECT_FALSE(engine.open("/dev/null", &error));  // not a terminal
    EXPECT_EQ(engine.run({.text = "AT"}).outcome, Outcome::ChannelLost);
}

}  // namespace

namespace {

using namespace enginetest;

TEST_F(EngineTest, AReportsQuotedTextRunsOverLinesWithoutEndingTheCommandInFlight)
{
    // A quoted-text handler keeps reading while a quote is open, so line breaks inside the quotes
    // become '\n' in one item.
    engine.addQuotedTextUrcHandler("+CUSD:", [&](const at::Urc& u) { urcs.add(u.line); });
    auto f = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
    EXPECT_EQ(modem.command(), "AT+CSQ");
    // The menu's lines inside the answer's quotes are text, not answer lines.
    modem.send("\r\n+CUSD: 1,\"Menu\r\n1 Balance\r\n2 Exit\",15\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
    const AtResult r = f.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 20,99"});
    ASSERT_TRUE(urcs.waitFor(1));
    EXPECT_EQ(urcs.items(), std::vector<std::string>{"+CUSD: 1,\"Menu\n1 Balance\n2 Exit\",15"});
}

// The flood opens a quote that never closes, then sends kMaxQuotedTextLines more lines, then RING.
TEST_F(EngineTest, AQuoteThatNeverClosesGoesOnAfterItsBoundAndTheRestIsReadAsItself)
{
    engine.addQuotedTextUrcHandler("+CUSD:", [&](const at::Urc& u) { urcs.add(u.line); });
    engine.addUrcHandler("RING", [&](const at::Urc& u) { urcs.add(u.line); });
    std::string flood = "\r\n+CUSD: 1,\"open\r\n";
    for (std::size_t i = 0; i < at::kMaxQuotedTextLines; ++i)
        flood += "line\r\n";
    modem.send(flood + "RING\r\n");
    ASSERT_TRUE(urcs.waitFor(2));
    const auto items = urcs.items();
    // The item holds the opening line plus kMaxQuotedTextLines lines joined by '\n', so it has
    // exactly that many '\n'. The bound stops the quote there, and RING after it is read as a code
    // of its own.
    EXPECT_EQ(std::count(items[0].begin(), items[0].end(), '\n'), static_cast<long>(at::kMaxQuotedTextLines));
    EXPECT_EQ(items[1], "RING");
    auto f = start({.text = "AT"});
    EXPECT_EQ(modem.command(), "AT");
    modem.send("\r\nOK\r\n");
    EXPECT_EQ(f.get().outcome, Outcome::Ok);
}

} // namespace

namespace {

using namespace enginetest;
using Ticket = at::AtEngine::Ticket;

TEST_F(EngineTest, AQueuedCommandCancelledCompletesOnceAndIsNeverSent)
{
    const auto record = [this](const char* name) {
        // Each completion records its command's name and outcome in the order the completions run.
        return [this, name](const AtResult& r) { completions.add(std::string(name) + ": " + at::outcomeName(r.outcome)); };
    };
    engine.submit({.text = "AT+COPS?", .prefixes = {"+COPS:"}}, record("AT+COPS?"));
    EXPECT_EQ(modem.command(), "AT+COPS?");
    const Ticket queued = engine.submit({.text = "AT+CSQ", .prefixes = {"+CSQ:"}}, record("AT+CSQ"));
    engine.submit({.text = "AT+CBC", .prefixes = {"+CBC:"}}, record("AT+CBC"));
    // Cancelling a queued command succeeds once; the second call finds it gone.
    EXPECT_TRUE(engine.cancel(queued));
    EXPECT_FALSE(engine.cancel(queued));  // once is all

    modem.send("\r\n+COPS: 0,0,\"UNICOM\",2\r\n\r\nOK\r\n");
    // The next command on the line is the one after the cancelled one.
    EXPECT_EQ(modem.command(), "AT+CBC");
    modem.send("\r\n+CBC: 0,80\r\n\r\nOK\r\n");
    ASSERT_TRUE(completions.waitFor(3));
    flushEvents();
    // Completed at the cancel, ahead of the command in flight.
    EXPECT_EQ(completions.items(), (std::vector<std::string>{"AT+CSQ: cancelled", "AT+COPS?: OK", "AT+CBC: OK"}));
    // The cancelled AT+CSQ is not counted, so the three are AT+COPS?, AT+CBC and the AT sent by
    // flushEvents().
    EXPECT_EQ(engine.stats().commands, 3u);  // with flushEvents()'s AT
}

TEST_F(EngineTest, ACommandWrittenOrDoneIsNotCancelled)
{
    // In flight: the card's answer completes it.
    Ticket ticket = 0;
    // Passing &ticket lets start report the ticket submit gave the command.
    auto inflight = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}}, &ticket);
    EXPECT_EQ(modem.command(), "AT+CSQ");
    // Once written, a command can no longer be cancelled.
    EXPECT_FALSE(engine.cancel(ticket));
    modem.send("\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
    const AtResult r = inflight.get();
    EXPECT_EQ(r.outcome, Outcome::Ok);
    EXPECT_EQ(r.lines, std::vector<std::string>{"+CSQ: 20,99"});
    // Done, and tickets never given.
    EXPECT_FALSE(engine.cancel(ticket));
    EXPECT_FALSE(engine.cancel(0));
    EXPECT_FALSE(engine.cancel(ticket + 1000));

    // Refused at once: done before anyone could cancel it.
    Ticket refused = 0;
    auto unsafe = start({.text = "AT\rATD112;"}, &refused);
    // A refused command still gets a ticket of its own.
    EXPECT_NE(refused, ticket);
    EXPECT_FALSE(engine.cancel(refused));
    EXPECT_EQ(unsafe.get().outcome, Outcome::Refused);

    // Waiting for the resync after a timeout: the command is in flight
    // though ATS3? went out in its place; it goes out after it.
    auto given = start({.text = "AT+CREG?", .timeout = 200ms});
    EXPECT_EQ(modem.command(), "AT+CREG?");
    EXPECT_EQ(given.get().outcome, Outcome::Timeout);
    auto next = start({.text = "AT+CBC", .prefixes = {"+CBC:"}}, &ticket);
    EXPECT_EQ(modem.command(), "ATS3?");
    // AT+CBC counts as in flight while ATS3? is out in its place, so it cannot be cancelled.
    EXPECT_FALSE(engine.cancel(ticket));
    modem.send("\r\n013\r\n\r\nOK\r\n");
    EXPECT_EQ(modem.command(), "AT+CBC");
    modem.send("\r\n+CBC: 0,80\r\n\r\nOK\r\n");
    EXPECT_EQ(next.get().outcome, Outcome::Ok);
}

TEST_F(EngineTest, ACancelledRunReturnsToItsCaller)
{
    for (const bool fromHook : {false, true}) {
        SCOPED_TRACE(fromHook ? "cancelled by the hook itself" : "cancelled by another thread");
        auto inflight = start({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
        EXPECT_EQ(modem.command(), "AT+CSQ");
        std::promise<Ticket> queued;
        auto blocked = std::async(std::launch::async, [&] {
            // The hook gets the ticket while the run is still queued behind AT+CSQ. In one pass
            // the hook cancels the run itself; in the other it passes the ticket to the test
            // thread, which cancels it.
            return engine.run({.text = "AT+CPIN?", .prefixes = {"+CPIN:"}}, [&](Ticket t) {
                // A cancel asked for before the ticket was known.
                if (fromHook) {
                    EXPECT_TRUE(engine.cancel(t));
                }
                queued.set_value(t);
            });
        });
        const Ticket ticket = queued.get_future().get();
        if (!fromHook) {
            EXPECT_TRUE(engine.cancel(ticket));
        }
        // Only now is the line free; a run still queued would go out next.
        modem.send("\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
        EXPECT_EQ(inflight.get().outcome, Outcome::Ok);
        const AtResult r = blocked.get();
        EXPECT_EQ(r.outcome, Outcome::Cancelled);
        // A cancelled run returns with no lines, and its ticket cannot be cancelled again.
        EXPECT_TRUE(r.lines.empty());
        EXPECT_FALSE(engine.cancel(ticket));
    }
    // The next command on the line is flushEvents()'s AT: no AT+CPIN? went out.
    flushEvents();
    // Two AT+CSQ commands and the AT from flushEvents: neither AT+CPIN? was counted or written.
    EXPECT_EQ(engine.stats().commands, 3u);
}

} // namespace
