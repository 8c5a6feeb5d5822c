// The error results the card writes, read back by the AT engine's own
// terminator table: under +CMEE=2 every number with a verbose text goes out
// as that text and comes back as its number; a number without one goes out
// as the number.

#include "CardTestSupport.h"

#include "device/at/AtFinal.h"
#include "device/at/ErrorTexts.h"

namespace cardtest {
namespace {

class ErrorTexts : public CardTest {
protected:
    // What the card answers +CSQ with when told to fail it with this error.
    std::string errorLine(const char* kind, int code)
    {
        const std::string rule = std::string("fault error +CSQ ") + kind + " " + std::to_string(code) + " times 1";
        if (control(rule) != "OK")
            return "control refused: " + rule;
        const std::vector<std::string> answer = at("AT+CSQ");
        return answer.size() == 1 ? answer[0] : "unexpected answer to AT+CSQ";
    }
};

TEST_F(ErrorTexts, EveryErrorTheCardSendsReadsBackAsItsNumber)
{
    startCard();
    ASSERT_EQ(at("AT+CMEE=2"), std::vector<std::string>{"OK"});
    const struct {
        const char* kind;
        const char* prefix;
        at::Outcome outcome;
        std::vector<at::ErrorText> table;
        std::vector<int> unnamed;   // numbers without a text
    } families[] = {
        {"cme", "+CME ERROR: ", at::Outcome::CmeError,
         {std::begin(at::kCmeErrorTexts), std::end(at::kCmeErrorTexts)}, {19, 99, 999}},
        {"cms", "+CMS ERROR: ", at::Outcome::CmsError,
         {std::begin(at::kCmsErrorTexts), std::end(at::kCmsErrorTexts)}, {0, 306, 999}},
    };
    for (const auto& family : families) {
        for (const at::ErrorText& entry : family.table) {
            const std::string line = errorLine(family.kind, entry.code);
            SCOPED_TRACE(line);
            EXPECT_EQ(line, family.prefix + std::string(entry.text)) << "the card's verbose text of " << entry.code;
            const auto final = at::classifyFinal(line);
            ASSERT_TRUE(final);
            EXPECT_EQ(final->outcome, family.outcome);
            EXPECT_EQ(final->code, entry.code);
        }
        for (const int code : family.unnamed) {
            const std::string line = errorLine(family.kind, code);
            SCOPED_TRACE(line);
            EXPECT_EQ(line, family.prefix + std::to_string(code));
            const auto final = at::classifyFinal(line);
            ASSERT_TRUE(final);
            EXPECT_EQ(final->code, code);
        }
    }
}

}  // namespace
}  // namespace cardtest
