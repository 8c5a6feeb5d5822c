// The message operations on the virtual card: its SIM and memory over the
// pty, the PC storage in the run folder's database, and what arrives.

#include "PackedField.h"
#include "LibraryFixture.h"

#include <QJsonDocument>

#include <cstring>

namespace {

// Concatenates piece the given number of times. The result is empty when times is zero or less.
std::string repeated(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Each test starts with zeroed message settings, a brought-up card and an initialised message set.
class Messages : public LibraryTest {
protected:
    void SetUp() override
    {
        // The library keeps its message settings across start-ups.
        MEC_SetSmsConfig(MecSmsConfig{});
        // The library starts only after the settings are zeroed. bringUp then unlocks the SIM and
        // turns reporting on. MEC_InitSmsSet must return Ok before any message call, and a fatal
        // failure here stops the test body from running.
        LibraryTest::SetUp();
        bringUp();
        ASSERT_EQ(MEC_InitSmsSet(), mec::Ok);
    }

    static std::vector<MEC_SMS_RECORD> load(std::uint8_t storage) { return loadMessages(storage); }

    // The length comes from mecSmsTextBytes rather than textLength. In the case of 153 two-byte Δ
    // letters, the UTF-8 text is 306 bytes, which a length byte of at most 255 cannot hold.
    static std::string text(const MEC_SMS_RECORD& r)
    {
        return std::string(reinterpret_cast<const char*>(r.text), mecSmsTextBytes(r));
    }

    // Statuses up to StatusUnread count as received, so the number goes into originator; any other
    // status puts it into destination. The body is clipped to the text field, and the length byte
    // is capped at 255.
    static MEC_SMS_RECORD record(std::uint8_t storage, std::uint8_t status, const char* number, std::string_view body,
                                 std::uint8_t coding)
    {
        MEC_SMS_RECORD r{};
        r.recordSize = sizeof r;
        r.storage = storage;
        r.status = status;
        r.coding = coding;
        std::strncpy(status <= mecsms::StatusUnread ? r.originator : r.destination, number, 39);
        std::memcpy(r.text, body.data(), std::min(body.size(), sizeof r.text));
        r.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(body.size(), 255));
        return r;
    }

    // The card's reply may carry text before the JSON. The array is therefore parsed from the
    // first '[' onward.
    QJsonArray outbox()
    {
        const std::string reply = control("outbox");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('[')))).array();
    }

    // The arrivals are copied while the log's lock is held, so the caller can inspect the copy
    // while callbacks go on appending.
    std::vector<std::pair<int, int>> arrivals()
    {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return log.arrivals;
    }
};

// The shipped scenario has three SIM messages. Card memory holds four: three parts of one long
// message and one unsent message.
TEST_F(Messages, LoadsTheSimAndTheCardMemoryAndKeepsUnreadUnread)
{
    const auto sim = load(mecsms::Sim);
    ASSERT_EQ(sim.size(), 3u);
    EXPECT_EQ(sim[0].status, mecsms::StatusUnread);
    EXPECT_STREQ(sim[0].originator, "+8613912345678");
    EXPECT_EQ(text(sim[0]), "Morning! The train leaves at 9:40 from platform 3. See you there.");
    EXPECT_EQ(sim[0].receivedTime[0], 2024);
    EXPECT_EQ(sim[1].coding, mecsms::CodingUcs2);
    EXPECT_EQ(text(sim[1]).substr(0, 15), "尊敬的客户");
    EXPECT_EQ(sim[2].status, mecsms::StatusSent);
    EXPECT_STREQ(sim[2].destination, "+8613912345678");

    // Listing marked the message read in the card; the program has not
    // read it yet.
    EXPECT_EQ(load(mecsms::Sim)[0].status, mecsms::StatusUnread);

    const auto card = load(mecsms::CardMemory);
    ASSERT_EQ(card.size(), 4u);
    std::string joined;
    // All three parts share the first part's reference and come in sequence order. Joining their
    // texts gives the start of the long message.
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(valueOf(card[part].longMessage), 1u);
        EXPECT_EQ(card[part].totalParts, 3);
        EXPECT_EQ(card[part].partNumber, part + 1);
        EXPECT_EQ(card[part].reference, card[0].reference);
        joined += text(card[part]);
    }
    EXPECT_EQ(joined.substr(0, 27), "Hi Li, here are the notes f");
    EXPECT_EQ(card[3].status, mecsms::StatusUnsent);

    MEC_SMS_RECORD past{};
    past.storage = mecsms::CardMemory;
    EXPECT_EQ(MEC_GetFirstMessage(0, &past), mec::Ok);
    // Storage number 7 is refused before anything is loaded.
    EXPECT_EQ(MEC_LoadMessages(7), mec::BadArgument);
}

