// The message store through the real library: the business layer started
// on the virtual card in a temporary run folder, the PC storage in its
// database there, arrivals through the card's control socket.

#include "CardSettle.h"
#include "business/EventBlocks.h"
#include "business/SmsPartSender.h"
#include "business/SmsForwarders.h"
#include "business/TBL_base.h"
#include "config/AllConfigFile.h"
#include "device/DeviceLibrary.h"
#include "device/MecCodes.h"
#include "device/virtualcard/VirtualCard.h"
#include "LibraryFixture.h"
#include "MessageCatcher.h"
#include "SmsRecords.h"

#include <QJsonDocument>
#include <QtEndian>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace mecsms;

// 400 characters of the default alphabet ('@' is GSM code 0): three parts
// of 153, 153 and 94.
std::string longText()
{
    std::string text;
    for (int i = 0; text.size() < 400; ++i)
        text += "line " + std::to_string(i) + " @ home; ";
    return text.substr(0, 400);
}

class SmsOnCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library keeps its message settings across start-ups.
        MEC_SetSmsConfig(MecSmsConfig{});
        useVirtualCard(dir, {});
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        RegisterAppWindow(&window, 0);
        window.probe = [](WindowMessage& m) {
            if (const SMS_RECORD* r = m.block<SMS_RECORD>())
                return std::string(r->number) + "|" + r->text + "|" + partIndexes(*r);
            return std::string();
        };
        bringUpCard();
        ASSERT_EQ(MEC_InitSmsSet(), mec::Ok);
        store().setSettings(&settings);
    }
    void TearDown() override
    {
        RegisterAppWindow(&window, 1);
        ShutdownBusinessLayer();
    }

    static TBL_sms& store() { return businessRoot()->sms(); }

    // As the editor sends: to each number in turn through the part sender,
    // stopping at the first that fails; `sent` counts the parts that went
    // out. Each pause between two parts is counted, `atPause` runs in it,
    // and its tick goes on at once.
    std::uint16_t send(const std::string& text, const std::vector<std::string>& numbers, std::uint8_t storage,
                       int* sent)
    {
        *sent = 0;
        for (const std::string& number : numbers) {
            SmsPartSender sender(store());
            std::optional<std::pair<std::uint16_t, int>> result;
            sender.start(text, number, storage, [&](std::uint16_t code, int parts) { result.emplace(code, parts); });
            while (!result) {
                if (!pumpEventsUntil([&] { return result || sender.pausing(); }))
                    return 0xFFFF;
                if (sender.pausing()) {
                    ++pauses;
                    if (atPause)
                        atPause();
                    sender.Timer_PartPauseTimer();
                }
            }
            *sent += result->second;
            if (result->first != 0)
                return result->first;
        }
        return 0;
    }

    std::string control(const std::string& line)
    {
        auto* card = DeviceLibrary::instance().virtualCard();
        return card ? card->control(line) : std::string("ERROR no card");
    }

    QJsonArray outbox()
    {
        const std::string reply = control("outbox");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('[')))).array();
    }

    // The messages of one kind posted since the last look.
    std::vector<CaughtMessage> take(unsigned message)
    {
        std::vector<CaughtMessage> out;
        for (const CaughtMessage& m : window.deliver())
            if (m.message == message)
                out.push_back(m);
        window.caught.clear();
        return out;
    }

    SMS_RECORD draft(std::uint8_t storage, const std::string& text, const char* number = "+8613800000000")
    {
        SMS_RECORD r{};
        r.storage = storage;
        r.status = StatusUnsent;
        r.folder = smsfolder::Draft;
        std::strcpy(r.number, number);
        std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
        return r;
    }

    TempFolder dir;
    MessageCatcher window;
    AllConfigFile settings{QStringLiteral("./allconfig.ran")};
    int pauses = 0;
    std::function<void()> atPause;
};

