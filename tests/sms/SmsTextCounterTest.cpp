// The editor's counter: kind, length, parts and room of a text under the
// card memory's limits, and how far a text that is too long is cut.

#include "business/TBL_sms.h"
#include "device/MecApi.h"
#include "sms/SmsTextCounter.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

QString times(const QString& piece, int count)
{
    return piece.repeated(count);
}

const QString chinese = QStringLiteral("\u4F60");    // three bytes of UTF-8
const QString cyrillic = QStringLiteral("\u0416");   // two bytes, not in the GSM alphabet
const QString emoji = QStringLiteral("\U0001F600");  // a surrogate pair, four bytes

SmsKindLimits usual(int kind)
{
    const TBL_sms::Limits l = TBL_sms::defaultLimits(mecsms::CardMemory, kind);
    return {l.single, l.perPart};
}

constexpr int S = TBL_sms::KindSevenBit;
constexpr int U = TBL_sms::KindUcs2;

struct CountCase {
    const char* name;
    QString text;
    int kind;
    int length;
    int parts;
    bool over;
    bool full;
    bool oneLeft;
    int fitting;  // UTF-16 units kept when the text is cut
};

TEST(SmsTextCounter, CountsAndCutsUnderTheUsualLimits)
{
    const CountCase cases[] = {
        {"empty", QString(), S, 0, 1, false, false, false, 0},
        {"plain", "abc", S, 3, 1, false, false, false, 3},
        {"an extension character counts two", "a{b", S, 4, 1, false, false, false, 3},
        {"one message full", times("a", 160), S, 160, 1, false, false, false, 160},
        {"one septet more takes two parts", times("a", 161), S, 161, 2, false, false, false, 161},
        {"764 septets: room for one, Enter is refused", times("a", 764), S, 764, 5, false, false, true, 764},
        {"765 septets: accepted and full", times("a", 765), S, 765, 5, false, true, false, 765},
        {"800 septets pasted: cut to 765", times("a", 800), S, 800, 6, true, false, false, 765},
        {"ending in an extension character at the limit", times("a", 763) + "{", S, 765, 5, false, true, false, 764},
        {"an extension character beyond the limit goes whole", times("a", 764) + "{", S, 766, 6, true, false, false,
         764},
        // The store opens the next part rather than split the escape from
        // its code: 152 + 153 * 4 septets hold only 764 here.
        {"an extension character across a part's end", times("a", 152) + "{" + times("a", 610), S, 764, 5, false,
         true, false, 763},
        {"and one septet more needs a sixth part", times("a", 152) + "{" + times("a", 611), S, 765, 6, true, false,
         false, 763},
        {"one Chinese character makes UCS-2 text", chinese, U, 1, 1, false, false, false, 1},
        {"70 UCS-2 characters in one message", times(cyrillic, 70), U, 70, 1, false, false, false, 70},
        {"71 in two", times(cyrillic, 71), U, 71, 2, false, false, false, 71},
        {"335 UCS-2 characters: five parts of 67, full", times(cyrillic, 335), U, 335, 5, false, true, false, 335},
        {"400 UCS-2 characters: cut to 335", times(cyrillic, 400), U, 400, 6, true, false, false, 335},
        // Five parts of Chinese characters: 1005 bytes, which the store takes.
        {"335 Chinese characters: five parts, full", times(chinese, 335), U, 335, 5, false, true, false, 335},
        {"336 Chinese characters are cut to 335", times(chinese, 336), U, 336, 6, true, false, false, 335},
        {"a Chinese character after 700 letters: the letters stay", times("a", 700) + chinese, U, 701, 11, true, false,
         false, 700},
        {"a surrogate pair fills the last part", times(cyrillic, 333) + emoji, U, 335, 5, false, true, false, 335},
        {"a surrogate pair beyond the limit goes whole", times(cyrillic, 334) + emoji, U, 336, 6, true, false, false,
         334},
        // 134 units would be two parts of 67; the pair moves to the second.
        {"a surrogate pair across a part's end opens the next", times(cyrillic, 66) + emoji + times(cyrillic, 66), U,
         134, 3, false, false, false, 134},
    };
    const SmsTextCounter counter(&usual);
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SmsTextCount n = counter.count(c.text);
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_EQ(n.length, c.length);
        EXPECT_EQ(n.parts, c.parts);
        EXPECT_EQ(n.limit, c.kind == S ? 765 : 335);
        EXPECT_EQ(n.over, c.over);
        EXPECT_EQ(n.full, c.full);
        EXPECT_EQ(n.oneLeft, c.oneLeft);
        const auto fitting = counter.fittingLength(c.text);
        EXPECT_EQ(fitting, static_cast<std::size_t>(c.fitting));
        EXPECT_FALSE(counter.count(c.text.left(static_cast<qsizetype>(fitting))).over);
    }
}

TEST(SmsTextCounter, TakesTheCardsLimitsAndTheUsualWhereItHasNone)
{
    // A card that gives 140/134 septets and nothing for UCS-2 text.
    const SmsTextCounter counter([](int kind) { return kind == S ? SmsKindLimits{140, 134} : SmsKindLimits{0, -1}; });
    const SmsTextCount sevenBit = counter.count(times("a", 141));
    EXPECT_EQ(sevenBit.parts, 2);
    EXPECT_EQ(sevenBit.limit, 670);
    EXPECT_TRUE(counter.count(times("a", 670)).full);
    EXPECT_EQ(counter.fittingLength(times("a", 700)), 670u);

    const SmsTextCount ucs2 = counter.count(times(chinese, 71));
    EXPECT_EQ(ucs2.parts, 2);
    EXPECT_EQ(ucs2.limit, 335);

    const SmsTextCounter none(nullptr);
    EXPECT_EQ(none.count(times("a", 161)).parts, 2);
}

TEST(SmsTextCounter, AHugePasteIsCutWithoutWalkingOnForever)
{
    const SmsTextCounter counter(&usual);
    const QString pasted = times("a", 2'000'000);
    EXPECT_TRUE(counter.count(pasted).over);
    EXPECT_EQ(counter.fittingLength(pasted), 765u);
}

} // namespace
