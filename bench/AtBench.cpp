// Round-trip time of a bare AT through the AT engine: against the virtual
// card over its pseudo-terminal, and against a minimal answerer on a pty
// (what the engine and the pty cost without the card's interpreter).

#include "device/at/AtEngine.h"
#include "device/virtualcard/VirtualCard.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

void BM_AtRoundTripVirtualCard(benchmark::State& state)
{
    virtualcard::VirtualCard card;
    virtualcard::Options options;
    options.scenarioPath = std::string(DATACARD_SOURCE_DIR) + "/resources/virtualcard-scenarios/default.json";
    std::string error;
    if (!card.start(options, &error)) {
        state.SkipWithError(("virtual card: " + error).c_str());
        return;
    }
    at::AtEngine engine;
    if (!engine.open(card.ptyPath(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.run({.text = "ATE0"});
    for (auto _ : state) {
        const at::AtResult r = engine.run({.text = "AT"});
        if (!r.ok()) {
            state.SkipWithError(at::outcomeName(r.outcome));
            break;
        }
    }
    state.counters["round_trips"] = static_cast<double>(engine.stats().commands);
}
BENCHMARK(BM_AtRoundTripVirtualCard)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reads commands on the pty master and answers each with OK at once.
void answerer(int master, std::atomic<bool>& stop)
{
    std::string buffer;
    char chunk[256];
    while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t at;
        while ((at = buffer.find('\r')) != std::string::npos) {
            buffer.erase(0, at + 1);
            [[maybe_unused]] const ssize_t w = ::write(master, "\r\nOK\r\n", 6);
        }
    }
}

void BM_AtRoundTripLoopback(benchmark::State& state)
{
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread modem(answerer, master, std::ref(stop));
    {
        at::AtEngine engine;
        std::string error;
        if (engine.open(name, &error)) {
            ::close(slave);
            slave = -1;
            for (auto _ : state) {
                if (!engine.run({.text = "AT"}).ok()) {
                    state.SkipWithError("AT failed");
                    break;
                }
            }
        } else {
            state.SkipWithError(error.c_str());
        }
    }
    stop = true;
    modem.join();
    if (slave >= 0)
        ::close(slave);
    ::close(master);
}
BENCHMARK(BM_AtRoundTripLoopback)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
