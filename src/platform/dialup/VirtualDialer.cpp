/*
 * Dials the virtual card through its modem port and reads call counters through its control
 * socket. dial() checks the number, opens the port raw at 115200 baud, marks lineActive_ and
 * starts run() on the line thread, which owns the descriptor. That thread sends ATD, waits for a
 * result, then watches the call until NO CARRIER, a lost port, a hang-up or a stop; it then closes
 * the port and makes the listener calls. hangUp() and the destructor only set flags under mutex_
 * and write the wake pipe, and run() reads them through requested(). counters() subtracts the
 * offset_ that clearCounters() took.
 */
#include "platform/dialup/VirtualDialer.h"

#include "platform/dialup/ControlClient.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace dialup {

namespace {

using Clock = std::chrono::steady_clock;

// A result line longer than this is noise; the card's longest is
// "CONNECT <rate>".
constexpr std::size_t MaxLineLength = 512;
// Lines kept unread; older ones go (only the last results matter).
constexpr std::size_t MaxQueuedLines = 64;
// writeEntry refuses a 65th name but still lets an existing name be overwritten.
constexpr std::size_t MaxEntries = 64;
constexpr std::size_t MaxNumberLength = 64;
// How often a connected line thread looks at its flags without being woken.
constexpr std::chrono::milliseconds IdleCheck{1000};

// "0,123W4" passes; "123;" is refused, and so is an empty number or one longer than 64 characters.
bool validNumber(const std::string& number)
{
    // Digits and the dial modifiers of V.250; no ';' (that would be a voice
    // call) and nothing that ends the command line.
    static constexpr std::string_view allowed = "0123456789*#+,ABCDabcdTtPpWw!@";
    return !number.empty() && number.size() <= MaxNumberLength
        && number.find_first_not_of(allowed) == std::string::npos;
}

enum class DialResult { None, Connected, NoAnswer, Busy };

// Lines are already free of CR and LF, so the match is exact: "CONNECT 115200" is Connected, "NO
// DIALTONE" and "+CME ERROR: 3" count as NoAnswer.
DialResult dialResult(const std::string& line)
{
    if (line == "CONNECT" || line.starts_with("CONNECT "))
        return DialResult::Connected;
    if (line == "BUSY")
        return DialResult::Busy;
    if (line == "NO CARRIER" || line == "ERROR" || line == "NO ANSWER" || line == "NO DIALTONE"
        || line.starts_with("+CME ERROR:"))
        return DialResult::NoAnswer;
    return DialResult::None;   // the echo of the dial, noise
}

// The whole text must be digits: "12x" stops at 'x' and gives nothing, as does empty text or a
// value too large for 64 bits.
std::optional<std::uint64_t> decimal(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A value below the offset is returned unchanged: 500 with offset 800 gives 500, not a wrapped
// number.
std::uint64_t minus(std::uint64_t value, std::uint64_t offset)
{
    return value >= offset ? value - offset : value;
}

}  // namespace

// The open modem port as the line thread reads it: bounded lines, and waits
// that also end when the wake pipe is written.
struct VirtualDialer::Line {
    // Lines: queued lines wait. Wake: the wake pipe is readable. Gone: the port closed or poll
    // failed. Timeout: the deadline passed.
    enum class Event { Lines, Wake, Gone, Timeout };

    int fd;
    int wake;
    std::string partial;
    // Set once a line passes MaxLineLength; that whole line is dropped when it ends.
    bool overflow = false;
    std::deque<std::string> lines;

