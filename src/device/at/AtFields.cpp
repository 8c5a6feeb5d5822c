/*
 * Splits the text after an AT answer's prefix into a tree of Field values, and converts single
 * fields to numbers, ranges or text. splitFields passes the text to parseList, which consumes the
 * string_view it is given as it walks: quoted strings, bracketed lists (read by recursion, with
 * depth bounded by kMaxDepth) and bare values between commas. Each Field converter rejects List
 * and Empty fields. Decimal parsing is shared by toInt and toRange, and it caps the digit count so
 * the int cannot overflow. The case-insensitive hasPrefix also serves fieldsAfter and
 * equalsNoCase.
 */
#include "device/at/AtFields.h"

#include <cctype>

namespace at {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Advances the view past spaces and tabs only; other whitespace, such as a carriage return, stays
// part of the text.
void skipBlanks(std::string_view& s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
}

std::string_view trimmed(std::string_view s)
{
    skipBlanks(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Nesting deeper than this is not an answer any modem gives; the limit
// keeps a hostile line from recursing without end.
constexpr int kMaxDepth = 8;

// Reads comma-separated fields from s and consumes them. Depth 0 reads the whole text. Deeper
// calls read the inside of a bracket and stop at its ')' without consuming it, so the caller
// checks for it and removes it. Example: "1,(2-3)" gives Value 1, then a List holding Value "2-3".
std::optional<Fields> parseList(std::string_view& s, int depth)
{
    const bool nested = depth > 0;
    Fields fields;
    skipBlanks(s);
    // An empty bracket yields a list with no fields, not a list holding one Empty field.
    if (nested && !s.empty() && s.front() == ')')
        return fields;  // "()"
    for (;;) {
        skipBlanks(s);
        Field f;
        if (!s.empty() && s.front() == '"') {
            // The first quote after the opening one closes the string; a quote cannot appear
            // inside a quoted string.
            const auto close = s.find('"', 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            f.kind = Field::Kind::Quoted;
            f.text = std::string(s.substr(1, close - 1));
            s.remove_prefix(close + 1);
            skipBlanks(s);
        } else if (!s.empty() && s.front() == '(') {
            if (depth + 1 > kMaxDepth)
                return std::nullopt;
            s.remove_prefix(1);
            auto items = parseList(s, depth + 1);
            // The inner call has to stop at ')'; if the text runs out first, the bracket was never
            // closed.
            if (!items || s.empty() || s.front() != ')')
                return std::nullopt;
            s.remove_prefix(1);
            f.kind = Field::Kind::List;
            f.items = std::move(*items);
            skipBlanks(s);
        } else {
            std::size_t end = 0;
            // At depth 0 a ')' does not stop the value, so the check below rejects it.
            while (end < s.size() && s[end] != ',' && !(nested && s[end] == ')')) {
                if (s[end] == '"' || s[end] == '(' || s[end] == ')')
                    return std::nullopt;
                ++end;
            }
            const auto value = trimmed(s.substr(0, end));
            s.remove_prefix(end);
            // A value made only of blanks leaves the field Empty, which is how "1,,3" gets its
            // middle field.
            if (!value.empty()) {
                f.kind = Field::Kind::Value;
                f.text = std::string(value);
            }
        }
        fields.push_back(std::move(f));
        // After a trailing comma the loop runs once more and adds an Empty field, so "1," gives
        // two fields.
        if (s.empty())
            return nested ? std::nullopt : std::optional<Fields>(std::move(fields));
        if (s.front() == ',') {
            s.remove_prefix(1);
            continue;
        }
        if (s.front() == ')' && nested)
            return fields;
        return std::nullopt;  // text after a closing quote or bracket
    }
}

bool parseDecimal(std::string_view s, int& out)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // At most nine digits keep v within int: 999999999 fits, so no overflow check is needed.
    if (s.empty() || s.size() > 9)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
}

}  // namespace

bool Field::toInt(int& out) const
{
    if (kind != Kind::Value && kind != Kind::Quoted)
        return false;
    return parseDecimal(trimmed(text), out);
}

bool Field::toHex(std::uint32_t& out) const
{
    if (kind != Kind::Value && kind != Kind::Quoted)
        return false;
    const auto s = trimmed(text);
    // Eight hex digits fill exactly 32 bits, so the loop cannot overflow.
    if (s.empty() || s.size() > 8)
        return false;
    std::uint32_t v = 0;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    out = v;
    return true;
}

bool Field::toRange(int& first, int& last) const
{
    if (kind != Kind::Value && kind != Kind::Quoted)
        return false;
    const auto s = trimmed(text);
    // The search starts at index 1 so that a leading minus belongs to the first number: "-5-3"
    // gives -5 and 3, while "-5" alone is read as a single value.
    const auto dash = s.find('-', 1);
    int a = 0, b = 0;
    if (dash == std::string_view::npos) {
        if (!parseDecimal(s, a))
            return false;
        b = a;
    } else if (!parseDecimal(trimmed(s.substr(0, dash)), a) || !parseDecimal(trimmed(s.substr(dash + 1)), b) || b < a) {
        return false;
    }
    first = a;
    last = b;
    return true;
}

bool Field::toText(std::string& out) const
{
    if (kind != Kind::Value && kind != Kind::Quoted)
        return false;
    out = text;
    return true;
}

std::optional<Fields> splitFields(std::string_view text)
{
    // Text made only of blanks gives no fields, not one Empty field.
    if (trimmed(text).empty())
        return Fields{};
    return parseList(text, 0);
}

bool hasPrefix(std::string_view line, std::string_view prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // With equal lengths, the case-insensitive prefix test compares the whole strings.
    return a.size() == b.size() && hasPrefix(a, b);
}

std::optional<Fields> fieldsAfter(std::string_view line, std::string_view prefix)
{
    if (!hasPrefix(line, prefix))
        return std::nullopt;
    return splitFields(line.substr(prefix.size()));
}

bool optionalInt(const Fields& fields, std::size_t index, int absent, int& out)
{
    // Fields past the end count as absent, so trailing optional fields that a card omits need no
    // special case.
    if (index >= fields.size() || fields[index].empty()) {
        out = absent;
        return true;
    }
    return fields[index].toInt(out);
}

}  // namespace at
