// The card's answers over its real pseudo-terminal, as a table: each row a
// command line and the lines the default scenario must answer, run in order
// in one session (the PIN is entered half-way, so rows before it show the
// locked SIM and rows after it the unlocked one).

#include "CardTestSupport.h"

namespace cardtest {
namespace {

// answer is compared after lines() has split the reply, so it holds no CR LF and no empty lines.
struct Row {
    const char* command;
    std::vector<std::string> answer;
};

// An empty subclass gives these tests CardTest's card, port, startCard, at and TearDown.
class AnswerTable : public CardTest {};

TEST_F(AnswerTable, DefaultScenarioAnswersLikeA3gppModem)
{
    // With no text, the default scenario is loaded and echo is turned off, so answers never
    // contain the echoed command.
    startCard();
    // Rows share one session and run in order, so each answer depends on what earlier rows set.
    // For example, after AT+CMEE=1, AT+CIMI answers "+CME ERROR: 11", and after AT+CMEE=2 the text
    // form. AT+CSCS="UCS2" changes how later names and the service centre are shown until IRA is
    // chosen again. Reordering, inserting or removing a row can change the expected answer of
    // every row after it.
    const Row rows[] = {
        // Identification works without the PIN.
        {"AT", {"OK"}},
        {"AT+CGMI", {"ROZIR", "OK"}},
        {"AT+CGMM", {"VC3G-200 HSDPA USB Modem", "OK"}},
        {"AT+CGMR", {"VC3G200.12.03.07", "OK"}},
        {"AT+CGSN", {"356938035643809", "OK"}},
        {"AT+GMI", {"ROZIR", "OK"}},
        {"AT+CGSN;+CGMI", {"356938035643809", "ROZIR", "OK"}},
        {"AT+CGMI=?", {"OK"}},
        {"ATI", {"Manufacturer: ROZIR", "Model: VC3G-200 HSDPA USB Modem", "Revision: VC3G200.12.03.07",
                 "IMEI: 356938035643809", "+GCAP: +CGSM,+DS,+ES", "OK"}},
        {"ATV1Q0X4&C1&D2", {"OK"}},
        {"ATS0=0S0?", {"000", "OK"}},
        {"ATS3?", {"013", "OK"}},
        // Unknown commands and those of later features: ERROR.
        {"AT+XYZ", {"ERROR"}},
        {"AT^CURC=0", {"ERROR"}},
        {"AT+CGMI?", {"ERROR"}},
        // The SIM asks for its PIN; +CMEE picks the error format.
        {"AT+CPIN?", {"+CPIN: SIM PIN", "OK"}},
        {"AT+CIMI", {"ERROR"}},
        {"AT+CMEE=1", {"OK"}},
        {"AT+CIMI", {"+CME ERROR: 11"}},
        {"AT+CMEE=2", {"OK"}},
        {"AT+CIMI", {"+CME ERROR: SIM PIN required"}},
        {"AT+CMGL=4", {"+CMS ERROR: SIM PIN required"}},
        {"AT+CMEE?", {"+CMEE: 2", "OK"}},
        {"AT+CMEE=3", {"ERROR"}},
        {"AT+CMEE=1", {"OK"}},
        {"AT+CPMS?", {"+CMS ERROR: 311"}},
        {"AT+CPBR=1", {"+CME ERROR: 11"}},
        {"AT+COPS=0", {"+CME ERROR: 11"}},
        {"AT+CREG?", {"+CREG: 0,0", "OK"}},
        {"AT+CSQ", {"+CSQ: 99,99", "OK"}},
        {"AT+CLCK=\"SC\",2", {"+CLCK: 1", "OK"}},
        {"AT+CPINR=\"SIM*\"", {"+CPINR: \"SIM PIN\",3,3", "+CPINR: \"SIM PUK\",10,10", "OK"}},
        {"AT+CPINR=\"PH-NET PIN\"", {"+CPINR: \"PH-NET PIN\",5,5", "OK"}},
        // SIM files: the name of the provider and the emergency codes can be
        // read at any time, the IMSI only after the PIN.
        {"AT+CRSM=176,28486,0,1,16", {"+CRSM: 144,0,\"4368696E6120556E69636F6DFFFFFFFF\"", "OK"}},
        {"AT+CRSM=176,28599,0,0,15", {"+CRSM: 144,0,\"11F2FF19F1FF11F0FF11F9FF21F0FF\"", "OK"}},
        {"AT+CRSM=176,12258,0,0,10", {"+CRSM: 144,0,\"98681090218021436587\"", "OK"}},
        {"AT+CRSM=176,28423,0,0,9", {"+CRSM: 152,4", "OK"}},
        {"AT+CRSM=176,28486,0,1,17", {"+CRSM: 103,16", "OK"}},
        {"AT+CRSM=176,28486,0,17,1", {"+CRSM: 148,2", "OK"}},
        {"AT+CRSM=176,20000,0,0,1", {"+CRSM: 148,4", "OK"}},
        {"AT+CRSM=192,28486", {"+CRSM: 144,0,\"000000116F4604000FFF4401020000\"", "OK"}},
        {"AT+CRSM=214,28486,0,0,1", {"+CRSM: 152,4", "OK"}},
        {"AT+CPIN=\"1234\"", {"OK"}},
        {"AT+CPIN?", {"+CPIN: READY", "OK"}},
        {"AT+CPIN=\"1234\"", {"+CME ERROR: 3"}},
        {"AT+CIMI", {"460011234567890", "OK"}},
        {"AT+CRSM=176,28423,0,0,9", {"+CRSM: 144,0,\"084906102143658709\"", "OK"}},
        // Network.
        {"AT+CREG=2", {"OK"}},
        {"AT+CREG?", {"+CREG: 2,1,\"2A1F\",\"000C35A1\",4", "OK"}},
        {"AT+CGREG=1;+CGREG?", {"+CGREG: 1,1", "OK"}},
        {"AT+COPS?", {"+COPS: 0,0,\"China Unicom\",4", "OK"}},
        {"AT+COPS=3,2;+COPS?", {"+COPS: 0,2,\"46001\",4", "OK"}},
        {"AT+COPS=3,1;+COPS?", {"+COPS: 0,1,\"UNICOM\",4", "OK"}},
        {"AT+COPS=?",
         {"+COPS: (1,\"China Unicom\",\"UNICOM\",\"46001\",0),(2,\"China Unicom\",\"UNICOM\",\"46001\",2),"
          "(1,\"China Mobile\",\"CMCC\",\"46000\",0),(3,\"China Tietong\",\"CTT\",\"46020\",0),,(0-4),(0-2)",
          "OK"}},
        {"AT+CSQ", {"+CSQ: 22,99", "OK"}},
        {"AT+CBC", {"+CBC: 0,86", "OK"}},
        {"AT+WS46?", {"25", "OK"}},
        {"AT+WS46=?", {"(12,22,25)", "OK"}},
        {"AT+WS46=28", {"+CME ERROR: 4"}},
        {"AT+CFUN?", {"+CFUN: 1", "OK"}},
        {"AT+CFUN=?", {"+CFUN: (0,1,4),(0,1)", "OK"}},
        {"AT+CGDCONT?", {"+CGDCONT: 1,\"IP\",\"3gnet\",\"\",0,0", "OK"}},
        {"AT+CGDCONT=2,\"IP\",\"cmnet\";+CGDCONT?",
         {"+CGDCONT: 1,\"IP\",\"3gnet\",\"\",0,0", "+CGDCONT: 2,\"IP\",\"cmnet\",\"\",0,0", "OK"}},
        {"AT+CGDCONT=2;+CGDCONT?", {"+CGDCONT: 1,\"IP\",\"3gnet\",\"\",0,0", "OK"}},
        {"AT+CGDCONT=3,\"X25\",\"a\"", {"+CME ERROR: 4"}},
        {"AT+CLCK=\"PN\",2", {"+CLCK: 1", "OK"}},
        {"AT+CLCK=?", {"+CLCK: (\"SC\",\"PN\",\"AO\",\"OI\",\"OX\",\"AI\",\"IR\",\"AB\",\"AG\",\"AC\")", "OK"}},
        {"AT+CLCK=\"AO\",2", {"+CLCK: 0,7", "OK"}},
        {"AT+CLCK=\"P2\",2", {"+CME ERROR: 4"}},
        // Character sets: the service centre and the names follow +CSCS.
        {"AT+CSCS?", {"+CSCS: \"IRA\"", "OK"}},
        {"AT+CSCS=?", {"+CSCS: (\"GSM\",\"IRA\",\"UCS2\")", "OK"}},
        {"AT+CSCS=\"8859-1\"", {"+CME ERROR: 4"}},
        {"AT+CSCA?", {"+CSCA: \"+8613010112500\",145", "OK"}},
        {"AT+CSCS=\"UCS2\";+CSCA?",
         {"+CSCA: \"002B0038003600310033003000310030003100310032003500300030\",145", "OK"}},
        {"AT+CPBS=\"SM\";+CPBR=1,2",
         {"+CPBR: 1,\"+8613812345678\",145,\"5F204F1F\"", "+CPBR: 2,\"+8613912345678\",145,\"738B82B3\"", "OK"}},
        {"AT+CSCS=\"IRA\";+CPBR=1", {"+CPBR: 1,\"+8613812345678\",145,\"??\"", "OK"}},
        {"AT+CPBR=6", {"+CPBR: 6,\"+447700900123\",145,\"Alice Smith\"", "OK"}},
        {"AT+CPBR=3,4", {"+CPBR: 3,\"13501234567\",129,\"??\"", "+CPBR: 4,\"+861062345678\",145,\"?? ??\"", "OK"}},
        {"AT+CPBR=13", {"+CME ERROR: 22"}},
        {"AT+CPBR=13,20", {"+CME ERROR: 22"}},
        {"AT+CPBR=251", {"+CME ERROR: 21"}},
        {"AT+CPBR=5,4", {"+CME ERROR: 21"}},
        {"AT+CPBS?", {"+CPBS: \"SM\",12,250", "OK"}},
        {"AT+CPBS=?", {"+CPBS: (\"SM\",\"ME\",\"EN\")", "OK"}},
        {"AT+CPBR=?", {"+CPBR: (1-250),20,14", "OK"}},
        {"AT+CPBS=\"FD\"", {"+CME ERROR: 4"}},
        {"AT+CPBS=\"EN\";+CPBR=1,5",
         {"+CPBR: 1,\"112\",129,\"\"", "+CPBR: 2,\"911\",129,\"\"", "+CPBR: 3,\"110\",129,\"\"",
          "+CPBR: 4,\"119\",129,\"\"", "+CPBR: 5,\"120\",129,\"\"", "OK"}},
        {"AT+CPBW=1,\"999\",129,\"x\"", {"+CME ERROR: 3"}},
        // Messages.
        {"AT+CPMS?", {"+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30", "OK"}},
        {"AT+CPMS=?", {"+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")", "OK"}},
        {"AT+CPMS=\"ME\",\"ME\",\"ME\"", {"+CPMS: 4,100,4,100,4,100", "OK"}},
        {"AT+CPMS=\"SM\"", {"+CPMS: 3,30,4,100,4,100", "OK"}},
        {"AT+CPMS=\"XX\"", {"+CMS ERROR: 303"}},
        {"AT+CMGF?", {"+CMGF: 0", "OK"}},
        {"AT+CMGF=?", {"+CMGF: (0)", "OK"}},
        {"AT+CMGF=1", {"+CMS ERROR: 303"}},
        {"AT+CMGF=0", {"OK"}},
        {"AT+CMGR=99", {"+CMS ERROR: 321"}},
        {"AT+CMGR=4", {"+CMS ERROR: 321"}},
        {"AT+CMGD=?", {"+CMGD: (1,2,3),(0-4)", "OK"}},
        {"AT+CSMS?", {"+CSMS: 0,1,1,1", "OK"}},
        {"AT+CSMS=1", {"+CSMS: 1,1,1", "OK"}},
        {"AT+CNMA", {"+CMS ERROR: 340"}},
        {"AT+CSMS=0", {"+CSMS: 1,1,1", "OK"}},
        {"AT+CNMI?", {"+CNMI: 0,0,0,0,0", "OK"}},
        {"AT+CNMI=2,1,0,1,0;+CNMI?", {"+CNMI: 2,1,0,1,0", "OK"}},
        {"AT+CNMI=2,1,1", {"+CMS ERROR: 303"}},
        {"AT+CNMI=?", {"+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)", "OK"}},
        // Radio off: no registration, no signal; back on: registered again.
        {"AT+CREG=0;+CGREG=0;+CFUN=4;+CREG?;+CSQ", {"+CREG: 0,0", "+CSQ: 99,99", "OK"}},
        {"AT+CFUN=1;+CREG?", {"+CREG: 0,1", "OK"}},
        {"AT+CFUN=2", {"+CME ERROR: 4"}},
    };
    // at() waits for a final result line, so a row whose answer never ends in one costs the full
    // timeout. The streamed command names the failing row.
    for (const Row& row : rows)
        EXPECT_EQ(at(row.command), row.answer) << row.command;
}

TEST_F(AnswerTable, SRegistersAsSomeCardsGiveThem)
{
    // quirks is JSON text inserted as the value of "quirks", and rows run on a card started from
    // that text alone.
    struct Case {
        const char* quirks;
        std::vector<Row> rows;
    };
    // With no quirks, S registers read as three zero-padded digits. registersWithoutZeros drops
    // the padding, so S3 reads 13 instead of 013. refusesS3 refuses only reads of S3, while
    // writing S3 and reading other registers still work.
    const Case cases[] = {
        {R"({})", {{"ATS3?", {"013", "OK"}}, {"ATS4?", {"010", "OK"}}}},
        {R"({"registersWithoutZeros": true})", {{"ATS3?", {"13", "OK"}}, {"ATS4?", {"10", "OK"}}}},
        // Only reading S3 is refused, plainly whatever +CMEE says.
        {R"({"refusesS3": true})",
         {{"AT+CMEE=1", {"OK"}}, {"ATS3?", {"ERROR"}}, {"ATS4?", {"010", "OK"}}, {"ATS3=13", {"OK"}},
          {"ATS3?", {"ERROR"}}, {"ATS0=2S0?", {"002", "OK"}}}},
    };
    // Each case starts a fresh card, so state such as +CMEE does not carry over between cases.
    for (const Case& c : cases) {
        // Tags every failure with the quirks of its case, since the same commands repeat across
        // cases.
        SCOPED_TRACE(c.quirks);
        // For example, this builds {"quirks": {"refusesS3": true}}. Because the text is not empty,
        // startCard uses it as the scenario instead of the default file.
        startCard(std::string(R"({"quirks": )") + c.quirks + "}");
        for (const Row& row : c.rows)
            EXPECT_EQ(at(row.command), row.answer) << row.command;
        // Closes the port and stops this card before the next startCard. The fixture runs TearDown
        // again after the test ends.
        TearDown();
    }
}

}  // namespace
}  // namespace cardtest
