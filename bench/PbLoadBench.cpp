// Loading the SIM phonebook through the library, as the contact windows
// do: MEC_LoadContacts(0) and the First/Next walk over what it read, on a
// card at the given port (bench/pb_load.py runs it against the standalone
// virtual card and Gammu against the same card).
//
//     build/bench/pb_load_bench --port PTY [--control SOCKET] [--runs N] [--list FILE]
//
// Prints the contacts found, the median and fastest time of one load with
// its walk, and the AT commands a load takes: as the library's engine
// counts them and, with --control, as the card counts the lines it took
// (for the first load and on average).
// --list writes the first load's records, one line each, tab-separated:
// index, number, name (UTF-8).

#include "CardBench.h"

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using cardbench::Clock;
using cardbench::cardCommandLines;
using cardbench::ms;

constexpr std::uint8_t Sim = 0;

struct Options {
    std::string port;
    std::string control;
    std::string list;
    int runs = 20;
};

int usage()
{
    std::fprintf(stderr, "usage: pb_load_bench --port PTY [--control SOCKET] [--runs N] [--list FILE]\n");
    return 2;
}

// One load of the SIM phonebook and the walk over it; the records when
// wanted. -1 when the load failed.
int loadSim(std::vector<MEC_CONTACT_RECORD>* records)
{
    if (MEC_LoadContacts(Sim) != 0)
        return -1;
    int count = 0;
    MEC_CONTACT_RECORD r{};
    r.storage = Sim;
    for (MecCode code = MEC_GetFirstContact(&r); code == 0; code = MEC_GetNextContact(&r)) {
        ++count;
        if (records)
            records->push_back(r);
        r = MEC_CONTACT_RECORD{};
        r.storage = Sim;
    }
    return count;
}

// A record field as one field of a listing line.
std::string listField(const char* field, std::size_t size)
{
    std::string text(field, strnlen(field, size));
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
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
    const auto setUpStart = Clock::now();
    if (!cardbench::startLibrary(options.port, dir)) {
        std::fprintf(stderr, "pb_load_bench: the card at %s did not come up\n", options.port.c_str());
        MEC_Shutdown();
        return 1;
    }
    const double setUpMs = ms(Clock::now() - setUpStart);

    const long long linesBefore = cardCommandLines(options.control);
    const std::size_t commandsBefore = DeviceLibrary::instance().engine().stats().commands;
    long long linesAfterFirst = -1;
    std::vector<MEC_CONTACT_RECORD> first;
    std::vector<double> times;
    int found = -1;
    for (int run = 0; run < options.runs; ++run) {
        const auto start = Clock::now();
        const int count = loadSim(run == 0 ? &first : nullptr);
        times.push_back(ms(Clock::now() - start));
        if (run == 0)
            linesAfterFirst = cardCommandLines(options.control);
        if (count < 0 || (found >= 0 && count != found)) {
            std::fprintf(stderr, "pb_load_bench: load %d found %d contacts, the first %d\n", run + 1, count, found);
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
        for (const MEC_CONTACT_RECORD& r : first)
            out << r.index << '\t' << listField(r.numbers[0].number, sizeof r.numbers[0].number) << '\t'
                << listField(r.name, sizeof r.name) << '\n';
        if (!out) {
            std::fprintf(stderr, "pb_load_bench: could not write %s\n", options.list.c_str());
            return 1;
        }
    }
    std::printf("contacts: %d\nruns: %d\n", found, options.runs);
    std::printf("set_up_ms: %.3f\nmedian_ms: %.3f\nmin_ms: %.3f\n", setUpMs, cardbench::median(times),
                *std::min_element(times.begin(), times.end()));
    std::printf("at_commands_per_load: %.2f\n", double(commands) / options.runs);
    if (linesBefore >= 0 && linesAfterFirst >= 0 && linesAfter >= 0) {
        std::printf("card_lines_first_load: %lld\n", linesAfterFirst - linesBefore);
        std::printf("card_lines_per_load: %.2f\n", double(linesAfter - linesBefore) / options.runs);
    }
    return 0;
}
