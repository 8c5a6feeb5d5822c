/*
 * Emulates the card's modem data port. Client bytes enter through input, which either echoes them
 * and collects command lines or, during a call, watches for the +++ escape. A finished line goes
 * through runLine and runCommands, and for D through dial and connect; every result reaches the
 * client framed through sink. The byte counters are not updated per byte but computed from the
 * time since since_ at the current rates. settle folds that growth into totals_ whenever the rates
 * or the call state change.
 */
#include "device/virtualcard/DataPort.h"

#include "device/virtualcard/Modem.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace virtualcard {

namespace {

// The modem port takes short lines only (a dial string with a cid is the
// longest); a longer line is dropped and answered with ERROR.
constexpr std::size_t MaxLineLength = 256;
constexpr char Backspace = 8;
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// Clamps at the maximum instead of wrapping, so Unlimited plus 1 stays Unlimited.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > Unlimited - b ? Unlimited : a + b;
}

// Bytes that pass at rate (bytes/s) in elapsed.
std::uint64_t growth(std::uint64_t rate, DataPort::Clock::duration elapsed)
{
    // rate times ns is taken in 128 bits because it can overflow 64 bits; e.g. 1000 bytes/s over
    // 1.5 s gives 1000*1.5e9/1e9 = 1500 bytes. Zero or negative time gives 0.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    if (ns <= 0 || rate == 0)
        return 0;
    const unsigned __int128 bytes = static_cast<unsigned __int128>(rate) * static_cast<unsigned __int128>(ns)
        / 1'000'000'000u;
    return bytes > Unlimited ? Unlimited : static_cast<std::uint64_t>(bytes);
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The digits at pos, consumed; empty when there are none.
std::string digits(std::string_view text, std::size_t& pos)
{
    std::string out;
    // Nine digits at most, so stoi on the result cannot overflow; further digits stay unread at
    // pos.
    while (pos < text.size() && isDigit(text[pos]) && out.size() < 9)
        out.push_back(text[pos++]);
    return out;
}

// A packet-data dial string per TS 27.007 (10.2.1.1):
// *99[*[<called address>][*[<L2P>][*[<cid>]]]]#. cid is 0 when not given.
struct DialString {
    bool valid = false;
    int cid = 0;
};

DialString parseDial(std::string_view number)
{
    DialString out;
    std::string text;
    for (const char c : number) {
        if (c != ' ')
            text.push_back(upper(c));
    }
    // Tone or pulse dialling means nothing on a packet call; cards accept it.
    if (!text.empty() && (text[0] == 'T' || text[0] == 'P'))
        text.erase(0, 1);
    if (text.size() < 4 || !text.starts_with("*99") || !text.ends_with("#"))
        return out;
    // Strips "*99" and the closing '#'. For example, "*99***2#" leaves "***2", which splits into
    // the fields "", "" and "2" and gives cid 2. "*99#" leaves nothing and is valid with cid 0.
    const std::string inner = text.substr(3, text.size() - 4);
    if (inner.empty()) {
        out.valid = true;
        return out;
    }
    if (inner[0] != '*')
        return out;
    std::vector<std::string> fields;
    std::size_t start = 1;
    for (;;) {
        const std::size_t star = inner.find('*', start);
        fields.push_back(inner.substr(start, star == std::string::npos ? std::string::npos : star - start));
        if (star == std::string::npos)
            break;
        start = star + 1;
    }
    if (fields.size() > 3)
        return out;
    if (!std::all_of(fields[0].begin(), fields[0].end(), [](char c) { return isDigit(c) || c == '+'; }))
        return out;
    if (fields.size() > 1 && !(fields[1].empty() || fields[1] == "PPP" || fields[1] == "1"))
        return out;
    if (fields.size() > 2 && !fields[2].empty()) {
        const std::string& cid = fields[2];
        // One or two digits, and at least 1, so "0" and "00" are refused.
        if (cid.size() > 2 || !std::all_of(cid.begin(), cid.end(), isDigit) || std::stoi(cid) < 1)
            return out;
        out.cid = std::stoi(cid);
    }
    out.valid = true;
    return out;
}

}  // namespace

DataPort::DataPort(const Modem& modem)
    : modem_(modem), rates_(modem.card().dataRates)
{
}

void DataPort::powerOn()
{
    // Ends any call first, with no NO CARRIER result, and clears a half-typed line, then restores
    // echo.
    powerOff();
    powered_ = true;
    resetSettings();
}

