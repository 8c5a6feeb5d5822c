/*
 * Splits the text after "AT" into separate commands, then a Set form's parameter text into
 * arguments, and reads single integer arguments from those. parseCommandLine first removes blanks
 * outside quotes, then walks the line once and picks the command kind by its first character: an
 * extended prefix, D, S with a register number, & with a letter, or another letter.
 * parseArguments, intArg and hasArg work on the params of one command after that. Any syntax fault
 * gives nullopt for the whole line, never a partial list.
 */
#include "device/virtualcard/AtCommand.h"

#include <cctype>

namespace virtualcard {

namespace {

bool isExtendedPrefix(char c)
{
    // '+' is the standard one; the others carry manufacturer commands that
    // this card answers with ERROR, but they must still parse as one command.
    return c == '+' || c == '^' || c == '$' || c == '%' || c == '#';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '!' || c == '%' || c == '-'
        || c == '.' || c == '/' || c == ':' || c == '_';
}

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Blanks outside strings mean nothing to V.250; dropping them first keeps the
// parser simple ("AT + CSQ" and "AT+CPBW=1, \"1\"" both work).
std::optional<std::string> withoutBlanks(std::string_view body)
{
    std::string out;
    bool inString = false;
    for (const char c : body) {
        if (c == '"')
            inString = !inString;
        if (!inString && c == ' ')
            continue;
        out.push_back(c);
    }
    // An unclosed quote makes the line unreadable, so the caller gets nullopt.
    if (inString)
        return std::nullopt;
    return out;
}

// Index just past the parameters of an extended command: the next ';'
// outside a string, or the end.
std::size_t paramsEnd(const std::string& s, std::size_t pos)
{
    bool inString = false;
    for (; pos < s.size(); ++pos) {
        // A ';' inside quotes stays part of the parameters, so +CPBW=1,"a;b" keeps its quoted text
        // whole.
        if (s[pos] == '"')
            inString = !inString;
        else if (s[pos] == ';' && !inString)
            return pos;
    }
    return pos;
}

std::size_t digitsEnd(const std::string& s, std::size_t pos)
{
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
        ++pos;
    return pos;
}

// Returns -1 for a non-hex character, which the escape check in parseArguments tests for.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<AtCommand>> parseCommandLine(std::string_view body)
{
    const auto cleaned = withoutBlanks(body);
    if (!cleaned)
        return std::nullopt;
    const std::string& s = *cleaned;
    std::vector<AtCommand> commands;
    std::size_t pos = 0;
    while (pos < s.size()) {
        AtCommand cmd;
        const char c = s[pos];
        if (c == ';') {  // an empty command between separators
            ++pos;
            continue;
        }
        if (isExtendedPrefix(c)) {
            std::size_t end = pos + 1;
            while (end < s.size() && isNameChar(s[end]))
                ++end;
            // A bare prefix such as "+" with no name after it is a syntax error.
            if (end == pos + 1)
                return std::nullopt;
            for (std::size_t i = pos; i < end; ++i)
                cmd.name.push_back(upper(s[i]));
            pos = end;
            // Test is checked before Set because "=?" also starts with '='; with neither form
            // present the command stays Exec.
            if (s.compare(pos, 2, "=?") == 0) {
                cmd.form = Form::Test;
                pos += 2;
            } else if (pos < s.size() && s[pos] == '?') {
                cmd.form = Form::Read;
                ++pos;
            } else if (pos < s.size() && s[pos] == '=') {
                cmd.form = Form::Set;
                const std::size_t stop = paramsEnd(s, pos + 1);
                cmd.params = s.substr(pos + 1, stop - pos - 1);
                pos = stop;
            }
            // Anything but ';' after the name or form, as in "+CSQ?X", fails the line, so extended
            // commands must be separated by ';'.
            if (pos < s.size() && s[pos] != ';')
                return std::nullopt;
            if (pos < s.size())
                ++pos;
        } else if (upper(c) == 'D') {
            // The dial string runs to the end of the line, ';' included.
            cmd.name = "D";
            cmd.form = Form::Set;
            cmd.params = s.substr(pos + 1);
            pos = s.size();
        } else if (upper(c) == 'S' && pos + 1 < s.size()
                   && std::isdigit(static_cast<unsigned char>(s[pos + 1]))) {
            const std::size_t end = digitsEnd(s, pos + 1);
            cmd.name = "S";
            // Only the first four digits are read, so stoi stays within int; "S0=5" gives reg 0,
            // Set, params "5".
            cmd.reg = std::stoi(s.substr(pos + 1, std::min<std::size_t>(end - pos - 1, 4)));
            pos = end;
            if (pos < s.size() && s[pos] == '?') {
                cmd.form = Form::Read;
                ++pos;
            } else if (pos < s.size() && s[pos] == '=') {
                const std::size_t valueEnd = digitsEnd(s, pos + 1);
                cmd.form = Form::Set;
                cmd.params = s.substr(pos + 1, valueEnd - pos - 1);
                pos = valueEnd;
            } else {
                // A register with neither '?' nor '=' after it is rejected.
                return std::nullopt;
            }
        } else if (c == '&' && pos + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[pos + 1]))) {
            cmd.name = std::string("&") + upper(s[pos + 1]);
            const std::size_t end = digitsEnd(s, pos + 2);
            cmd.params = s.substr(pos + 2, end - pos - 2);
            // "&F" gives Exec; "&D2" gives Set with params "2".
            cmd.form = cmd.params.empty() ? Form::Exec : Form::Set;
            pos = end;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd.name = std::string(1, upper(c));
            const std::size_t end = digitsEnd(s, pos + 1);
            cmd.params = s.substr(pos + 1, end - pos - 1);
            // Basic commands run together without separators: "E0V1" gives E Set "0", then V Set
            // "1".
            cmd.form = cmd.params.empty() ? Form::Exec : Form::Set;
            pos = end;
            // A basic command may also be queried ("E?" on some modems is
            // ERROR; here it stays a syntax error like any other stray '?').
        } else {
            // Any other character, such as a stray '?' or '=', fails the line.
            return std::nullopt;
        }
        commands.push_back(std::move(cmd));
    }
    return commands;
}

