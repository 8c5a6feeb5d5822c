// How fast an incoming call reaches the user: from the virtual card's
// control command that makes the call ring (the card writes RING and +CLIP
// on its port at once) to the call window of the whole program showing the
// ringing call with the caller's number, over repeated calls. The main
// window runs offscreen on a copy of the run folder, with the card ready and
// its timers going; each call is then given up by its caller and the window
// back to no call before the next.
//
//     build/bench/incoming_call_window_bench [--calls N]
//
// Prints the median, the 95th percentile and the slowest, and each as a
// share of the 100 ms the program allows for showing a call.

#include "app/SoundPlayer.h"
#include "app/Ui_messagebox.h"
#include "app/Ui_mainfrm.h"
#include "business/CardState.h"
#include "calls/Ui_call_managerform.h"
#include "device/DeviceLibrary.h"
#include "device/virtualcard/VirtualCard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Silence : SoundOutput {
    bool play(const QString&) override { return true; }
    void stop() override {}
    void beep() override {}
};

bool pumpUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

std::string control(const std::string& line)
{
    auto* card = DeviceLibrary::instance().virtualCard();
    return card ? card->control(line) : std::string("ERROR no card");
}

// The run folder's language, skins, profiles and scenarios in a folder of
// its own, so that the bench's database and settings go there.
bool copyRunFolder(const QString& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const char* part : {"language", "resource", "virtualcard-scenarios", "config.ran", "defaultcfg.ran"}) {
        fs::copy(fs::path(DATACARD_RUN_DIR) / part, fs::path(to.toStdString()) / part, fs::copy_options::recursive,
                 error);
        if (error) {
            std::fprintf(stderr, "copying %s: %s\n", part, error.message().c_str());
            return false;
        }
    }
    return true;
}

bool writeCardIni()
{
    QFile shipped(QStringLiteral("virtualcard-scenarios/default.json"));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    QByteArray scenario = shipped.readAll();
    scenario.replace("\"pinEnabled\": true", "\"pinEnabled\": false");
    QFile changed(QStringLiteral("scenario.json"));
    QFile ini(QStringLiteral("card.ini"));
    return changed.open(QIODevice::WriteOnly) && changed.write(scenario) == scenario.size()
        && ini.open(QIODevice::WriteOnly) && ini.write("[Card]\nPort=virtual\nScenario=./scenario.json\n") > 0;
}

double percentile(std::vector<double> ms, double share)
{
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * static_cast<double>(ms.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int calls = 100;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--calls") == 0)
            calls = std::max(1, std::atoi(argv[i + 1]));

    QTemporaryDir dir;
    if (!dir.isValid() || !copyRunFolder(dir.path()) || !QDir::setCurrent(dir.path()) || !writeCardIni()) {
        std::fprintf(stderr, "no run folder to work in\n");
        return 1;
    }
    // A box nobody can press would stop the bench: every box is answered.
    setMessageBoxRecorder([](TMessageBoxForm&) { return 1; });
    TMainform::setTrayAvailableForTests(1);
    auto main = std::make_unique<TMainform>();
    main->setSoundOutput(std::make_unique<Silence>());
    if (!pumpUntil([&] { return main->cardState() == Ready; })) {
        std::fprintf(stderr, "the virtual card did not become ready\n");
        return 1;
    }
    main->Timer_StartTimer();
    TCall_managerform* window = main->Call_managerform;
    if (!window || control("call plan manual").rfind("OK", 0) != 0) {
        std::fprintf(stderr, "no call window\n");
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        const QString number = QStringLiteral("1380000%1").arg(1000 + i);
        const auto start = Clock::now();
        if (control("call in " + number.toStdString()).rfind("OK", 0) != 0
            || !pumpUntil([&] {
                   return window->CallSituationNow() == 2 && window->isVisible() && window->Memo1->text() == number;
               })) {
            std::fprintf(stderr, "call %d was not shown\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        control("call cancel");
        if (!pumpUntil([&] {
                DeviceLibrary::instance().calls().pollNow();
                return window->CallSituationNow() == 0;
            })) {
            std::fprintf(stderr, "call %d did not end\n", i);
            return 1;
        }
    }
    main.reset();
    setMessageBoxRecorder(nullptr);

    constexpr double budget = 100.0;
    const double median = percentile(ms, 0.5);
    const double p95 = percentile(ms, 0.95);
    const double slowest = *std::max_element(ms.begin(), ms.end());
    std::printf("%d calls, ring to the call window showing the caller:\n", calls);
    std::printf("  median  %.3f ms (%.1f%% of the %.0f ms budget)\n", median, 100 * median / budget, budget);
    std::printf("  95th    %.3f ms (%.1f%%)\n", p95, 100 * p95 / budget);
    std::printf("  slowest %.3f ms (%.1f%%)\n", slowest, 100 * slowest / budget);
    return slowest < budget ? 0 : 2;
}
