// Runs a libFuzzer target (its LLVMFuzzerTestOneInput) on the inputs of its
// seed files, so that the ordinary test run checks the target's rules on
// real answers without clang. Usage:
//   <target> [--hex | --plain] [--cuts] seeds.txt...
// One input per line; lines that are empty or start with '#' are skipped.
// A line is text with the escapes \n \r \t \\ \xHH; hex digits with
// --hex; text taken as it is with --plain. --cuts also runs every shorter start of each input, as a card cut
// off mid-answer sends it. A broken rule aborts (the target's own check);
// a seed file that cannot be read, or holds no input, fails.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> fromHex(std::string_view line)
{
    if (line.size() % 2)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const int high = hexDigit(line[i]);
        const int low = hexDigit(line[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

std::optional<std::string> unescape(std::string_view line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out.push_back(line[i]);
            continue;
        }
        if (++i == line.size())
            return std::nullopt;
        switch (line[i]) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case 'x': {
            const auto byte = i + 2 < line.size() ? fromHex(line.substr(i + 1, 2)) : std::nullopt;
            if (!byte)
                return std::nullopt;
            out += *byte;
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

void run(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv)
{
    bool hex = false;
    bool plain = false;
    bool cuts = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--hex")
            hex = true;
        else if (arg == "--plain")
            plain = true;
        else if (arg == "--cuts")
            cuts = true;
        else
            files.emplace_back(arg);
    }
    std::size_t inputs = 0;
    for (const std::string& file : files) {
        std::ifstream seeds(file);
        if (!seeds) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::string line;
        for (int number = 1; std::getline(seeds, line); ++number) {
            if (line.empty() || line[0] == '#')
                continue;
            const auto input = hex ? fromHex(line) : plain ? std::optional(line) : unescape(line);
            if (!input) {
                std::fprintf(stderr, "%s:%d: not a seed\n", file.c_str(), number);
                return 1;
            }
            run(*input);
            if (cuts)
                for (std::size_t size = 0; size < input->size(); ++size)
                    run(input->substr(0, size));
            ++inputs;
        }
    }
    std::printf("%zu seed inputs passed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
