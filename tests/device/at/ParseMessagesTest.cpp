/*
 * Table-driven tests of the SMS answer parsers: storage use and supported storages in their query,
 * set and test forms; listing and reading stored messages in PDU mode; new-message notices, stored
 * or pushed; and the answers to sending, writing and the service-centre query. A PDU-mode answer
 * is a header line followed by a hex line. The list and read parsers take both from a vector of
 * lines, while the pushed-message parsers take the header and the PDU as separate arguments. The
 * two fixed PDUs serve only as hex payloads, and every expected row carries them back unchanged.
 */
#include "device/at/ParseMessages.h"

#include "ParseTestSupport.h"

namespace {

using parsetest::answerLines;
using parsetest::Case;
using parsetest::runCases;
using Lines = std::vector<std::string>;

// A deliver PDU with its service-centre address (30 TPDU octets).
const std::string kPdu1 = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
// A submit PDU without a service-centre address of its own (23 octets).
const std::string kPdu2 = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";

TEST(ParseMessages, CpmsQuery)
{
    using V = std::vector<at::StorageUse>;
    // Each storage yields a name, a used count and a total. A reply with two storages instead of
    // three is accepted. Used above total is rejected, as in 31 of 30. A line with no names, the
    // set form's answer, fails here.
    const Case<const char*, V> cases[] = {
        {"three storages", "+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30", true,
         {{"SM", 3, 30}, {"SM", 3, 30}, {"SM", 3, 30}}},
        {"mixed storages", "+CPMS: \"ME\",0,100,\"SM\",3,30,\"SM\",3,30", true,
         {{"ME", 0, 100}, {"SM", 3, 30}, {"SM", 3, 30}}},
        {"only two storages reported", "+CPMS: \"ME\",0,100,\"ME\",0,100", true, {{"ME", 0, 100}, {"ME", 0, 100}}},
        {"unquoted names", "+CPMS: SM,3,30,SM,3,30,SM,3,30", true, {{"SM", 3, 30}, {"SM", 3, 30}, {"SM", 3, 30}}},
        {"more used than there is room", "+CPMS: \"SM\",31,30", false, {}},
        {"the set form's answer", "+CPMS: 3,30,3,30", false, {}},
    };
    runCases(cases, [](const char* l, V& o) { return at::parseCpmsQuery(l, o); }, V{{"untouched", 0, 0}});

    // The set form's answer has number pairs only, so the names stay empty. A named query line
    // fails here, which mirrors the query parser.
    const Case<const char*, V> set[] = {
        {"three pairs", "+CPMS: 3,30,3,30,3,30", true, {{"", 3, 30}, {"", 3, 30}, {"", 3, 30}}},
        {"one pair", "+CPMS: 0,100", true, {{"", 0, 100}}},
        {"the query form", "+CPMS: \"SM\",3,30", false, {}},
    };
    runCases(set, [](const char* l, V& o) { return at::parseCpmsSet(l, o); }, V{{"untouched", 0, 0}});
}

TEST(ParseMessages, CpmsTest)
{
    using S = at::CpmsSupport;
    // Each bracketed list becomes one set of names, and a bare quoted name counts as a list of
    // one. If only two lists arrive, the third comes back empty. Three empty lists, or a list left
    // open, fail.
    const Case<const char*, S> cases[] = {
        {"standard", "+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")", true,
         {{"SM", "ME"}, {"SM", "ME"}, {"SM", "ME"}}},
        {"four kinds", "+CPMS: (\"ME\",\"MT\",\"SM\",\"SR\"),(\"ME\",\"MT\",\"SM\"),(\"SM\")", true,
         {{"ME", "MT", "SM", "SR"}, {"ME", "MT", "SM"}, {"SM"}}},
        {"single storages without brackets", "+CPMS: \"SM\",\"SM\",\"SM\"", true, {{"SM"}, {"SM"}, {"SM"}}},
        {"only two lists", "+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\")", true, {{"SM", "ME"}, {"SM", "ME"}, {}}},
        {"empty lists", "+CPMS: (),(),()", false, {}},
        {"unclosed list", "+CPMS: (\"SM\"", false, {}},
    };
    runCases(cases, [](const char* l, S& o) { return at::parseCpmsTest(l, o); }, S{{"untouched"}, {}, {}});
}

TEST(ParseMessages, Cmgl)
{
    using V = std::vector<at::ListedMessage>;
    // Each header gives index, status, name and length, and the next line is taken as its PDU.
    // With the name left out, "1,1,30" still reads 30 as the length. A header with no following
    // line, a PDU line that is not hex, or status 9 fails the answer.
    const Case<Lines, V> cases[] = {
        {"two messages, empty alpha",
         answerLines("\r\n+CMGL: 1,1,,30\r\n" + kPdu1 + "\r\n+CMGL: 4,0,,23\r\n" + kPdu2 + "\r\n\r\nOK\r\n"), true,
         {{1, 1, "", 30, kPdu1}, {4, 0, "", 23, kPdu2}}},
        {"alpha field left out", {"+CMGL: 1,1,30", kPdu1}, true, {{1, 1, "", 30, kPdu1}}},
        {"alpha given", {"+CMGL: 2,1,\"Mum\",30", kPdu1}, true, {{2, 1, "Mum", 30, kPdu1}}},
        {"no space after ':'", {"+CMGL:0,3,,23", kPdu2}, true, {{0, 3, "", 23, kPdu2}}},
        {"no messages", answerLines("\r\nOK\r\n"), true, {}},
        {"header without its PDU", {"+CMGL: 1,1,,30"}, false, {}},
        {"PDU line not hex", {"+CMGL: 1,1,,30", "hello"}, false, {}},
        {"status out of range", {"+CMGL: 1,9,,30", kPdu1}, false, {}},
    };
    runCases(cases, [](const Lines& l, V& o) { return at::parseCmgl(l, o); }, V{{9, 9, "untouched", 9, ""}});
}

