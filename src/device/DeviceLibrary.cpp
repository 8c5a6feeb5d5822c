#include "device/DeviceLibrary.h"

#include "device/at/TraceText.h"
#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/virtualcard/VirtualCard.h"
#include "platform/DataPaths.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;
// How often the watcher looks for a card that is not there.
constexpr auto kWatchInterval = std::chrono::milliseconds(500);
// How often a card that stopped answering is asked whether it is back.
constexpr auto kSilentProbeInterval = std::chrono::seconds(2);
// A port that does not answer AT within this is not a card; the session
// set-up that follows answers as quickly on every card.
constexpr at::Millis kProbeTimeout{1500};
// What shut-down waits for a callback still running on the event thread.
constexpr at::Millis kCallbackDrainLimit{500};
// The library's database of the PC-side data, in the user's data folder.
constexpr const char* kDatabaseFile = "datacard.db";
} // namespace

// The windows ask the card through their card thread; a command sent from
// the window thread would freeze the windows for as long as the card takes.
// Counted always; named in the log with DATACARD_WINDOW_THREAD_CHECK=1.
void DeviceLibrary::noteWindowThread(const at::AtCommand& command)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    windowThreadCommands_.fetch_add(1);
    static const bool named = qEnvironmentVariableIntValue("DATACARD_WINDOW_THREAD_CHECK") != 0;
    if (named)
        logDeviceEvent("a card command on the window thread: " + at::maskSecrets(command.text));
}

MecCode codeOf(const at::AtResult& result)
{
    switch (result.outcome) {
    case at::Outcome::Ok:
    case at::Outcome::Connect:
        return mec::Ok;
    case at::Outcome::CmeError:
        return mec::fromCmeError(result.code);
    case at::Outcome::CmsError:
        return mec::fromCmsError(result.code);
    case at::Outcome::Timeout:
        return mec::Timeout;
    case at::Outcome::TooLong:
        return mec::Failed;
    case at::Outcome::ChannelLost:
        return mec::NoCard;
    case at::Outcome::Refused:
        return mec::BadArgument;
    case at::Outcome::Cancelled:
        // Called off by the program itself before it went out: nothing
        // about the card or the arguments to tell, a plain failure.
        return mec::Failed;
    default:
        return mec::Failed;
    }
}

bool mayBeUnknownCommand(const at::AtResult& result)
{
    return result.outcome == at::Outcome::Error || (result.outcome == at::Outcome::CmeError && result.code == 4)
        || (result.outcome == at::Outcome::CmsError && result.code == 303);
}

DeviceLibrary& DeviceLibrary::instance()
{
    static DeviceLibrary library;
    return library;
}

DeviceLibrary::DeviceLibrary()
{
    engine_.setLostListener([this](const std::string& reason) {
        logDeviceEvent("the card's port is gone: " + reason);
        cardGone();
    });
    reports_.install();
    messageReports_.install();
    calls_.install();
    installUssdReports(*this);
    stk_.install();
}

DeviceLibrary::~DeviceLibrary()
{
    shutdown();
}

MecCode DeviceLibrary::startup()
{
    if (started_)
        return mec::Ok;
    config_ = CardConfig::load();
    reports_.reset();
    // The PC storage is there whether a card is or not.
    const std::string databaseFile = DataPaths::current().dataFile(QString::fromLatin1(kDatabaseFile)).toStdString();
    if (const MecCode code = database_.open(databaseFile))
        logDeviceEvent("the PC store " + databaseFile + " cannot be used (code " + std::to_string(code)
                       + "): PC operations fail until the file is repaired or moved away");
    numericErrors_ = true;
    cardIdentity_.reset();
    {
        std::lock_guard guard(lock_);
        exitDeadline_.reset();
    }
    engine_.limitWaits(std::nullopt);
    engine_.setTrace(atTraceFromEnvironment());
    reportProbes_ = true;
    silentReported_ = false;
    {
        std::lock_guard guard(failuresLock_);
        failures_ = {};
    }
    if (config_.kind == CardConfig::Kind::Virtual) {
        virtualCard_ = std::make_unique<virtualcard::VirtualCard>();
        virtualcard::Options options;
        options.scenarioPath = config_.scenario;
        std::string error;
        if (!virtualCard_->start(options, &error)) {
            logDeviceEvent("card.ini Port=virtual: the virtual card did not start: " + error);
            virtualCard_.reset();
            return mec::NoCard;
        }
        portPath_ = virtualCard_->ptyPath();
        logDeviceEvent("card.ini Port=virtual: the virtual card runs in the program at " + portPath_ + ", scenario "
                       + config_.scenario);
    } else if (config_.kind == CardConfig::Kind::Path) {
        portPath_ = config_.path;
        logDeviceEvent("card.ini Port=" + portPath_ + ": the configured port");
    } else {
        logDeviceEvent("card.ini Port=auto: the first USB serial port that answers AT");
    }
    {
        std::lock_guard guard(lock_);
        stopping_ = false;
    }
    started_ = true;
    present_ = connect();
    if (present_)
        logDeviceEvent("card found at " + portPath());
    calls_.start();
    watcher_ = std::thread([this] { watch(); });
    return present_ ? mec::Ok : mec::NoCard;
}

