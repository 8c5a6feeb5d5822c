#pragma once

// What keeps a hostile card from filling the log: a failure it repeats is
// written once and then counted, and the AT trace has a rate. Pure: the
// library's log (DeviceLog) feeds them and writes what they give back.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A failure the card repeats (a report it keeps sending broken, a command
// that keeps failing alike) is logged the first time with what the card
// said, then only at its 10th, 100th, 1000th ... time, with the count, and
// when the run ends (the key works again, or fails otherwise) with its
// total, unless the log has just said it. At most kKeys runs are followed;
// past that the runs start afresh.
class RepeatedFailures {
public:
    static constexpr std::size_t kKeys = 64;

    // One more failure of `key` (a command, a kind of report); `alike`
    // tells failures of one key apart (an outcome and its code), `said` is
    // what to log for the first of a run. Returns the lines to log.
    std::vector<std::string> fail(const std::string& key, const std::string& alike, const std::string& said);
    // The key worked: the total of its run, when the log has not said it.
    std::vector<std::string> succeed(const std::string& key);

private:
    struct Run {
        std::string alike;
        std::size_t count = 0;
        std::size_t logged = 0;  // the count the log said last
    };
    static std::string countLine(const std::string& key, const Run& run, bool goingOn);

    std::map<std::string, Run> runs_;
};

// At most `linesPerSecond` trace lines a second once a burst of `burst`
// lines is spent (the card's bring-up writes hundreds at once); the rest
// are counted and their number is handed back with the next line written.
class TraceBudget {
public:
    using Clock = std::chrono::steady_clock;

    TraceBudget(std::size_t linesPerSecond, std::size_t burst)
        : perSecond_(linesPerSecond), burst_(burst), tokens_(static_cast<double>(burst))
    {
    }

    // Whether the line at `now` may be written. `leftOut` gets the count of
    // the lines left out before it (0 when none), to be logged first.
    bool take(Clock::time_point now, std::size_t* leftOut);

private:
    std::size_t perSecond_;
    std::size_t burst_;
    double tokens_;
    Clock::time_point last_{};
    bool started_ = false;
    std::size_t skipped_ = 0;
};
