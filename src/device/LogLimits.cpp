/*
 * Keeps the log from flooding: RepeatedFailures follows one run of failures per key in a map,
 * where fail starts or extends a run and succeed ends it with its total. TraceBudget is a token
 * bucket that elapsed time refills up to the burst, and it counts the lines it refuses.
 */
#include "device/LogLimits.h"

#include <algorithm>
#include <utility>

namespace {

// 10, 100, 1000, ...: a run's count is logged ever more seldom.
bool isPowerOfTen(std::size_t n)
{
    // Counts below 10 give false, so the first failure is logged by its text and never as a count.
    if (n < 10)
        return false;
    while (n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

std::string RepeatedFailures::countLine(const std::string& key, const Run& run, bool goingOn)
{
    std::string line = key;
    if (!run.alike.empty())
        line += " (" + run.alike + ")";
    line += ": " + std::to_string(run.count) + " times in a row";
    if (goingOn)
        line += " so far";
    return line;
}

std::vector<std::string> RepeatedFailures::fail(const std::string& key, const std::string& alike,
                                                const std::string& said)
{
    std::vector<std::string> lines;
    auto it = runs_.find(key);
    // A failure of another kind ends the old run through succeed, whose total line comes before
    // the new run's text.
    if (it != runs_.end() && it->second.alike != alike) {
        lines = succeed(key);
        it = runs_.end();
    }
    if (it == runs_.end()) {
        if (runs_.size() >= kKeys)
            runs_.clear();
        // logged starts at 1 because `said` covers the first failure, so a run of one ends
        // silently.
        runs_[key] = Run{alike, 1, 1};
        lines.push_back(said);
        return lines;
    }
    Run& run = it->second;
    ++run.count;
    if (isPowerOfTen(run.count)) {
        lines.push_back(countLine(key, run, true));
        run.logged = run.count;
    }
    return lines;
}

std::vector<std::string> RepeatedFailures::succeed(const std::string& key)
{
    const auto it = runs_.find(key);
    if (it == runs_.end())
        return {};
    std::vector<std::string> lines;
    // For example, a run logged at 10 that ends at 12 gets the line "12 times in a row".
    if (it->second.count > it->second.logged)
        lines.push_back(countLine(key, it->second, false));
    runs_.erase(it);
    return lines;
}

bool TraceBudget::take(Clock::time_point now, std::size_t* leftOut)
{
    *leftOut = 0;
    if (started_) {
        // For example, 0.5 s at 4 lines a second adds 2 tokens. The first call skips the refill
        // and starts from the full burst.
        const std::chrono::duration<double> passed = now - last_;
        tokens_ = std::min(static_cast<double>(burst_), tokens_ + passed.count() * static_cast<double>(perSecond_));
    }
    started_ = true;
    last_ = now;
    if (tokens_ < 1.0) {
        ++skipped_;
        return false;
    }
    tokens_ -= 1.0;
    *leftOut = std::exchange(skipped_, 0);
    return true;
}
