#include "sms/RecipientList.h"

#include "device/pdu/GsmAlphabet.h"

namespace RecipientList {

namespace {

constexpr std::string_view Semicolon = ";";
constexpr std::string_view FullWidthSemicolon = "\xEF\xBC\x9B";  // U+FF1B

// The earlier of the two separators at or after from, with its length.
std::pair<std::size_t, std::size_t> nextSeparator(std::string_view text, std::size_t from)
{
    const std::size_t plain = text.find(Semicolon, from);
    const std::size_t wide = text.find(FullWidthSemicolon, from);
    if (wide < plain)
        return {wide, FullWidthSemicolon.size()};
    return {plain, Semicolon.size()};
}

}  // namespace

int split(std::string_view text, std::vector<std::string>& numbers)
{
    numbers.clear();
    std::size_t from = 0;
    while (true) {
        const auto [at, length] = nextSeparator(text, from);
        if (at == std::string_view::npos)
            break;
        if (numbers.size() == MaxRecipients)
            return TooManyRecipients;
        numbers.emplace_back(text.substr(from, at - from));
        from = at + length;
    }
    if (from < text.size()) {
        if (numbers.size() == MaxRecipients)
            return TooManyRecipients;
        numbers.emplace_back(text.substr(from));
    }
    return Ok;
}

bool isValidNumber(std::string_view number, std::string_view allowedCharacters)
{
    // Characters, not bytes: a number is measured as the user typed it.
    const std::u16string units = pdu::utf8ToUtf16(number);
    if (units.empty() || units.size() > static_cast<std::size_t>(MaxNumberLength))
        return false;
    const std::u16string allowed = pdu::utf8ToUtf16(allowedCharacters);
    for (const char16_t c : units) {
        if (c != u';' && allowed.find(c) == std::u16string::npos)
            return false;
    }
    return true;
}

int parse(std::string_view text, std::string_view allowedCharacters, std::vector<std::string>& numbers)
{
    const int result = split(text, numbers);
    if (result != Ok)
        return result;
    for (const std::string& number : numbers) {
        if (!isValidNumber(number, allowedCharacters))
            return InvalidNumber;
    }
    return Ok;
}

}  // namespace RecipientList
