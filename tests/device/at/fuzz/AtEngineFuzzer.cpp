// libFuzzer target for the AT engine's framing, over a real pseudo-terminal
// as the engine tests drive it. The input is what the card sends: answers,
// reports, quoted texts broken over lines, "> " prompts, the answer to the
// resync's ATS3?, anything. A \x01 byte ends a turn: the card waits (a
// moment at most) for the engine's next command line before it sends on.
// A fixed set of commands is queued first, each of a different kind
// (prefixed, bare lines, PDU lines, a prompt, call progress, a network
// command); after the last turn the card hangs up.
// The rules: no crash; every command completes exactly once, and all of
// them soon after the hang-up; an answer and a report stay within the
// engine's bounds.

#include "device/at/AtEngine.h"
#include "device/at/LineFramer.h"

#include "PtyModem.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// Short waits: a command the input does not answer times out and makes the
// engine resynchronise within the run.
constexpr at::Millis kTimeout{60};
constexpr auto kTurnWait = 30ms;
// Turns beyond this are sent with the last one: an input of many turns
// would otherwise spend its time waiting.
constexpr std::size_t kMaxTurns = 32;

std::vector<at::AtCommand> commands()
{
    const std::string pdu = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";
    return {
        {.text = "AT+CSQ", .prefixes = {"+CSQ:"}, .timeout = kTimeout},
        {.text = "AT+CMGS=23", .prefixes = {"+CMGS:"}, .timeout = kTimeout, .promptPayload = pdu},
        {.text = "AT+CGSN", .bareLines = true, .timeout = kTimeout},
        {.text = "AT+CMGL=4", .prefixes = {"+CMGL:"}, .pduLines = true, .timeout = kTimeout},
        {.text = "ATD10086;", .timeout = kTimeout},
        {.text = "AT+CUSD=1,\"*100#\",15", .timeout = kTimeout},
        {.text = "AT+CPBR=1,250", .prefixes = {"+CPBR:"}, .timeout = kTimeout},
    };
}

// How often each command completed, and a wait until all did.
class Completions {
public:
    explicit Completions(std::size_t count) : counts_(count, 0) {}
    void add(std::size_t index, const at::AtResult& result)
    {
        std::size_t bytes = 0;
        for (const auto& line : result.lines)
            bytes += line.size();
        require(result.lines.size() <= at::kMaxAnswerLines && bytes <= at::kMaxAnswerBytes,
                "an answer passed its bounds");
        std::lock_guard lock(mutex_);
        require(++counts_[index] == 1, "a command completed twice");
        ++done_;
        changed_.notify_all();
    }
    bool waitForAll(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return done_ == counts_.size(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> counts_;
    std::size_t done_ = 0;
};

void checkReport(const at::Urc& urc)
{
    require(urc.line.size() <= at::kMaxQuotedTextBytes + at::LineFramer::kMaxLine,
            "a report passed its bounds");
    require(urc.pdu.size() <= at::LineFramer::kMaxLine, "a report's PDU passed its bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    enginetest::PtyModem modem;
    const std::vector<at::AtCommand> queued = commands();
    Completions completions(queued.size());
    {
        at::AtEngine engine;
        engine.addUrcHandler("RING", checkReport);
        engine.addUrcHandler("+CMT:", checkReport, true);
        engine.addLatestUrcHandler("+CREG:", checkReport);
        engine.addQuotedTextUrcHandler("+CUSD:", checkReport);
        engine.addUrcHandler("+CMTI:", checkReport);
        require(engine.open(modem.path()), "the pseudo-terminal does not open");
        modem.releaseSlave();
        for (std::size_t i = 0; i < queued.size(); ++i)
            engine.submit(queued[i], [&completions, i](const at::AtResult& r) { completions.add(i, r); });

        std::string_view card(reinterpret_cast<const char*>(data), size);
        for (std::size_t turn = 1; !card.empty(); ++turn) {
            const std::size_t end = turn < kMaxTurns ? card.find('\x01') : std::string_view::npos;
            modem.send(card.substr(0, end), 1s);
            if (end == std::string_view::npos)
                break;
            card.remove_prefix(end + 1);
            (void)modem.command(kTurnWait);
        }
        // The last turn read before the hang-up, as far as a moment allows.
        (void)modem.command(kTurnWait);
        modem.hangUp();
        require(completions.waitForAll(5s), "a command never completed after the hang-up");
        (void)engine.stats();
    }
    return 0;
}
