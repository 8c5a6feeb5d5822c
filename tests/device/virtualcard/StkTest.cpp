// The card's SIM toolkit on its pty: the scenario's application walked
// through +CUSATA, +CUSATP, +CUSATT, +CUSATE and +CUSATEND, a card without
// the toolkit commands, the lower-case hex some cards send, and the
// refusals of answers that do not fit what the card asked.

#include "CardTestSupport.h"

#include "device/at/ParseStk.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Pdu.h"
#include "device/stk/StkCommand.h"
#include "device/stk/StkText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

// Fixture that speaks the toolkit's AT commands. exchange and nextLine share urcs_ as a queue, so
// a proactive command that arrives in the same read as an answer is not lost.
class Stk : public CardTest {
protected:
    void start(const std::string& scenario = {})
    {
        startCard(scenario);
        ASSERT_EQ(at("AT+CMEE=1"), Lines{"OK"});
        enterPin();
    }

    // The "+CUSATE:" answer to a menu selection starts differently, so it stays in the answer and
    // is not queued.
    static bool isToolkitUrc(const std::string& line)
    {
        return line.rfind("+CUSATP", 0) == 0 || line == "+CUSATEND";
    }

    // A command whose answer is followed by a proactive command or the end
    // of the session (thenUrc): the two may come in one read, so what is
    // unsolicited is kept apart for nextLine.
    Lines exchange(const std::string& cmd, bool thenUrc)
    {
        port.send(cmd + "\r");
        // Reading stops only when the final result is there and, if thenUrc, a whole +CUSATP or
        // +CUSATEND line too; checking for "\r\n" after the tag keeps a half-read line out of
        // urcs_.
        const std::string text = port.readUntil([&](const std::string& s) {
            if (!hasFinalResult(s))
                return false;
            if (!thenUrc)
                return true;
            for (const char* tag : {"+CUSATP", "+CUSATEND"}) {
                const auto at = s.find(tag);
                if (at != std::string::npos && s.find("\r\n", at) != std::string::npos)
                    return true;
            }
            return false;
        });
        Lines answer;
        // Toolkit lines go to urcs_ in the order they came; everything else forms the answer.
        for (const std::string& l : lines(text)) {
            if (isToolkitUrc(l))
                urcs_.push_back(l);
            else
                answer.push_back(l);
        }
        return answer;
    }

    // The next unsolicited toolkit line.
    std::string nextLine()
    {
        // The port is read only when nothing is queued, until a whole line starting with "+CUSAT"
        // has come. Lines read here that are not toolkit lines are dropped.
        if (urcs_.empty()) {
            const std::string text = port.readUntil([](const std::string& s) {
                const auto at = s.find("+CUSAT");
                return at != std::string::npos && s.find("\r\n", at) != std::string::npos;
            });
            for (const std::string& l : lines(text))
                if (isToolkitUrc(l))
                    urcs_.push_back(l);
        }
        // An empty string means the read brought no toolkit line.
        if (urcs_.empty())
            return {};
        const std::string line = urcs_.front();
        urcs_.erase(urcs_.begin());
        return line;
    }

    // The next proactive command, decoded.
    stk::ProactiveCommand nextCommand()
    {
        const std::string line = nextLine();
        std::vector<std::uint8_t> bytes;
        // The checks are EXPECT and not ASSERT, so on a bad line the test goes on with whatever
        // command the parser returns.
        EXPECT_TRUE(at::parseCusatp(line, bytes)) << line;
        const stk::Parsed p = stk::parseProactiveCommand(bytes);
        EXPECT_TRUE(p.ok()) << line << ": " << stk::parseErrorText(p.error);
        return p.command;
    }

    Lines respond(const stk::ProactiveCommand& c, std::uint8_t result, int itemId = -1, const std::string& text = {},
                  bool thenUrc = true)
    {
        // The response carries back the details of the command it answers;
        // AnswersThatDoNotFitAreRefused shows that a changed command number is refused with 50.
        stk::TerminalResponse r{.details = c.details, .result = result, .itemId = itemId};
        // A text string is added only when text is given, encoded in the 8-bit GSM alphabet.
        if (!text.empty()) {
            r.textString = *stk::textStringValue(stk::DcsGsm8, text);
            r.withTextString = true;
        }
        return exchange("AT+CUSATT=\"" + pdu::toHex(stk::buildTerminalResponse(r)) + "\"", thenUrc);
    }