    // Queued lines are returned before any poll. The wake pipe is not drained here; requested()
    // drains it.
    Event wait(Clock::time_point deadline)
    {
        for (;;) {
            if (!lines.empty())
                return Event::Lines;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Event::Timeout;
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            // left is truncated to whole milliseconds, so 5.9 ms left polls for 6 ms rather than
            // 5, which would wake before the deadline and loop again.
            const int n = ::poll(fds, 2, static_cast<int>(left.count()) + 1);
            if (n < 0 && errno != EINTR)
                return Event::Gone;
            if (n <= 0)
                continue;
            // A wake wins over port data that is ready in the same poll.
            if (fds[1].revents & POLLIN)
                return Event::Wake;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!read())
                    return Event::Gone;
            }
        }
    }

    std::optional<std::string> take()
    {
        if (lines.empty())
            return std::nullopt;
        std::string line = std::move(lines.front());
        lines.pop_front();
        return line;
    }

    // False when the card has closed its end (end of file, EIO).
    bool read()
    {
        // Reads until EAGAIN because the port is non-blocking; each chunk is split as it comes.
        char buffer[1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                split(std::string_view(buffer, static_cast<std::size_t>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN means the port is drained and still open; end of file (0) or any other error
            // means it is gone.
            return n < 0 && errno == EAGAIN;
        }
    }

    // CR or LF ends a line, so "OK\r\n" yields only "OK": the empty text between CR and LF is
    // dropped. With 64 lines queued, the oldest goes.
    void split(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (c != '\r' && c != '\n') {
                if (partial.size() < MaxLineLength)
                    partial.push_back(c);
                else
                    overflow = true;
                continue;
            }
            if (!partial.empty() && !overflow) {
                if (lines.size() >= MaxQueuedLines)
                    lines.pop_front();
                lines.push_back(partial);
            }
            partial.clear();
            overflow = false;
        }
    }

    // Writes through partial writes; on EAGAIN or a zero write it polls for POLLOUT until the
    // deadline. False on a write error or when the deadline passes.
    bool send(std::string_view bytes, Clock::time_point deadline)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fd, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
        }
        return true;
    }
};

VirtualDialer::VirtualDialer(std::string modemPath, std::string controlPath, Limits limits)
    : modemPath_(std::move(modemPath)), controlPath_(std::move(controlPath)), limits_(limits)
{
    // On failure both ends stay -1 and dial() refuses with InternalError.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

// stopping_ is set before the wake, so run() sees Stop, closes the port and returns without a
// listener call.
VirtualDialer::~VirtualDialer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeUp();
    // Every wait of the line thread watches the wake pipe: it ends at once.
    if (line_.joinable())
        line_.join();
    // Closed only after the join, while no thread can still wait on them.
    for (const int fd : wake_) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::optional<ModemDevice> VirtualDialer::findModem()
{
    struct stat st{};
    // Only a character device counts as the modem port.
    if (::stat(modemPath_.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    return ModemDevice{"Virtual card modem port", modemPath_};
}

int VirtualDialer::writeEntry(const DialEntry& entry, const ModemDevice& modem)
{
    // Names of 1 to 256 characters; the number is checked here and again in dial().
    if (entry.name.empty() || entry.name.size() > 256 || !validNumber(entry.number))
        return BadEntry;
    std::lock_guard lock(mutex_);
    if (entries_.size() >= MaxEntries && !entries_.contains(entry.name))
        return BadEntry;
    entries_[entry.name] = entry;
    // dial() uses this port and falls back to modemPath_ when no entry was written.
    entryPort_ = modem.port;
    return NoError;
}

bool VirtualDialer::deleteEntry(const std::string& name)
{
    std::lock_guard lock(mutex_);
    entries_.erase(name);
    // True even when no entry had that name.
    return true;
}

// An entry with no number uses the stored entry of the same name. lineActive_ blocks a second dial
// while a line thread is working.
int VirtualDialer::dial(const DialEntry& entry, DialListener* listener)
{
    if (!listener || wake_[0] < 0)
        return InternalError;
    std::string port;
    std::string number = entry.number;
    {
        std::lock_guard lock(mutex_);
        if (lineActive_ || stopping_)
            return PortUnavailable;   // a dial or a call holds the port
        if (number.empty()) {
            const auto written = entries_.find(entry.name);
            if (written != entries_.end())
                number = written->second.number;
        }
        port = entryPort_.empty() ? modemPath_ : entryPort_;
    }
    if (!validNumber(number))
        return BadEntry;
    // The last line thread has finished its work; only the join is left.
    if (line_.joinable())
        line_.join();

    // O_NONBLOCK is needed by Line's read and send loops; O_NOCTTY keeps the port from becoming a
    // controlling terminal.
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return PortUnavailable;
    termios tio{};
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return PortUnavailable;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    // CLOCAL makes the port ignore modem control lines. The input flush drops old output, so a
    // stale result is not taken as this dial's.
    tio.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIFLUSH);

    {
        // Counter offsets restart from zero with each call.
        std::lock_guard lock(mutex_);
        lineActive_ = true;
        hangUpRequested_ = false;
        status_ = LinkStatus::Connecting;
        listener_ = listener;
        offset_ = {};
        lastSeen_ = {};
    }
    // Removes wake bytes left from the last thread, so the new thread's first wait does not report
    // a stale Wake.
    drainWake();
    line_ = std::thread([this, fd, number, listener] { run(fd, number, listener); });
    return NoError;
}

// With no line thread, the last dial's listener (null before any dial) gets hangUpDone at once,
// outside the lock. A repeat while one is pending writes nothing; run() answers both with one
// hangUpDone.
void VirtualDialer::hangUp()
{
    DialListener* idle = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!lineActive_) {
            idle = listener_;
        } else if (!hangUpRequested_) {
            hangUpRequested_ = true;
            wakeUp();
        }
    }
    // Nothing up: the hang-up is over before it began.
    if (idle)
        idle->hangUpDone(NoError);
}

