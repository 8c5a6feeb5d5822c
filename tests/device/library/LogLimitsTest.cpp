// What keeps a hostile card from filling the log: repeated failures counted,
// the AT trace's rate. Pure.

#include "device/LogLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(RepeatedFailures, ARunIsLoggedFirstThenAtEachPowerOfTenThenItsTotal)
{
    RepeatedFailures failures;
    Lines logged;
    for (int i = 0; i < 2345; ++i)
        for (const std::string& line : failures.fail("+CUSATP", "", "first: " + std::to_string(i)))
            logged.push_back(line);
    EXPECT_EQ(logged, (Lines{"first: 0", "+CUSATP: 10 times in a row so far", "+CUSATP: 100 times in a row so far",
                             "+CUSATP: 1000 times in a row so far"}));
    EXPECT_EQ(failures.succeed("+CUSATP"), Lines{"+CUSATP: 2345 times in a row"});
    // The run is over: the next failure is a first one again.
    EXPECT_EQ(failures.fail("+CUSATP", "", "again"), Lines{"again"});
}

TEST(RepeatedFailures, AnotherFailureOfTheSameKeyEndsTheRun)
{
    const struct {
        const char* name;
        int times;
        Lines ending;  // what the log says when the run ends
    } cases[] = {
        {"once", 1, {}},
        {"a count the log has just said", 10, {}},
        {"a count it has not", 12, {"AT+CSQ (Timeout -1): 12 times in a row"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepeatedFailures failures;
        for (int i = 0; i < c.times; ++i)
            failures.fail("AT+CSQ", "Timeout -1", "AT+CSQ failed: Timeout");
        Lines expected = c.ending;
        expected.push_back("AT+CSQ failed: +CME ERROR 13");
        EXPECT_EQ(failures.fail("AT+CSQ", "CmeError 13", "AT+CSQ failed: +CME ERROR 13"), expected);
        EXPECT_TRUE(failures.fail("AT+CSQ", "CmeError 13", "AT+CSQ failed: +CME ERROR 13").empty());
    }
}

TEST(RepeatedFailures, KeysAreFollowedApartAndBounded)
{
    RepeatedFailures failures;
    EXPECT_EQ(failures.fail("a", "", "a"), Lines{"a"});
    EXPECT_EQ(failures.fail("b", "", "b"), Lines{"b"});
    EXPECT_TRUE(failures.fail("a", "", "a").empty());
    EXPECT_TRUE(failures.succeed("unknown").empty());
    for (std::size_t i = 0; i < 3 * RepeatedFailures::kKeys; ++i)
        failures.fail("key " + std::to_string(i), "", "x");
    // Forgotten past the bound: logged anew, never without end.
    EXPECT_EQ(failures.fail("a", "", "a"), Lines{"a"});
}

TEST(TraceBudget, LinesBeyondTheRateAreCountedAndTheCountComesWithTheNextLine)
{
    using namespace std::chrono_literals;
    TraceBudget budget(200, 1000);
    const auto t0 = TraceBudget::Clock::time_point{} + 1h;
    std::size_t leftOut = 0;
    std::size_t reported = 0;
    int written = 0;
    // 5000 lines in half a second: the burst, and the rate's 100.
    for (int i = 0; i < 5000; ++i) {
        written += budget.take(t0 + std::chrono::microseconds(i * 100), &leftOut) ? 1 : 0;
        reported += leftOut;
    }
    EXPECT_GE(written, 1099);
    EXPECT_LE(written, 1101);
    // Later: the count of what is still left out comes with the next line.
    EXPECT_TRUE(budget.take(t0 + 1s, &leftOut));
    reported += leftOut;
    EXPECT_EQ(reported, 5000u - written);
    EXPECT_TRUE(budget.take(t0 + 1s + 10ms, &leftOut));
    EXPECT_EQ(leftOut, 0u);
    // A quiet card: every line, no count.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(budget.take(t0 + 20s + std::chrono::milliseconds(i), &leftOut));
        EXPECT_EQ(leftOut, 0u);
    }
}

} // namespace