MecCode DeviceLibrary::shutdown()
{
    if (!started_)
        return mec::Ok;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    started_ = false;
    present_ = false;
    engine_.close();
    calls_.stop();
    stk_.reset();
    // Nothing reaches the program after shut-down: a report already on its
    // way finds no callback, and one running now is waited for (briefly:
    // it may be blocked on the very window thread that shuts down).
    clearCallbacks();
    engine_.waitForCallbacks(kCallbackDrainLimit);
    if (virtualCard_) {
        virtualCard_->stop();
        virtualCard_.reset();
    }
    database_.close();
    return mec::Ok;
}

void DeviceLibrary::clearCallbacks()
{
    meStateChanged = nullptr;
    zdonNotify = nullptr;
    zpasNotify = nullptr;
    smsArriveNew = nullptr;
    smsArriveClass0 = nullptr;
    smsSendReportArrive = nullptr;
    callCallComing = nullptr;
}

std::string DeviceLibrary::portPath() const
{
    std::lock_guard guard(lock_);
    return portPath_;
}

bool DeviceLibrary::openAndProbe(const std::string& path, bool report)
{
    std::string error;
    if (path.empty() || !engine_.open(path, &error)) {
        if (report)
            logDeviceEvent(path + ": cannot open: " + (error.empty() ? "no path" : error));
        return false;
    }
    // Any result proves a modem: some cards answer a bare AT with ERROR.
    const at::AtResult probe = engine_.run({.text = "AT", .timeout = kProbeTimeout});
    if (!probe.answered()) {
        if (report)
            logDeviceEvent(path + ": no answer to AT (" + at::outcomeName(probe.outcome) + ")");
        engine_.close();
        return false;
    }
    if (!probe.ok())
        logDeviceEvent(path + " answers AT with " + at::outcomeName(probe.outcome) + ": a card all the same");
    // Every session starts without echo and with numeric error codes: the
    // PIN answers must tell a wrong code from other failures from the start.
    storageQueryRefused_ = false;
    engine_.run({.text = "ATE0", .timeout = kProbeTimeout});
    noteErrorReporting(engine_.run({.text = "AT+CMEE=1", .timeout = kProbeTimeout}));
    return true;
}

void DeviceLibrary::noteErrorReporting(const at::AtResult& cmee)
{
    if (!cmee.answered())
        return;
    const bool numeric = cmee.ok();
    if (numericErrors_.exchange(numeric) != numeric)
        logDeviceEvent(numeric ? "the card reports errors with numbers"
                               : "the card refused AT+CMEE=1: its errors come as plain ERROR");
}

void DeviceLibrary::noteStorageQueryRefused()
{
    if (!storageQueryRefused_.exchange(true))
        logDeviceEvent("the card does not answer AT+CPMS?: the SIM counts as ready when it is unlocked and its "
                       "phonebook answers");
}

MecCode DeviceLibrary::failureCode(const at::AtCommand& command, const at::AtResult& result) const
{
    if (result.outcome == at::Outcome::Error && !numericErrors_)
        return mec::fromPlainError(command.text);
    return codeOf(result);
}

bool DeviceLibrary::sameCardAt(const std::string& path)
{
    const std::optional<PortIdentity> now = identifyPort(path);
    if (!now && reportProbes_)
        logDeviceEvent(path + ": cannot open: no character device there");
    if (!cardIdentity_ || !now)
        return now.has_value();
    if (*now == *cardIdentity_)
        return true;
    if (reportProbes_)
        logDeviceEvent(path + " now leads to another device (" + now->text + ", the card was "
                       + cardIdentity_->text + "); it is not opened");
    return false;
}

bool DeviceLibrary::connect()
{
    const bool report = reportProbes_;
    bool found = false;
    if (config_.kind == CardConfig::Kind::Path) {
        const std::string path = portPath();
        found = sameCardAt(path) && openAndProbe(path, report);
        if (found && !cardIdentity_)
            cardIdentity_ = identifyPort(path);
    } else if (config_.kind == CardConfig::Kind::Virtual) {
        // The virtual card's port is its own link, which only ever leads to it.
        found = openAndProbe(portPath(), report);
    } else {
        const std::vector<std::string> candidates = candidateSerialPorts();
        if (candidates.empty() && report)
            logDeviceEvent("Port=auto: no /dev/ttyACM* or /dev/ttyUSB* port");
        for (const std::string& candidate : candidates) {
            if (openAndProbe(candidate, report)) {
                std::lock_guard guard(lock_);
                portPath_ = candidate;
                found = true;
                break;
            }
        }
    }
    if (found) {
        reportProbes_ = true;
        messages_.newSession();
        contacts_.newSession();
        calls_.newSession();
        bandDialect_.forget();
    } else if (report) {
        logDeviceEvent("no card; the library looks again every 0.5 s");
        reportProbes_ = false;
    }
    return found;
}

