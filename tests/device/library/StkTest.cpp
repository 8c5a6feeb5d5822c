// The SIM toolkit through the library: the record's fields from a command
// (table), and the toolkit application of the virtual card over its pty,
// as the toolkit page drives it.

#include "LibraryFixture.h"
#include "LogCapture.h"
#include "device/StkRecord.h"
#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {

// Checks that stkRecordOf copies each text whole where it fits its fixed array and otherwise cuts
// it before the first character that would not fit, so a multi-byte character is never split. The
// ids go to itemIds beside the texts, in the same order.
TEST(StkRecord, FieldsCutOnACharacterBoundary)
{
    stk::ProactiveCommand menu;
    menu.details.type = stk::type::SetUpMenu;
    menu.alpha = std::string(46, 'a') + "é";  // 48 bytes: the é does not fit with the NUL
    // The ids run from 1 to 20, so item 19 carries id 20. An itemCount of 20 shows that no item is
    // dropped.
    for (int i = 0; i < 20; ++i)
        menu.items.push_back({static_cast<std::uint8_t>(i + 1), std::string(15, 'x') + "中文字"});  // 24 bytes
    menu.items[19].text = std::string(45, 'y') + "中";  // 48 bytes
    const MEC_STK_RECORD r = stkRecordOf(menu);
    EXPECT_EQ(r.itemCount, 20u);
    EXPECT_EQ(std::string(r.title), std::string(46, 'a'));
    EXPECT_EQ(std::string(r.items[0]), std::string(15, 'x') + "中文字");
    EXPECT_EQ(std::string(r.items[19]), std::string(45, 'y'));
    EXPECT_EQ(r.itemIds[19], 20u);

    // Each row gives one command's type, qualifier, text, alpha and length limits, then the
    // record's expected text, prompt, display kind, input kind and limits. For DisplayText,
    // qualifier 0x80 gives kind 2 and 0x00 gives kind 1. For GetInput, 0x00 gives input kind 2 and
    // 0x03 gives 3, with the limits copied. For GetInkey, 0x04 gives input kind 1 with limits of 1
    // and 1. An input's text goes to prompt, and 600 'z' come back as 511.
    struct Case {
        const char* name;
        std::uint8_t type, qualifier;
        std::string text, alpha;
        std::size_t min, max;
        std::string shownText, prompt;
        std::uint32_t displayKind, inputKind, minLength, maxLength;
    } cases[] = {
        {"text to confirm", stk::type::DisplayText, 0x80, "Hello", "", 0, 0, "Hello", "", 2, 0, 0, 0},
        {"text shown only", stk::type::DisplayText, 0x00, "Hello", "", 0, 0, "Hello", "", 1, 0, 0, 0},
        {"long text cut", stk::type::DisplayText, 0x80, std::string(600, 'z'), "", 0, 0, std::string(511, 'z'), "",
         2, 0, 0, 0},
        {"digits input", stk::type::GetInput, 0x00, "PIN?", "", 4, 8, "", "PIN?", 1, 2, 4, 8},
        {"UCS-2 input", stk::type::GetInput, 0x03, "名字", "", 1, 10, "", "名字", 1, 3, 1, 10},
        {"yes or no", stk::type::GetInkey, 0x04, "Sure?", "", 0, 0, "", "Sure?", 1, 1, 1, 1},
        {"message state: its alpha identifier", stk::type::SendShortMessage, 0x00, "", "Sending", 0, 0, "Sending",
         "", 1, 0, 0, 0},
    };
    // Each command is built fresh from its row alone, so its items stay empty and itemCount must
    // be 0 for every non-menu command.
    for (const Case& c : cases) {
        stk::ProactiveCommand command;
        command.details = {1, c.type, c.qualifier};
        command.text = c.text;
        command.alpha = c.alpha;
        command.minLength = c.min;
        command.maxLength = c.max;
        // For SendShortMessage, the record's text comes from the alpha identifier, not from the
        // command's text.
        const MEC_STK_RECORD rec = stkRecordOf(command);
        EXPECT_EQ(std::string(rec.text), c.shownText) << c.name;
        EXPECT_EQ(std::string(rec.prompt), c.prompt) << c.name;
        EXPECT_EQ(rec.displayKind, c.displayKind) << c.name;
        EXPECT_EQ(rec.inputKind, c.inputKind) << c.name;
        EXPECT_EQ(rec.minLength, c.minLength) << c.name;
        EXPECT_EQ(rec.maxLength, c.maxLength) << c.name;
        EXPECT_EQ(rec.itemCount, 0u) << c.name;
    }
}

