// The terminator table: which lines end a command, and the numbers of the
// verbose +CME/+CMS texts.

#include "device/at/AtFinal.h"

#include "device/virtualcard/AtResult.h"

#include <gtest/gtest.h>

namespace {

using at::Outcome;

struct Case {
    const char* line;
    bool isFinal;
    Outcome outcome;
    int code;
    const char* text;
    bool callProgress;
};

TEST(FinalResult, Table)
{
    const Case cases[] = {
        {"OK", true, Outcome::Ok, -1, "", false},
        {"ERROR", true, Outcome::Error, -1, "", false},
        {"+CME ERROR: 10", true, Outcome::CmeError, 10, "", false},
        // no space after ':'
        {"+CME ERROR:16", true, Outcome::CmeError, 16, "", false},
        // +CMEE=2: verbose texts mapped to their numbers
        {"+CME ERROR: SIM PIN required", true, Outcome::CmeError, 11, "", false},
        {"+CME ERROR: incorrect password", true, Outcome::CmeError, 16, "", false},
        // other capitalisation and doubled blanks on some modems
        {"+CME ERROR: Sim  Pin Required", true, Outcome::CmeError, 11, "", false},
        {"+CME ERROR: network personalization PIN required", true, Outcome::CmeError, 40, "", false},
        // a maker's own text with no number: kept as text
        {"+CME ERROR: modem is sleeping", true, Outcome::CmeError, -1, "modem is sleeping", false},
        {"+CMS ERROR: 321", true, Outcome::CmsError, 321, "", false},
        {"+CMS ERROR: invalid memory index", true, Outcome::CmsError, 321, "", false},
        {"+cme error: 3", true, Outcome::CmeError, 3, "", false},
        {"NO CARRIER", true, Outcome::NoCarrier, -1, "", true},
        {"BUSY", true, Outcome::Busy, -1, "", true},
        {"NO ANSWER", true, Outcome::NoAnswer, -1, "", true},
        {"NO DIALTONE", true, Outcome::NoDialtone, -1, "", true},
        {"NO DIAL TONE", true, Outcome::NoDialtone, -1, "", true},
        {"CONNECT", true, Outcome::Connect, -1, "", true},
        {"CONNECT 3600000", true, Outcome::Connect, -1, "3600000", true},
        // not results
        {"OKAY", false, Outcome::Ok, -1, "", false},
        {"CONNECTED", false, Outcome::Ok, -1, "", false},
        {"RING", false, Outcome::Ok, -1, "", false},
        {"+CSQ: 17,99", false, Outcome::Ok, -1, "", false},
        {"ERRORS", false, Outcome::Ok, -1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto f = at::classifyFinal(c.line);
        ASSERT_EQ(f.has_value(), c.isFinal);
        if (!f)
            continue;
        EXPECT_EQ(f->outcome, c.outcome);
        EXPECT_EQ(f->code, c.code);
        EXPECT_EQ(f->text, c.text);
        EXPECT_EQ(f->callProgress, c.callProgress);
    }
}

// The virtual card keeps its own table of the verbose texts it writes under
// +CMEE=2; every text it can send must come back as its number here.
TEST(FinalResult, VerboseTextsOfTheVirtualCardMapBack)
{
    int seen = 0;
    for (int code = 0; code < 600; ++code) {
        if (const char* text = virtualcard::cmeText(code)) {
            EXPECT_EQ(at::cmeCodeFromText(text), code) << text;
            const auto f = at::classifyFinal(std::string("+CME ERROR: ") + text);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->code, code) << text;
            ++seen;
        }
        if (const char* text = virtualcard::cmsText(code)) {
            EXPECT_EQ(at::cmsCodeFromText(text), code) << text;
            ++seen;
        }
    }
    EXPECT_GT(seen, 40);
}

}  // namespace
