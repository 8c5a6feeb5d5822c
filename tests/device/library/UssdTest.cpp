// USSD: the answer's text from its coding scheme (tables), and dialogues
// with the virtual card's menus over its pty.

#include "LibraryFixture.h"
#include "device/UssdText.h"
#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Septets.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <memory>

namespace {

// Encodes text as a card sends a packed answer: UTF-8 to the GSM alphabet, packed into septets,
// written as hex. The result of utf8ToGsm is dereferenced, so only text the GSM alphabet can hold
// may be passed.
std::string packedHex(const char* text)
{
    return pdu::toHex(pdu::packSeptets(*pdu::utf8ToGsm(text)));
}

// Each row maps a coding-scheme value to the alphabet alphabetOf must give. -1, used for no
// scheme, and 300, beyond a byte, both give Gsm7.
TEST(UssdText, TheCodingSchemeNamesTheAlphabet)
{
    using ussd::Alphabet;
    const struct {
        int dcs;
        Alphabet alphabet;
    } cases[] = {
        {-1, Alphabet::Gsm7},  {0x0F, Alphabet::Gsm7}, {0x00, Alphabet::Gsm7}, {0x10, Alphabet::Gsm7},
        {0x11, Alphabet::Ucs2}, {0x48, Alphabet::Ucs2}, {0x44, Alphabet::Data8}, {0x40, Alphabet::Gsm7},
        {0x68, Alphabet::Data8}, {0x98, Alphabet::Ucs2}, {0xF0, Alphabet::Gsm7}, {0xF4, Alphabet::Data8},
        {0xE0, Alphabet::Data8}, {0xA0, Alphabet::Gsm7}, {300, Alphabet::Gsm7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ussd::alphabetOf(c.dcs), c.alphabet) << c.dcs;
}

// Packed hex with scheme 15 becomes its text, while hex that decodes to no text stays as given.
// UCS-2 (scheme 72) stays hex but upper-cased, so "00e9" gives "00E9". Bytes 0x01 and 0x7F are
// removed, and an invalid byte becomes the replacement character's UTF-8 bytes EF BF BD.
TEST(UssdText, TheAnswerIsTextOrTheUcs2Hex)
{
    const struct {
        const char* what;
        std::string str;
        int dcs;
        std::string data;
    } cases[] = {
        {"text as the card gives it", "Your balance is 12.50", 15, "Your balance is 12.50"},
        {"packed septets", packedHex("Hello"), 15, "Hello"},
        {"packed, seven characters and the spare bits", packedHex("1234567"), 15, "1234567"},
        {"packed with a line break", packedHex("1 Yes\n2 No"), 15, "1 Yes\n2 No"},
        {"hex digits that are no text", "0012", 15, "0012"},
        {"UCS-2 stays hex, upper case", "00480069", 72, "00480069"},
        {"UCS-2 in lower case", "00e9", 72, "00E9"},
        {"UCS-2 that is not hex passes as text", "Hi there", 72, "Hi there"},
        {"control characters go", "a\x01" "b\x7f" "c", 15, "abc"},
        {"broken UTF-8 is replaced", "a\xff", 15, "a\xEF\xBF\xBD"},
        {"no coding scheme: the default alphabet", packedHex("Hi there"), -1, "Hi there"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ussd::answerData(c.str, c.dcs), c.data) << c.what;
}

// A request is accepted at 1 and at 133 characters. It is refused when empty, at 134, with a
// quote, with a carriage return, or with non-ASCII bytes such as those of é.
TEST(UssdText, ARequestIsShortPrintableAndUnquoted)
{
    EXPECT_TRUE(ussd::isRequestText("*100#"));
    EXPECT_TRUE(ussd::isRequestText(std::string(133, '1')));
    for (const std::string& bad : {std::string(), std::string(134, '1'), std::string("*1\"#"), std::string("*1\r#"),
                                  std::string("caf\xC3\xA9")})
        EXPECT_FALSE(ussd::isRequestText(bad)) << bad;
}

// The registered window: keeps the USSD answers.
class UssdWindow : public QObject {
public:
    std::vector<MEC_USSD_RECORD> answers;

protected:
    // Keeps only DevUssdResult messages whose block can be taken as a MEC_USSD_RECORD, and only
    // when posted events are delivered.
    void customEvent(QEvent* event) override
    {
        if (auto* m = WindowMessage::from(event); m && m->message() == wm::DevUssdResult)
            if (auto record = m->takeBlock<MEC_USSD_RECORD>())
                answers.push_back(*record);
    }
};

class UssdOverCard : public LibraryTest {
protected:
    // *100# answers once, and *200# offers options 1 and 2 that expect a reply. *300# never
    // answers, so timeoutMs applies, and *400# answers in UCS-2. answerMs and timeoutMs keep every
    // wait to milliseconds.
    QJsonObject scenarioChanges() const override
    {
        const QJsonObject menus{
            {"*100#", QJsonObject{{"text", "Your balance is 12.50 CNY."}}},
            {"*200#", QJsonObject{{"text", "Data offers:\n1 Day pass\n2 Week pass"},
                                  {"options", QJsonObject{{"1", QJsonObject{{"text", "Day pass bought."}}},
                                                          {"2", QJsonObject{{"text", "Week pass bought."}}}}}}},
            {"*300#", QJsonObject{{"timeout", true}}},
            {"*400#", QJsonObject{{"text", "余额 12.50"}, {"ucs2", true}}},
        };
        QJsonObject changes{{"sim", QJsonObject{{"pinEnabled", false}}},
                            {"ussd", QJsonObject{{"answerMs", 5}, {"timeoutMs", 20}, {"codes", menus}}}};
        // An empty quirk keeps the card's standard answer format. Subclasses set one quirk name
        // before SetUp.
        if (!quirk.isEmpty())
            changes["quirks"] = QJsonObject{{quirk, true}};
        return changes;
    }
    void SetUp() override
    {
        LibraryTest::SetUp();
        MEC_RegisterAppHandle(&window, 0);
        ASSERT_EQ(startCode, mec::Ok);
        bringUp();
    }
    void TearDown() override
    {
        MEC_RegisterAppHandle(&window, 1);
        LibraryTest::TearDown();
    }
    // Sends the request and waits for the network's answer.
    MEC_USSD_RECORD ask(const char* text)
    {
        // Counting answers before sending means an answer already in the vector cannot end the
        // wait.
        const std::size_t before = window.answers.size();
        EXPECT_EQ(MEC_SendUssdRequest(text, static_cast<std::uint32_t>(std::strlen(text))), mec::Ok) << text;
        const bool answered = waitFor([&] {
            QCoreApplication::sendPostedEvents(&window);
            return window.answers.size() > before;
        });
        EXPECT_TRUE(answered) << text;
        // With no answer, a record with result and dcs of -1 comes back, so the caller's checks
        // fail.
        return answered ? window.answers.back() : MEC_USSD_RECORD{-1, {}, -1};
    }

    UssdWindow window;
    QString quirk;  // the card's way of answering, when not the standard one
};

TEST_F(UssdOverCard, ABalanceADialogueOfTwoRoundsAndItsEnd)
{
    MEC_USSD_RECORD answer = ask("*100#");
    // Result 0 is an answer that ends the dialogue, and scheme 15 marks GSM text.
    EXPECT_EQ(answer.result, 0);
    EXPECT_STREQ(answer.data, "Your balance is 12.50 CNY.");
    EXPECT_EQ(answer.dcs, 15);

    answer = ask("*200#");
    // Result 1 means the network waits for a reply. The "2" then picks the second option.
    EXPECT_EQ(answer.result, 1) << "a reply is expected";
    EXPECT_STREQ(answer.data, "Data offers:\n1 Day pass\n2 Week pass") << "sent packed: the line breaks survive";
    answer = ask("2");
    EXPECT_EQ(answer.result, 0);
    EXPECT_STREQ(answer.data, "Week pass bought.");

    answer = ask("*200#");
    ASSERT_EQ(answer.result, 1);
    EXPECT_EQ(MEC_SendUssdCancel(), mec::Ok);
    answer = ask("1");
    // After the cancel, "1" goes out as a fresh request, which the card answers with result 4.
    EXPECT_EQ(answer.result, 4) << "after the cancel, \"1\" is no code the network knows";
}

TEST_F(UssdOverCard, ATimeoutAndAUcs2Answer)
{
    // *300# gets no answer within timeoutMs, which gives result 5.
    EXPECT_EQ(ask("*300#").result, 5);
    const MEC_USSD_RECORD answer = ask("*400#");
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.dcs, 72);
    // The UCS-2 answer is handed over as the hex of its UCS-2 encoding, with scheme 72.
    EXPECT_STREQ(answer.data, pdu::toHex(pdu::utf8ToUcs2("余额 12.50")).c_str());
}

TEST_F(UssdOverCard, ARequestThatCannotBeSentIsRefusedBeforeTheCard)
{
    // A quote, a length of 5 for the two-character "*1", and a null pointer are each refused with
    // no command reaching the card.
    const std::size_t before = commandsSent();
    EXPECT_EQ(MEC_SendUssdRequest("*1\"#", 4), mec::BadArgument);
    EXPECT_EQ(MEC_SendUssdRequest("*1", 5), mec::BadArgument) << "the length runs past the text";
    EXPECT_EQ(MEC_SendUssdRequest(nullptr, 0), mec::BadArgument);
    EXPECT_EQ(commandsSent(), before);
}

class UssdPackedCard : public UssdOverCard {
protected:
    void SetUp() override
    {
        quirk = QStringLiteral("ussdPackedHex");
        UssdOverCard::SetUp();
    }
};

class UssdRawLinesCard : public UssdOverCard {
protected:
    void SetUp() override
    {
        quirk = QStringLiteral("ussdRawLines");
        UssdOverCard::SetUp();
    }
};

// With ussdRawLines, the card breaks the answer over lines inside its quotes. The library must
// join them into one answer and then read the following lines on their own again.
TEST_F(UssdRawLinesCard, AnAnswerBrokenOverLinesInsideItsQuotesReadsWhole)
{
    MEC_USSD_RECORD answer = ask("*200#");
    EXPECT_EQ(answer.result, 1);
    EXPECT_STREQ(answer.data, "Data offers:\n1 Day pass\n2 Week pass");
    // The lines after the answer are read as themselves again.
    answer = ask("1");
    EXPECT_STREQ(answer.data, "Day pass bought.");
    EXPECT_EQ(MEC_SendUssdCancel(), mec::Ok);
}

// With ussdPackedHex, *100#'s answer arrives as packed septets in hex, and the data must still be
// its text.
TEST_F(UssdPackedCard, APackedAnswerReadsAsText)
{
    const MEC_USSD_RECORD answer = ask("*100#");
    EXPECT_EQ(answer.result, 0);
    EXPECT_STREQ(answer.data, "Your balance is 12.50 CNY.");
}

} // namespace
