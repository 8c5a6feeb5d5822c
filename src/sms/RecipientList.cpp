/*
 * Splits recipient text into numbers at the ASCII or the full-width semicolon and checks each one.
 * split keeps pieces as they are, empty ones included, while splitTyped trims blanks and skips
 * empty pieces. parse runs split and then isValidNumber on every piece.
 */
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
    // npos is the largest size_t, so this picks whichever separator was found. When neither is
    // found it returns npos, and callers test for npos before they use the length.
    if (wide < plain)
        return {wide, FullWidthSemicolon.size()};
    return {plain, Semicolon.size()};
}

std::string_view trimBlanks(std::string_view piece)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t first = piece.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot fail here, because first already found a character that is not a
    // blank.
    return piece.substr(first, piece.find_last_not_of(Blanks) - first + 1);
}

}  // namespace

int splitTyped(std::string_view text, std::vector<std::string>& numbers)
{
    numbers.clear();
    std::size_t from = 0;
    // The <= lets a text that ends in a separator run once more on its empty tail, which trimming
    // then skips. For example, "1; ;2" gives "1" and "2".
    while (from <= text.size()) {
        const auto [at, length] = nextSeparator(text, from);
        const std::size_t end = at == std::string_view::npos ? text.size() : at;
        const std::string_view number = trimBlanks(text.substr(from, end - from));
        if (!number.empty()) {
            // The limit is checked only when a non-empty number arrives, so blanks and separators
            // after the 200th number still give Ok.
            if (numbers.size() == MaxRecipients)
                return TooManyRecipients;
            numbers.emplace_back(number);
        }
        if (at == std::string_view::npos)
            break;
        from = at + length;
    }
    return Ok;
}

int split(std::string_view text, std::vector<std::string>& numbers)
{
    numbers.clear();
    std::size_t from = 0;
    while (true) {
        const auto [at, length] = nextSeparator(text, from);
        if (at == std::string_view::npos)
            break;
        // Checked before each push, so numbers never grows past MaxRecipients. "a;;b" gives "a",
        // "" and "b"; "a;" gives only "a"; an empty text gives nothing and Ok.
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
    // Length counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two.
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
        // Checking stops at the first bad number, and numbers keeps every piece. An empty piece
        // from split fails the length test, so "a;;b" gives InvalidNumber.
        if (!isValidNumber(number, allowedCharacters))
            return InvalidNumber;
    }
    return Ok;
}

}  // namespace RecipientList
