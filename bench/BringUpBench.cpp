// The card's bring-up as the main window runs it, from MEC_Startup to the
// state where every function is available, on the in-process virtual card.
// Reports the time per bring-up and the AT round trips it takes.
//
//     build/bench/bringup_bench

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

bool ok(MecCode code)
{
    return code == 0;
}

// The calls of the path detected -> mode check -> online -> PIN -> online ->
// network check -> ready, in that order.
bool bringUp()
{
    std::uint8_t supported = 0, mode = 0, pin = 0, enabled = 0;
    if (!ok(MEC_Echo()) || !ok(MEC_IsNetSupportLock(&supported)) || !ok(MEC_GetOperationMode(&mode)))
        return false;
    MEC_SetOperationMode(5);
    if (!ok(MEC_GetPinState(&pin)) || pin != 1 || !ok(MEC_SetPin("1234", nullptr)))
        return false;
    MEC_SetOperationMode(5);
    std::uint8_t lock = 0;
    if (!ok(MEC_GetPinState(&pin)) || !ok(MEC_GetNetLockStatus(&lock)) || lock != 1)
        return false;
    if (!ok(MEC_NetcardStart()) || !ok(MEC_ClearEcho()))
        return false;
    char network[MecNetworkRecordSize];
    char zdon[MecOperatorRecordSize];
    int csq = 0;
    if (!ok(MEC_GetNetworkPara(network)) || !ok(MEC_GetZdonPara(zdon)) || !ok(MEC_GetCsq(&csq)))
        return false;
    return ok(MEC_IfPinEnable(&enabled)) && ok(MEC_TestSimState());
}

void BringUpToReady(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile ini("card.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[Card]\nPort=virtual\nScenario=" DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json\n");
    ini.close();

    std::size_t roundTrips = 0;
    for (auto _ : state) {
        const std::size_t before = DeviceLibrary::instance().engine().stats().commands;
        if (!ok(MEC_Startup(0, 400, 0)) || !bringUp()) {
            state.SkipWithError("the bring-up failed");
            break;
        }
        roundTrips = DeviceLibrary::instance().engine().stats().commands - before;
        state.PauseTiming();
        MEC_Shutdown();
        state.ResumeTiming();
    }
    state.counters["at_round_trips"] = static_cast<double>(roundTrips);
    QDir::setCurrent(previous);
}
BENCHMARK(BringUpToReady)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
