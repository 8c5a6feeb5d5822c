#pragma once

// Small helpers shared by the service files.

#include "device/virtualcard/AtCommand.h"
#include "device/virtualcard/Dispatcher.h"
#include "device/virtualcard/Modem.h"

#include <cctype>
#include <string>
#include <string_view>

namespace virtualcard {

inline std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// A basic command's value (E1 -> 1); an omitted value counts as 0 (V.250).
inline std::optional<long> basicValue(const Context& ctx, long max)
{
    const std::string& p = ctx.command.params;
    if (p.empty())
        return 0;
    if (p.size() > 3)
        return std::nullopt;
    const long v = std::stol(p);
    return v <= max ? std::optional<long>(v) : std::nullopt;
}

// The storage +CPMS chose for <mem1> (which 0), <mem2> (1) or <mem3> (2).
inline MessageStore* messageStorage(Modem& m, int which)
{
    return m.card().messageStore(m.settings().messageStores[static_cast<std::size_t>(which)]);
}

// A number as +CSCA and +CMSS take it: digits, a leading '+' allowed.
inline bool isAddressText(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (c == '+' && i == 0)))
            return false;
    }
    return text != "+";
}

inline std::string upperText(std::string_view s)
{
    std::string out;
    for (const char c : s)
        out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    return out;
}

// A card that lacks a command answers ERROR to every form of it; no quirk
// given: the command is there.
inline Handler unlessMissing(bool Quirks::*missing, Handler handler)
{
    if (!missing)
        return handler;
    return [missing, handler = std::move(handler)](Context& ctx) {
        return ctx.modem.card().quirks.*missing ? Final::error() : handler(ctx);
    };
}

}  // namespace virtualcard