void DataPort::powerOff()
{
    if (inCall())
        endCall();
    powered_ = false;
    line_.clear();
    overflow_ = false;
}

void DataPort::clientGone()
{
    // As a dropped DTR under &D2: the card hangs up. Nobody hears a result.
    if (inCall())
        endCall();
    line_.clear();
    overflow_ = false;
}

// Returns false with no result when no call runs; otherwise the client hears NO CARRIER.
bool DataPort::drop()
{
    if (!inCall())
        return false;
    endCall();
    result("NO CARRIER");
    return true;
}

void DataPort::resetSettings()
{
    echo_ = true;
}

void DataPort::input(std::string_view bytes)
{
    if (!powered_)
        return;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (call_ == Call::Online) {
            // Everything up to the escape is the call's data; after it the
            // port takes commands again.
            std::size_t j = i;
            // plusRun_ lasts across calls to input, so a "+++" split over several reads still
            // escapes. After the escape the loop stops, and the bytes left in this read go to
            // commandByte as commands.
            while (j < bytes.size() && call_ == Call::Online) {
                plusRun_ = bytes[j] == '+' ? plusRun_ + 1 : 0;
                ++j;
                if (plusRun_ == 3) {
                    // "+++" without the guard times of V.250: lenient, as
                    // clients seldom keep them exactly.
                    plusRun_ = 0;
                    call_ = Call::OnlineCommand;
                    line_.clear();
                    overflow_ = false;
                    result("OK");
                }
            }
            // The for loop's ++i then moves on to j, the first byte not taken as call data.
            i = j - 1;
            continue;
        }
        commandByte(bytes[i]);
    }
}

void DataPort::commandByte(char c)
{
    // Echo comes before any handling, so the CR, backspaces and dropped bytes are echoed too.
    if (echo_ && sink)
        sink(std::string_view(&c, 1));
    if (c == '\n' || c == '\0')
        return;
    if (c == Backspace) {
        if (!line_.empty())
            line_.pop_back();
        return;
    }
    if (c != '\r') {
        // Bytes past 256 are dropped, and the whole line is then answered ERROR instead of being
        // run.
        if (line_.size() < MaxLineLength)
            line_.push_back(c);
        else
            overflow_ = true;
        return;
    }
    const std::string line = std::move(line_);
    const bool overflow = overflow_;
    line_.clear();
    overflow_ = false;
    if (overflow) {
        result("ERROR");
        return;
    }
    runLine(line);
}

void DataPort::runLine(const std::string& line)
{
    // Noise before AT is skipped; a line without AT gets no answer.
    std::size_t at = std::string::npos;
    // Finds the first "at" in any case; for example, "xxATE0" runs "E0".
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (upper(line[i]) == 'A' && upper(line[i + 1]) == 'T') {
            at = i;
            break;
        }
    }
    if (at == std::string::npos)
        return;
    const std::string outcome = runCommands(std::string_view(line).substr(at + 2));
    if (!outcome.empty())
        result(outcome);
}

std::string DataPort::runCommands(std::string_view body)
{
    std::size_t pos = 0;
    while (pos < body.size()) {
        const char c = upper(body[pos++]);
        if (c == ' ')
            continue;
        // D takes the whole rest of the line as the dial string.
        if (c == 'D')
            return dial(body.substr(pos));
        if (c == '&') {
            if (pos >= body.size())
                return "ERROR";
            // &F resets the settings; &C, &D, &K, &S and &W, with any digits, are accepted and
            // change nothing.
            const char which = upper(body[pos++]);
            digits(body, pos);
            if (which == 'F')
                resetSettings();
            else if (which != 'C' && which != 'D' && which != 'K' && which != 'S' && which != 'W')
                return "ERROR";
            continue;
        }
        if (c == 'S') {
            // S-registers are taken and kept nowhere: no dial waits on them.
            if (digits(body, pos).empty() || pos >= body.size() || body[pos++] != '=')
                return "ERROR";
            digits(body, pos);
            continue;
        }
        // The other commands take an optional number, 0 when absent; for example, "E0V1" turns
        // echo off and passes V1, giving OK.
        const std::string value = digits(body, pos);
        const int n = value.empty() ? 0 : std::stoi(value);
        switch (c) {
        case 'Z':
            resetSettings();
            break;
        case 'E':
            if (n > 1)
                return "ERROR";
            echo_ = n == 1;
            break;
        case 'H':
            if (n != 0)
                return "ERROR";
            // H0 ends a call with no NO CARRIER; the line's result is OK.
            if (inCall())
                endCall();
            break;
        case 'O':
            // O resumes only a call left through +++; its CONNECT takes the place of OK.
            if (call_ != Call::OnlineCommand)
                return "NO CARRIER";
            call_ = Call::Online;
            result("CONNECT");
            return {};   // the rest of the line is the call's data
        case 'Q':
        case 'V':
            // Only the settings the port has: results shown, as words.
            if (n != (c == 'V' ? 1 : 0))
                return "ERROR";
            break;
        case 'X':
        case 'L':
        case 'M':
            break;
        default:
            return "ERROR";
        }
    }
    return "OK";
}