void DeviceLibrary::watch()
{
    std::unique_lock guard(lock_);
    auto nextSilentProbe = Clock::now();
    while (!stopping_) {
        wake_.wait_for(guard, kWatchInterval, [this] { return stopping_; });
        if (stopping_ || !checkCard_)
            continue;
        if (present_) {
            // A card that stopped answering is asked now and then whether
            // it is back; meanwhile commands fail at once.
            const bool answering = engine_.answering();
            if (answering != !silentReported_) {
                silentReported_ = !answering;
                logDeviceEvent(answering ? "the card answers again"
                                         : "the card does not answer: operations fail at once until it does");
            }
            if (!answering && Clock::now() >= nextSilentProbe) {
                guard.unlock();
                probeSilentCard();
                guard.lock();
                nextSilentProbe = Clock::now() + kSilentProbeInterval;
            }
            continue;
        }
        guard.unlock();
        const bool found = connect();
        guard.lock();
        if (found && !stopping_) {
            present_ = true;
            silentReported_ = false;
            guard.unlock();
            logDeviceEvent("the card is back at " + portPath());
            notifyState(1);
            guard.lock();
        }
    }
}

void DeviceLibrary::probeSilentCard()
{
    if (engine_.run({.text = "AT", .timeout = kProbeTimeout, .probe = true}).answered()) {
        silentReported_ = false;
        logDeviceEvent("the card answers again");
    }
}

void DeviceLibrary::cardGone()
{
    // The watcher's first look after this says what each port did.
    reportProbes_ = true;
    if (!present_.exchange(false))
        return;
    calls_.cardGone();
    stk_.reset();
    notifyState(2);
}

void DeviceLibrary::notifyState(std::uint8_t type)
{
    if (auto callback = meStateChanged.load())
        callback(type);
}

void DeviceLibrary::setCheckCard(bool enabled)
{
    checkCard_ = enabled;
    wake_.notify_all();
}

at::AtResult DeviceLibrary::run(const at::AtCommand& command)
{
    at::AtResult failed;
    if (!started_) {
        failed.outcome = at::Outcome::ChannelLost;
        failed.text = "the library is not started";
        return failed;
    }
    std::optional<Clock::time_point> deadline;
    {
        std::lock_guard guard(lock_);
        deadline = exitDeadline_;
    }
    at::AtCommand cut = command;
    if (deadline) {
        const auto left = std::chrono::duration_cast<at::Millis>(*deadline - Clock::now());
        if (left <= at::Millis::zero()) {
            failed.outcome = at::Outcome::Timeout;
            failed.text = "no time left: the program is ending";
            return failed;
        }
        cut.timeout = std::min(command.timeout, left);
    }
    noteWindowThread(command);
    const bool answering = engine_.answering();
    at::AtResult result = engine_.run(cut);
    // A card that is gone or known silent has been logged as such already.
    if (result.outcome != at::Outcome::ChannelLost && answering)
        noteResult(command, result);
    return result;
}

void DeviceLibrary::noteResult(const at::AtCommand& command, const at::AtResult& result)
{
    const std::string key = at::maskSecrets(command.text);
    std::vector<std::string> lines;
    {
        std::lock_guard guard(failuresLock_);
        if (result.ok()) {
            lines = failures_.succeed(key);
        } else {
            // The same failure again (a window polling) is counted, not
            // logged each time.
            const std::string failure = std::string(at::outcomeName(result.outcome)) + " " + std::to_string(result.code);
            lines = failures_.fail(key, failure, commandFailureText(command, result));
        }
    }
    for (const std::string& line : lines)
        logDeviceEvent(line);
}

void DeviceLibrary::limitTimeLeft(std::chrono::milliseconds budget)
{
    std::lock_guard guard(lock_);
    const auto deadline = Clock::now() + budget;
    exitDeadline_ = exitDeadline_ ? std::min(*exitDeadline_, deadline) : deadline;
    // A command already waiting for the card is bounded too.
    engine_.limitWaits(exitDeadline_);
}

void DeviceLibrary::setAppWindow(QObject* window)
{
    std::lock_guard guard(lock_);
    appWindow_ = window;
}

QObject* DeviceLibrary::appWindow()
{
    std::lock_guard guard(lock_);
    return appWindow_;
}
