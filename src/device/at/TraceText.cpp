#include "device/at/TraceText.h"

#include "device/at/AtFields.h"

#include <optional>

namespace at {
namespace {

constexpr std::string_view kMask = "****";

// Which arguments of a command are codes.
struct CodeCommand {
    std::string_view name;  // with its '='
    std::size_t firstCode;  // index of the first code argument
    std::size_t lastCode;   // index of the last one
};

constexpr CodeCommand kCodeCommands[] = {
    {"+CPIN=", 0, 1},   // <pin>[,<newpin>]
    {"+CPIN2=", 0, 1},  // the same for PIN2 on some cards
    {"+CPWD=", 1, 2},   // <fac>,<oldpwd>,<newpwd>
    {"+CLCK=", 2, 2},   // <fac>,<mode>[,<passwd>[,<class>]]
    {"+CGAUTH=", 3, 3}, // <cid>,<auth_prot>,<userid>,<password>
};

struct Found {
    std::size_t argsAt;  // just after the '='
    const CodeCommand* command;
};

std::optional<Found> nextCodeCommand(std::string_view line, std::size_t from)
{
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] != '+')
            continue;
        for (const CodeCommand& c : kCodeCommands)
            if (hasPrefix(line.substr(i), c.name))
                return Found{i + c.name.size(), &c};
    }
    return std::nullopt;
}

// Copies the arguments starting at `at` into out, the codes masked; returns
// where they end (the ';' before the next command, or the line's end).
std::size_t maskArguments(std::string_view line, std::size_t at, const CodeCommand& command, std::string& out)
{
    std::size_t index = 0;
    std::size_t i = at;
    while (i < line.size() && line[i] != ';') {
        const bool code = index >= command.firstCode && index <= command.lastCode;
        if (line[i] == ',') {
            out += ',';
            ++index;
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
            if (code)
                out.append("\"").append(kMask).append(close == std::string_view::npos ? "" : "\"");
            else
                out.append(line.substr(i, end - i));
            i = end;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ',' && line[end] != ';' && line[end] != '"')
            ++end;
        const std::string_view bare = line.substr(i, end - i);
        // The test form (+CPIN=?) carries no code.
        if (code && bare != "?")
            out.append(kMask);
        else
            out.append(bare);
        i = end;
    }
    return i;
}

void appendShown(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

}  // namespace

std::string maskSecrets(std::string_view line)
{
    std::string out;
    std::size_t i = 0;
    while (const std::optional<Found> found = nextCodeCommand(line, i)) {
        out.append(line.substr(i, found->argsAt - i));
        i = maskArguments(line, found->argsAt, *found->command, out);
    }
    out.append(line.substr(i));
    return out;
}

void TraceLines::feed(std::string_view bytes, const Emit& emit)
{
    for (const char c : bytes) {
        switch (c) {
        case '\r':
        case '\n':
            flush(emit);
            continue;
        case '\x1a':
            flush(emit, "<Ctrl-Z>");
            continue;
        case '\x1b':
            flush(emit, "<Esc>");
            continue;
        default:
            break;
        }
        if (kept_.size() < kMaxShown)
            kept_ += c;
        else
            ++cut_;
    }
    // The prompt for a message's PDU has no line end.
    if (kept_ == "> " && cut_ == 0)
        flush(emit);
}

void TraceLines::flush(const Emit& emit, std::string_view ending)
{
    if (kept_.empty() && cut_ == 0 && ending.empty())
        return;
    std::string line;
    appendShown(line, maskSecrets(kept_));
    line += ending;
    if (cut_ > 0)
        line += " ... (" + std::to_string(cut_) + " more bytes)";
    kept_.clear();
    cut_ = 0;
    emit(line);
}

}  // namespace at
