#pragma once

// The dial-up service on the virtual card: it dials the card's modem port
// (ATD<number>, CONNECT) and reads the call's traffic counters through the
// card's control socket ("data counters"). It knows the card only by those
// two paths, so it runs against an in-process card or the standalone one.
//
// One line thread at a time owns the open port: it sends the dial, waits
// for the result, then watches the call (NO CARRIER or a vanished port end
// it) and hangs up when asked. Every wait of that thread also watches a
// wake pipe, so a hang-up or the destructor reaches it at once.
//
// Every dial() that returned 0 gets exactly one dialFinished; every
// hangUp() exactly one hangUpDone (a hang-up asked for while one runs is
// answered with it); connectionLost comes only for an end nobody asked for.

#include "platform/dialup/DialupService.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace dialup {

// How long the virtual dialer waits for the card.
struct VirtualDialLimits {
    std::chrono::milliseconds connect{10000};   // ATD to CONNECT
    std::chrono::milliseconds command{2000};    // +++ to OK, ATH to OK
    std::chrono::milliseconds control{2000};    // a control-socket reply
};

class VirtualDialer : public DialupService {
public:
    using Limits = VirtualDialLimits;

    VirtualDialer(std::string modemPath, std::string controlPath, Limits limits = {});
    // Ends a call by closing the port and joins the line thread; no
    // listener is called any more.
    ~VirtualDialer() override;
    VirtualDialer(const VirtualDialer&) = delete;
    VirtualDialer& operator=(const VirtualDialer&) = delete;

    std::optional<ModemDevice> findModem() override;
    // The virtual card's call belongs to the port that dialled it.
    bool adoptActiveConnection() override { return false; }
    int writeEntry(const DialEntry& entry, const ModemDevice& modem) override;
    bool deleteEntry(const std::string& name) override;
    int dial(const DialEntry& entry, DialListener* listener) override;
    void hangUp() override;
    LinkStatus status() const override;
    bool counters(TrafficCounters* counters) override;
    void clearCounters() override;
    std::string errorText(int code) const override;

private:
    enum class Wake { None, HangUp, Stop };
    struct Line;

    void run(int fd, std::string number, DialListener* listener);
    // +++ and ATH, each waiting for its OK within the command limit.
    void hangUpCall(Line& line);
    // What the line thread was asked meanwhile.
    Wake requested();
    void wakeUp();
    void drainWake();
    std::optional<TrafficCounters> cardCounters();

    const std::string modemPath_;
    const std::string controlPath_;
    const Limits limits_;
    int wake_[2] = {-1, -1};

    mutable std::mutex mutex_;
    std::map<std::string, DialEntry> entries_;
    std::string entryPort_;          // the modem port the last entry was written for
    LinkStatus status_ = LinkStatus::NoConnection;
    bool lineActive_ = false;        // the line thread has not finished
    bool hangUpRequested_ = false;
    bool stopping_ = false;
    DialListener* listener_ = nullptr;
    TrafficCounters offset_;         // what clearCounters took away
    TrafficCounters lastSeen_;
    std::thread line_;
};

}  // namespace dialup
