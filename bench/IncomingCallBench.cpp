// How fast an incoming call reaches the program: from the virtual card's
// control command that makes the call ring (the card writes RING and +CLIP
// on its port at once) to the library's CallCallComing callback, over
// repeated calls; each call is then given up by its caller and the library
// told so before the next.
//
//     build/bench/incoming_call_bench [--calls N]
//
// Prints the median, the 95th percentile and the slowest, and each as a
// share of the 100 ms the program allows for showing a call.

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/virtualcard/VirtualCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> ringCount{0};
std::atomic<Clock::rep> lastRing{0};
char lastNumber[64];

void onRing(const char* number)
{
    lastRing = Clock::now().time_since_epoch().count();
    std::snprintf(lastNumber, sizeof lastNumber, "%s", number ? number : "");
    ++ringCount;
}

bool waitUntil(const auto& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::string control(const std::string& line)
{
    auto* card = DeviceLibrary::instance().virtualCard();
    return card ? card->control(line) : std::string("ERROR no card");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int calls = 200;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--calls") == 0)
            calls = std::max(1, std::atoi(argv[i + 1]));

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The shipped scenario without a PIN: the card registers as it starts.
    QFile shipped(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
    shipped.open(QIODevice::ReadOnly);
    QByteArray scenario = shipped.readAll();
    scenario.replace("\"pinEnabled\": true", "\"pinEnabled\": false");
    QFile changed(QStringLiteral("scenario.json"));
    changed.open(QIODevice::WriteOnly);
    changed.write(scenario);
    changed.close();
    QFile ini(QStringLiteral("card.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Card]\nPort=virtual\nScenario=./scenario.json\n");
    ini.close();

    MEC_SetCallBackCallCallComing(onRing, 0);
    std::uint8_t pin = 0;
    if (MEC_Startup(0, 400, 0) != 0 || MEC_Echo() != 0 || MEC_ClearEcho() != 0 || MEC_GetPinState(&pin) != 0
        || pin != 0 || MEC_NetcardStart() != 0) {
        std::fprintf(stderr, "the virtual card did not come up without a PIN\n");
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        const int before = ringCount;
        const std::string number = "1380000" + std::to_string(1000 + i);
        const auto start = Clock::now();
        if (control("call in " + number).rfind("OK", 0) != 0 || !waitUntil([&] { return ringCount > before; })) {
            std::fprintf(stderr, "call %d did not arrive\n", i);
            return 1;
        }
        // The first report of the call must already carry its number.
        if (number != lastNumber) {
            std::fprintf(stderr, "call %d arrived as \"%s\", not %s\n", i, lastNumber, number.c_str());
            return 1;
        }
        const Clock::time_point rang{Clock::duration(lastRing.load())};
        ms.push_back(std::chrono::duration<double, std::milli>(rang - start).count());
        // The caller gives up; the library notices before the next call.
        control("call cancel");
        if (!waitUntil([] {
                DeviceLibrary::instance().calls().pollNow();
                return !DeviceLibrary::instance().calls().polling();
            })) {
            std::fprintf(stderr, "call %d did not end\n", i);
            return 1;
        }
    }
    MEC_Shutdown();
    QDir::setCurrent(previous);

    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("%d incoming calls, RING/+CLIP to CallCallComing\n", calls);
    std::printf("median %.3f ms (%.4f of 100 ms), p95 %.3f ms (%.4f), slowest %.3f ms (%.4f)\n", at(0.5),
                at(0.5) / 100, at(0.95), at(0.95) / 100, ms.back(), ms.back() / 100);
    return 0;
}