TEST_F(SmsOnCard, LoadingTheCardListsItsLongMessageAsOneEntry)
{
    ASSERT_EQ(store().LoadStorage(CardMemory), 0);
    const auto card = store().List(CardMemory);
    ASSERT_EQ(card.size(), 2u);
    EXPECT_EQ(card[0].folder, smsfolder::Draft);
    const SMS_RECORD& joined = card[1];
    EXPECT_EQ(usedParts(joined), 3);
    EXPECT_EQ(std::string(joined.text).substr(0, 27), "Hi Li, here are the notes f");
    EXPECT_EQ(std::string(joined.text).substr(std::strlen(joined.text) - 13), "Regards, Wang");
    EXPECT_EQ(joined.status, StatusUnread);
    EXPECT_EQ(store().FolderCount(smsfolder::Inbox, CardMemory), 3);
    EXPECT_EQ(store().FolderCount(0, CardMemory), 4);
    EXPECT_TRUE(store().List(Sim).empty()) << "the SIM is loaded on its own";

    ASSERT_EQ(store().LoadStorage(Sim), 0);
    EXPECT_EQ(store().List(Sim).size(), 3u);
    EXPECT_EQ(store().FolderCount(0, Sim), 3);
    EXPECT_EQ(store().List(CardMemory).size(), 2u) << "loading the SIM leaves the card's list alone";
    EXPECT_EQ(store().LoadStorage(7), 6);
}

TEST_F(SmsOnCard, AThreePartMessageSavedToThePcIsOneEntry)
{
    const std::string text = longText();
    ASSERT_EQ(store().StoreMessage(draft(Pc, text)), 0);
    const auto listed = store().List(Pc);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(usedParts(listed[0]), 3);
    EXPECT_EQ(std::string(listed[0].text), text);
    EXPECT_EQ(listed[0].reference, 1) << "an unsent message takes the counter plus one";
    EXPECT_EQ(store().FolderCount(smsfolder::Draft, Pc), 3);

    // The counter moved on and went to allconfig.ran.
    EXPECT_EQ(settings.referenceCounter(), 1u);
    const QByteArray file = dir.read("allconfig.ran");
    ASSERT_EQ(file.size(), 4056);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 4048), 1u);

    // The library keeps three parts; read again they join alike.
    EXPECT_EQ(loadMessages(Pc).size(), 3u);
    ASSERT_EQ(store().LoadStorage(Pc), 0);
    const auto reloaded = store().List(Pc);
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(std::string(reloaded[0].text), text);
    EXPECT_STREQ(reloaded[0].number, "+8613800000000");
}

TEST_F(SmsOnCard, TextSavedToTheSimComesBackAsTyped)
{
    const std::string text = "@home \xE2\x82\xAC{5} " + std::string(150, 'x');  // two parts, extension characters
    SMS_RECORD sent = draft(Sim, text);
    sent.status = StatusSent;
    sent.folder = smsfolder::Sent;
    settings.setReferenceCounter(300);
    ASSERT_EQ(store().StoreMessage(sent), 0);
    ASSERT_EQ(store().List(Sim).size(), 1u);
    EXPECT_EQ(std::string(store().List(Sim)[0].text), text);
    EXPECT_EQ(store().List(Sim)[0].reference, 300 % 255 + 1);
    ASSERT_EQ(store().LoadStorage(Sim), 0);
    bool found = false;
    for (const SMS_RECORD& r : store().List(Sim)) {
        if (usedParts(r) == 2) {
            found = true;
            EXPECT_EQ(std::string(r.text), text);
            EXPECT_EQ(r.folder, smsfolder::Sent);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(SmsOnCard, APcTextFillsTheWholeRecordField)
{
    // 150 septets in one message, 300 bytes of UTF-8.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "\xC3\xA9";
    ASSERT_EQ(store().StoreMessage(draft(Pc, text)), 0);
    EXPECT_EQ(std::string(store().List(Pc)[0].text), text);
    ASSERT_EQ(store().LoadStorage(Pc), 0);
    ASSERT_EQ(store().List(Pc).size(), 1u);
    EXPECT_EQ(std::string(store().List(Pc)[0].text), text);
}

TEST_F(SmsOnCard, SavingForRecipientsFilesOneCopyEach)
{
    ASSERT_EQ(store().StoreForRecipients(draft(Pc, "see you"), "10086;10010"), 0);
    ASSERT_EQ(store().StoreForRecipients(draft(Pc, "own number", "95588"), ""), 0);
    std::vector<std::string> numbers;
    for (const SMS_RECORD& r : store().List(Pc))
        numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"10086", "10010", "95588"}));
    EXPECT_EQ(store().StoreForRecipients(draft(Pc, "x"), "10086;1008a"), 4207);
    EXPECT_EQ(store().List(Pc).size(), 3u) << "nothing is saved when a number is refused";
}