// One toolkit message as the window received it: its message number and a copy of the record block
// it carried.
struct StkMessage {
    unsigned message;
    MEC_STK_RECORD record;
};

// The registered window: keeps the toolkit messages in order.
class StkWindow : public QObject {
public:
    // Kept in arrival order. The fixture's seen count marks how many of them next has already
    // handed out.
    std::vector<StkMessage> messages;

protected:
    // Runs only when posted events are delivered to this object. Messages numbered outside
    // DevStkMainMenu to DevStkInputText are dropped. So are messages whose block cannot be taken
    // as a MEC_STK_RECORD. Every toolkit message the tests wait for must therefore lie in that
    // numeric range.
    void customEvent(QEvent* event) override
    {
        auto* m = WindowMessage::from(event);
        if (m && m->message() >= wm::DevStkMainMenu && m->message() <= wm::DevStkInputText)
            if (auto record = m->takeBlock<MEC_STK_RECORD>())
                messages.push_back({m->message(), *record});
    }
};

// Renders each item as "id text": id 11 with "Today" gives "11 Today". The loop also stops at 20,
// so a larger itemCount reads no further than the twentieth entry.
std::vector<std::string> itemsOf(const MEC_STK_RECORD& r)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < r.itemCount && i < 20; ++i)
        out.push_back(std::to_string(r.itemIds[i]) + " " + r.items[i]);
    return out;
}

class StkOverCard : public LibraryTest {
protected:
    // The PIN is switched off for every test. toolkit false starts a card without the toolkit, and
    // lowerCase turns on the card's stkLowerCaseHex quirk. Subclasses set these flags before
    // calling SetUp.
    QJsonObject scenarioChanges() const override
    {
        QJsonObject changes{{"sim", QJsonObject{{"pinEnabled", false}}}};
        if (!toolkit)
            changes["stk"] = QJsonObject{{"present", false}};
        if (lowerCase)
            changes["quirks"] = QJsonObject{{"stkLowerCaseHex", true}};
        return changes;
    }
    // The window is registered before the library is brought up. If startCode is not Ok, the
    // assertion ends SetUp, but gtest still runs TearDown, which undoes the registration.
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
    // Waits for the next toolkit message; it must be `message`.
    MEC_STK_RECORD next(unsigned message)
    {
        // sendPostedEvents delivers the queued window messages inside each poll. Without it, the
        // window only receives them when events are processed elsewhere, and the vector may never
        // grow while this waits.
        const bool arrived = waitFor([&] {
            QCoreApplication::sendPostedEvents(&window);
            return window.messages.size() > seen;
        });
        EXPECT_TRUE(arrived) << "waiting for " << message;
        // On a timeout, a default record lets the caller go on reading fields while its own checks
        // fail. seen is not advanced, so a late message is still the next one handed out.
        if (!arrived)
            return MEC_STK_RECORD{};
        // Messages are taken strictly in order, and one of a different kind is still consumed and
        // fails the check. So every test must ask for each message the card causes, in the order
        // it comes.
        const StkMessage m = window.messages[seen++];
        EXPECT_EQ(m.message, message);
        return m.record;
    }
    std::vector<std::string> cardAnswers()
    {
        // The control reply's first three characters are skipped before the rest is parsed as
        // JSON. stk.answers then lists, in order, what the card was told, as strings such as "item
        // 1" or "confirm".
        const std::string reply = control("state");
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object();
        std::vector<std::string> out;
        for (const auto& v : state["stk"].toObject()["answers"].toArray())
            out.push_back(v.toString().toStdString());
        return out;
    }
    void openMainMenu()
    {
        // The first main-menu request is what makes the card send its menu. The title and the
        // three items with ids 1 to 3 are checked here once for every test.
        ASSERT_EQ(MEC_SetStkMainMenu(), mec::Ok);
        const MEC_STK_RECORD menu = next(wm::DevStkMainMenu);
        EXPECT_STREQ(menu.title, "Services");
        EXPECT_EQ(itemsOf(menu), (std::vector<std::string>{"1 News", "2 Balance", "3 Hotline"}));
        // The card ends the session of its SET UP MENU: the main menu again.
        next(wm::DevStkMainMenu2);
    }

    StkWindow window;
    // The number of window messages next has already returned.
    std::size_t seen = 0;
    bool toolkit = true;
    bool lowerCase = false;
};