std::optional<std::vector<Arg>> parseArguments(std::string_view params)
{
    std::vector<Arg> args;
    std::size_t pos = 0;
    for (;;) {
        Arg arg;
        if (pos < params.size() && params[pos] == '"') {
            arg.present = true;
            arg.quoted = true;
            ++pos;
            for (;;) {
                if (pos >= params.size())
                    return std::nullopt;
                const char c = params[pos];
                if (c == '"') {
                    ++pos;
                    break;
                }
                // A backslash without two hex digits after it is kept as an ordinary character;
                // "\41" becomes 'A'.
                if (c == '\\' && pos + 2 < params.size() && hexValue(params[pos + 1]) >= 0
                    && hexValue(params[pos + 2]) >= 0) {
                    arg.text.push_back(static_cast<char>(hexValue(params[pos + 1]) * 16 + hexValue(params[pos + 2])));
                    pos += 3;
                    continue;
                }
                arg.text.push_back(c);
                ++pos;
            }
            // A closing quote must be followed by a comma or the end; "ab"c fails.
            if (pos < params.size() && params[pos] != ',')
                return std::nullopt;
        } else {
            const std::size_t comma = params.find(',', pos);
            const std::size_t end = comma == std::string_view::npos ? params.size() : comma;
            arg.text = std::string(params.substr(pos, end - pos));
            // A quote inside an unquoted argument, as in 1a"b, fails.
            if (arg.text.find('"') != std::string::npos)
                return std::nullopt;
            // An empty field is kept as an absent argument so that later indexes stay in place:
            // "1,,3" gives three args, the middle one absent.
            arg.present = !arg.text.empty();
            pos = end;
        }
        args.push_back(std::move(arg));
        // A trailing comma, as in "1,", loops once more and adds an empty, absent argument.
        if (pos >= params.size())
            break;
        ++pos;  // the comma
    }
    // "AT+CMD=" has one empty parameter; treat it as none at all.
    if (args.size() == 1 && !args[0].present)
        args.clear();
    return args;
}

std::optional<long> intArg(const std::vector<Arg>& args, std::size_t i, long min, long max)
{
    if (i >= args.size() || !args[i].present || args[i].quoted)
        return std::nullopt;
    const std::string& t = args[i].text;
    // At most nine digits keeps value * 10 within long; 999999999 is the largest value.
    if (t.empty() || t.size() > 9)
        return std::nullopt;
    long value = 0;
    for (const char c : t) {
        // Signs are not digits, so a negative value always fails, whatever min is.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

bool hasArg(const std::vector<Arg>& args, std::size_t i)
{
    // Quoted or unquoted, only presence counts.
    return i < args.size() && args[i].present;
}

}  // namespace virtualcard