TEST_F(SmsOnCard, AFullStorageTakesNothing)
{
    store().setLimits([](std::uint8_t storage, int kind) {
        TBL_sms::Limits l = TBL_sms::defaultLimits(storage, kind);
        l.capacity = 2;
        return l;
    });
    EXPECT_EQ(store().StoreMessage(draft(Pc, longText())), 4204);
    EXPECT_TRUE(loadMessages(Pc).empty());
    EXPECT_EQ(store().StoreMessage(draft(Pc, "short")), 0);
}

TEST_F(SmsOnCard, RemovingAJoinedEntryDeletesEveryPart)
{
    ASSERT_EQ(store().LoadStorage(CardMemory), 0);
    SMS_RECORD joined = store().List(CardMemory)[1];
    ASSERT_EQ(usedParts(joined), 3);

    // The card refuses the first part: nothing is gone.
    ASSERT_EQ(control("fault error +CMGD= cms 321 times 1"), "OK");
    EXPECT_NE(store().RemoveMessage(&joined), 0);
    EXPECT_EQ(loadMessages(CardMemory).size(), 4u);
    ASSERT_EQ(store().List(CardMemory).size(), 2u);
    joined = store().List(CardMemory)[1];
    EXPECT_EQ(usedParts(joined), 3);

    EXPECT_EQ(store().RemoveMessage(&joined), 0);
    EXPECT_EQ(loadMessages(CardMemory).size(), 1u);
    ASSERT_EQ(store().List(CardMemory).size(), 1u);
    EXPECT_EQ(store().FolderCount(0, CardMemory), 1);

    const SMS_RECORD left = store().List(CardMemory)[0];
    EXPECT_EQ(store().RemoveMessage(&left), 0);
    EXPECT_TRUE(loadMessages(CardMemory).empty());
    EXPECT_TRUE(store().List(CardMemory).empty());
    EXPECT_EQ(store().RemoveMessage(nullptr), 1);
    SMS_RECORD nowhere = left;
    nowhere.storage = 3;
    EXPECT_EQ(store().RemoveMessage(&nowhere), 6);
}

TEST_F(SmsOnCard, WhenTheSecondPartCannotBeDeletedTheRestStaysOneEntry)
{
    ASSERT_EQ(store().StoreMessage(draft(Pc, longText())), 0);
    const SMS_RECORD joined = store().List(Pc)[0];
    ASSERT_EQ(usedParts(joined), 3);
    const std::uint16_t first = joined.parts[0].index;
    const std::uint16_t second = joined.parts[1].index;
    const std::uint16_t third = joined.parts[2].index;
    // Gone behind the store's back: deleting it again fails.
    ASSERT_EQ(MEC_DeleteMessage(second, Pc), 0);

    EXPECT_EQ(store().RemoveMessage(&joined), mec::NoRecord);
    const auto pc = loadMessages(Pc);
    ASSERT_EQ(pc.size(), 1u) << "the first part stays deleted";
    EXPECT_EQ(pc[0].index, third);
    const auto listed = store().List(Pc);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(partIndexes(listed[0]), std::to_string(second) + "," + std::to_string(third))
        << "the deleted first part does not come back";
    EXPECT_NE(listed[0].index, first);
    EXPECT_EQ(store().FolderCount(0, Pc), 2);
}

// A move from the SIM whose original cannot leave: the copy goes again, so
// the message is in one place, the SIM.
TEST_F(SmsOnCard, AMoveWhoseOriginalStaysTakesTheCopyBackOut)
{
    const char* stops[] = {"fault error +CMGD", "unplug"};
    for (const char* stop : stops) {
        SCOPED_TRACE(stop);
        const std::string text = std::string("move me ") + stop;
        ASSERT_EQ(store().StoreMessage(draft(Sim, text)), 0);
        SMS_RECORD original{};
        for (const SMS_RECORD& r : store().List(Sim))
            if (text == r.text)
                original = r;
        ASSERT_EQ(original.storage, Sim);
        SMS_RECORD copy = original;
        copy.storage = Pc;
        TBL_sms::StoredText prepared;
        ASSERT_EQ(store().PrepareStoreFor(copy, original.number, prepared), 0);
        ASSERT_EQ(control(stop), "OK");

        const TBL_sms::MoveOutcome outcome = store().MoveStored(original, prepared);
        store().FinishStore();
        EXPECT_NE(outcome.code, 0);
        EXPECT_TRUE(outcome.copied);
        EXPECT_FALSE(outcome.copyKept);
        for (const SMS_RECORD& r : store().List(Pc))
            EXPECT_NE(text, r.text) << "the PC list shows the copy";
        for (const MEC_SMS_RECORD& r : loadMessages(Pc))
            EXPECT_NE(text, std::string(reinterpret_cast<const char*>(r.text), mecSmsTextBytes(r)))
                << "the PC store keeps the copy";
        int onSim = 0;
        for (const SMS_RECORD& r : store().List(Sim))
            onSim += text == r.text;
        EXPECT_EQ(onSim, 1);
        control("fault clear");
    }
}

