/*
 * Checks and quotes text from outside before it is put into an AT command line. Text that can go
 * bare must pass isSafeText. Quoted text goes through quotedArg, which escapes what it cannot
 * pass. The number checks share isDigits.
 */
#include "device/at/AtArgs.h"

#include <cctype>

namespace at {

bool isSafeText(std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters cover CR, LF, Ctrl-Z (sends a message) and Esc
        // (cancels one); '"' would close the argument and ';' start the
        // next command on the same line.
        if (c < 0x20 || c == 0x7f || c == '"' || c == ';')
            return false;
    }
    return true;
}

std::string quotedArg(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            out.push_back('\\');
            // The high nibble, then the low one: '"' (0x22) gives "22" and ESC (0x1B) gives "1B".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

bool isDigits(std::string_view text, std::size_t minLength, std::size_t maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isPin(std::string_view text) { return isDigits(text, 4, 8); }
bool isPuk(std::string_view text) { return isDigits(text, 8, 8); }
bool isUnlockCode(std::string_view text) { return isDigits(text, 4, 16); }

bool isDialNumber(std::string_view text)
{
    // The '+' does not count toward the 40 characters, and a lone "+" is refused because nothing
    // is left after it.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 40)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#'))
            return false;
    return true;
}

bool isHexPdu(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace at
