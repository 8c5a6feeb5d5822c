// Proactive commands as cards send them, decoded field by field, the
// refusals of broken ones, and the terminal's answers byte for byte.

#include "device/pdu/Hex.h"
#include "device/stk/StkCommand.h"
#include "device/stk/StkText.h"
#include "device/stk/StkTlv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

std::vector<std::uint8_t> bytes(std::string_view hex)
{
    auto b = pdu::fromHex(hex);
    EXPECT_TRUE(b.has_value()) << hex;
    return b.value_or(std::vector<std::uint8_t>{});
}

stk::Parsed parse(std::string_view hex)
{
    return stk::parseProactiveCommand(bytes(hex));
}

std::vector<std::string> itemTexts(const stk::ProactiveCommand& c)
{
    std::vector<std::string> out;
    for (const auto& item : c.items)
        out.push_back(std::to_string(item.id) + ":" + item.text);
    return out;
}

TEST(StkCommand, MenusAndSelections)
{
    struct Case {
        const char* name;
        const char* hex;
        std::uint8_t type;
        std::string title;
        std::vector<std::string> items;
    } cases[] = {
        {"set up menu, default alphabet",
         "D03B810301250082028182850C546F6F6C6B6974204D656E758F07014974656D20318F07024974656D20328F07034974656D2033"
         "8F07044974656D2034",
         stk::type::SetUpMenu, "Toolkit Menu", {"1:Item 1", "2:Item 2", "3:Item 3", "4:Item 4"}},
        {"select item, UCS-2 title and item (0x80)",
         "D01E810302240082028182850980041C0435043D044E8F0201418F0402800416",
         stk::type::SelectItem, "Меню", {"1:A", "2:Ж"}},
        {"UCS-2 with a one-byte base (0x81)",
         "D01581030124008202818285068103084197988F020178", stk::type::SelectItem, "AЗИ", {"1:x"}},
        {"UCS-2 with a two-byte base (0x82)",
         "D0168103012400820281828507820304104187888F020178", stk::type::SelectItem, "AЗИ", {"1:x"}},
        {"title padded with FF, item without text",
         "D01381030124008202818285054869FFFFFF8F0107", stk::type::SelectItem, "Hi", {"7:"}},
    };
    for (const Case& c : cases) {
        const stk::Parsed p = parse(c.hex);
        ASSERT_TRUE(p.ok()) << c.name << ": " << stk::parseErrorText(p.error);
        EXPECT_EQ(p.command.details.type, c.type) << c.name;
        EXPECT_EQ(p.command.alpha, c.title) << c.name;
        EXPECT_EQ(itemTexts(p.command), c.items) << c.name;
        EXPECT_FALSE(p.command.removesMenu()) << c.name;
    }
}

TEST(StkCommand, LongMenuKeepsTwentyItemsWithLongLength)
{
    // 25 items: the whole command needs the 0x82 length form.
    std::vector<std::uint8_t> tlvs = bytes("8103012500820281828503426967");
    for (int i = 1; i <= 25; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Entry number %02d", i);
        tlvs.push_back(0x8F);
        tlvs.push_back(static_cast<std::uint8_t>(1 + std::strlen(text)));
        tlvs.push_back(static_cast<std::uint8_t>(i));
        tlvs.insert(tlvs.end(), text, text + std::strlen(text));
    }
    std::vector<std::uint8_t> command{0xD0, 0x82, static_cast<std::uint8_t>(tlvs.size() >> 8),
                                      static_cast<std::uint8_t>(tlvs.size())};
    command.insert(command.end(), tlvs.begin(), tlvs.end());
    const stk::Parsed p = stk::parseProactiveCommand(command);
    ASSERT_TRUE(p.ok()) << stk::parseErrorText(p.error);
    ASSERT_EQ(p.command.items.size(), stk::kMaxItems);
    EXPECT_EQ(p.command.itemsDropped, 5u);
    EXPECT_EQ(p.command.items.front().text, "Entry number 01");
    EXPECT_EQ(p.command.items.back().id, 20);
    EXPECT_EQ(p.command.items.back().text, "Entry number 20");
}