// Walks one session: item 1 opens the sub-menu, item 11 shows a text to confirm, item 12 asks for
// four digits, then back and leave. cardAnswers at the end shows each of these steps reached the
// card once.
TEST_F(StkOverCard, MenusATextAnInputBackAndLeave)
{
    openMainMenu();
    ASSERT_EQ(MEC_SelectStkMainMenu(1), mec::Ok);
    MEC_STK_RECORD sub = next(wm::DevStkSubMenu);
    EXPECT_STREQ(sub.title, "News");
    EXPECT_EQ(itemsOf(sub), (std::vector<std::string>{"11 Today", "12 Top up", "13 Subscribe"}));

    ASSERT_EQ(MEC_SelectStkSubMenu(11), mec::Ok);
    const MEC_STK_RECORD text = next(wm::DevStkDisplayText);
    EXPECT_EQ(text.displayKind, 2u);
    EXPECT_STREQ(text.text, "Sunny, 24 degrees. Press OK to go on.");
    // While a text waits for confirmation, a sub-menu selection is refused before the card. That
    // is why "item 12" appears only once in cardAnswers.
    EXPECT_EQ(MEC_SelectStkSubMenu(12), mec::BadArgument) << "the card asked to confirm a text, not for an item";
    ASSERT_EQ(MEC_StkConfirmDisplayText(), mec::Ok);
    EXPECT_EQ(MEC_StkConfirmDisplayText(), mec::BadArgument) << "confirmed once";
    sub = next(wm::DevStkSubMenu);

    ASSERT_EQ(MEC_SelectStkSubMenu(12), mec::Ok);
    const MEC_STK_RECORD input = next(wm::DevStkInputText);
    EXPECT_STREQ(input.prompt, "Voucher number (4 digits)");
    EXPECT_EQ(input.inputKind, 2u);
    EXPECT_EQ(input.minLength, 4u);
    EXPECT_EQ(input.maxLength, 4u);
    // Too short, too long, a letter, empty, another kind and null are all refused. commandsSent
    // before and after proves that none of them reaches the card.
    const std::size_t before = commandsSent();
    for (const char* refused : {"123", "12345", "12a4", ""})
        EXPECT_EQ(MEC_StkInputText(2, refused), mec::BadArgument) << refused;
    EXPECT_EQ(MEC_StkInputText(0, "1234"), mec::BadArgument) << "another kind than asked";
    EXPECT_EQ(MEC_StkInputText(2, nullptr), mec::BadArgument);
    EXPECT_EQ(commandsSent(), before) << "refused before the card";
    ASSERT_EQ(MEC_StkInputText(2, "1234"), mec::Ok);
    next(wm::DevStkSubMenu);

    // Back with 1 from the first sub-menu is answered "back". Back with 0 below is answered
    // "leave". Both end with the main menu sent again.
    ASSERT_EQ(MEC_SetStkMenuBack(1), mec::Ok);
    EXPECT_STREQ(next(wm::DevStkMainMenu2).title, "Services") << "back from the first sub-menu: the main menu";

    ASSERT_EQ(MEC_SelectStkMainMenu(1), mec::Ok);
    next(wm::DevStkSubMenu);
    ASSERT_EQ(MEC_SetStkMenuBack(0), mec::Ok);
    next(wm::DevStkMainMenu2);

    EXPECT_EQ(cardAnswers(), (std::vector<std::string>{"item 1", "item 11", "confirm", "item 12", "input 1234", "back",
                                                       "item 1", "leave"}));

    // Asked again, the kept main menu comes at once.
    ASSERT_EQ(MEC_SetStkMainMenu(), mec::Ok);
    EXPECT_EQ(itemsOf(next(wm::DevStkMainMenu)).size(), 3u);
    // The main menu holds items 1 to 3 only, so 9 is turned down.
    EXPECT_EQ(MEC_SelectStkMainMenu(9), mec::BadArgument) << "no such item in the main menu";
}

