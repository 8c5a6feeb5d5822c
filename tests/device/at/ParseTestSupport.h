#pragma once

// Table runner of the parser tests: every case is parsed; a success must
// give the expected value, a failure must leave the output as it was.

#include "device/at/LineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parsetest {

template <typename Input, typename Out>
struct Case {
    const char* quirk;  // what the case covers
    Input input;
    bool ok;
    Out expected;
};

template <typename Input, typename Out, std::size_t N, typename Parse>
void runCases(const Case<Input, Out> (&cases)[N], Parse parse, const Out& untouched)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quirk);
        Out out = untouched;
        const bool ok = parse(c.input, out);
        ASSERT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_TRUE(out == c.expected);
        } else {
            EXPECT_TRUE(out == untouched) << "output written on failure";
        }
    }
}

// The information lines of a whole answer as the card sends it, CR LF and
// final result included: framed like the engine frames them, the final
// result left out.
inline std::vector<std::string> answerLines(const std::string& raw)
{
    std::vector<std::string> lines;
    at::LineFramer framer({[&](std::string line) { lines.push_back(std::move(line)); }, {}});
    framer.feed(raw);
    if (!lines.empty() && (lines.back() == "OK" || lines.back() == "ERROR"))
        lines.pop_back();
    return lines;
}

}  // namespace parsetest
