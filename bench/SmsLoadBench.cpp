// Loading the SIM's messages through the library, as the message windows
// do: MEC_LoadMessages(0) and the First/Next walk over what it read, on a
// card at the given port (bench/sms_load.py runs it against the standalone
// virtual card and Gammu against the same card).
//
//     build/bench/sms_load_bench --port PTY [--control SOCKET] [--runs N] [--list FILE]
//
// Prints the messages found, the median and fastest time of one load with
// its walk, and the AT commands a load takes: as the library's engine
// counts them and, with --control, as the card counts the lines it took
// (for the first load and on average).
// --list writes the first load's records, one line each:
// index, part number, parts, status (1 read, 2 unread), coding.

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string port;
    std::string control;
    std::string list;
    int runs = 20;
};

int usage()
{
    std::fprintf(stderr, "usage: sms_load_bench --port PTY [--control SOCKET] [--runs N] [--list FILE]\n");
    return 2;
}

// The virtual card's count of command lines, from its control socket's
// state summary; -1 when there is no card to ask or it does not answer
// within two seconds.
long long cardCommandLines(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::write(fd, "state\n", 6) == 6) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        char buffer[4096];
        while (!reply.ends_with('\n') && reply.size() < (1u << 20) && Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    static const std::string key = "\"commandLines\":";
    const std::size_t at = reply.find(key);
    if (!reply.starts_with("OK ") || at == std::string::npos)
        return -1;
    return std::atoll(reply.c_str() + at + key.size());
}

bool bringUp()
{
    if (MEC_Echo() != 0 || MEC_ClearEcho() != 0)
        return false;
    std::uint8_t pin = 0;
    if (MEC_GetPinState(&pin) != 0)
        return false;
    if (pin == 1 && MEC_SetPin("1234", nullptr) != 0)
        return false;
    return MEC_InitSmsSet() == 0;
}

// One load of the SIM and the walk over it; the records when wanted.
int loadSim(std::vector<MEC_SMS_RECORD>* records)
{
    const MecCode loaded = MEC_LoadMessages(mecsms::Sim);
    if (loaded == 13)
        return 0;
    if (loaded != 0)
        return -1;
    int count = 0;
    MEC_SMS_RECORD r{};
    r.storage = mecsms::Sim;
    for (MecCode code = MEC_GetFirstMessage(0, &r); code == 0; code = MEC_GetNextMessage(&r)) {
        ++count;
        if (records)
            records->push_back(r);
        r = MEC_SMS_RECORD{};
        r.storage = mecsms::Sim;
    }
    return count;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--port")
            options.port = value;
        else if (arg == "--control")
            options.control = value;
        else if (arg == "--list")
            options.list = value;
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else
            return usage();
    }
    if (options.port.empty())
        return usage();

    QTemporaryDir dir;
    QFile ini(dir.filePath("card.ini"));
    if (!dir.isValid() || !ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(("[Card]\nPort=" + options.port + "\n").c_str());
    ini.close();
    QDir::setCurrent(dir.path());

    const auto setUpStart = Clock::now();
    if (MEC_Startup(0, 400, 0) != 0 || !bringUp()) {
        std::fprintf(stderr, "sms_load_bench: the card at %s did not come up\n", options.port.c_str());
        MEC_Shutdown();
        return 1;
    }
    const double setUpMs = ms(Clock::now() - setUpStart);

    const long long linesBefore = cardCommandLines(options.control);
    const std::size_t commandsBefore = DeviceLibrary::instance().engine().stats().commands;
    long long linesAfterFirst = -1;
    std::vector<MEC_SMS_RECORD> first;
    std::vector<double> times;
    int found = -1;
    for (int run = 0; run < options.runs; ++run) {
        const auto start = Clock::now();
        const int count = loadSim(run == 0 ? &first : nullptr);
        times.push_back(ms(Clock::now() - start));
        if (run == 0)
            linesAfterFirst = cardCommandLines(options.control);
        if (count < 0 || (found >= 0 && count != found)) {
            std::fprintf(stderr, "sms_load_bench: load %d found %d messages, the first %d\n", run + 1, count,
                         found);
            MEC_Shutdown();
            return 1;
        }
        found = count;
    }
    const std::size_t commands = DeviceLibrary::instance().engine().stats().commands - commandsBefore;
    const long long linesAfter = cardCommandLines(options.control);
    MEC_Shutdown();

    if (!options.list.empty()) {
        std::ofstream out(options.list);
        for (const MEC_SMS_RECORD& r : first)
            out << r.index << ' ' << int(r.partNumber) << ' ' << int(r.totalParts) << ' ' << int(r.status) << ' '
                << int(r.coding) << '\n';
    }
    int unread = 0, parts = 0;
    for (const MEC_SMS_RECORD& r : first) {
        unread += r.status == mecsms::StatusUnread;
        parts += r.longMessage == 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("messages: %d\nunread: %d\nlong_message_parts: %d\nruns: %d\n", found, unread, parts,
                options.runs);
    std::printf("set_up_ms: %.3f\nmedian_ms: %.3f\nmin_ms: %.3f\n", setUpMs, median, times.front());
    std::printf("at_commands_per_load: %.2f\n", double(commands) / options.runs);
    if (linesBefore >= 0 && linesAfterFirst >= 0 && linesAfter >= 0) {
        std::printf("card_lines_first_load: %lld\n", linesAfterFirst - linesBefore);
        std::printf("card_lines_per_load: %.2f\n", double(linesAfter - linesBefore) / options.runs);
    }
    return 0;
}