// Each case saves part 2 of 2 with reference 42 and reads it back by the index the save wrote. For
// 7-bit text, the card storages receive GSM codes while the PC storage receives UTF-8. Both read
// back as the same UTF-8.
TEST_F(Messages, SavedMessagesReadBackInEveryStorage)
{
    const std::string gsmCodes("\x00" "b\x1b\x65", 4);  // "@b€" as the program hands 7-bit text to the card
    struct Case {
        std::uint8_t storage;
        std::uint8_t status;
        std::string body;
        std::uint8_t coding;
        std::string expected;
    } cases[] = {
        {mecsms::Sim, mecsms::StatusUnsent, gsmCodes, mecsms::CodingGsm7, "@b€"},
        {mecsms::CardMemory, mecsms::StatusRead, gsmCodes, mecsms::CodingGsm7, "@b€"},
        {mecsms::Sim, mecsms::StatusSent, "你好", mecsms::CodingUcs2, "你好"},
        {mecsms::Pc, mecsms::StatusUnsent, "@b€", mecsms::CodingGsm7, "@b€"},
        {mecsms::Pc, mecsms::StatusUnread, "你好", mecsms::CodingUcs2, "你好"},
        // 153 letters of two bytes each: more UTF-8 than the length byte says.
        {mecsms::Pc, mecsms::StatusUnsent, repeated("Δ", 153), mecsms::CodingGsm7, repeated("Δ", 153)},
    };
    for (const Case& c : cases) {
        MEC_SMS_RECORD r = record(c.storage, c.status, "+8613800000000", c.body, c.coding);
        r.longMessage = 1;
        r.reference = 42;
        r.totalParts = 2;
        r.partNumber = 2;
        ASSERT_EQ(MEC_SaveMessage(&r), mec::Ok) << int(c.storage);
        // MEC_SaveMessage writes the new index into r, and that index must be nonzero.
        ASSERT_NE(r.index, 0);

        MEC_SMS_RECORD back{};
        back.storage = c.storage;
        ASSERT_EQ(MEC_GetMessage(r.index, &back), mec::Ok);
        EXPECT_EQ(text(back), c.expected) << int(c.storage);
        EXPECT_EQ(back.status, c.status) << int(c.storage);
        EXPECT_EQ(back.index, r.index);
        EXPECT_EQ(back.reference, 42);
        EXPECT_EQ(back.partNumber, 2);
        // The number comes back in the field its status chooses, the same one record() filled.
        EXPECT_STREQ(c.status <= mecsms::StatusUnread ? back.originator : back.destination, "+8613800000000");
    }
    // A record whose recordSize is 0 is refused before anything is saved.
    MEC_SMS_RECORD unsized = record(mecsms::Sim, mecsms::StatusUnsent, "10086", "a", mecsms::CodingGsm7);
    unsized.recordSize = 0;
    EXPECT_EQ(MEC_SaveMessage(&unsized), mec::BadArgument);
}

// In each storage, one saved unread message is marked read, then unread, and finally deleted.
TEST_F(Messages, DeleteAndReadStateInEveryStorage)
{
    for (const std::uint8_t storage : {mecsms::Sim, mecsms::CardMemory, mecsms::Pc}) {
        MEC_SMS_RECORD r = record(storage, mecsms::StatusUnread, "10010", "hi", mecsms::CodingGsm7);
        if (storage == mecsms::Pc)
            std::memcpy(r.text, "hi", 2);
        ASSERT_EQ(MEC_SaveMessage(&r), mec::Ok);

        // Status 1 gives read, as checked next; status 0 at the later call gives unread.
        ASSERT_EQ(MEC_SetMessageStatus(r.index, 1, storage), mec::Ok);
        MEC_SMS_RECORD back{};
        back.storage = storage;
        ASSERT_EQ(MEC_GetMessage(r.index, &back), mec::Ok);
        EXPECT_EQ(back.status, mecsms::StatusRead) << int(storage);

        // The card has no unread command: the library keeps it in mind,
        // also across the reading that the next load does.
        ASSERT_EQ(MEC_SetMessageStatus(r.index, 0, storage), mec::Ok);
        // The message is found by its index in a fresh load, and it must still be listed as
        // unread.
        bool found = false;
        for (const MEC_SMS_RECORD& listed : load(storage))
            if (listed.index == r.index) {
                found = true;
                EXPECT_EQ(listed.status, mecsms::StatusUnread) << int(storage);
            }
        EXPECT_TRUE(found);

        // After deletion, the same index gives NoRecord in every storage.
        ASSERT_EQ(MEC_DeleteMessage(r.index, storage), mec::Ok);
        back.storage = storage;
        EXPECT_EQ(MEC_GetMessage(r.index, &back), mec::NoRecord) << int(storage);
    }
}

