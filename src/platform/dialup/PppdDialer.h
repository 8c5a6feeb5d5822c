#pragma once

// The dial-up service on a real card: pppd on the card's modem port.
//
// writeEntry writes the options file and chat script into a private folder
// (PppdEntryFiles); dial runs `pppd nodetach file <options>` as a child and
// follows its output on a reader thread: "local  IP address" is the
// connection, an exit before it is a failed dial (its exit status gives the
// error), an exit after it that hangUp did not ask for is a lost
// connection. hangUp ends pppd on a worker thread (SIGTERM, then SIGKILL
// after a bounded wait) and reports only hangUpDone: a dial it cancels
// reports no dialFinished. Counters come from the interface's statistics in
// sysfs. Destroying the dialer ends pppd the same way and reports nothing.

#include "platform/dialup/DialupService.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace dialup {

class PppdSession;

struct PppdSettings {
    std::string atPort;            // the port the AT channel uses; findModem starts there
    std::string sysfsRoot = "/sys";
    std::string devRoot = "/dev";
    std::string folder;            // of the entry files; empty: defaultPppdFolder()
    std::string pppd = "pppd";     // looked up on PATH without a slash
    std::string chat = "/usr/sbin/chat";
    std::string privilegedPeers;   // see PppdFileSettings
    std::chrono::milliseconds termWait{5000};  // for pppd to end after SIGTERM
    std::chrono::milliseconds killWait{2000};  // after SIGKILL
};

class PppdDialer : public DialupService {
public:
    explicit PppdDialer(PppdSettings settings);
    ~PppdDialer() override;
    PppdDialer(const PppdDialer&) = delete;
    PppdDialer& operator=(const PppdDialer&) = delete;

    std::optional<ModemDevice> findModem() override;
    bool adoptActiveConnection() override;
    int writeEntry(const DialEntry& entry, const ModemDevice& modem) override;
    bool deleteEntry(const std::string& name) override;
    int dial(const DialEntry& entry, DialListener* listener) override;
    void hangUp() override;
    LinkStatus status() const override;
    bool counters(TrafficCounters* counters) override;
    void clearCounters() override;
    std::string errorText(int code) const override;

private:
    bool rawCounters(TrafficCounters* counters) const;
    void joinFinishedThreads();

    PppdSettings settings_;
    std::shared_ptr<PppdSession> session_;  // the last run of pppd
    std::thread reader_;
    std::thread hangUpWorker_;
    std::shared_ptr<std::atomic<bool>> hangUpRunning_;
    TrafficCounters offset_;
};

}  // namespace dialup
