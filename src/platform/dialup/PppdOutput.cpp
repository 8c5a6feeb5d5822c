/*
 * Turns pppd's raw output into bounded lines and picks out the lines the dialer reacts to.
 * PppdLineSplitter keeps a partial line between feed calls and cuts lines at maxLength_; finish
 * hands out the last unterminated line. parsePppdLine trims trailing blanks and matches each known
 * line by prefix, suffix or whole text.
 */
#include "platform/dialup/PppdOutput.h"

#include <algorithm>

namespace dialup {

namespace {

// A network interface name as the kernel allows it (at most 15 bytes);
// kept to the characters pppd's names use, since it becomes part of a path
// below /sys/class/net.
bool interfaceName(std::string_view name)
{
    // "." and ".." are refused because the name becomes a path component.
    if (name.empty() || name.size() > 15 || name == "." || name == "..")
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.';
    });
}

std::string_view firstWord(std::string_view text)
{
    // With no blank, npos makes substr keep the whole text.
    const std::size_t end = text.find_first_of(" \t");
    return text.substr(0, end);
}

PppdLine interfaceLine(std::string_view name)
{
    // A name that fails the check makes the line count as Other.
    if (!interfaceName(name))
        return {};
    return {PppdEvent::Interface, std::string(name)};
}

}  // namespace

PppdLine parsePppdLine(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.starts_with("Using interface "))
        return interfaceLine(firstWord(line.substr(16)));
    // "Connect: ppp0 <--> /dev/ttyUSB0" gives "ppp0 <--> /dev/ttyUSB0" after the prefix, and its
    // first word "ppp0".
    if (line.starts_with("Connect: ") && line.find(" <--> ") != std::string_view::npos)
        return interfaceLine(firstWord(line.substr(9)));
    if (line.starts_with("local  IP address "))
        return {PppdEvent::IpUp, {}};
    // A suffix match, so both "PAP authentication failed" and "CHAP authentication failed" match.
    if (line.ends_with("authentication failed"))
        return {PppdEvent::AuthFailed, {}};
    if (line == "Modem hangup")
        return {PppdEvent::ModemHangup, {}};
    if (line == "Connect script failed")
        return {PppdEvent::ConnectScriptFailed, {}};
    if (line == "Connection terminated.")
        return {PppdEvent::Terminated, {}};
    return {};
}

void PppdLineSplitter::feed(std::string_view bytes, const std::function<void(const std::string&)>& line)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        if (!dropping_) {
            // Only the room left is appended: with maxLength_ 512, 500 bytes pending and a
            // 100-byte part, 12 bytes are kept.
            pending_.append(part.substr(0, maxLength_ - std::min(maxLength_, pending_.size())));
            // Dropping starts only when the line is full and this chunk has no line end; later
            // chunks are skipped until a '\n' arrives.
            dropping_ = pending_.size() >= maxLength_ && end == std::string_view::npos;
        }
        if (end == std::string_view::npos)
            return;
        // The '\r' is removed after the cut, so a line cut short loses its last kept byte only if
        // that byte is '\r'.
        if (!pending_.empty() && pending_.back() == '\r')
            pending_.pop_back();
        line(pending_);
        pending_.clear();
        dropping_ = false;
        bytes.remove_prefix(end + 1);
    }
}

void PppdLineSplitter::finish(const std::function<void(const std::string&)>& line)
{
    // An empty remainder is not handed out as a line.
    if (!pending_.empty())
        line(pending_);
    pending_.clear();
    dropping_ = false;
}

}  // namespace dialup
