// The USSD dialogue's own rules: the text of each kind of answer by its
// result code and coding scheme, the states and the busy flag with what is
// posted to the main window, and the library's refusals.

#include "FakeUssdLibrary.h"
#include "MessageBoxRecording.h"
#include "MessageCatcher.h"
#include "business/TBL_Ussd.h"
#include "config/ResStringManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string text(const char* key)
{
    return langText(key).toStdString();
}

MEC_USSD_RECORD answerOf(int result, const char* data, int dcs)
{
    MEC_USSD_RECORD record{};
    record.result = result;
    std::strncpy(record.data, data, sizeof record.data - 1);
    record.dcs = dcs;
    return record;
}

class UssdAnswerText : public ::testing::Test {
protected:
    void SetUp() override { useShippedLanguage(); }
};

TEST_F(UssdAnswerText, EachResultCodeHasItsHeaderAndOnlyAnswersCarryTheirData)
{
    const std::string network = text("USSD_MSG_STR_COMEFORMNETWORK");
    struct Case {
        int result;
        std::string expected;
    };
    const Case cases[] = {
        {0, network + "\n\nBalance 5.00"},
        {1, network + "\n\nBalance 5.00"},
        {2, network + text("USSD_MSG_STR_NETWORKTERMINATE")},
        {3, text("USSD_MSG_STR_COMEFORMCLIENT") + "\n\nBalance 5.00"},
        {4, network + text("USSD_MSG_STR_NOTSUPPORTED")},
        {5, network + text("USSD_MSG_STR_TIMEOUT")},
        {6, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ussdAnswerText(answerOf(c.result, "Balance 5.00", 15)), c.expected) << "result " << c.result;
}

TEST_F(UssdAnswerText, TheDataIsDecodedByItsCodingScheme)
{
    const std::string head = text("USSD_MSG_STR_COMEFORMNETWORK") + "\n\n";
    struct Case {
        const char* data;
        int dcs;
        std::string expected;
    };
    const Case cases[] = {
        // UCS-2 as the big-endian hex of its characters.
        {"00480069", 0x48, head + "Hi"},
        {"00480069", 0x4B, head + "Hi"},
        {"4F59989D", 0x48, head + "余额"},
        // An odd byte at the end is no character.
        {"0048006900", 0x48, head + "Hi"},
        // UCS-2 opened by its language: the two octets go, the rest is read.
        {"E5320048", 0x11, head + "H"},
        // A card that sent text instead: the cut never splits a character.
        {"M53\xC3\xA9!", 0x11, head + "!"},
        // The default alphabet opened by its language and a CR.
        {"EN\rHello", 0x10, head + "Hello"},
        {"EN", 0x10, head},
        // 8-bit and 7-bit of the first groups pass as they came.
        {"Hello", 0x44, head + "Hello"},
        {"Hello", 0x0F, head + "Hello"},
        {"Hello", 0x00, head + "Hello"},
        // The message-class group: 7-bit text is shown, 8-bit data is not.
        {"Hello", 0xF0, head + "Hello"},
        {"Hello", 0xF4, text("USSD_MSG_STR_COMEFORMNETWORK")},
        {"Hello", 0xE0, text("USSD_MSG_STR_COMEFORMNETWORK")},
        // Hex that is not hex is shown as it came rather than lost.
        {"not hex", 0x48, head + "not hex"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ussdAnswerText(answerOf(0, c.data, c.dcs)), c.expected) << c.data << " dcs " << c.dcs;
}

class UssdDialogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        ussd.CardStateChanged(true);
        window.deliver().clear();
    }
    std::vector<unsigned> posted()
    {
        std::vector<unsigned> messages;
        for (const CaughtMessage& m : window.deliver())
            messages.push_back(m.message);
        window.caught.clear();
        return messages;
    }
    std::string take(int result, const char* data = "ok", int dcs = 15)
    {
        char out[TBL_Ussd::AnswerBytes];
        std::memset(out, 'x', sizeof out);
        ussd.TakeAnswer(std::make_unique<MEC_USSD_RECORD>(answerOf(result, data, dcs)), out);
        EXPECT_NE(std::memchr(out, 0, sizeof out), nullptr);
        return out;
    }

    MessageCatcher window;
    FakeUssdLibrary library;
    TBL_Ussd ussd{[this] { return &window; }, library.library()};
};

TEST_F(UssdDialogue, ARequestWaitsBusyUntilTheAnswerThatFreesIt)
{
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    EXPECT_EQ(ussd.SendRequest("*100#", 5), TBL_Ussd::Sent);
    EXPECT_EQ(library.sent, std::vector<std::string>{"*100#"});
    EXPECT_EQ(ussd.state(), TBL_Ussd::WaitingForNetwork);
    EXPECT_TRUE(ussd.busy());
    EXPECT_EQ(posted(), std::vector<unsigned>{wm::WM_USSD_STATE});

    EXPECT_NE(take(1, "1 Balance").find("1 Balance"), std::string::npos);
    EXPECT_EQ(ussd.state(), TBL_Ussd::AnswerShown);
    EXPECT_FALSE(ussd.busy());
    EXPECT_EQ(posted(), (std::vector<unsigned>{wm::WM_USSD_STATE, wm::WM_USSD_FREE}));

    // The reply continues the dialogue from the answer.
    EXPECT_EQ(ussd.SendRequest("1", 1), TBL_Ussd::Sent);
    EXPECT_EQ(ussd.state(), TBL_Ussd::WaitingForNetwork);
}