TEST(StkCommand, TextsInputsAndMessages)
{
    struct Case {
        const char* name;
        const char* hex;
        std::uint8_t type;
        std::string text;
        std::string alpha;
        bool waitsForUser;
        stk::InputKind kind;
        std::size_t minLength, maxLength;
    } cases[] = {
        {"display text, packed, wait for the user", "D0198103012180820281028D0E00D4F79BBD4ED341D4F29C0E8A01",
         stk::type::DisplayText, "Toolkit Test 1", "", true, stk::InputKind::Digits, 0, 0},
        {"display text, 8-bit, cleared after a delay", "D0118103012100820281028D060448656C6C6F",
         stk::type::DisplayText, "Hello", "", false, stk::InputKind::Digits, 0, 0},
        {"get input, digits 5 to 5", "D01B8103012300820281828D0C04456E74657220313233343591020505",
         stk::type::GetInput, "Enter 12345", "", false, stk::InputKind::Digits, 5, 5},
        {"get input, UCS-2 alphabet", "D0148103012303820281828D05084F60597D9102010A",
         stk::type::GetInput, "你好", "", false, stk::InputKind::Ucs2, 1, 10},
        {"get input, UCS-2 digits", "D0148103012302820281828D05084F60597D9102010A",
         stk::type::GetInput, "你好", "", false, stk::InputKind::Ucs2Digits, 1, 10},
        {"get input, default alphabet", "D0148103012301820281828D05084F60597D9102010A",
         stk::type::GetInput, "你好", "", false, stk::InputKind::Gsm, 1, 10},
        {"get inkey, yes or no", "D0158103012204820281828D0A04436F6E74696E75653F",
         stk::type::GetInkey, "Continue?", "", false, stk::InputKind::YesNo, 0, 0},
        {"send short message: the alpha identifier is what is shown",
         "D02A810301130082028183850753656E64696E678607916831101021058B0D0100038121F30000044A9B0C02",
         stk::type::SendShortMessage, "", "Sending", false, stk::InputKind::Digits, 0, 0},
    };
    for (const Case& c : cases) {
        const stk::Parsed p = parse(c.hex);
        ASSERT_TRUE(p.ok()) << c.name << ": " << stk::parseErrorText(p.error);
        EXPECT_EQ(p.command.details.type, c.type) << c.name;
        EXPECT_EQ(p.command.text, c.text) << c.name;
        EXPECT_EQ(p.command.alpha, c.alpha) << c.name;
        EXPECT_EQ(p.command.waitsForUser(), c.waitsForUser) << c.name;
        EXPECT_EQ(p.command.inputKind(), c.kind) << c.name;
        EXPECT_EQ(p.command.minLength, c.minLength) << c.name;
        EXPECT_EQ(p.command.maxLength, c.maxLength) << c.name;
    }
    const stk::Parsed sms = parse(cases[7].hex);
    EXPECT_EQ(pdu::toHex(sms.command.tpdu), "0100038121F30000044A9B0C02");
    EXPECT_EQ(pdu::toHex(sms.command.address), "91683110102105");
}

TEST(StkCommand, LongTextUsesTheOneByteLongForm)
{
    const std::string text(150, 'x');
    std::vector<std::uint8_t> tlvs = bytes("8103012180820281028D8197" "04");
    tlvs.insert(tlvs.end(), text.begin(), text.end());
    std::vector<std::uint8_t> command{0xD0, 0x81, static_cast<std::uint8_t>(tlvs.size())};
    command.insert(command.end(), tlvs.begin(), tlvs.end());
    const stk::Parsed p = stk::parseProactiveCommand(command);
    ASSERT_TRUE(p.ok()) << stk::parseErrorText(p.error);
    EXPECT_EQ(p.command.text, text);
}

TEST(StkCommand, MenuRemovalIsToldApart)
{
    const stk::Parsed p = parse("D00D81030125008202818285008F00");
    ASSERT_TRUE(p.ok()) << stk::parseErrorText(p.error);
    EXPECT_TRUE(p.command.removesMenu());
}

TEST(StkCommand, BrokenCommandsAreRefused)
{
    struct Case {
        const char* name;
        const char* hex;
        stk::ParseError error;
        bool hasDetails;
    } cases[] = {
        {"empty", "", stk::ParseError::NotProactive, false},
        {"envelope tag", "D30782020181900102", stk::ParseError::NotProactive, false},
        {"length past the end", "D01E8103012100", stk::ParseError::BadLength, false},
        {"inner length past the end", "D0088103012100820581", stk::ParseError::BadLength, false},
        {"0x81 length cut off", "D081", stk::ParseError::BadLength, false},
        {"no command details", "D00482028182", stk::ParseError::NoCommandDetails, false},
        {"command details too short", "D00481020121", stk::ParseError::NoCommandDetails, false},
        {"a command not carried out here", "D009810301260082028182", stk::ParseError::UnknownType, true},
        {"display text without text", "D009810301218082028102", stk::ParseError::MissingValue, true},
        {"get input without response length", "D00F8103012300820281828D0404414243",
         stk::ParseError::MissingValue, true},
        {"minimum above maximum, well framed", "D0138103012300820281828D0404414243910205 04",
         stk::ParseError::BadValue, true},
        {"menu without items", "D00E810301250082028182850354697A", stk::ParseError::MissingValue, true},
        {"text in an unknown coding", "D00F8103012180820281028D040C414243", stk::ParseError::BadValue, true},
        {"unknown object marked required", "D00D8103012180820281028D00F000",
         stk::ParseError::UnknownRequired, true},
        {"send short message without TPDU", "D00E81030113008202818385034142 43",
         stk::ParseError::MissingValue, true},
    };
    for (const Case& c : cases) {
        std::string hex = c.hex;
        std::erase(hex, ' ');
        const auto data = pdu::fromHex(hex);
        ASSERT_TRUE(data) << c.name;
        const stk::Parsed p = stk::parseProactiveCommand(*data);
        EXPECT_EQ(p.error, c.error) << c.name;
        EXPECT_EQ(p.hasDetails, c.hasDetails) << c.name;
    }
}