LinkStatus VirtualDialer::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

// Only while Connected. lastSeen_ keeps the last card values for clearCounters() to fall back on.
bool VirtualDialer::counters(TrafficCounters* out)
{
    if (!out || status() != LinkStatus::Connected)
        return false;
    const auto card = cardCounters();
    if (!card)
        return false;
    std::lock_guard lock(mutex_);
    lastSeen_ = *card;
    // Below the offset the card has started counting afresh.
    out->sent = minus(card->sent, offset_.sent);
    out->received = minus(card->received, offset_.received);
    return true;
}

// Uses lastSeen_ when the call is down or the card does not answer. Example: an offset of
// 1000/2000 with a later reading of 1500/2600 gives 500 sent and 600 received.
void VirtualDialer::clearCounters()
{
    const auto card = status() == LinkStatus::Connected ? cardCounters() : std::nullopt;
    std::lock_guard lock(mutex_);
    offset_ = card ? *card : lastSeen_;
}

std::string VirtualDialer::errorText(int code) const
{
    return dialErrorText(code);
}

// Expects "OK <sent> <received>": "OK 1200 3400" gives 1200 and 3400, while "OK 1 2 3" fails
// because "2 3" is not one number.
std::optional<TrafficCounters> VirtualDialer::cardCounters()
{
    const auto reply = controlRequest(controlPath_, "data counters", limits_.control);
    if (!reply || !reply->starts_with("OK "))
        return std::nullopt;
    const std::string_view rest = std::string_view(*reply).substr(3);
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto sent = decimal(rest.substr(0, space));
    const auto received = decimal(rest.substr(space + 1));
    if (!sent || !received)
        return std::nullopt;
    return TrafficCounters{*sent, *received};
}

// Drains before it reads the flags, so a wake written after the drain stays in the pipe for the
// next wait. Stop ranks above HangUp.
VirtualDialer::Wake VirtualDialer::requested()
{
    drainWake();
    std::lock_guard lock(mutex_);
    if (stopping_)
        return Wake::Stop;
    return hangUpRequested_ ? Wake::HangUp : Wake::None;
}

// The pipe is non-blocking: when it is full the write fails, and the bytes already waiting still
// wake the thread.
void VirtualDialer::wakeUp()
{
    if (wake_[1] < 0)
        return;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(wake_[1], &c, 1);
}

void VirtualDialer::drainWake()
{
    char drain[64];
    while (wake_[0] >= 0 && ::read(wake_[0], drain, sizeof drain) > 0) {
    }
}