TEST(ParseMessages, Cmgr)
{
    // A read must have one header and exactly one PDU line. An empty slot that returns just a
    // header fails, and so does a second PDU line.
    const Case<Lines, at::ReadMessage> cases[] = {
        {"empty alpha", answerLines("\r\n+CMGR: 0,,30\r\n" + kPdu1 + "\r\n\r\nOK\r\n"), true, {0, "", 30, kPdu1}},
        {"quoted empty alpha", {"+CMGR: 1,\"\",30", kPdu1}, true, {1, "", 30, kPdu1}},
        {"alpha left out", {"+CMGR: 1,30", kPdu1}, true, {1, "", 30, kPdu1}},
        {"empty slot: header only", {"+CMGR: 0,,0"}, false, {}},
        {"two PDUs", {"+CMGR: 0,,30", kPdu1, kPdu1}, false, {}},
    };
    runCases(cases, [](const Lines& l, at::ReadMessage& o) { return at::parseCmgr(l, o); },
             at::ReadMessage{9, "untouched", 9, ""});
}

TEST(ParseMessages, PushedAndStored)
{
    // +CMTI and +CDSI share one parser. The storage may be bare, index 0 is valid, and a missing
    // index fails.
    const Case<const char*, at::MessageIndex> cmti[] = {
        {"SIM storage", "+CMTI: \"SM\",3", true, {"SM", 3}},
        {"card memory, index 0", "+CMTI: \"ME\",0", true, {"ME", 0}},
        {"status report stored", "+CDSI: \"SR\",1", true, {"SR", 1}},
        {"unquoted storage", "+CMTI: SM,3", true, {"SM", 3}},
        {"index missing", "+CMTI: \"SM\"", false, {}},
    };
    runCases(cmti, [](const char* l, at::MessageIndex& o) { return at::parseCmti(l, o); },
             at::MessageIndex{"untouched", 9});

    // Pairs a header line with the PDU line that follows it, because parseCmt and parseCds take
    // the two separately.
    struct Pushed {
        const char* line;
        std::string pdu;
    };
    // The name field may be empty, quoted empty, or absent. An empty PDU fails, and so does one
    // that is not hex, such as "OK".
    const Case<Pushed, at::PushedMessage> cmt[] = {
        {"empty alpha", {"+CMT: ,30", kPdu1}, true, {"", 30, kPdu1}},
        {"quoted empty alpha", {"+CMT: \"\",30", kPdu1}, true, {"", 30, kPdu1}},
        {"alpha left out", {"+CMT: 30", kPdu1}, true, {"", 30, kPdu1}},
        {"PDU missing", {"+CMT: ,30", ""}, false, {}},
        {"PDU not hex", {"+CMT: ,30", "OK"}, false, {}},
    };
    runCases(cmt, [](const Pushed& in, at::PushedMessage& o) { return at::parseCmt(in.line, in.pdu, o); },
             at::PushedMessage{"untouched", 9, ""});
    // A status report header carries only the length. An empty length fails even when a PDU
    // follows.
    const Case<Pushed, at::PushedMessage> cds[] = {
        {"status report", {"+CDS: 25", "07911326040000F006050B911346610089F6"}, true,
         {"", 25, "07911326040000F006050B911346610089F6"}},
        {"length missing", {"+CDS: ", kPdu1}, false, {}},
    };
    runCases(cds, [](const Pushed& in, at::PushedMessage& o) { return at::parseCds(in.line, in.pdu, o); },
             at::PushedMessage{"untouched", 9, ""});
}

TEST(ParseMessages, SendWriteAndCentre)
{
    // The reference must fit in a byte: 200 passes and 300 fails. An acknowledgement PDU after it
    // is ignored.
    const Case<const char*, int> cmgs[] = {
        {"reference", "+CMGS: 12", true, 12},
        {"with an acknowledgement PDU", "+CMGS: 200,\"0001\"", true, 200},
        {"beyond a byte", "+CMGS: 300", false, 0},
    };
    runCases(cmgs, [](const char* l, int& o) { return at::parseCmgs(l, o); }, -5);
    const Case<const char*, int> cmgw[] = {
        {"index", "+CMGW: 5", true, 5},
        {"no space", "+CMGW:0", true, 0},
        {"not a number", "+CMGW: x", false, 0},
    };
    runCases(cmgw, [](const char* l, int& o) { return at::parseCmgw(l, o); }, -5);
    // A missing type gives -1, while a type that is not a number fails the line.
    const Case<const char*, at::ServiceCentre> csca[] = {
        {"international", "+CSCA: \"+8613010112500\",145", true, {"+8613010112500", 145}},
        {"none set", "+CSCA: \"\",129", true, {"", 129}},
        {"type left out", "+CSCA: \"+8613010112500\"", true, {"+8613010112500", -1}},
        {"type not a number", "+CSCA: \"+86\",x", false, {}},
    };
    runCases(csca, [](const char* l, at::ServiceCentre& o) { return at::parseCsca(l, o); },
             at::ServiceCentre{"untouched", 9});
}

}  // namespace