// Item 13 makes the card send a short message while the window gets its state. Main-menu item 3
// shows a text of display kind 1.
TEST_F(StkOverCard, AMessageTheToolkitSendsAndATextThatClearsItself)
{
    openMainMenu();
    ASSERT_EQ(MEC_SelectStkMainMenu(1), mec::Ok);
    next(wm::DevStkSubMenu);
    ASSERT_EQ(MEC_SelectStkSubMenu(13), mec::Ok);
    EXPECT_STREQ(next(wm::DevStkSmsState).text, "Subscribing...");
    next(wm::DevStkSubMenu);
    // The outbox reply is searched as plain text for the two JSON pairs, so the order of its
    // fields does not matter.
    const std::string outbox = control("outbox");
    EXPECT_NE(outbox.find("\"to\":\"10086\""), std::string::npos) << outbox;
    EXPECT_NE(outbox.find("\"text\":\"NEWS ON\""), std::string::npos) << outbox;
    ASSERT_EQ(MEC_SetStkMenuBack(0), mec::Ok);
    next(wm::DevStkMainMenu2);

    // The library answers a text that clears itself on its own.
    ASSERT_EQ(MEC_SelectStkMainMenu(3), mec::Ok);
    const MEC_STK_RECORD hotline = next(wm::DevStkDisplayText);
    EXPECT_EQ(hotline.displayKind, 1u);
    EXPECT_STREQ(hotline.text, "Call 10010 for help.");
    // The library answers a kind-1 text itself, so the main menu follows with no confirm call, and
    // a later confirm has nothing to act on.
    next(wm::DevStkMainMenu2);
    EXPECT_EQ(MEC_StkConfirmDisplayText(), mec::BadArgument) << "nothing to confirm";
}

TEST_F(StkOverCard, WhatTheCardSendsThatCannotBeUnderstoodIsLogged)
{
    openMainMenu();
    // Captures log lines from here to the end of the test, after the main menu is already open.
    LogCapture log;
    // Three raw lines are pushed through the card's control channel, and each control call must
    // answer "OK". The library is expected to log them rather than act on them.
    for (const char* raw : {"\"D0FF8103\"", "\"D00981030126008202818200\"", "\"XYZ\""})
        ASSERT_EQ(control(std::string("stk raw ") + raw), "OK");
    // Logging may happen after the control calls return, so the count is waited for. On a timeout,
    // the captured lines are printed.
    EXPECT_TRUE(waitFor([] { return LogCapture::count(QString(), "SIM toolkit command") >= 3; }))
        << LogCapture::lines().join("\n").toStdString();
    EXPECT_TRUE(LogCapture::contains("D0FF8103"));
    // Pending events are delivered first so the size check is meaningful: none of the three lines
    // may have produced a window message.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.messages.size(), seen) << "nothing reaches the window";
    ASSERT_EQ(MEC_SelectStkMainMenu(2), mec::Ok) << "the toolkit goes on";
    EXPECT_EQ(next(wm::DevStkDisplayText).displayKind, 2u);
}

// The flag is set before the base SetUp, whose bringUp then meets a card whose scenario has the
// toolkit absent.
class StkMissingCard : public StkOverCard {
protected:
    void SetUp() override
    {
        toolkit = false;
        StkOverCard::SetUp();
    }
};

// The first call finds that the toolkit is absent. The mark taken after it shows that every later
// toolkit call answers NotSupported without sending anything to the card.
TEST_F(StkMissingCard, EveryCallSaysNotSupportedAtOnce)
{
    EXPECT_EQ(MEC_SetStkMainMenu(), mec::NotSupported);
    const std::size_t before = commandsSent();
    EXPECT_EQ(MEC_SetStkMainMenu(), mec::NotSupported);
    EXPECT_EQ(MEC_SelectStkMainMenu(1), mec::NotSupported);
    EXPECT_EQ(MEC_SelectStkSubMenu(1), mec::NotSupported);
    EXPECT_EQ(MEC_SetStkMenuBack(1), mec::NotSupported);
    EXPECT_EQ(MEC_StkConfirmDisplayText(), mec::NotSupported);
    EXPECT_EQ(MEC_StkInputText(2, "1"), mec::NotSupported);
    EXPECT_EQ(commandsSent(), before) << "the card is not asked again";
}

class StkLowerCaseCard : public StkOverCard {
protected:
    void SetUp() override
    {
        lowerCase = true;
        StkOverCard::SetUp();
    }
};

// With the stkLowerCaseHex quirk on, item 2's text must still read as the expected balance
// sentence.
TEST_F(StkLowerCaseCard, LowerCaseHexReadsAsWell)
{
    openMainMenu();
    ASSERT_EQ(MEC_SelectStkMainMenu(2), mec::Ok);
    EXPECT_STREQ(next(wm::DevStkDisplayText).text, "Your balance is 12.50.");
}

}  // namespace
