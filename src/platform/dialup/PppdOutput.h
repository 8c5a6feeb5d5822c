#pragma once

// pppd's progress as it writes it with nodetach: lines split from its
// output with a bound on their length, and the few lines the dialer acts on.
// pppd's exit status, not these lines, says why a dial failed; the lines
// say when the link and IP came up and what the interface is called.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dialup {

enum class PppdEvent {
    Other,
    Interface,           // "Using interface ppp0", "Connect: ppp0 <--> /dev/ttyUSB0"
    IpUp,                // "local  IP address 10.0.0.2"
    AuthFailed,          // "PAP authentication failed"
    ModemHangup,         // "Modem hangup"
    ConnectScriptFailed, // "Connect script failed"
    Terminated,          // "Connection terminated."
};

struct PppdLine {
    PppdEvent event = PppdEvent::Other;
    std::string interface;  // for Interface: a name safe to use in a path
};

PppdLine parsePppdLine(std::string_view line);

// Splits bytes into lines (\n, a \r before it dropped). A line longer than
// maxLength is cut there and the rest of it dropped, so output without line
// ends cannot grow memory.
class PppdLineSplitter {
public:
    explicit PppdLineSplitter(std::size_t maxLength = 512) : maxLength_(maxLength) {}

    void feed(std::string_view bytes, const std::function<void(const std::string&)>& line);
    // Hands out a last line that had no line end.
    void finish(const std::function<void(const std::string&)>& line);

private:
    std::size_t maxLength_;
    std::string pending_;
    bool dropping_ = false;
};

}  // namespace dialup