// Runs on the line thread and owns fd until it closes it. Any listener call here happens without
// mutex_ held.
void VirtualDialer::run(int fd, std::string number, DialListener* listener)
{
    enum class End { Failed, Lost, HungUp, Cancelled, Stopped };
    Line line{fd, wake_[0]};
    End end = End::Failed;
    int error = NoError;
    bool connected = false;

    // The dial: up to its result, the time limit, or a hang-up that cancels it.
    if (!line.send("ATD" + number + "\r", Clock::now() + limits_.command)) {
        error = PortUnavailable;
    } else {
        const auto deadline = Clock::now() + limits_.connect;
        // Ends on CONNECT, on an error result, on a timeout, on a lost port, or on a hang-up or
        // stop, which cancels the dial.
        while (!connected && error == NoError && end == End::Failed) {
            switch (line.wait(deadline)) {
            case Line::Event::Wake:
                switch (requested()) {
                case Wake::Stop:
                    end = End::Stopped;
                    break;
                case Wake::HangUp:
                    end = End::Cancelled;
                    break;
                case Wake::None:
                    break;
                }
                break;
            case Line::Event::Timeout:
                error = TimedOut;
                break;
            case Line::Event::Gone:
                error = PortUnavailable;
                break;
            case Line::Event::Lines:
                // The first line that is not None decides; BUSY gives LineBusy and every other
                // failure NoAnswer. Lines after it stay queued for the call loop.
                while (const auto text = line.take()) {
                    const DialResult result = dialResult(*text);
                    if (result == DialResult::Connected) {
                        connected = true;
                    } else if (result != DialResult::None) {
                        error = result == DialResult::Busy ? LineBusy : NoAnswer;
                    }
                    if (result != DialResult::None)
                        break;
                }
                break;
            }
        }
    }

    if (connected) {
        {
            std::lock_guard lock(mutex_);
            status_ = LinkStatus::Connected;
        }
        listener->dialFinished(true, NoError);
        // The call: until the card ends it, the port goes, or a hang-up.
        while (end == End::Failed) {
            // A timeout also checks the flags, so a hang-up is noticed within IdleCheck even if
            // its wake byte was lost.
            switch (line.wait(Clock::now() + IdleCheck)) {
            case Line::Event::Wake:
            case Line::Event::Timeout:
                switch (requested()) {
                case Wake::Stop:
                    end = End::Stopped;
                    break;
                case Wake::HangUp:
                    hangUpCall(line);
                    end = End::HungUp;
                    break;
                case Wake::None:
                    break;
                }
                break;
            case Line::Event::Gone:
                end = End::Lost;
                break;
            case Line::Event::Lines:
                while (const auto text = line.take()) {
                    // Every queued line is taken; any NO CARRIER among them ends the call as Lost.
                    if (*text == "NO CARRIER")
                        end = End::Lost;
                }
                break;
            }
        }
    }
    // Closing the port also ends whatever the card still holds, as a
    // dropped DTR does.
    ::close(fd);

    bool hangUpOwed = false;
    bool stopping = false;
    {
        // lineActive_ is cleared together with the hang-up flag, so the next dial() starts clean;
        // a hang-up asked after this is answered at once by hangUp().
        std::lock_guard lock(mutex_);
        status_ = LinkStatus::NoConnection;
        lineActive_ = false;
        hangUpOwed = hangUpRequested_;
        hangUpRequested_ = false;
        stopping = stopping_;
    }
    if (stopping || end == End::Stopped)
        return;
    // A cancelled dial gets Cancelled, any other failed dial its error. A lost call is reported
    // only when no hang-up was pending; a pending hang-up gets hangUpDone even after a failed
    // dial.
    if (!connected)
        listener->dialFinished(false, end == End::Cancelled ? Cancelled : error);
    else if (end == End::Lost && !hangUpOwed)
        listener->connectionLost();
    // A call that ended while the hang-up was on its way is hung up too.
    if (hangUpOwed)
        listener->hangUpDone(NoError);
}

// waitOk is true on OK. It is false on NO CARRIER, ERROR, a lost port, a timeout or a stop; a
// HangUp wake is ignored, since one is already being carried out. When "+++" fails, ATH is not
// sent.
void VirtualDialer::hangUpCall(Line& line)
{
    // Back to commands, then ATH. The virtual card needs no guard times
    // around "+++". Whatever fails here, closing the port ends the call.
    const auto waitOk = [&](Clock::time_point deadline) {
        for (;;) {
            switch (line.wait(deadline)) {
            case Line::Event::Wake:
                if (requested() == Wake::Stop)
                    return false;
                break;
            case Line::Event::Lines:
                while (const auto text = line.take()) {
                    if (*text == "OK")
                        return true;
                    if (*text == "NO CARRIER" || *text == "ERROR")
                        return false;
                }
                break;
            case Line::Event::Gone:
            case Line::Event::Timeout:
                return false;
            }
        }
    };
    if (!line.send("+++", Clock::now() + limits_.command) || !waitOk(Clock::now() + limits_.command))
        return;
    if (line.send("ATH\r", Clock::now() + limits_.command))
        waitOk(Clock::now() + limits_.command);
}

}  // namespace dialup
