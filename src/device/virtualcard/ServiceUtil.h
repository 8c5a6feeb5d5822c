#pragma once

// Small helpers shared by the service files.

#include "device/virtualcard/AtCommand.h"
#include "device/virtualcard/Dispatcher.h"
#include "device/virtualcard/Modem.h"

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

inline std::string upperText(std::string_view s)
{
    std::string out;
    for (const char c : s)
        out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    return out;
}

}  // namespace virtualcard