    Lines choose(std::uint8_t id, bool thenUrc = true)
    {
        return exchange("AT+CUSATE=\"" + pdu::toHex(stk::buildMenuSelection(id)) + "\"", thenUrc);
    }

    // Switching the toolkit on is answered with OK, followed by the first proactive command.
    Lines switchOn() { return exchange("AT+CUSATA=1", true); }

    Lines answers()
    {
        const std::string reply = control("state");
        // The first three characters of the control reply are skipped so that what remains parses
        // as the JSON state.
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object();
        Lines out;
        // stk.answers records, in order, what the card's application was told the user did.
        for (const auto& v : state["stk"].toObject()["answers"].toArray())
            out.push_back(v.toString().toStdString());
        return out;
    }

    static std::vector<std::string> labels(const stk::ProactiveCommand& c)
    {
        std::vector<std::string> out;
        for (const auto& item : c.items)
            out.push_back(std::to_string(item.id) + " " + item.text);
        return out;
    }

    // Toolkit lines read but not yet taken, oldest first.
    Lines urcs_;
};

TEST_F(Stk, TheApplicationWalkedThroughItsMenus)
{
    start();
    ASSERT_EQ(switchOn(), Lines{"OK"});
    const stk::ProactiveCommand menu = nextCommand();
    ASSERT_EQ(menu.details.type, stk::type::SetUpMenu);
    EXPECT_EQ(menu.alpha, "Services");
    EXPECT_EQ(labels(menu), (Lines{"1 News", "2 Balance", "3 Hotline"}));
    // Answering the set-up menu ends the session; the menu is picked later through +CUSATE.
    ASSERT_EQ(respond(menu, stk::result::Ok), Lines{"OK"});
    EXPECT_EQ(nextLine(), "+CUSATEND");

    ASSERT_EQ(choose(1), (Lines{"+CUSATE: \"\",0", "OK"}));
    const stk::ProactiveCommand sub = nextCommand();
    ASSERT_EQ(sub.details.type, stk::type::SelectItem);
    EXPECT_EQ(sub.alpha, "News");
    EXPECT_EQ(labels(sub), (Lines{"11 Today", "12 Top up", "13 Subscribe"}));

    ASSERT_EQ(respond(sub, stk::result::Ok, 11), Lines{"OK"});
    const stk::ProactiveCommand text = nextCommand();
    ASSERT_EQ(text.details.type, stk::type::DisplayText);
    // The text waits for the user, so it is answered like a confirmation.
    EXPECT_TRUE(text.waitsForUser());
    EXPECT_EQ(text.text, "Sunny, 24 degrees. Press OK to go on.");
    ASSERT_EQ(respond(text, stk::result::Ok), Lines{"OK"});
    const stk::ProactiveCommand again = nextCommand();
    EXPECT_EQ(again.details.type, stk::type::SelectItem) << "after the text its sub-menu comes back";

    ASSERT_EQ(respond(again, stk::result::Ok, 12), Lines{"OK"});
    const stk::ProactiveCommand input = nextCommand();
    ASSERT_EQ(input.details.type, stk::type::GetInput);
    EXPECT_EQ(input.inputKind(), stk::InputKind::Digits);
    EXPECT_EQ(input.minLength, 4u);
    EXPECT_EQ(input.maxLength, 4u);
    // The input must be exactly four digits, and the answer gives "1234" as its text.
    ASSERT_EQ(respond(input, stk::result::Ok, -1, "1234"), Lines{"OK"});
    const stk::ProactiveCommand third = nextCommand();
    ASSERT_EQ(third.details.type, stk::type::SelectItem);

    ASSERT_EQ(respond(third, stk::result::BackwardMove), Lines{"OK"});
    // Going back from the first sub-menu ends the session instead of showing the set-up menu.
    EXPECT_EQ(nextLine(), "+CUSATEND") << "back from the first sub-menu ends the session";

    ASSERT_EQ(choose(1), (Lines{"+CUSATE: \"\",0", "OK"}));
    const stk::ProactiveCommand fourth = nextCommand();
    ASSERT_EQ(respond(fourth, stk::result::SessionEndedByUser), Lines{"OK"});
    EXPECT_EQ(nextLine(), "+CUSATEND");

    // Each answer is logged in order: items picked, "confirm" for the text, the input, "back" and
    // "leave" for ending the session.
    EXPECT_EQ(answers(), (Lines{"item 1", "item 11", "confirm", "item 12", "input 1234", "back", "item 1", "leave"}));
}

