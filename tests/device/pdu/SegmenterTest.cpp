#include "device/pdu/Pdu.h"
#include "device/pdu/Segmenter.h"

#include "PduTestSupport.h"

#include <string>

using namespace pdu;

namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct SegmentCase {
    const char* name;
    std::string text;
    bool wideReference;
    std::vector<std::size_t> partSizes;  // content units: septets or UTF-16 units
};

const SegmentCase segmentCases[] = {
    {"fits one message", repeat("a", 160), false, {160}},
    {"161 septets", repeat("a", 161), false, {153, 8}},
    {"three parts", repeat("a", 400), false, {153, 153, 94}},
    {"16-bit reference leaves 152 septets", repeat("a", 161), true, {152, 9}},
    {"extension character not cut at the boundary", repeat("a", 152) + "{" + repeat("b", 10), false,
     {152, 12}},
    {"70 UCS-2 characters", repeat("\u4F60", 70), false, {70}},
    {"71 UCS-2 characters", repeat("\u4F60", 71), false, {67, 4}},
    {"surrogate pair not cut at the boundary", repeat("\u4F60", 66) + "\U0001F600" + repeat("\u4F60", 3), false,
     {66, 5}},
};

TEST(Segmenter, PartsAndTheirContent)
{
    for (const auto& c : segmentCases) {
        SCOPED_TRACE(c.name);
        Sms message;
        message.type = MessageType::Submit;
        message.address = Address::fromText("+123");
        message.statusReport = true;
        message.setText(c.text);
        const std::size_t unit = message.coding.alphabet == Alphabet::Ucs2 ? 2 : 1;

        const Segmented s = segment(message, 0xBEEF & (c.wideReference ? 0xFFFF : 0xFF), c.wideReference);
        ASSERT_TRUE(s.ok());
        ASSERT_EQ(s.parts.size(), c.partSizes.size());
        std::vector<std::uint8_t> joined;
        for (std::size_t i = 0; i < s.parts.size(); ++i) {
            const Sms& part = s.parts[i];
            EXPECT_EQ(part.userData.content.size(), c.partSizes[i] * unit) << "part " << i + 1;
            EXPECT_TRUE(part.statusReport);
            EXPECT_EQ(part.address, message.address);
            if (s.parts.size() == 1) {
                EXPECT_FALSE(part.userData.concatenation.has_value());
            } else {
                const Concatenation expected{static_cast<std::uint16_t>(c.wideReference ? 0xBEEF : 0xEF),
                                             static_cast<std::uint8_t>(s.parts.size()),
                                             static_cast<std::uint8_t>(i + 1), c.wideReference};
                EXPECT_EQ(part.userData.concatenation, expected);
            }
            // Every part goes on the wire.
            const Encoded e = encode(part);
            EXPECT_TRUE(e.ok()) << errorText(e.error);
            joined.insert(joined.end(), part.userData.content.begin(), part.userData.content.end());
        }
        EXPECT_EQ(joined, message.userData.content);
    }
}

TEST(Segmenter, RefusesMoreThan255Parts)
{
    Sms message;
    message.setText(repeat("a", 153 * 255));
    EXPECT_TRUE(segment(message, 1).ok());
    message.setText(repeat("a", 153 * 255 + 1));
    const Segmented s = segment(message, 1);
    EXPECT_EQ(s.error, Error::TooLong);
    EXPECT_TRUE(s.parts.empty());
}

}  // namespace