// A joined original that lost part of itself on the way out: the copy is
// now the one whole message and stays.
TEST_F(SmsOnCard, AMoveThatRemovedPartOfTheOriginalKeepsTheCopy)
{
    ASSERT_EQ(store().StoreMessage(draft(Pc, longText())), 0);
    const SMS_RECORD joined = store().List(Pc)[0];
    ASSERT_EQ(usedParts(joined), 3);
    ASSERT_EQ(MEC_DeleteMessage(joined.parts[1].index, Pc), 0);
    SMS_RECORD copy = joined;
    copy.storage = Sim;
    TBL_sms::StoredText prepared;
    ASSERT_EQ(store().PrepareStoreFor(copy, joined.number, prepared), 0);
    const int simBefore = store().FolderCount(0, Sim);

    const TBL_sms::MoveOutcome outcome = store().MoveStored(joined, prepared);
    store().FinishStore();
    EXPECT_EQ(outcome.code, mec::NoRecord);
    EXPECT_TRUE(outcome.copyKept);
    EXPECT_EQ(store().FolderCount(0, Sim), simBefore + 3) << "the whole message, in its three parts";
    EXPECT_EQ(loadMessages(Pc).size(), 1u) << "the part that would not go";
}

TEST_F(SmsOnCard, MarkingReadReachesEveryPart)
{
    ASSERT_EQ(store().LoadStorage(CardMemory), 0);
    const SMS_RECORD joined = store().List(CardMemory)[1];
    ASSERT_EQ(joined.status, StatusUnread);
    EXPECT_EQ(store().MarkMessage(&joined, 1), 0);
    EXPECT_EQ(store().List(CardMemory)[1].status, StatusRead);
    for (const MEC_SMS_RECORD& r : loadMessages(CardMemory)) {
        if (r.longMessage) {
            EXPECT_EQ(r.status, StatusRead) << r.index;
        }
    }

    ASSERT_EQ(store().LoadStorage(Sim), 0);
    const SMS_RECORD first = store().List(Sim)[0];
    ASSERT_EQ(first.status, StatusUnread);
    EXPECT_EQ(store().MarkMessage(&first, 1), 0);
    EXPECT_EQ(store().MarkMessage(&first, 0), 0);
    ASSERT_EQ(store().LoadStorage(Sim), 0);
    EXPECT_EQ(store().List(Sim)[0].status, StatusUnread);

    SMS_RECORD noParts = joined;
    std::memset(noParts.parts, 0, sizeof noParts.parts);
    EXPECT_EQ(store().MarkMessage(&noParts, 1), 5);
    EXPECT_EQ(store().MarkMessage(nullptr, 1), 1);
}

TEST_F(SmsOnCard, ALongSendStopsAtTheFirstFailedPart)
{
    control("outbox clear");
    settings.setReferenceCounter(41);
    // The second part of the first recipient is refused by the network.
    atPause = [this] {
        if (pauses == 1)
            control("fault error +CMGS= cms 331 times 1");
    };
    int sent = -1;
    EXPECT_EQ(send(longText(), {"10086", "10010"}, CardMemory, &sent), mec::SendRefused);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(pauses, 1) << "no pause after a failed part";
    const QJsonArray out = outbox();
    ASSERT_EQ(out.size(), 1) << "neither the third part nor the second recipient";
    EXPECT_EQ(out[0].toObject()["to"].toString(), "10086");
    EXPECT_EQ(out[0].toObject()["partSequence"].toInt(), 1);
    EXPECT_EQ(out[0].toObject()["partTotal"].toInt(), 3);
    EXPECT_EQ(out[0].toObject()["partReference"].toInt(), 42);
    EXPECT_EQ(settings.referenceCounter(), 42u) << "the counter moves on after the recipient";
}

