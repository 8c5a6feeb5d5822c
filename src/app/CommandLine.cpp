/*
 * Scans the arguments before Qt starts. The first help or version option met is printed to out and
 * ends with 0. Every other argument must be a dash option that Qt knows, or the usage goes to err
 * with exit code 2. Qt options that take a value consume the next argument unless written as
 * name=value. argv is left untouched, so Qt still sees every option.
 */
#include "app/CommandLine.h"

#include <string_view>

#ifndef DATACARD_VERSION
#error "the build defines DATACARD_VERSION, the project's version"
#endif

namespace {

constexpr std::string_view kUsage =
    "Usage: datacard [--help] [--version] [Qt options]\n"
    "\n"
    "A desktop companion for USB UMTS/GPRS data cards.\n"
    "\n"
    "  -h, --help       show this help and exit\n"
    "  -v, --version    show the program's version and exit\n"
    "\n"
    "The card is chosen in card.ini: Port=virtual (the virtual card), Port=auto\n"
    "(the first USB serial port that answers AT) or a device path such as\n"
    "Port=/dev/ttyUSB2. card.ini and the settings are beside the program when it\n"
    "runs from its build folder; installed, they are in $XDG_CONFIG_HOME/datacard\n"
    "(~/.config/datacard) and the messages and contacts in $XDG_DATA_HOME/datacard\n"
    "(~/.local/share/datacard). Qt's own options (-platform, -style, ...) are\n"
    "passed on to Qt.\n"
    "\n"
    "Environment:\n"
    "  DATACARD_AT_TRACE=1  log every AT line to and from the card (codes masked)\n"
    "  QT_LOGGING_RULES     choose what is logged, e.g. \"datacard.device.info=false\"\n";

// Qt's options that take a value, as the next argument or after '='.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "title", "name",
    "qmljsdebugger",
};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its one or two dashes.
std::string_view optionName(std::string_view arg)
{
    // One or two dashes are accepted, so -style and --style are the same. A bare -- gives an empty
    // name, which is unknown.
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg;
}

int usageError(std::FILE* err, std::string_view what, std::string_view arg)
{
    std::fprintf(err, "datacard: %.*s: %.*s\n\n%.*s", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(arg.size()), arg.data(), static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
}

} // namespace

const char* programVersion()
{
    return DATACARD_VERSION;
}

std::optional<int> handleCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes empty and is rejected as unexpected.
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "-h" || arg == "--help" || arg == "-?") {
            std::fprintf(out, "%.*s", static_cast<int>(kUsage.size()), kUsage.data());
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            std::fprintf(out, "datacard %s\n", programVersion());
            return 0;
        }
        // Both a file name and a lone - end here.
        if (arg.size() < 2 || arg.front() != '-')
            return usageError(err, "unexpected argument", arg);
        const std::string_view name = optionName(arg);
        bool known = false;
        for (const std::string_view flag : kQtFlags)
            known = known || name == flag;
        for (const std::string_view option : kQtOptionsWithValue) {
            if (name == option) {
                // A trailing -style fails. -style fusion skips fusion, so the value is never
                // checked as an argument.
                if (i + 1 >= argc)
                    return usageError(err, "option needs a value", arg);
                ++i;
                known = true;
            } else if (name.starts_with(option) && name.size() > option.size() && name[option.size()] == '=') {
                known = true;
            }
        }
        if (!known)
            return usageError(err, "unknown option", arg);
    }
    // Reached only when every argument passed.
    return std::nullopt;
}
