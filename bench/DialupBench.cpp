// The dial-up connection on the virtual card: the time from the dial to
// CONNECT through the virtual dialer, and what one statistics tick of the
// Internet page costs while connected (the counters read over the card's
// control socket, the labels drawn), next to a 1 ms yardstick.
//
//     QT_QPA_PLATFORM=offscreen build/bench/dialup_bench

#include "InternetProfile.h"
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_data_connectform.h"
#include "device/virtualcard/VirtualCard.h"
#include "platform/dialup/VirtualDialer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Counts the dialer's reports; waits for the next with a bound.
class Reports : public dialup::DialListener {
public:
    void dialFinished(bool connected, int) override { add(connected ? &connected_ : &failed_); }
    void hangUpDone(int) override { add(&hungUp_); }
    void connectionLost() override { add(&failed_); }

    bool waitConnected(int count) { return wait(connected_, count); }
    bool waitHungUp(int count) { return wait(hungUp_, count); }

private:
    void add(int* counter)
    {
        {
            const std::lock_guard lock(mutex_);
            ++*counter;
        }
        changed_.notify_all();
    }
    bool wait(const int& counter, int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return counter >= count || failed_ > 0; }) && failed_ == 0;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int connected_ = 0;
    int failed_ = 0;
    int hungUp_ = 0;
};

std::string scenario()
{
    QFile file(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject sim = root["sim"].toObject();
    sim["pinEnabled"] = false;
    root["sim"] = sim;
    return QJsonDocument(root).toJson().toStdString();
}

struct Card {
    Card()
    {
        virtualcard::Options options;
        options.scenarioText = scenario();
        std::string error;
        started = card.start(options, &error);
    }
    ~Card() { card.stop(); }
    virtualcard::VirtualCard card;
    bool started = false;
};

dialup::DialEntry entry()
{
    dialup::DialEntry e;
    e.name = "Internet";
    e.number = "*99#";
    return e;
}

void DialToConnected(benchmark::State& state)
{
    Card card;
    if (!card.started) {
        state.SkipWithError("the virtual card did not start");
        return;
    }
    dialup::VirtualDialer dialer(card.card.modemPath(), card.card.controlPath());
    const auto modem = dialer.findModem();
    const dialup::DialEntry e = entry();
    if (!modem || dialer.writeEntry(e, *modem) != 0) {
        state.SkipWithError("no modem port");
        return;
    }
    Reports reports;
    int dials = 0;
    for (auto _ : state) {
        if (dialer.dial(e, &reports) != 0 || !reports.waitConnected(++dials)) {
            state.SkipWithError("the dial failed");
            break;
        }
        state.PauseTiming();
        dialer.hangUp();
        if (!reports.waitHungUp(dials)) {
            state.SkipWithError("the hang-up did not finish");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(DialToConnected)->Unit(benchmark::kMillisecond);

struct PageHost : InternetPageHost {
    bool servicePresent() const override { return true; }
    void setCaption(const QString&) override {}
    void showInternetConnected() override {}
    void showInternetDisconnected() override {}
    void openConnectionLog() override {}
    QList<QObject*> dataStateListeners() const override { return {}; }
};

void StatisticsTick(benchmark::State& state)
{
    Card card;
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    ProfileStore store(QStringLiteral("."));
    const DialProfile profile = internetProfile();
    store.appendProfile(profile);
    store.writeDefaultProfile(profile);
    store.loadDefaultProfiles();

    PageHost host;
    TData_connectform page(store, &host);
    std::uint32_t clock = 1000;
    page.setTickSource([&] { return clock; });
    page.setDialupService(std::make_unique<dialup::VirtualDialer>(card.card.modemPath(), card.card.controlPath()));
    page.cardStateChanged(Ready);
    page.ImButtonConnectClick();
    const QDeadlineTimer deadline(10000);
    while (page.connectionState() != TData_connectform::Connected && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!card.started || page.connectionState() != TData_connectform::Connected) {
        state.SkipWithError("the page did not connect");
        QDir::setCurrent(previous);
        return;
    }
    for (auto _ : state) {
        clock += TData_connectform::LinkDataUpdateMs;
        page.LinkDataUpdateTimer();
    }
    state.counters["received_bytes"] = static_cast<double>(page.statistics().totalReceived());
    page.setDialupService(nullptr);
    QDir::setCurrent(previous);
}
BENCHMARK(StatisticsTick)->Unit(benchmark::kMicrosecond);

// What the tick is measured against: a millisecond of the window thread.
void OneMillisecond(benchmark::State& state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(1ms);
}
BENCHMARK(OneMillisecond)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
