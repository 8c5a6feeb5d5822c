/*
 * Tests of the proactive-command and envelope answer parsers, which turn hex text into bytes, run
 * through runCases with presets holding 0x55.
 */
#include "device/at/ParseStk.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::Case;
using parsetest::runCases;
using Bytes = std::vector<std::uint8_t>;

TEST(ParseStk, Cusatp)
{
    const Bytes display{0xD0, 0x09, 0x81, 0x03, 0x01, 0x21, 0x80, 0x82, 0x02, 0x81, 0x02};
    // Every accepted form yields the same eleven bytes. Blanks may sit only between octets, and
    // one byte past kMaxStkCommandBytes fails.
    const Case<std::string, Bytes> cases[] = {
        {"quoted, upper case", "+CUSATP: \"D009810301218082028102\"", true, display},
        {"unquoted", "+CUSATP: D009810301218082028102", true, display},
        {"lower-case hex", "+CUSATP: \"d009810301218082028102\"", true, display},
        {"blanks between octets", "+CUSATP: \"D0 09 81 03 01 21 80 82 02 81 02\"", true, display},
        {"no space after ':'", "+CUSATP:\"D009810301218082028102\"", true, display},
        {"blank inside an octet", "+CUSATP: \"D 009810301218082028102\"", false, {}},
        {"odd number of digits", "+CUSATP: \"D00981030121808202810\"", false, {}},
        {"not hex", "+CUSATP: \"D0G9\"", false, {}},
        {"empty", "+CUSATP: \"\"", false, {}},
        {"two fields", "+CUSATP: \"D0\",1", false, {}},
        {"over the bound", "+CUSATP: " + std::string(2 * (at::kMaxStkCommandBytes + 1), 'A'), false, {}},
        {"another line", "+CUSATE: \"D0\"", false, {}},
    };
    runCases(cases, [](const std::string& l, Bytes& o) { return at::parseCusatp(l, o); }, Bytes{0x55});

    // Exactly kMaxStkCommandBytes bytes, written as twice as many hex digits, still parse, so the
    // bound is inclusive.
    Bytes largest;
    EXPECT_TRUE(at::parseCusatp("+CUSATP: " + std::string(2 * at::kMaxStkCommandBytes, 'a'), largest));
    EXPECT_EQ(largest.size(), at::kMaxStkCommandBytes);
}

TEST(ParseStk, Cusate)
{
    // The busy value defaults to 0 when left out and must be 0 to 2. An empty response field,
    // quoted or not, gives no bytes.
    const Case<const char*, at::Cusate> cases[] = {
        {"empty response, idle", "+CUSATE: \"\",0", true, {{}, 0}},
        {"response only", "+CUSATE: \"9000\"", true, {{0x90, 0x00}, 0}},
        {"busy", "+CUSATE: ,1", true, {{}, 1}},
        {"busy with an error", "+CUSATE: \"\",2", true, {{}, 2}},
        {"busy out of range", "+CUSATE: \"\",3", false, {}},
        {"bad hex", "+CUSATE: \"9G\",0", false, {}},
        {"nothing", "+CUSATE:", false, {}},
    };
    runCases(cases, [](const char* l, at::Cusate& o) { return at::parseCusate(l, o); }, at::Cusate{{0x55}, 7});
}

}  // namespace