TEST_F(Stk, TheMessageItemCarriesARealSubmit)
{
    start();
    ASSERT_EQ(switchOn(), Lines{"OK"});
    respond(nextCommand(), stk::result::Ok);
    ASSERT_EQ(nextLine(), "+CUSATEND");
    choose(1);
    // Item 13, "Subscribe", answers with a short message to send.
    respond(nextCommand(), stk::result::Ok, 13);
    const stk::ProactiveCommand sms = nextCommand();
    ASSERT_EQ(sms.details.type, stk::type::SendShortMessage);
    EXPECT_EQ(sms.alpha, "Subscribing...");
    // The command's TPDU decodes as a submit to 10086 with the text "NEWS ON".
    const pdu::Decoded submit = pdu::decodeTpdu(sms.tpdu);
    ASSERT_TRUE(submit.ok());
    EXPECT_EQ(submit.sms.type, pdu::MessageType::Submit);
    EXPECT_EQ(submit.sms.address.value, "10086");
    EXPECT_EQ(submit.sms.text(), "NEWS ON");
}

TEST_F(Stk, ACardWithoutTheToolkitAnswersErrorToEveryForm)
{
    start(scenarioWith([](QJsonObject& root) { root["stk"] = QJsonObject{{"present", false}}; }));
    for (const char* command : {"AT+CUSATA=1", "AT+CUSATA?", "AT+CUSATA=?", "AT+CUSATE=\"D30782020181900101\"",
                                "AT+CUSATT=\"810301250082028281830100\""})
        EXPECT_EQ(at(command), Lines{"ERROR"}) << command;
    EXPECT_EQ(port.readFor(100ms), "") << "no proactive command either";
}

TEST_F(Stk, LowerCaseHexQuirk)
{
    start(scenarioWith([](QJsonObject& root) {
        QJsonObject quirks = root["quirks"].toObject();
        quirks["stkLowerCaseHex"] = true;
        root["quirks"] = quirks;
    }));
    ASSERT_EQ(switchOn(), Lines{"OK"});
    const std::string line = nextLine();
    // The quirk sends the hex in lower case and without quotes, and parseCusatp still reads it.
    ASSERT_EQ(line.rfind("+CUSATP: d0", 0), 0u) << line;
    EXPECT_EQ(line.find('"'), std::string::npos) << line;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(at::parseCusatp(line, bytes));
    EXPECT_EQ(stk::parseProactiveCommand(bytes).command.alpha, "Services");
}

TEST_F(Stk, AnswersThatDoNotFitAreRefused)
{
    startCard();
    ASSERT_EQ(at("AT+CMEE=1"), Lines{"OK"});
    EXPECT_EQ(at("AT+CUSATA=1"), Lines{"+CME ERROR: 11"}) << "the SIM asks for its PIN first";
    enterPin();
    EXPECT_EQ(at("AT+CUSATE=\"D30782020181900101\""), Lines{"+CME ERROR: 3"}) << "not switched on yet";
    ASSERT_EQ(switchOn(), Lines{"OK"});
    const stk::ProactiveCommand menu = nextCommand();
    stk::ProactiveCommand wrongNumber = menu;
    wrongNumber.details.number = static_cast<std::uint8_t>(menu.details.number + 1);
    // A refused response brings no proactive command, so thenUrc is false and the read stops at
    // the error.
    EXPECT_EQ(respond(wrongNumber, stk::result::Ok, -1, {}, false), Lines{"+CME ERROR: 50"});
    // A response that stops after two bytes gives 50; text that is not hex gives a plain ERROR.
    EXPECT_EQ(at("AT+CUSATT=\"8103\""), Lines{"+CME ERROR: 50"}) << "a response cut short";
    EXPECT_EQ(at("AT+CUSATT=\"81G3\""), Lines{"ERROR"}) << "not hex";
    ASSERT_EQ(respond(menu, stk::result::Ok), Lines{"OK"});
    ASSERT_EQ(nextLine(), "+CUSATEND");
    // After the session has ended no command waits, so even a matching response gives 3.
    EXPECT_EQ(respond(menu, stk::result::Ok, -1, {}, false), Lines{"+CME ERROR: 3"}) << "nothing waits for an answer";
    // Item 9 is not in the menu, so the selection gives 50 and no command follows.
    EXPECT_EQ(choose(9, false), Lines{"+CME ERROR: 50"}) << "no such item";
    EXPECT_EQ(at("AT+CUSATE=\"D3078202018190010100\""), Lines{"+CME ERROR: 50"}) << "length does not match";
}

}  // namespace
}  // namespace cardtest