std::string DataPort::dial(std::string_view number)
{
    const DialString parsed = parseDial(number);
    // A second dial during a call is ERROR, while a refused connection is NO CARRIER. The empty
    // return tells runLine that connect has already sent CONNECT.
    if (!parsed.valid || inCall())
        return "ERROR";
    if (!mayConnect())
        return "NO CARRIER";
    // Some cards have no default context: only the form with the cid works.
    if (parsed.cid == 0 && modem_.card().quirks.dialNeedsCid)
        return "NO CARRIER";
    if (parsed.cid != 0 && !modem_.card().contexts.contains(parsed.cid))
        return "NO CARRIER";
    connect();
    return {};
}

bool DataPort::mayConnect() const
{
    // Needs power, functionality 1 and a ready PIN before the registration check.
    if (!powered_ || modem_.functionality() != 1 || modem_.pinState() != PinState::Ready)
        return false;
    // Home or roaming on the packet domain.
    const int stat = modem_.registration().stat;
    return stat == 1 || stat == 5;
}

void DataPort::connect()
{
    // Counters restart with each call. plusRun_ is cleared so that '+' typed in command mode does
    // not count towards an escape.
    totals_ = {};
    since_ = clock();
    call_ = Call::Online;
    plusRun_ = 0;
    const std::uint64_t rate = modem_.card().quirks.connectRate;
    // A connectRate of 0 gives a bare CONNECT; otherwise the result reads, for example, "CONNECT
    // 1000".
    result(rate > 0 ? "CONNECT " + std::to_string(rate) : std::string("CONNECT"));
}

void DataPort::endCall()
{
    // Settles first, so totals_ keeps what the call moved and the counters stay readable once
    // inCall is false.
    settle();
    call_ = Call::Idle;
    plusRun_ = 0;
}

void DataPort::settle()
{
    if (!inCall())
        return;
    const Clock::time_point now = clock();
    totals_ = countersAt(now);
    // since_ never moves back, so a clock reading earlier than since_ adds nothing now or later.
    since_ = std::max(since_, now);
}

DataPort::Counters DataPort::counters() const
{
    return countersAt(clock());
}

DataPort::Counters DataPort::countersAt(Clock::time_point now) const
{
    Counters out = totals_;
    // Outside a call the totals are frozen. Inside one, the growth since since_ at the current
    // rates is added without being stored.
    if (inCall()) {
        const auto elapsed = now - since_;
        out.sent = saturatingAdd(out.sent, growth(rates_.up, elapsed));
        out.received = saturatingAdd(out.received, growth(rates_.down, elapsed));
    }
    return out;
}

void DataPort::setRates(DataRates rates)
{
    // Time that has already passed is counted at the old rates before the new ones, capped at
    // DataRates::Max, apply.
    settle();
    rates_.up = std::min(rates.up, DataRates::Max);
    rates_.down = std::min(rates.down, DataRates::Max);
}

bool DataPort::add(std::uint64_t sent, std::uint64_t received)
{
    // Extra traffic is added only during a call and saturates instead of wrapping.
    if (!inCall())
        return false;
    totals_.sent = saturatingAdd(totals_.sent, sent);
    totals_.received = saturatingAdd(totals_.received, received);
    return true;
}

void DataPort::result(std::string_view text)
{
    if (!sink)
        return;
    // Each result is framed as CR LF, text, CR LF, e.g. "\r\nOK\r\n"; without a sink it is
    // dropped.
    std::string framed = "\r\n";
    framed.append(text);
    framed.append("\r\n");
    sink(framed);
}

}  // namespace virtualcard
