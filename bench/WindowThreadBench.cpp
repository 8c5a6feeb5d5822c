// How much of its time the window thread spends waiting for another thread
// (the card) while the card answers every command late, and the longest
// stretch it was kept from its events, in what a user does: the main window
// showing its status, a message sent to three recipients, the call settings
// page reading the network. The real main window on the in-process virtual
// card, offscreen.
//
//     build/bench/window_thread_bench [slow-ms] [seconds]
//
// Two measures, both from inside the process:
// - waiting: a sampler thread reads the window thread's wchan in /proc
//   every 10 ms; a sample in a futex is the thread blocked on another
//   thread (a card command on the window thread, a lock held by the card
//   thread), a sample in poll is the thread idle in its event loop;
// - longest stretch: a 10 ms timer on the window thread notes how late each
//   tick comes; the longest gap is the longest the thread answered nothing.
//
// Goal: waiting in at most 5 % of the samples, no stretch over 100 ms.

#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "ProfileFiles.h"
#include "TempFolder.h"
#include "app/Ui_mainfrm.h"
#include "config/ResStringManager.h"
#include "services/Ui_setsupply.h"
#include "settings/Ui_setmenufrm.h"
#include "sms/Ui_sms_edit.h"
#include "sms/Ui_sms_main.h"
#include "widgets/TImButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFirstLine(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine().trimmed().toStdString();
}

// Samples the window thread's kernel wait channel from a thread of its own.
class WaitSampler {
public:
    explicit WaitSampler(pid_t windowThread)
        : path_("/proc/self/task/" + std::to_string(windowThread) + "/wchan")
    {
    }
    void start()
    {
        stop_ = false;
        samples_ = waiting_ = idle_ = 0;
        thread_ = std::thread([this] {
            while (!stop_) {
                const std::string channel = readFirstLine(path_);
                {
                    std::lock_guard guard(lock_);
                    ++samples_;
                    if (channel.find("futex") != std::string::npos)
                        ++waiting_;
                    else if (channel.find("poll") != std::string::npos)
                        ++idle_;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int samples() const { return samples_; }
    int waiting() const { return waiting_; }
    int idle() const { return idle_; }

private:
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    int samples_ = 0;
    int waiting_ = 0;
    int idle_ = 0;
};

// The longest time between two ticks of a 10 ms timer on the window thread.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // Beyond the timer's own 10 ms.
    qint64 longestStretchMs() const { return std::max<qint64>(0, longest_ - 10); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs the event loop as the program does (waiting in poll when there is
// nothing to do) until `done` or the time is up.
bool runFor(int ms, const std::function<bool()>& done = {})
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done && done())
            loop.quit();
    });
    check.start();
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !done || done();
}

struct Measure {
    WaitSampler sampler;
    Heartbeat heartbeat;
    explicit Measure(pid_t windowThread) : sampler(windowThread) {}

    void report(const char* what, bool finished, qint64 elapsedMs)
    {
        const double share = sampler.samples() ? 100.0 * sampler.waiting() / sampler.samples() : 0.0;
        std::printf("  %-40s %s in %6.1f s: waiting on another thread in %4d of %4d samples (%5.1f %%, goal 5 %%), "
                    "idle in %4d; longest stretch busy %5lld ms (goal 100 ms)\n",
                    what, finished ? "done" : "CUT ", elapsedMs / 1000.0, sampler.waiting(), sampler.samples(), share,
                    sampler.idle(), static_cast<long long>(heartbeat.longestStretchMs()));
        std::fflush(stdout);
    }
    template <class Work>
    void run(const char* what, int limitMs, Work work)
    {
        QElapsedTimer clock;
        clock.start();
        sampler.start();
        heartbeat.start();
        const bool finished = work(limitMs);
        heartbeat.stop();
        sampler.stop();
        report(what, finished, clock.elapsed());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int slowMs = argc > 1 ? std::atoi(argv[1]) : 2500;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 15;
    const pid_t windowThread = static_cast<pid_t>(::syscall(SYS_gettid));

    TempFolder dir;
    MessageBoxRecording boxes;  // every box answered at once with its first button
    useShippedLanguage();
    useVirtualCard(dir, {{"sim", QJsonObject{{"pinEnabled", false}}}});
    writeShippedProfiles();
    TMainform::setTrayAvailableForTests(0);
    auto main = std::make_unique<TMainform>();
    main->show();
    if (!runFor(20000, [&] { return main->cardState() == Ready; })) {
        std::fprintf(stderr, "the card did not come up\n");
        return 1;
    }
    main->Timer_StartTimer();
    runFor(1000);
    std::printf("window thread with every card answer %d ms late:\n", slowMs);
    cardControl("fault slow " + std::to_string(slowMs));
    Measure measure(windowThread);

    measure.run("the main window showing its status", seconds * 1000, [&](int limitMs) {
        runFor(limitMs);
        return true;
    });

    measure.run("a message sent to three recipients", 120000, [&](int limitMs) {
        main->MsgButton->click();
        main->FrmSmsMain->btnWriteSms->click();
        TFrmSmsEdit* editor = main->FrmSmsEdit;
        editor->EdRecvPer->setText(QStringLiteral("10086;10010;10000"));
        editor->MeContent->setPlainText(QStringLiteral("Are we still on for tonight?"));
        const std::size_t before = boxes.boxes.size();
        editor->btnSentClick();
        // The question, then the summary at the end.
        return runFor(limitMs, [&] { return boxes.boxes.size() >= before + 2; });
    });

    measure.run("the call settings page reading the network", 120000, [&](int limitMs) {
        main->ConfigButton->click();
        const std::size_t before = boxes.boxes.size();
        main->SetMenuForm->SupplyButton->click();
        // The page says what it read when the reading ends.
        return runFor(limitMs, [&] { return boxes.boxes.size() > before; });
    });

    cardControl("fault slow 0");
    main.reset();
    return 0;
}
