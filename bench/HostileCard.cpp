// What a hostile card costs the device library, measured by hand:
//
//     build/bench/hostile_card flood [seconds]   registration reports without pause
//     build/bench/hostile_card endless           an answer that never ends
//     build/bench/hostile_card silent            a card that answers only AT
//
// Each prints the process's peak memory and the times that matter to a user.
// The card is played on a pseudo-terminal configured as the card's port.

#include "ScriptedCard.h"
#include "device/DeviceLibrary.h"
#include "device/MecApi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::atomic<long> zdonReports{0};
void countZdon(const void*)
{
    ++zdonReports;
}

// A run folder of its own, with the card at the given port.
bool startOn(QTemporaryDir& dir, const std::string& port)
{
    QFile ini(dir.filePath("card.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(("[Card]\nPort=" + port + "\n").c_str());
    ini.close();
    QDir::setCurrent(dir.path());
    return MEC_Startup(0, 400, 0) == 0;
}

int flood(int seconds)
{
    ScriptedCard card(ScriptedCard::healthy);
    QTemporaryDir dir;
    if (!startOn(dir, card.path()))
        return 1;
    card.releaseSlave();
    MEC_SetCallBackZdonNotify(countZdon, 0);
    MEC_NetcardStart();
    std::string burst;
    for (int i = 0; i < 50; ++i) {
        const std::string cell = i % 2 ? "\"00C3\",\"0A1B\"" : "\"00C4\",\"0A1C\"";
        burst += "\r\n+CREG: 1," + cell + ",2\r\n\r\n+CGREG: 1," + cell + ",2\r\n";
    }
    long sent = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000LL) {
        card.send(burst);
        sent += 100;
    }
    std::printf("flood: %ld reports in %d s, %ld ZdonNotify, %zu AT+COPS?, peak memory %ld kB\n", sent, seconds,
                zdonReports.load(), card.count("AT+COPS?"), peakKb());
    timer.restart();
    MEC_Shutdown();
    std::printf("flood: shut-down took %lld ms\n", timer.elapsed());
    return 0;
}

int endless()
{
    ScriptedCard card([](const std::string& command) -> std::optional<std::string> {
        if (command == "AT+CPBR=1,9999")
            return std::nullopt;  // answered below, without end
        return ScriptedCard::healthy(command);
    });
    QTemporaryDir dir;
    if (!startOn(dir, card.path()))
        return 1;
    card.releaseSlave();
    std::atomic<bool> streaming{true};
    std::thread stream([&] {
        const std::string line = "\r\n+CPBR: 1,\"+491701234567\",145,\"" + std::string(60, 'A') + "\"";
        std::string burst;
        for (int i = 0; i < 100; ++i)
            burst += line;
        while (streaming)
            card.send(burst, 100ms);
    });
    QElapsedTimer timer;
    timer.start();
    const at::AtResult result =
        DeviceLibrary::instance().run({.text = "AT+CPBR=1,9999", .prefixes = {"+CPBR:"}, .timeout = at::kNetworkScanTimeout});
    const qint64 failedAfter = timer.elapsed();
    std::this_thread::sleep_for(5s);  // the card goes on sending
    std::printf("endless: the command ended with \"%s\" after %lld ms; peak memory %ld kB after 5 s more\n",
                at::outcomeName(result.outcome), failedAfter, peakKb());
    streaming = false;
    stream.join();
    MEC_Shutdown();
    return 0;
}

int silent()
{
    ScriptedCard card(ScriptedCard::onlyAt);
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    if (!startOn(dir, card.path()))
        return 1;
    card.releaseSlave();
    std::printf("silent: start-up %lld ms\n", timer.elapsed());
    timer.restart();
    int csq = 0;
    for (int i = 0; i < 10; ++i)
        MEC_GetCsq(&csq);
    std::printf("silent: ten signal reads %lld ms\n", timer.elapsed());
    timer.restart();
    MEC_LimitExitTime(2000);
    MEC_NetcardStop();
    MEC_SetOperationMode(6);
    MEC_Shutdown();
    std::printf("silent: exit (report set-up off, radio off, shut-down) %lld ms\n", timer.elapsed());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "flood")
        return flood(argc > 2 ? std::atoi(argv[2]) : 20);
    if (mode == "endless")
        return endless();
    if (mode == "silent")
        return silent();
    std::fprintf(stderr, "usage: hostile_card flood [seconds] | endless | silent\n");
    return 2;
}
