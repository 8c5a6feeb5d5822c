// A stand-in for pppd in the dialer's tests, since this machine's kernel has
// no PPP. It takes pppd's command line (nodetach [call peers] file
// <options>), reads the options file, runs nothing, and prints what pppd
// prints with nodetach. What it does comes from its environment:
//   FAKE_PPPD_MODE     connect (default), auth-fail, script-fail,
//                      dial-forever, stubborn (dial-forever, ignores SIGTERM)
//   FAKE_PPPD_CONTROL  a folder: it writes "pid" there; a file "hangup"
//                      makes the modem hang up; a file "traffic" holding
//                      "<tx> <rx>" adds that many bytes to the counters and
//                      is removed once they are written
//   FAKE_PPPD_SYSFS    where class/net/ppp0/statistics is made
// It refuses (exit 2) an options file without a device, user, password or
// connect script, and a password that also appears on its command line.

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> terminated{false};

void onTerm(int)
{
    terminated = true;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

[[noreturn]] void quit(int status, const std::string& why)
{
    say(why);
    std::exit(status);
}

// pppd's option file words: blanks separate them, double quotes keep blanks,
// a # at the start of a word begins a comment.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                quit(2, "unterminated quoted string");
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
                ++end;
            out.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

std::string after(const std::vector<std::string>& w, const std::string& option)
{
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == option)
            return w[i + 1];
    return {};
}

bool has(const std::vector<std::string>& w, const std::string& option)
{
    for (const std::string& word : w)
        if (word == option)
            return true;
    return false;
}

std::string env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void writeAtomically(const fs::path& file, const std::string& text)
{
    const fs::path temporary = file.string() + ".tmp";
    std::ofstream(temporary) << text;
    fs::rename(temporary, file);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string optionsFile;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "file")
            optionsFile = args[i + 1];
    if (args.empty() || args[0] != "nodetach" || optionsFile.empty())
        quit(2, "usage: fake-pppd nodetach [call peers] file <options>");

    std::ifstream in(optionsFile);
    if (!in)
        quit(2, "In file " + optionsFile + ": unable to open");
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> w = words(text.str());
    if (w.empty() || w[0].rfind("/", 0) != 0)
        quit(2, "no device given");
    const std::string password = after(w, "password");
    if (!has(w, "password") || !has(w, "user") || after(w, "connect").empty())
        quit(2, "the options file lacks user, password or connect");
    for (const std::string& a : args)
        if (!password.empty() && a.find(password) != std::string::npos)
            quit(2, "the password is on the command line");

    const std::string mode = env("FAKE_PPPD_MODE", "connect");
    const fs::path control = env("FAKE_PPPD_CONTROL", ".");
    const fs::path sysfs = env("FAKE_PPPD_SYSFS", ".");
    std::signal(SIGTERM, mode == "stubborn" ? SIG_IGN : onTerm);
    writeAtomically(control / "pid", std::to_string(::getpid()) + "\n");

    say("Script " + after(w, "connect") + " finished (pid 1), status = " + (mode == "script-fail" ? "0x3" : "0x0"));
    if (mode == "script-fail")
        quit(8, "Connect script failed");
    say("Serial connection established.");
    say("Using interface ppp0");
    say("Connect: ppp0 <--> " + w[0]);
    if (mode == "auth-fail") {
        say(has(w, "refuse-pap") ? "CHAP authentication failed" : "PAP authentication failed");
        quit(19, "Connection terminated.");
    }
    if (mode == "dial-forever" || mode == "stubborn") {
        while (!terminated)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        say("Terminating on signal 15");
        quit(5, "Connection terminated.");
    }

    const fs::path statistics = sysfs / "class/net/ppp0/statistics";
    fs::create_directories(statistics);
    unsigned long long tx = 100;
    unsigned long long rx = 200;
    writeAtomically(statistics / "tx_bytes", std::to_string(tx) + "\n");
    writeAtomically(statistics / "rx_bytes", std::to_string(rx) + "\n");
    say("local  IP address 10.0.0.2");
    say("remote IP address 10.64.64.64");
    say("primary   DNS address 10.11.12.13");
    for (;;) {
        if (terminated) {
            say("Terminating on signal 15");
            quit(5, "Connection terminated.");
        }
        if (fs::exists(control / "hangup")) {
            say("Modem hangup");
            quit(16, "Connection terminated.");
        }
        if (fs::exists(control / "traffic")) {
            unsigned long long addTx = 0;
            unsigned long long addRx = 0;
            std::ifstream(control / "traffic") >> addTx >> addRx;
            tx += addTx;
            rx += addRx;
            writeAtomically(statistics / "tx_bytes", std::to_string(tx) + "\n");
            writeAtomically(statistics / "rx_bytes", std::to_string(rx) + "\n");
            fs::remove(control / "traffic");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