TEST_F(SmsOnCard, ACardPulledOutDuringALongSendStopsItAndLosesNothingStored)
{
    ASSERT_EQ(store().StoreMessage(draft(Pc, longText())), 0);
    control("outbox clear");
    atPause = [this] {
        if (pauses == 1)
            control("unplug");
    };
    int sent = -1;
    EXPECT_EQ(send(longText(), {"10086", "10010"}, Sim, &sent), mec::NoCard);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(pauses, 1);

    // Nothing kept is touched: the PC's draft is whole; the card knows the
    // one part that went out.
    ASSERT_EQ(store().LoadStorage(Pc), 0);
    ASSERT_EQ(store().List(Pc).size(), 1u);
    EXPECT_EQ(std::string(store().List(Pc)[0].text), longText());
    ASSERT_EQ(control("plug"), "OK");
    EXPECT_EQ(outbox().size(), 1);
}

TEST_F(SmsOnCard, ALongSendReachesEveryRecipient)
{
    control("outbox clear");
    int sent = 0;
    const std::string text = longText();
    ASSERT_EQ(send(text, {"10086", "10010", "+8613800000000"}, CardMemory, &sent), 0);
    EXPECT_EQ(sent, 9);
    EXPECT_EQ(pauses, 6) << "between parts, not after the last";
    const QJsonArray out = outbox();
    ASSERT_EQ(out.size(), 9);
    const char* recipients[] = {"10086", "10010", "+8613800000000"};
    for (int r = 0; r < 3; ++r) {
        QString joined;
        for (int part = 0; part < 3; ++part) {
            const QJsonObject m = out[r * 3 + part].toObject();
            EXPECT_EQ(m["to"].toString(), recipients[r]);
            EXPECT_EQ(m["partSequence"].toInt(), part + 1);
            EXPECT_EQ(m["partTotal"].toInt(), 3);
            // One reference for a recipient's parts, a new one for the next.
            EXPECT_EQ(m["partReference"].toInt(), r + 1);
            joined += m["text"].toString();
        }
        EXPECT_EQ(joined.toStdString(), text);
    }
    EXPECT_EQ(settings.referenceCounter(), 3u) << "moved on after each recipient";

    ASSERT_EQ(send("\xE4\xBD\xA0\xE5\xA5\xBD", {"10086"}, CardMemory, &sent), 0);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(outbox().last().toObject()["text"].toString(), QString::fromUtf8("你好"));
}

TEST_F(SmsOnCard, AStopBetweenTwoPartsSendsNoMoreAndTheCounterMovesOn)
{
    control("outbox clear");
    SmsPartSender sender(store());
    std::optional<std::pair<std::uint16_t, int>> result;
    sender.start(longText(), "10086", CardMemory, [&](std::uint16_t code, int parts) { result.emplace(code, parts); });
    ASSERT_TRUE(pumpEventsUntil([&] { return sender.pausing(); }));
    sender.stop();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, SmsPartSender::Stopped);
    EXPECT_EQ(result->second, 1);
    EXPECT_FALSE(sender.pausing());
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_EQ(settings.referenceCounter(), 1u);
}

// The sender goes (its editor closed) while the card sends: the card
// finishes the part it has, nobody is told.
TEST_F(SmsOnCard, AnAnswerForASenderThatWentIsDropped)
{
    control("outbox clear");
    control("fault slow 500");
    const auto commandLines = [this] {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()["commandLines"]
            .toDouble();
    };
    const double before = commandLines();
    bool told = false;
    {
        SmsPartSender sender(store());
        sender.start("x", "10086", CardMemory, [&](std::uint16_t, int) { told = true; });
        ASSERT_TRUE(pumpEventsUntil([&] { return commandLines() > before; })) << "the card has the part";
    }
    ASSERT_TRUE(pumpEventsUntil([&] { return outbox().size() == 1; }));
    control("fault slow 0");
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(told);
}

