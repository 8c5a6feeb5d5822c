/*
 * Splits a control command into words, reads a bounded decimal number and folds case for the
 * command parsers.
 */
#pragma once

// Reading the words of a control-socket command; shared by the files of
// ControlCommands.

#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace virtualcard::control {

// Runs of spaces, tabs or newlines separate words, so no word is empty; blank text gives no words.
inline std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Nine digits at most keep stoi within int; a sign, a space or an empty string gives nullopt.
inline std::optional<int> number(const std::string& text, int min, int max)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    const int v = std::stoi(text);
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

inline std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace virtualcard::control
