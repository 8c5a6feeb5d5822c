// Writing the phonebooks: in every character set, at a chosen or the first
// free place, and every way an entry can be refused.

#include "CardTestSupport.h"

#include <QJsonArray>

namespace cardtest {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the phonebook tests: each test begins on a card with numeric errors switched on and
// the PIN given, so +CPBW and +CPBR reach the SIM's phonebook instead of stopping at the PIN
// request.
class Phonebook : public CardTest {
protected:
    void SetUp() override
    {
        startCard();
        at("AT+CMEE=1");
        enterPin();
    }
};

TEST_F(Phonebook, WriteOverwriteAndDelete)
{
    // 王小明 in UCS2: three characters, 7 bytes of the 14 on the SIM.
    EXPECT_EQ(at("AT+CSCS=\"UCS2\";+CPBW=20,\"+8613000000000\",145,\"738B5C0F660E\""), Lines{"OK"});
    // Read back in UCS2, the entry gives the same hex that was written, so the name is kept as
    // characters and not as the hex text.
    EXPECT_EQ(at("AT+CPBR=20"), Lines({"+CPBR: 20,\"+8613000000000\",145,\"738B5C0F660E\"", "OK"}));
    // Read in IRA, the same entry shows one '?' for each character IRA cannot show: three question
    // marks for three characters.
    EXPECT_EQ(at("AT+CSCS=\"IRA\";+CPBR=20"), Lines({"+CPBR: 20,\"+8613000000000\",145,\"???\"", "OK"}));
    EXPECT_EQ(at("AT+CPBW=20,\"13000000000\",129,\"Wang\""), Lines{"OK"});
    EXPECT_EQ(at("AT+CPBR=20"), Lines({"+CPBR: 20,\"13000000000\",129,\"Wang\"", "OK"}));
    // The number is written without a '+' but with type 145, and it is read back with the '+', so
    // the type decides the plus sign.
    EXPECT_EQ(at("AT+CPBW=20,\"8613000000000\",145,\"Wang\";+CPBR=20"),
              Lines({"+CPBR: 20,\"+8613000000000\",145,\"Wang\"", "OK"}));
    // In the GSM set 0x40 is the inverted exclamation mark, not '@'.
    EXPECT_EQ(at("AT+CSCS=\"GSM\";+CPBW=21,\"1\",129,\"a@b\";+CPBR=21"),
              Lines({"+CPBR: 21,\"1\",129,\"a@b\"", "OK"}));
    // Read in UCS2, the byte 0x40 written in the GSM set comes back as 00A1, between 0061 for 'a'
    // and 0062 for 'b'.
    EXPECT_EQ(at("AT+CSCS=\"UCS2\";+CPBR=21"), Lines({"+CPBR: 21,\"1\",129,\"006100A10062\"", "OK"}));
    EXPECT_EQ(at("AT+CSCS=\"IRA\""), Lines{"OK"});
    // +CPBW with only an index erases the entry; reading that place afterwards gives error 22.
    EXPECT_EQ(at("AT+CPBW=20"), Lines{"OK"});
    EXPECT_EQ(at("AT+CPBR=20"), Lines{"+CME ERROR: 22"});
    EXPECT_EQ(at("AT+CPBW=20"), Lines{"OK"});  // deleting an empty entry
    // Without an index: the first free place, which the card names.
    EXPECT_EQ(at("AT+CSCS=\"IRA\";+CPBW=,\"123\",129,\"Free\""), Lines({"+CPBW: 13", "OK"}));
    // +CPBS? gives the storage, the places in use and the total, 250, which matches the (1-250)
    // range that +CPBW=? reports.
    EXPECT_EQ(at("AT+CPBS?"), Lines({"+CPBS: \"SM\",14,250", "OK"}));
    // The card's own phonebook takes longer names.
    EXPECT_EQ(at("AT+CPBS=\"ME\";+CPBW=3,\"+8613000000000\",145,\"A rather long name for a SIM\""), Lines{"OK"});
    // The name has 28 characters, twice the 14 that +CPBW=? allows on the SIM, and the ME book
    // keeps it whole.
    EXPECT_EQ(at("AT+CPBR=3"), Lines({"+CPBR: 3,\"+8613000000000\",145,\"A rather long name for a SIM\"", "OK"}));
}

// All rows share one connection and run in order, so a row's +CSCS stays in force for the rows
// after it: the first four rows are in UCS2, the others in IRA.
TEST_F(Phonebook, RefusedEntries)
{
    const struct {
        const char* command;
        Lines answer;
    } rows[] = {
        {"AT+CSCS=\"UCS2\";+CPBW=20,\"1\",129,\"4E004E8C4E094E9B4E944E6D4E03\"", {"+CME ERROR: 24"}},  // 7 chars
        {"AT+CPBW=20,\"1\",129,\"4E004E8C4E094E9B4E944E6D\"", {"OK"}},                              // 6 fit
        {"AT+CPBW=20,\"1\",129,\"00G1\"", {"+CME ERROR: 25"}},
        {"AT+CPBW=20,\"1\",129,\"004\"", {"+CME ERROR: 25"}},
        {"AT+CSCS=\"IRA\";+CPBW=20,\"1\",129,\"ABCDEFGHIJKLMNO\"", {"+CME ERROR: 24"}},
        {"AT+CPBW=20,\"1\",129,\"ABCDEFGHIJKLMN\"", {"OK"}},
        {"AT+CPBW=20,\"12a4\",129,\"x\"", {"+CME ERROR: 27"}},
        {"AT+CPBW=20,\"1+2\",129,\"x\"", {"+CME ERROR: 27"}},
        {"AT+CPBW=20,\"123456789012345678901\",129,\"x\"", {"+CME ERROR: 26"}},
        {"AT+CPBW=20,\"+12345678901234567890\",145,\"x\"", {"OK"}},
        {"AT+CPBW=251,\"1\",129,\"x\"", {"+CME ERROR: 21"}},
        {"AT+CPBW=0,\"1\",129,\"x\"", {"+CME ERROR: 21"}},
        {"AT+CPBW=1,\"1\",999,\"x\"", {"ERROR"}},
        {"AT+CPBW=1,\"1\",129,\"x\",7,8", {"ERROR"}},
        {"AT+CPBW=?", {"+CPBW: (1-250),20,(129,145),14", "OK"}},
    };
    // The rows show that name limits count characters of the set in use: seven UCS2 characters are
    // refused with 24 while six fit, and in IRA 15 letters are refused while 14 fit. Hex with a
    // non-hex digit or an odd count gives 25. A letter or an inner '+' in the number gives 27, 21
    // digits give 26, and a '+' followed by 20 digits is accepted. Index 0 or 251 gives 21, and an
    // unknown type or extra fields give a plain ERROR.
    for (const auto& row : rows)
        EXPECT_EQ(at(row.command), row.answer) << row.command;
}

TEST_F(Phonebook, FullPhonebook)
{
    // SetUp has already started a card, so that card is stopped and its port closed before a card
    // starts from the edited scenario.
    port.close();
    card.stop();
    startCard(scenarioWith([](QJsonObject& root) {
        QJsonArray books = root["phonebooks"].toArray();
        QJsonObject sim = books[0].toObject();
        sim["capacity"] = 12;
        // QJsonArray and QJsonObject hand out copies, so the changed object must be written back
        // into the array and the array back into the root, or the edit is lost.
        books[0] = sim;
        root["phonebooks"] = books;
    }));
    // The new card starts a session of its own, so the error mode and the PIN are set again.
    at("AT+CMEE=1");
    enterPin();
    // No place among the 12 is free, so a write without an index fails with error 20, while the
    // write at index 12 on the next line shows that places can still be overwritten.
    EXPECT_EQ(at("AT+CPBW=,\"123\",129,\"x\""), Lines{"+CME ERROR: 20"});
    EXPECT_EQ(at("AT+CPBW=12,\"123\",129,\"x\""), Lines{"OK"});  // overwriting still works
    // The index range follows the new capacity; the number and name lengths, 20 and 14, stay the
    // same as in +CPBW=?.
    EXPECT_EQ(at("AT+CPBR=?"), Lines({"+CPBR: (1-12),20,14", "OK"}));
}

// Each case edits the default scenario into something the card must refuse: start returns false
// and fills in the error. A text that is not JSON and a path that cannot be opened follow.
TEST(Scenario, RefusesWhatTheCardCannotHold)
{
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> edit;
    } cases[] = {
        {"name too long for the SIM", [](QJsonObject& root) {
             QJsonArray books = root["phonebooks"].toArray();
             QJsonObject sim = books[0].toObject();
             // Seven characters, one more than the six that RefusedEntries shows the SIM takes.
             sim["entries"] = QJsonArray{QJsonObject{{"name", "一二三四五六七"}, {"number", "1"}}};
             books[0] = sim;
             root["phonebooks"] = books;
         }},
        {"unknown operator registered", [](QJsonObject& root) {
             QJsonObject net = root["network"].toObject();
             // "99999" is the code that ManualSelection refuses as an unknown network.
             net["registered"] = "99999";
             root["network"] = net;
         }},
        {"unknown message status", [](QJsonObject& root) {
             QJsonObject messages = root["messages"].toObject();
             messages["preloaded"] = QJsonArray{QJsonObject{{"status", "lost"}, {"text", "x"}}};
             root["messages"] = messages;
         }},
        // Storages beyond what the indexes of AT commands reach.
        {"phonebook too large", [](QJsonObject& root) {
             QJsonArray books = root["phonebooks"].toArray();
             QJsonObject sim = books[0].toObject();
             sim["capacity"] = 2000000000;
             books[0] = sim;
             root["phonebooks"] = books;
         }},
        {"message storage too large", [](QJsonObject& root) {
             QJsonObject messages = root["messages"].toObject();
             messages["storages"] = QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 10000}},
                                               QJsonObject{{"name", "ME"}, {"capacity", 100}}};
             root["messages"] = messages;
         }},
        {"wrong type", [](QJsonObject& root) {
             QJsonObject sim = root["sim"].toObject();
             // The PIN is given as a JSON number where the other scenarios give a string.
             sim["pin"] = 1234;
             root["sim"] = sim;
         }},
    };
    for (const auto& c : cases) {
        // Each case gets a new card and new options, so one failed start cannot affect the next.
        virtualcard::VirtualCard card;
        virtualcard::Options options;
        options.scenarioText = scenarioWith(c.edit);
        std::string error;
        EXPECT_FALSE(card.start(options, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    virtualcard::VirtualCard card;
    virtualcard::Options options;
    options.scenarioText = "{ not json";
    std::string error;
    EXPECT_FALSE(card.start(options, &error));
    EXPECT_TRUE(error.starts_with("not a JSON object")) << error;
    // The text is cleared before the path is set, so only the path is left to read from.
    options.scenarioText.clear();
    options.scenarioPath = "/nonexistent/scenario.json";
    EXPECT_FALSE(card.start(options, &error));
    // The error names the path exactly as it was given.
    EXPECT_EQ(error, "cannot open /nonexistent/scenario.json");
}

}  // namespace
}  // namespace cardtest