TEST_F(UssdDialogue, LengthsOutsideOneTo133SendNothingAndARefusalPutsTheDialogueBack)
{
    const std::string longest(133, '1');
    const std::string tooLong(134, '1');
    EXPECT_EQ(ussd.SendRequest("", 0), TBL_Ussd::BadLength);
    EXPECT_EQ(ussd.SendRequest(tooLong.c_str(), 134), TBL_Ussd::BadLength);
    EXPECT_EQ(ussd.SendRequest(nullptr, 3), TBL_Ussd::BadLength);
    EXPECT_TRUE(library.sent.empty());
    EXPECT_TRUE(posted().empty());

    // The card's refusal comes later: until then the dialogue waits, busy.
    library.hold = true;
    library.sendCode = 5;
    std::vector<int> results;
    EXPECT_EQ(ussd.SendRequest(longest.c_str(), 133, [&](int r) { results.push_back(r); }), TBL_Ussd::Sent);
    EXPECT_EQ(library.sent, std::vector<std::string>{longest});
    EXPECT_EQ(ussd.state(), TBL_Ussd::WaitingForNetwork);
    EXPECT_TRUE(ussd.busy());
    library.answerHeld();
    EXPECT_EQ(results, std::vector<int>{TBL_Ussd::DeviceRefused});
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    EXPECT_FALSE(ussd.busy());
    // The page that sent it redraws itself; the main window hears the end
    // of the wait.
    EXPECT_EQ(posted(), (std::vector<unsigned>{wm::WM_USSD_STATE, wm::WM_USSD_FREE}));

    // From a shown answer, a refusal goes back to it.
    library.hold = false;
    library.sendCode = 0;
    ussd.SendRequest("*100#", 5);
    take(1, "menu");
    library.sendCode = 5;
    ussd.SendRequest("9", 1, [&](int r) { results.push_back(r); });
    EXPECT_EQ(ussd.state(), TBL_Ussd::AnswerShown);
    EXPECT_EQ(results.back(), TBL_Ussd::DeviceRefused);
}

TEST_F(UssdDialogue, AnAnswerBeforeTheCardsOkEndsTheWaitForGood)
{
    // Some cards send +CUSD before the OK of the request.
    library.hold = true;
    std::vector<int> results;
    ussd.SendRequest("*100#", 5, [&](int r) { results.push_back(r); });
    take(0, "Balance");
    EXPECT_EQ(ussd.state(), TBL_Ussd::AnswerShown);
    EXPECT_FALSE(ussd.busy());
    library.answerHeld();
    EXPECT_EQ(ussd.state(), TBL_Ussd::AnswerShown) << "the OK changes nothing";
    EXPECT_FALSE(ussd.busy());
    EXPECT_TRUE(results.empty()) << "the dialogue had moved on";

    // Nor does a refusal that comes after a cancel or the card's leaving.
    library.sendCode = 5;
    ussd.SendRequest("*100#", 5, [&](int r) { results.push_back(r); });
    ussd.Cancel();
    ussd.SendRequest("*101#", 5, [&](int r) { results.push_back(r); });
    ussd.CardStateChanged(false);
    library.answerHeld();
    EXPECT_EQ(ussd.state(), TBL_Ussd::Unavailable);
    EXPECT_FALSE(ussd.busy());
    EXPECT_TRUE(results.empty());
}

TEST_F(UssdDialogue, CancelEndsTheDialogueEvenWhenTheCardRefusesIt)
{
    ussd.SendRequest("*100#", 5);
    posted();
    library.cancelCode = 5;
    library.hold = true;
    int result = -1;
    ussd.Cancel([&](int r) { result = r; });
    EXPECT_EQ(library.cancels, 1);
    // Ready at once: the card's word on the cancel is not waited for.
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    EXPECT_FALSE(ussd.busy());
    EXPECT_EQ(posted(), (std::vector<unsigned>{wm::WM_USSD_FREE, wm::WM_USSD_STATE}));
    library.answerHeld();
    EXPECT_EQ(result, TBL_Ussd::DeviceRefused);
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    library.hold = false;
    library.cancelCode = 0;
    ussd.Cancel([&](int r) { result = r; });
    EXPECT_EQ(result, 0);
    // Not busy any more: nothing to free.
    EXPECT_EQ(posted(), std::vector<unsigned>{wm::WM_USSD_STATE});
}

TEST_F(UssdDialogue, TheCardLeavingEndsTheWaitAndMakesTheDialogueUnavailable)
{
    ussd.SendRequest("*100#", 5);
    posted();
    ussd.CardStateChanged(false);
    EXPECT_EQ(ussd.state(), TBL_Ussd::Unavailable);
    EXPECT_FALSE(ussd.busy());
    EXPECT_EQ(posted(), (std::vector<unsigned>{wm::WM_USSD_FREE, wm::WM_USSD_STATE}));
    ussd.CardStateChanged(true);
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
}

TEST_F(UssdDialogue, TheLongestUcs2AnswerARecordHoldsIsShownWhole)
{
    // 87 Chinese characters as hex fill the record's data; as UTF-8 with
    // the header they still fit the page's buffer.
    std::string hex;
    for (int i = 0; i < 87; ++i)
        hex += "4F59";
    const QString shown = QString::fromUtf8(take(0, hex.c_str(), 0x48));
    EXPECT_EQ(shown.count(QStringLiteral("余")), 87);
}

} // namespace
