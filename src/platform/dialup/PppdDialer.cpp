#include "platform/dialup/PppdDialer.h"

#include "platform/dialup/DialupLog.h"
#include "platform/dialup/ModemPortFinder.h"
#include "platform/dialup/PppdEntryFiles.h"
#include "platform/dialup/PppdProcess.h"
#include "platform/dialup/PppdSession.h"
#include "platform/dialup/SysfsValue.h"

#include <filesystem>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace dialup {

namespace {

PppdFileSettings fileSettings(const PppdSettings& s)
{
    return {s.folder, s.chat, s.privilegedPeers};
}

bool regularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

PppdDialer::PppdDialer(PppdSettings settings)
    : settings_(std::move(settings)), hangUpRunning_(std::make_shared<std::atomic<bool>>(false))
{
    if (settings_.folder.empty())
        settings_.folder = defaultPppdFolder();
}

PppdDialer::~PppdDialer()
{
    if (session_) {
        session_->silence();
        session_->terminate(settings_.termWait, settings_.killWait, true);
    }
    if (hangUpWorker_.joinable())
        hangUpWorker_.join();  // its waits are bounded
    if (reader_.joinable()) {
        // A pppd that survives SIGKILL (stuck in the kernel) keeps its
        // reader; the session it shares outlives the dialer.
        if (session_->ended())
            reader_.join();
        else
            reader_.detach();
    }
}

std::optional<ModemDevice> PppdDialer::findModem()
{
    if (settings_.atPort.empty())
        return std::nullopt;
    return ModemPortFinder(settings_.sysfsRoot, settings_.devRoot).find(settings_.atPort);
}

// A pppd this program did not start cannot be adopted soundly: it runs as
// root or as another process's child, so it could neither be reaped nor
// reliably ended, and which port it holds cannot be read without
// privileges. The page then dials as usual, and pppd reports the port busy.
bool PppdDialer::adoptActiveConnection()
{
    return false;
}

int PppdDialer::writeEntry(const DialEntry& entry, const ModemDevice& modem)
{
    return writePppdEntry(entry, modem, fileSettings(settings_));
}

bool PppdDialer::deleteEntry(const std::string& name)
{
    return removePppdEntry(settings_.folder, name);
}

void PppdDialer::joinFinishedThreads()
{
    if (reader_.joinable() && session_ && session_->ended())
        reader_.join();
    if (hangUpWorker_.joinable() && !*hangUpRunning_)
        hangUpWorker_.join();
}

int PppdDialer::dial(const DialEntry& entry, DialListener* listener)
{
    joinFinishedThreads();
    if (reader_.joinable() || hangUpWorker_.joinable())
        return PortUnavailable;  // the last pppd is still running or being ended
    const PppdEntryPaths paths = pppdEntryPaths(settings_.folder, entry.name);
    if (entry.name.empty() || !regularFile(paths.options)) {
        dialupLogWarning("no connection entry written for the dial");
        return BadEntry;
    }
    std::vector<std::string> argv{settings_.pppd, "nodetach"};
    if (!settings_.privilegedPeers.empty()) {
        argv.push_back("call");
        argv.push_back(settings_.privilegedPeers);
    }
    argv.push_back("file");
    argv.push_back(paths.options);

    std::unique_ptr<PppdProcess> process;
    if (const int error = PppdProcess::start(argv, &process); error != NoError)
        return error;
    dialupLogInfo("pppd started, pid " + std::to_string(process->pid()));
    session_ = std::make_shared<PppdSession>(std::move(process), listener);
    offset_ = {};
    reader_ = std::thread([session = session_] { session->run(); });
    return NoError;
}

void PppdDialer::hangUp()
{
    if (!session_ || *hangUpRunning_)
        return;
    if (hangUpWorker_.joinable())
        hangUpWorker_.join();
    *hangUpRunning_ = true;
    hangUpWorker_ = std::thread([session = session_, running = hangUpRunning_, term = settings_.termWait,
                                 kill = settings_.killWait] {
        const bool ended = session->terminate(term, kill, true);
        *running = false;
        session->reportHangUpDone(ended ? NoError : InternalError);
    });
}

LinkStatus PppdDialer::status() const
{
    return session_ ? session_->status() : LinkStatus::NoConnection;
}

bool PppdDialer::rawCounters(TrafficCounters* counters) const
{
    if (!session_ || session_->status() != LinkStatus::Connected)
        return false;
    const std::string iface = session_->interface();
    if (iface.empty())
        return false;
    const std::filesystem::path statistics =
        std::filesystem::path(settings_.sysfsRoot) / "class" / "net" / iface / "statistics";
    const auto sent = readSysfsCounter(statistics / "tx_bytes");
    const auto received = readSysfsCounter(statistics / "rx_bytes");
    if (!sent || !received)
        return false;
    *counters = {*sent, *received};
    return true;
}

bool PppdDialer::counters(TrafficCounters* counters)
{
    TrafficCounters raw;
    if (!rawCounters(&raw))
        return false;
    // A counter below its offset was reset underneath (the interface came
    // back): it counts from zero again.
    counters->sent = raw.sent >= offset_.sent ? raw.sent - offset_.sent : raw.sent;
    counters->received = raw.received >= offset_.received ? raw.received - offset_.received : raw.received;
    return true;
}

void PppdDialer::clearCounters()
{
    TrafficCounters raw;
    offset_ = rawCounters(&raw) ? raw : TrafficCounters{};
}

std::string PppdDialer::errorText(int code) const
{
    return dialErrorText(code);
}

}  // namespace dialup
