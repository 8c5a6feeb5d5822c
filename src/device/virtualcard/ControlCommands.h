#pragma once

// The commands of the control socket: the outside world acting on the card
// (a message arrives, the signal changes, the card is pulled out) and the
// faults a test asks for. One line in, one reply line out: "OK ..." or
// "ERROR <reason>". README.md lists them.

#include "device/virtualcard/DataPort.h"
#include "device/virtualcard/Modem.h"

#include <string>
#include <string_view>

namespace virtualcard {

// What the commands need from whoever runs the card's port.
class CardHost {
public:
    virtual ~CardHost() = default;
    virtual bool plugged() const = 0;
    virtual void unplug() = 0;
    virtual bool plug(std::string* error) = 0;
    virtual bool dropLine(std::string* error) = 0;
    virtual void requestShutdown() = 0;
};

class ControlCommands {
public:
    ControlCommands(Modem& modem, DataPort& data, CardHost& host);
    std::string execute(std::string_view line);

private:
    std::string incoming(const std::string& args, std::optional<int> messageClass);
    std::string incomingPdu(const std::string& args);
    std::string report(const std::string& args);
    std::string network(const std::string& args);
    std::string fault(const std::string& args);
    std::string flood(const std::vector<std::string>& words);
    std::string outbox(const std::string& args);
    std::string recentLines(const std::string& args);
    std::string dataCall(const std::string& args);
    std::string voiceCall(const std::string& args);   // ControlVoice.cpp
    std::string stateSummary();

    Modem& modem_;
    DataPort& data_;
    CardHost& host_;
    int concatReference_ = 100;
};

}  // namespace virtualcard