TEST(StkCommand, UnknownOptionalObjectsAreSkipped)
{
    // An icon identifier and an unknown object without the required bit.
    const stk::Parsed p = parse("D0188103012180820281028D060448656C6C6F1E020001700100");
    ASSERT_TRUE(p.ok()) << stk::parseErrorText(p.error);
    EXPECT_EQ(p.command.text, "Hello");
}

TEST(StkCommand, TextCodings)
{
    struct Case {
        const char* name;
        const char* hex;
        std::optional<std::string> text;
    } cases[] = {
        {"null text", "", std::string()},
        {"8-bit", "0448656C6C6F", "Hello"},
        {"8-bit, a code above 127 reads as ?", "0448FF", "H?"},
        {"8-bit extension table", "041B65", "€"},
        {"packed, six characters", "00C3F0D86C3603", "Cacfff"},
        {"packed, CR filler after seven", "00C3F0D86C369B1B", "Cacffff"},
        {"packed, eight characters in seven octets", "0031D98C56B3DD70", "12345678"},
        {"8-bit with automatic deletion (group 01xx)", "4448", "H"},
        {"UCS-2", "084F60597D", "你好"},
        {"UCS-2, odd last octet dropped", "084F60597D00", "你好"},
        {"class 1 in group 1111, 8-bit", "F548", "H"},
        {"compressed, not readable", "2048", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = bytes(c.hex);
        EXPECT_EQ(stk::textStringToUtf8(v), c.text) << c.name;
    }
}

TEST(StkCommand, AnswerTextsByCoding)
{
    EXPECT_EQ(pdu::toHex(*stk::textStringValue(stk::DcsGsm8, "12@")), "04313200");
    EXPECT_EQ(pdu::toHex(*stk::textStringValue(stk::DcsUcs2, "你")), "084F60");
    EXPECT_EQ(pdu::toHex(*stk::textStringValue(stk::DcsPacked, "Cacffff")), "00C3F0D86C369B1B")
        << "seven characters get a CR in the spare bits, not an '@'";
    EXPECT_FALSE(stk::textStringValue(stk::DcsGsm8, "你"));
}

TEST(StkCommand, TerminalResponsesAndEnvelope)
{
    stk::TerminalResponse input{.details = {1, stk::type::GetInput, 0}};
    input.textString = *stk::textStringValue(stk::DcsGsm8, "12345");
    input.withTextString = true;
    EXPECT_EQ(pdu::toHex(stk::buildTerminalResponse(input)), "8103012300820282818301008D06043132333435");

    stk::TerminalResponse selected{.details = {2, stk::type::SelectItem, 0}, .itemId = 3};
    EXPECT_EQ(pdu::toHex(stk::buildTerminalResponse(selected)), "810302240082028281830100900103");

    stk::TerminalResponse back{.details = {3, stk::type::DisplayText, 0x80}, .result = stk::result::BackwardMove};
    EXPECT_EQ(pdu::toHex(stk::buildTerminalResponse(back)), "810303218082028281830111");

    // A long answer gets the long length form.
    stk::TerminalResponse longAnswer{.details = {1, stk::type::GetInput, 3}};
    longAnswer.textString = *stk::textStringValue(stk::DcsUcs2, std::string(100, 'a'));
    longAnswer.withTextString = true;
    const auto encoded = stk::buildTerminalResponse(longAnswer);
    EXPECT_EQ(pdu::toHex(encoded).substr(24, 8), "8D81C908");
    EXPECT_EQ(encoded.size(), 12u + 3u + 201u);

    EXPECT_EQ(pdu::toHex(stk::buildMenuSelection(2)), "D30782020181900102");
}

// The fuzzer's seeds cut at every length and with every length byte
// raised: each gives a command or an error, within its bounds.
TEST(StkCommand, SeedsCutAndStretchedStayWithinBounds)
{
    std::ifstream seeds(DATACARD_SOURCE_DIR "/tests/device/stk/fuzz/seeds.txt");
    ASSERT_TRUE(seeds.is_open());
    std::string line;
    int commands = 0;
    int refused = 0;
    while (std::getline(seeds, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto whole = bytes(line);
        std::size_t pos = 1;
        const auto length = stk::readLength(whole, pos);
        ASSERT_TRUE(length) << line;
        const std::size_t end = pos + *length;
        for (std::size_t cut = 0; cut < end; ++cut) {
            const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
            const stk::Parsed p = stk::parseProactiveCommand(part);
            // Cut anywhere, the outer length no longer fits.
            EXPECT_FALSE(p.ok()) << line << " cut at " << cut;
            refused += p.ok() ? 0 : 1;
        }
        for (std::size_t i = 0; i < whole.size(); ++i) {
            auto stretched = whole;
            stretched[i] = static_cast<std::uint8_t>(stretched[i] + 1);
            const stk::Parsed p = stk::parseProactiveCommand(stretched);
            EXPECT_LE(p.command.items.size(), stk::kMaxItems);
            commands += p.ok() ? 1 : 0;
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(commands, 0) << "a changed text byte still reads";
}

}  // namespace
