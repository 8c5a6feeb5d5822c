// Short messages in PDU mode over the pty: the preloaded messages decode to
// the scenario's texts, reading marks them read, writing and sending go
// through the "> " prompt with every way a client can get it wrong.

#include "CardTestSupport.h"

#include "device/pdu/Pdu.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

// One +CMGL entry: the index and status from the header line, and the PDU on the following line
// decoded.
struct Listed {
    int index = 0;
    int stat = 0;
    pdu::Sms sms;
};

// A hex PDU and its TPDU length, which is the number given to +CMGS and +CMGW.
struct Submit {
    std::string hex;
    std::size_t length = 0;
};

// Builds an SMS-SUBMIT to the given address with the given text, optionally asking for a status
// report, and encodes it.
Submit submit(const std::string& to, const std::string& text, bool report = false)
{
    pdu::Sms sms;
    sms.type = pdu::MessageType::Submit;
    sms.address = pdu::Address::fromText(to);
    sms.statusReport = report;
    sms.setText(text);
    const pdu::Encoded encoded = pdu::encode(sms);
    return {encoded.hex(), encoded.tpduLength};
}

// Each test starts a card, turns on numeric +CMEE errors and enters the PIN, because the message
// commands answer errors until the SIM is unlocked.
class Messages : public CardTest {
protected:
    void SetUp() override
    {
        startCard();
        at("AT+CMEE=1");
        enterPin();
    }

    // Takes the answer as pairs of header and PDU lines, with "OK" last; the i + 1 < size bound
    // stops before the final line, so three messages give seven lines with pairs starting at 0, 2
    // and 4.
    std::vector<Listed> list(const std::string& command)
    {
        const Lines answer = at(command);
        std::vector<Listed> out;
        EXPECT_EQ(answer.back(), "OK") << command;
        for (std::size_t i = 0; i + 1 < answer.size(); i += 2) {
            Listed item;
            EXPECT_EQ(std::sscanf(answer[i].c_str(), "+CMGL: %d,%d", &item.index, &item.stat), 2) << answer[i];
            const pdu::Decoded decoded = pdu::decodeHex(answer[i + 1]);
            EXPECT_TRUE(decoded.ok()) << answer[i + 1];
            item.sms = decoded.sms;
            out.push_back(item);
        }
        return out;
    }

    // +CMGS/+CMGW: the command, the prompt, the PDU and its terminator.
    std::string typed(const std::string& command, const std::string& text, char end = '\x1a')
    {
        // Anything other than the exact "\r\n> " prompt returns a "no prompt:" text, so the
        // caller's comparison fails and shows what came instead.
        const std::string prompt = port.command(command);
        if (prompt != "\r\n> ")
            return "no prompt: " + prompt;
        // Ctrl-Z submits the typed PDU, and the cases below use Esc to cancel it.
        port.send(text + end);
        return port.readUntil(hasFinalResult);
    }

    QJsonArray outbox()
    {
        const std::string reply = control("outbox");
        EXPECT_TRUE(reply.starts_with("OK ")) << reply;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).array();
    }
};

TEST_F(Messages, PreloadedMessagesDecodeToTheScenarioTexts)
{
    // Status 4 lists every message; 0 is unread, 1 read, 2 stored unsent and 3 stored sent.
    const auto sim = list("AT+CMGL=4");
    ASSERT_EQ(sim.size(), 3u);
    EXPECT_EQ(sim[0].stat, 0);
    EXPECT_EQ(sim[0].sms.address.text(), "+8613912345678");
    EXPECT_EQ(sim[0].sms.text(), "Morning! The train leaves at 9:40 from platform 3. See you there.");
    EXPECT_EQ(sim[0].sms.serviceCentre.text(), "+8613010112500");
    EXPECT_EQ((sim[0].sms.serviceCentreTime), (pdu::Timestamp{2024, 5, 2, 8, 15, 42, 32}));
    EXPECT_EQ(sim[1].stat, 1);
    EXPECT_EQ(sim[1].sms.coding.alphabet, pdu::Alphabet::Ucs2);
    EXPECT_EQ(sim[1].sms.text(), "尊敬的客户，您本月已使用国内流量1.2GB，剩余3.8GB。【中国联通】");
    EXPECT_EQ(sim[2].stat, 3);
    EXPECT_EQ(sim[2].sms.type, pdu::MessageType::Submit);
    EXPECT_EQ(sim[2].sms.address.text(), "+8613912345678");

    // Listing reads: the unread one is now read.
    EXPECT_TRUE(list("AT+CMGL=0").empty());
    // The two read messages are the one just marked read and the one that was read before; the
    // sent message appears in neither list.
    EXPECT_EQ(list("AT+CMGL=1").size(), 2u);

    // Only the first storage changes to ME, which holds 4 of 100, while the second and third stay
    // SM with 3 of 30.
    ASSERT_EQ(at("AT+CPMS=\"ME\""), Lines({"+CPMS: 4,100,3,30,3,30", "OK"}));
    const auto me = list("AT+CMGL=4");
    ASSERT_EQ(me.size(), 4u);
    std::map<int, std::string> parts;
    // The first three ME entries are parts of one linked message with a shared reference, stored
    // by sequence number so the text joins in the right order.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(me[i].sms.userData.concatenation) << i;
        const auto& concat = *me[i].sms.userData.concatenation;
        EXPECT_EQ(concat.total, 3);
        EXPECT_EQ(concat.reference, me[0].sms.userData.concatenation->reference);
        parts[concat.sequence] = me[i].sms.text();
    }
    const std::string whole = parts[1] + parts[2] + parts[3];
    EXPECT_TRUE(whole.starts_with("Hi Li, here are the notes from today's meeting."));
    EXPECT_TRUE(whole.ends_with("Call me if anything is unclear. Regards, Wang"));
    // A 7-bit part loses a 6-octet header, 48 bits or 7 septets, out of 160, which leaves 153
    // characters.
    EXPECT_EQ(parts[1].size(), 153u);
    EXPECT_EQ(me[3].stat, 2);
    EXPECT_EQ(me[3].sms.text(), "Draft: remember to bring the USB modem and the spare SIM.");
}

