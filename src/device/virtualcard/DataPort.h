#pragma once

// The engine of the card's modem port, apart from any transport: bytes in
// (input), bytes out (sink). A real data card offers this second port beside
// the AT port: it takes a few basic commands and the packet-data dial
// (ATD*99#, ATD*99***<cid>#), answers CONNECT and then carries PPP. Here the
// call carries no PPP: what the client sends in data mode is taken and
// dropped, and the call's traffic counters grow at the card's rates,
// computed from the elapsed time whenever they are read (no timer).
//
// Whether a dial may connect is asked of the AT side's Modem: radio on, SIM
// ready, registered on the packet domain. Single-threaded like Modem: the
// card's thread calls everything.

#include "device/virtualcard/CardState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace virtualcard {

class Modem;

class DataPort {
public:
    using Clock = std::chrono::steady_clock;

    enum class Call {
        Idle,            // command mode, no call
        Online,          // data mode: the line carries the call
        OnlineCommand,   // the call is up, the port takes commands after +++
    };

    struct Counters {
        std::uint64_t sent = 0;       // up, from the computer
        std::uint64_t received = 0;   // down, to the computer
    };

    explicit DataPort(const Modem& modem);

    std::function<void(std::string_view)> sink;
    // Replaced by tests that move time on themselves.
    std::function<Clock::time_point()> clock = [] { return Clock::now(); };

    void input(std::string_view bytes);
    // Plugged in: settings as at power-up, the rates of the scenario.
    void powerOn();
    // Pulled out: the call ends with the port, nothing is sent.
    void powerOff();
    // The client closed the port: as a dropped DTR, the call ends.
    void clientGone();
    // The network ends the call: NO CARRIER on the port. False without a call.
    bool drop();

    // Plugged, radio on, SIM ready, registered on the packet domain.
    bool mayConnect() const;

    Call call() const { return call_; }
    bool inCall() const { return call_ != Call::Idle; }
    // The current (or last) call's totals, as the computer sees them; a new
    // call starts from zero.
    Counters counters() const;
    DataRates rates() const { return rates_; }
    // Rates beyond DataRates::Max are held to it.
    void setRates(DataRates rates);
    // Bytes that pass at once; false without a call.
    bool add(std::uint64_t sent, std::uint64_t received);

private:
    void commandByte(char c);
    void dataBytes(std::string_view bytes);
    void runLine(const std::string& line);
    // The basic commands of one line; the final result, empty when the
    // line's outcome was sent already (CONNECT, NO CARRIER of ATO).
    std::string runCommands(std::string_view body);
    std::string dial(std::string_view number);
    void connect();
    void endCall();
    Counters countersAt(Clock::time_point now) const;
    // Moves the growth so far into the totals, from now on at the rates.
    void settle();
    void result(std::string_view text);
    void resetSettings();

    const Modem& modem_;
    DataRates rates_;
    bool powered_ = false;
    bool echo_ = true;
    Call call_ = Call::Idle;
    std::string line_;
    bool overflow_ = false;
    int plusRun_ = 0;   // '+' bytes in a row in data mode
    Counters totals_;
    Clock::time_point since_{};
};

}  // namespace virtualcard
