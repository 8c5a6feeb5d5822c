#pragma once

// A command line as a modem reads it (ITU-T V.250): after the "AT" prefix a
// run of basic commands (E1, &F, S0=0, I) and extended ones (+CPIN?,
// +CMGS=23), the extended ones separated by ';'. Parsing is pure; the
// dispatcher executes the pieces in order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virtualcard {

// The four forms an extended command takes; a basic command with a value
// (E1) is a Set, without one (E) an Exec.
enum class Form { Exec, Read, Test, Set };

struct AtCommand {
    std::string name;     // upper case: "+CPIN", "E", "&F", "S", "D"
    Form form = Form::Exec;
    std::string params;   // what follows '=' (or the value of a basic command)
    int reg = -1;         // S-register number
};

// body is what follows "AT". nullopt for a line that breaks the syntax; an
// empty body gives no commands (a bare "AT").
std::optional<std::vector<AtCommand>> parseCommandLine(std::string_view body);

// One parameter of a Set form. An omitted one ("1,,3") is not present.
struct Arg {
    bool present = false;
    bool quoted = false;
    std::string text;   // quotes removed, \HH escapes resolved
};

// nullopt for an unterminated string or text glued to a closing quote.
std::optional<std::vector<Arg>> parseArguments(std::string_view params);

// A decimal integer parameter within [min, max]; nullopt otherwise.
std::optional<long> intArg(const std::vector<Arg>& args, std::size_t i, long min, long max);
bool hasArg(const std::vector<Arg>& args, std::size_t i);

}  // namespace virtualcard