TEST_F(Messages, ReadingMarksReadAndDeleteFlagsClearByStatus)
{
    const Lines first = at("AT+CMGR=1");
    ASSERT_EQ(first.size(), 3u);
    // Status 0 turns into 1 after the first read; 77 is the TPDU length.
    EXPECT_EQ(first[0], "+CMGR: 0,,77");
    EXPECT_EQ(at("AT+CMGR=1")[0], "+CMGR: 1,,77");
    // SIM indexes run from 1 to 30, so 31 and 0 are invalid indexes, error 321.
    EXPECT_EQ(at("AT+CMGR=31"), Lines{"+CMS ERROR: 321"});
    EXPECT_EQ(at("AT+CMGR=0"), Lines{"+CMS ERROR: 321"});
    EXPECT_EQ(at("AT+CMGD=31"), Lines{"+CMS ERROR: 321"});

    EXPECT_EQ(at("AT+CMGD=2"), Lines{"OK"});
    EXPECT_EQ(at("AT+CMGR=2"), Lines{"+CMS ERROR: 321"});
    EXPECT_EQ(at("AT+CMGD=2"), Lines{"OK"});  // an empty slot: nothing to do
    // The test form lists the indexes that are used, now 1 and 3.
    EXPECT_EQ(at("AT+CMGD=?"), Lines({"+CMGD: (1,3),(0-4)", "OK"}));
    // Flag 1 removes read messages, index 1, and keeps the sent one at 3.
    EXPECT_EQ(at("AT+CMGD=0,1"), Lines{"OK"});  // every read message
    EXPECT_EQ(at("AT+CMGD=?"), Lines({"+CMGD: (3),(0-4)", "OK"}));
    EXPECT_EQ(at("AT+CMGD=0,2"), Lines{"OK"});  // and the sent ones
    // All three storages are SM again and now empty.
    EXPECT_EQ(at("AT+CPMS?"), Lines({"+CPMS: \"SM\",0,30,\"SM\",0,30,\"SM\",0,30", "OK"}));

    ASSERT_EQ(at("AT+CPMS=\"ME\"")[0], "+CPMS: 4,100,0,30,0,30");
    // Flag 3 removes read, sent and unsent messages, so the draft at 4 goes and the unread parts
    // at 1 to 3 stay.
    EXPECT_EQ(at("AT+CMGD=1,3"), Lines{"OK"});  // unread ones stay
    EXPECT_EQ(at("AT+CMGD=?"), Lines({"+CMGD: (1,2,3),(0-4)", "OK"}));
    EXPECT_EQ(at("AT+CMGD=1,4"), Lines{"OK"});
    EXPECT_EQ(at("AT+CMGD=?"), Lines({"+CMGD: (),(0-4)", "OK"}));
}

