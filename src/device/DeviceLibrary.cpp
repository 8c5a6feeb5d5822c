#include "DeviceLibrary.h"

#include "MecCodes.h"
#include "NetworkReports.h"
#include "device/virtualcard/VirtualCard.h"

#include <chrono>

namespace {
// How often the watcher looks for a card that is not there.
constexpr auto kWatchInterval = std::chrono::milliseconds(500);
// A port that does not answer AT within this is not a card.
constexpr at::Millis kProbeTimeout{1500};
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
    engine_.setLostListener([this](const std::string&) { cardGone(); });
    NetworkReports::install(*this);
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
    if (virtualCard_) {
        virtualCard_->stop();
        virtualCard_.reset();
    }
    return mec::Ok;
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
    if (!engine_.run({.text = "AT", .timeout = kProbeTimeout}).ok()) {
        engine_.close();
        return false;
    }
    // Every session starts without echo and with numeric error codes: the
    // PIN answers must tell a wrong code from other failures from the start.
    engine_.run({.text = "ATE0"});
    engine_.run({.text = "AT+CMEE=1"});
    return true;
}

bool DeviceLibrary::connect()
{
    if (config_.kind != CardConfig::Kind::Auto)
        return openAndProbe(portPath());
    for (const std::string& candidate : CandidateSerialPorts()) {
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
    while (!stopping_) {
        wake_.wait_for(guard, kWatchInterval, [this] { return stopping_; });
        if (stopping_ || present_ || !checkCard_)
            continue;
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
    if (!started_) {
        at::AtResult notStarted;
        notStarted.outcome = at::Outcome::ChannelLost;
        notStarted.text = "the library is not started";
        return notStarted;
    }
    return engine_.run(command);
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