// The settings are stored first. The card's outbox is then emptied, so only the submits below are
// counted.
TEST_F(Messages, SendingBuildsTheSubmitFromTheSettings)
{
    MecSmsConfig settings{};
    std::strcpy(settings.smsCenter, "+8613010112500");
    settings.validity = '2';
    settings.report = 1;
    ASSERT_EQ(MEC_SetSmsConfig(settings), mec::Ok);
    control("outbox clear");

    // Two parts of one long message with reference 9 are sent separately. The card's outbox keeps,
    // for each submit, the recipient, centre, report flag, text and concatenation fields it
    // received.
    for (int part = 1; part <= 2; ++part) {
        MEC_SMS_RECORD r = record(mecsms::Sim, mecsms::StatusUnsent, "+8613800000000", part == 1 ? "Hello " : "world",
                                  mecsms::CodingGsm7);
        r.longMessage = 1;
        r.reference = 9;
        r.totalParts = 2;
        r.partNumber = static_cast<std::uint8_t>(part);
        ASSERT_EQ(MEC_SendMessage(&r), mec::Ok);
    }
    const QJsonArray sent = outbox();
    ASSERT_EQ(sent.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = sent[i].toObject();
        EXPECT_EQ(m["to"].toString(), "+8613800000000");
        EXPECT_EQ(m["serviceCentre"].toString(), "+8613010112500");
        EXPECT_TRUE(m["reportRequested"].toBool());
        EXPECT_EQ(m["text"].toString(), i == 0 ? "Hello " : "world");
        EXPECT_EQ(m["partReference"].toInt(), 9);
        EXPECT_EQ(m["partTotal"].toInt(), 2);
        EXPECT_EQ(m["partSequence"].toInt(), i + 1);
    }

    // A number that could smuggle a command in never reaches the card.
    MEC_SMS_RECORD bad = record(mecsms::Sim, mecsms::StatusUnsent, "1\";+CFUN=0", "x", mecsms::CodingGsm7);
    EXPECT_EQ(MEC_SendMessage(&bad), mec::BadArgument);
    // The refused number sent nothing: the outbox still holds only the two parts.
    EXPECT_EQ(outbox().size(), 2);

    // The card is made to answer +CMGS with a CMS error. The library reports that as SendRefused.
    control("fault error +CMGS= cms 331 times 1");
    MEC_SMS_RECORD refused = record(mecsms::Sim, mecsms::StatusUnsent, "10086", "x", mecsms::CodingGsm7);
    EXPECT_EQ(MEC_SendMessage(&refused), mec::SendRefused);
}

// The scenario's centre reads back first; then a new centre is written and read again. An empty
// value, a bare plus, a number carrying a command, 23 characters and a null pointer are each
// refused.
TEST_F(Messages, ServiceCentreReadsAndSetsOnlyNumbers)
{
    char centre[mecsms::CenterSize];
    ASSERT_EQ(MEC_GetSmsCenter(centre), mec::Ok);
    EXPECT_STREQ(centre, "+8613010112500");
    ASSERT_EQ(MEC_SetSmsCenter("+8613800100500"), mec::Ok);
    ASSERT_EQ(MEC_GetSmsCenter(centre), mec::Ok);
    EXPECT_STREQ(centre, "+8613800100500");
    for (const char* bad : {"", "+", "138;+CFUN=0", "12345678901234567890123"})
        EXPECT_EQ(MEC_SetSmsCenter(bad), mec::BadArgument) << bad;
    EXPECT_EQ(MEC_SetSmsCenter(nullptr), mec::BadArgument);
}