TEST_F(Messages, WrittenMessageReadsBackAndCanBeSentFromStorage)
{
    const Submit draft = submit("+491701234567", "Stored for later");
    // SIM slots 1 to 3 are taken, so the write lands in 4 with the default status 2.
    EXPECT_EQ(lines(typed("AT+CMGW=" + std::to_string(draft.length), draft.hex)), Lines({"+CMGW: 4", "OK"}));
    EXPECT_EQ(at("AT+CMGR=4"), Lines({"+CMGR: 2,," + std::to_string(draft.length), draft.hex, "OK"}));
    EXPECT_EQ(lines(typed("AT+CMGW=" + std::to_string(draft.length) + ",3", draft.hex)), Lines({"+CMGW: 5", "OK"}));
    EXPECT_EQ(at("AT+CMGR=5")[0], "+CMGR: 3,," + std::to_string(draft.length));

    // Sending from storage gets reference 0 and marks the stored copy as sent, status 3.
    EXPECT_EQ(at("AT+CMSS=4"), Lines({"+CMSS: 0", "OK"}));
    EXPECT_EQ(at("AT+CMGR=4")[0], "+CMGR: 3,," + std::to_string(draft.length));
    // The given address replaces the stored one, as the second outbox entry shows.
    EXPECT_EQ(at("AT+CMSS=4,\"+8613800000000\""), Lines({"+CMSS: 1", "OK"}));
    EXPECT_EQ(at("AT+CMSS=1"), Lines{"+CMS ERROR: 302"});  // a received message
    // Slot 29 is within range but empty.
    EXPECT_EQ(at("AT+CMSS=29"), Lines{"+CMS ERROR: 321"});
    const QJsonArray sent = outbox();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["to"].toString(), "+491701234567");
    EXPECT_EQ(sent[0].toObject()["text"].toString(), "Stored for later");
    EXPECT_EQ(sent[0].toObject()["serviceCentre"].toString(), "+8613010112500");
    EXPECT_EQ(sent[1].toObject()["to"].toString(), "+8613800000000");
}