TEST_F(SmsOnCard, ANewMessageIsListedAndAnnouncedJoined)
{
    ASSERT_EQ(control("sms +8613900001111 Hello there").rfind("OK stored", 0), 0u);
    std::vector<CaughtMessage> news;
    ASSERT_TRUE(waitFor([&] {
        for (const CaughtMessage& m : take(wm::WM_SMS_NEW))
            news.push_back(m);
        return !news.empty();
    }));
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].text, "+8613900001111|Hello there|");
    EXPECT_NE(news[0].wParam, 0) << "the copy travels in wParam";

    const std::string text = longText();
    ASSERT_EQ(control("sms 10086 " + text).rfind("OK stored", 0), 0u);
    news.clear();
    ASSERT_TRUE(waitFor([&] {
        for (const CaughtMessage& m : take(wm::WM_SMS_NEW))
            news.push_back(m);
        return news.size() >= 3;
    }));
    ASSERT_EQ(news.size(), 3u);
    // Each part is announced as the entry it joined; the last one whole.
    const std::string& last = news.back().text;
    EXPECT_EQ(last.substr(0, 6 + text.size() + 1), "10086|" + text + "|");
    EXPECT_EQ(std::count(last.begin(), last.end(), ','), 2);

    SMS_RECORD arrived{};
    SMS_RECORD hello{};
    std::uint8_t storage = 0;
    for (std::uint8_t s : {Sim, CardMemory, Pc})
        for (const SMS_RECORD& r : store().List(s))
            if (std::string(r.number) == "10086") {
                arrived = r;
                storage = s;
            }
    EXPECT_EQ(usedParts(arrived), 3);
    EXPECT_EQ(arrived.status, StatusUnread);
    for (const SMS_RECORD& r : store().List(storage))
        if (std::string(r.number) == "+8613900001111")
            hello = r;
    EXPECT_STREQ(hello.text, "Hello there");
    EXPECT_EQ(store().FolderCount(smsfolder::Inbox, storage), 4);
}

TEST_F(SmsOnCard, AnArrivalAtAnEmptyPlaceIsNotAnnounced)
{
    take(wm::WM_SMS_NEW);
    store().MessageArrived(CardMemory, 99);
    EXPECT_TRUE(take(wm::WM_SMS_NEW).empty());
    EXPECT_TRUE(store().List(CardMemory).empty());
}

TEST_F(SmsOnCard, ReportsAndFlashMessagesReachTheMainWindow)
{
    MecSmsConfig config{};
    config.validity = '1';
    config.report = 1;
    MEC_SetSmsConfig(config);
    control("outbox clear");
    int sent = 0;
    ASSERT_EQ(send("x", {"+8613800000000"}, Sim, &sent), 0);
    const int reference = outbox().last().toObject()["reference"].toInt();
    ASSERT_EQ(control("report " + std::to_string(reference)).rfind("OK", 0), 0u);
    ASSERT_EQ(control("flash 10086 Balance low"), "OK +CMT");
    window.probe = [](WindowMessage& m) {
        if (const auto* report = m.block<DeliveryReportBlock>())
            return std::to_string(report->result) + " " + blockText(report->number);
        if (const auto* flash = m.block<FlashMessageBlock>())
            return blockText(flash->number) + " " + blockText(flash->text);
        return std::string();
    };
    std::vector<CaughtMessage> got;
    ASSERT_TRUE(waitFor([&] {
        for (const CaughtMessage& m : window.deliver())
            if (m.message == wm::WM_SMS_REPORT || m.message == wm::WM_SMS_CLASS0)
                got.push_back(m);
        window.caught.clear();
        return got.size() >= 2;
    }));
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.message < b.message; });
    EXPECT_EQ(got[0].message, wm::WM_SMS_REPORT);
    EXPECT_EQ(got[0].text, "0 +8613800000000");
    EXPECT_EQ(got[1].message, wm::WM_SMS_CLASS0);
    EXPECT_EQ(got[1].text, "10086 Balance low");
}

TEST_F(SmsOnCard, ThePcMessagesAreListedFromTheStart)
{
    ASSERT_EQ(smsStoreMessage(draft(Pc, "kept on the PC")), 0);
    RegisterAppWindow(&window, 1);
    ASSERT_EQ(ShutdownBusinessLayer(), 0);
    EXPECT_EQ(smsFolderCount(smsfolder::Draft, Pc), 0);
    EXPECT_EQ(smsLoadStorage(Pc), bl::RootNotCreated);

    StartupBusinessLayer(0, 400, 0);
    ASSERT_NE(businessRoot(), nullptr);
    EXPECT_EQ(smsFolderCount(smsfolder::Draft, Pc), 1);
    SMS_RECORD r{};
    r.storage = Pc;
    r.folder = smsfolder::Draft;
    ASSERT_EQ(smsFirstMessage(&r), 0);
    EXPECT_STREQ(r.text, "kept on the PC");
    EXPECT_EQ(smsNextMessage(&r), 13);
}

} // namespace