TEST_F(Messages, ArrivalsReachTheirCallbacks)
{
    // rfind with position 0 checks that the reply begins with "OK stored".
    ASSERT_EQ(control("sms +8613912345678 Hello there").rfind("OK stored", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return !arrivals().empty(); }));
    const auto [storage, index] = arrivals().front();
    MEC_SMS_RECORD r{};
    r.storage = static_cast<std::uint8_t>(storage);
    ASSERT_EQ(MEC_GetMessage(static_cast<std::uint16_t>(index), &r), mec::Ok);
    EXPECT_EQ(text(r), "Hello there");
    // Reading it to see what came did not make it read for the program.
    EXPECT_EQ(r.status, mecsms::StatusUnread);

    // A flash message goes to the flash callback with its number and text.
    ASSERT_EQ(control("flash 10086 Balance low"), "OK +CMT");
    ASSERT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return !log.flashes.empty();
    }));
    {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        EXPECT_EQ(log.flashes.front(), std::make_pair(std::string("10086"), std::string("Balance low")));
    }

    // Report 1 asks for a delivery report. The reference of the last submit in the outbox is then
    // used to have the card send a report for it. The callback gets result 0, the recipient, and a
    // time string of 19 characters.
    MecSmsConfig settings{};
    settings.validity = '1';
    settings.report = 1;
    MEC_SetSmsConfig(settings);
    MEC_SMS_RECORD out = record(mecsms::Sim, mecsms::StatusUnsent, "+8613800000000", "x", mecsms::CodingGsm7);
    ASSERT_EQ(MEC_SendMessage(&out), mec::Ok);
    const int reference = outbox().last().toObject()["reference"].toInt();
    ASSERT_EQ(control("report " + std::to_string(reference)).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return !log.reports.empty();
    }));
    // The lock is held to the end of the test while the report fields are checked.
    auto& log = CallbackLog::instance();
    std::lock_guard guard(log.lock);
    EXPECT_EQ(log.reports.front().result, 0);
    EXPECT_EQ(log.reports.front().number, "+8613800000000");
    EXPECT_EQ(log.reports.front().time.size(), 19u);
}

// Save location 2 must read back as 2; the starting value 9 only shows whether the call wrote
// anything. The card stores the arrival in SM, yet the callback names the Pc storage and the SIM
// count stays the same, so the library moved the message. On the PC it stays unread.
TEST_F(Messages, WithSaveLocationPcArrivalsMoveToThePc)
{
    ASSERT_EQ(MEC_SetSmsSaveLocation(2), mec::Ok);
    std::uint32_t location = 9;
    ASSERT_EQ(MEC_GetSmsSaveLocation(&location), mec::Ok);
    EXPECT_EQ(location, 2u);
    const std::size_t onSim = load(mecsms::Sim).size();

    ASSERT_EQ(control("sms 10010 Moved").rfind("OK stored SM", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return !arrivals().empty(); }));
    EXPECT_EQ(arrivals().front().first, mecsms::Pc);
    MEC_SMS_RECORD r{};
    r.storage = mecsms::Pc;
    ASSERT_EQ(MEC_GetMessage(static_cast<std::uint16_t>(arrivals().front().second), &r), mec::Ok);
    EXPECT_EQ(text(r), "Moved");
    EXPECT_EQ(r.status, mecsms::StatusUnread);
    EXPECT_EQ(load(mecsms::Sim).size(), onSim);
}

// After unplugging, waitFor polls until a SIM load returns NoCard. Sending then fails with NoCard
// as well, while the PC storage still saves, loads and deletes. A second delete gives NoRecord.
TEST_F(Messages, APulledCardFailsTheOperationsButNotThePc)
{
    ASSERT_EQ(control("unplug").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return MEC_LoadMessages(mecsms::Sim) == mec::NoCard; }));
    MEC_SMS_RECORD r = record(mecsms::Sim, mecsms::StatusUnsent, "10086", "x", mecsms::CodingGsm7);
    EXPECT_EQ(MEC_SendMessage(&r), mec::NoCard);
    r.storage = mecsms::Pc;
    EXPECT_EQ(MEC_SaveMessage(&r), mec::Ok);
    EXPECT_EQ(MEC_LoadMessages(mecsms::Pc), mec::Ok);
    EXPECT_EQ(MEC_DeleteMessage(r.index, mecsms::Pc), mec::Ok);
    EXPECT_EQ(MEC_DeleteMessage(r.index, mecsms::Pc), mec::NoRecord);
}

}  // namespace

namespace {

// A scenario in which the card files class-0 (flash) messages in its memory.
class FlashFilingCard : public Messages {
protected:
    QJsonObject scenarioChanges() const override
    {
        return {{"quirks", QJsonObject{{"filesFlashMessages", true}}}};
    }
};

// The flash callback fires and no arrival is reported. The card memory count is waited for,
// because it must drop back to its earlier value, perhaps only after the callback.
TEST_F(FlashFilingCard, AFiledClassZeroMessageIsShownNotKept)
{
    const std::size_t before = load(mecsms::CardMemory).size();
    ASSERT_EQ(control("flash 10086 Balance low").rfind("OK stored ME", 0), 0u);
    ASSERT_TRUE(waitFor([] {
        auto& log = CallbackLog::instance();
        std::lock_guard guard(log.lock);
        return !log.flashes.empty();
    }));
    EXPECT_TRUE(arrivals().empty());
    EXPECT_TRUE(waitFor([&] { return load(mecsms::CardMemory).size() == before; }));
}

}  // namespace