TEST_F(Messages, SentMessagesLandInTheOutbox)
{
    const Submit hello = submit("+8613912345678", "Hello, 世界", true);
    EXPECT_EQ(lines(typed("AT+CMGS=" + std::to_string(hello.length), hello.hex)), Lines({"+CMGS: 0", "OK"}));
    const Submit second = submit("10086", "CXLL");
    EXPECT_EQ(lines(typed("AT+CMGS=" + std::to_string(second.length), second.hex)), Lines({"+CMGS: 1", "OK"}));
    const QJsonArray sent = outbox();
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject first = sent[0].toObject();
    EXPECT_EQ(first["reference"].toInt(), 0);
    EXPECT_EQ(first["to"].toString(), "+8613912345678");
    EXPECT_EQ(first["text"].toString(), QString::fromUtf8("Hello, 世界"));
    // The outbox keeps the typed PDU verbatim and records the status report request.
    EXPECT_TRUE(first["reportRequested"].toBool());
    EXPECT_EQ(first["pdu"].toString().toStdString(), hello.hex);
    EXPECT_EQ(sent[1].toObject()["to"].toString(), "10086");
    EXPECT_EQ(control("outbox clear"), "OK");
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(Messages, TheOutboxKeepsOneRoundOfReferences)
{
    // A client sending without end: the oldest messages go, each reference
    // (0..255, then round again) stays findable for a delivery report.
    const Submit message = submit("10086", "again");
    const std::string command = "AT+CMGS=" + std::to_string(message.length);
    // With 260 sends the references run 0 to 255 and then 0 to 3 again.
    constexpr int Sent = 260;
    for (int i = 0; i < Sent; ++i)
        ASSERT_EQ(lines(typed(command, message.hex)), Lines({"+CMGS: " + std::to_string(i % 256), "OK"})) << i;
    const QJsonArray kept = outbox();
    ASSERT_EQ(kept.size(), 256);
    // The 256 kept are the sends from i = 4 to i = 259, so the oldest has reference 4 and the
    // newest 3.
    EXPECT_EQ(kept.first().toObject()["reference"].toInt(), 4);
    EXPECT_EQ(kept.last().toObject()["reference"].toInt(), 3);
    EXPECT_EQ(control("report 200"), "OK not routed");
}

TEST_F(Messages, BadSubmissionsGetAnErrorNeverAStuckPrompt)
{
    const Submit ok = submit("+8613912345678", "fine");
    const std::string length = std::to_string(ok.length);
    const struct {
        const char* name;
        std::string command;
        std::string text;
        char end;
        Lines answer;
    } cases[] = {
        {"length one short", "AT+CMGS=" + std::to_string(ok.length - 1), ok.hex, '\x1a', {"+CMS ERROR: 304"}},
        {"length one long", "AT+CMGS=" + std::to_string(ok.length + 1), ok.hex, '\x1a', {"+CMS ERROR: 304"}},
        {"not hex", "AT+CMGS=" + length, "00ZZ" + ok.hex.substr(4), '\x1a', {"+CMS ERROR: 304"}},
        {"odd number of digits", "AT+CMGS=" + length, ok.hex + "0", '\x1a', {"+CMS ERROR: 304"}},
        {"nothing typed", "AT+CMGS=" + length, "", '\x1a', {"+CMS ERROR: 304"}},
        {"cancelled with Esc", "AT+CMGS=" + length, ok.hex, '\x1b', {"ERROR"}},
        {"write cancelled with Esc", "AT+CMGW=" + length, ok.hex, '\x1b', {"ERROR"}},
        {"far too long", "AT+CMGS=" + length, std::string(3000, '0'), '\x1a', {"+CMS ERROR: 304"}},
        {"binary bytes", "AT+CMGS=" + length, std::string("\xff\x80\x01", 3) + ok.hex, '\x1a', {"+CMS ERROR: 304"}},
    };
    // After each bad case a plain AT must get OK, which shows the prompt did not stay open.
    for (const auto& c : cases) {
        EXPECT_EQ(lines(typed(c.command, c.text, c.end)), c.answer) << c.name;
        EXPECT_EQ(at("AT"), Lines{"OK"}) << "after " << c.name;
    }
    // A deliver is no submit; a length beyond any TPDU is refused before
    // the prompt.
    pdu::Sms deliver;
    deliver.address = pdu::Address::fromText("+1234");
    deliver.setText("x");
    const pdu::Encoded d = pdu::encode(deliver);
    EXPECT_EQ(lines(typed("AT+CMGS=" + std::to_string(d.tpduLength), d.hex())), Lines{"+CMS ERROR: 304"});
    EXPECT_EQ(at("AT+CMGS=177"), Lines{"+CMS ERROR: 304"});
    EXPECT_EQ(at("AT+CMGS=0"), Lines{"+CMS ERROR: 304"});
    // Without a length the command is a syntax error, plain ERROR, not a +CMS error.
    EXPECT_EQ(at("AT+CMGS"), Lines{"ERROR"});
    EXPECT_TRUE(outbox().isEmpty());

    // Without a network nothing goes out; without a service centre neither.
    ASSERT_TRUE(control("network none").starts_with("OK"));
    // Error 331 means there is no network service.
    EXPECT_EQ(lines(typed("AT+CMGS=" + length, ok.hex)), Lines{"+CMS ERROR: 331"});
    ASSERT_TRUE(control("network home").starts_with("OK"));
    EXPECT_EQ(at("AT+CSCA=\"\""), Lines{"+CMS ERROR: 304"});
    EXPECT_EQ(at("AT+CSCA=\"+8613800100500\",145;+CSCA?"), Lines({"+CSCA: \"+8613800100500\",145", "OK"}));
    // A number given with type 145 and no "+" reads back with the "+".
    EXPECT_EQ(at("AT+CSCA=\"8613800100500\",145;+CSCA?"), Lines({"+CSCA: \"+8613800100500\",145", "OK"}));
    // No send has succeeded earlier in this test, so this one gets reference 0.
    EXPECT_EQ(lines(typed("AT+CMGS=" + length, ok.hex)), Lines({"+CMGS: 0", "OK"}));
    EXPECT_EQ(outbox()[0].toObject()["serviceCentre"].toString(), "+8613800100500");
    // The card's outbox is kept in order; the client disconnecting at the
    // prompt leaves the card ready for the next one.
    ASSERT_EQ(port.command("AT+CMGS=" + length), "\r\n> ");
    // Closing the port while the prompt is open must not leave the card waiting for the PDU.
    port.close();
    ASSERT_TRUE(port.open(card.ptyPath()));
    EXPECT_EQ(at("AT"), Lines{"OK"});
}

TEST_F(Messages, FullStorageRefusesToWrite)
{
    port.close();
    card.stop();
    // Restarts the card with an SM storage of 4, which is one more than the three preloaded
    // messages.
    startCard(scenarioWith([](QJsonObject& root) {
        QJsonObject messages = root["messages"].toObject();
        messages["storages"] = QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 4}},
                                          QJsonObject{{"name", "ME"}, {"capacity", 10}}};
        root["messages"] = messages;
    }));
    at("AT+CMEE=1");
    enterPin();
    const Submit m = submit("+8613912345678", "one more");
    EXPECT_EQ(lines(typed("AT+CMGW=" + std::to_string(m.length), m.hex)), Lines({"+CMGW: 4", "OK"}));
    // With SM full, the write is refused with 322 before any prompt.
    EXPECT_EQ(at("AT+CMGW=" + std::to_string(m.length)), Lines{"+CMS ERROR: 322"});
    // An incoming message injected through control is refused too.
    EXPECT_EQ(control("sms +8613900000000 no room").substr(0, 5), "ERROR");
}

}  // namespace
}  // namespace cardtest
