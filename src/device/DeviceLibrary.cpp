#include "device/DeviceLibrary.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/virtualcard/VirtualCard.h"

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
} // namespace

MecCode codeOf(const at::AtResult& result)
{
    switch (result.outcome) {
    case at::Outcome::Ok:
    case at::Outcome::Connect:
        return mec::Ok;
    case at::Outcome::CmeError:
        return mec::fromCmeError(result.code);
    case at::Outcome::Timeout:
        return mec::Timeout;
    case at::Outcome::TooLong:
        return mec::Failed;
    case at::Outcome::ChannelLost:
        return mec::NoCard;
    case at::Outcome::Refused:
        return mec::BadArgument;
    default:
        return mec::Failed;
    }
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
    numericErrors_ = true;
    cardIdentity_.reset();
    {
        std::lock_guard guard(lock_);
        exitDeadline_.reset();
    }
    if (config_.kind == CardConfig::Kind::Virtual) {
        virtualCard_ = std::make_unique<virtualcard::VirtualCard>();
        virtualcard::Options options;
        options.scenarioPath = config_.scenario;
        if (!virtualCard_->start(options)) {
            virtualCard_.reset();
            return mec::NoCard;
        }
        portPath_ = virtualCard_->ptyPath();
    } else if (config_.kind == CardConfig::Kind::Path) {
        portPath_ = config_.path;
    }
    {
        std::lock_guard guard(lock_);
        stopping_ = false;
    }
    started_ = true;
    present_ = connect();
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
    // Nothing reaches the program after shut-down: a report already on its
    // way finds no callback, and one running now is waited for (briefly:
    // it may be blocked on the very window thread that shuts down).
    clearCallbacks();
    engine_.waitForCallbacks(kCallbackDrainLimit);
    if (virtualCard_) {
        virtualCard_->stop();
        virtualCard_.reset();
    }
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

bool DeviceLibrary::openAndProbe(const std::string& path)
{
    if (path.empty() || !engine_.open(path))
        return false;
    // Any result proves a modem: some cards answer a bare AT with ERROR.
    if (!engine_.run({.text = "AT", .timeout = kProbeTimeout}).answered()) {
        engine_.close();
        return false;
    }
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
    if (!cardIdentity_ || !now)
        return now.has_value();
    if (*now == *cardIdentity_)
        return true;
    logDeviceEvent(path + " now leads to another device (" + now->text + ", the card was " + cardIdentity_->text
                   + "); it is not opened");
    return false;
}

bool DeviceLibrary::connect()
{
    if (config_.kind == CardConfig::Kind::Path) {
        const std::string path = portPath();
        if (!sameCardAt(path) || !openAndProbe(path))
            return false;
        if (!cardIdentity_)
            cardIdentity_ = identifyPort(path);
        return true;
    }
    // The virtual card's port is its own link, which only ever leads to it.
    if (config_.kind == CardConfig::Kind::Virtual)
        return openAndProbe(portPath());
    for (const std::string& candidate : candidateSerialPorts()) {
        if (openAndProbe(candidate)) {
            std::lock_guard guard(lock_);
            portPath_ = candidate;
            return true;
        }
    }
    return false;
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
            if (!engine_.answering() && Clock::now() >= nextSilentProbe) {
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
            guard.unlock();
            notifyState(1);
            guard.lock();
        }
    }
}

void DeviceLibrary::probeSilentCard()
{
    if (engine_.run({.text = "AT", .timeout = kProbeTimeout, .probe = true}).answered())
        logDeviceEvent("the card answers again");
}

void DeviceLibrary::cardGone()
{
    if (!present_.exchange(false))
        return;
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
    if (!deadline)
        return engine_.run(command);
    const auto left = std::chrono::duration_cast<at::Millis>(*deadline - Clock::now());
    if (left <= at::Millis::zero()) {
        failed.outcome = at::Outcome::Timeout;
        failed.text = "no time left: the program is ending";
        return failed;
    }
    at::AtCommand cut = command;
    cut.timeout = std::min(command.timeout, left);
    return engine_.run(cut);
}

void DeviceLibrary::limitTimeLeft(std::chrono::milliseconds budget)
{
    std::lock_guard guard(lock_);
    const auto deadline = Clock::now() + budget;
    exitDeadline_ = exitDeadline_ ? std::min(*exitDeadline_, deadline) : deadline;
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
