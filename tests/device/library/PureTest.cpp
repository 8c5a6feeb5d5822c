#include "CardConfig.h"
#include "MecCodes.h"
#include "NetworkReports.h"
#include "SimText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

at::Creg reg(int stat, int act = -1)
{
    at::Creg r;
    r.stat = stat;
    r.act = act;
    return r;
}

TEST(Registration, TypeDomainAndRoaming)
{
    struct Case {
        at::Creg cs, ps;
        const char* type;
        int domain;
        bool roaming;
    } const cases[] = {
        {reg(1, 0), reg(0), "GSM", 0, false},
        {reg(1, 0), reg(1, 0), "GPRS", 2, false},       // packet service on GSM is GPRS
        {reg(1, 2), reg(1, 4), "HSDPA", 2, false},
        {reg(0), reg(1, 3), "EDGE", 1, false},
        {reg(5, 2), reg(5, 2), "UMTS", 2, true},
        {reg(1, 2), reg(5, 2), "UMTS", 2, true},
        {reg(3), reg(0), "Limited Service", 255, false}, // denied: emergency calls only
        {reg(2), reg(2), "No Service", 255, false},      // searching
        {reg(0), reg(0), "No Service", 255, false},
        {reg(1, 7), reg(1, 7), "LTE", 2, false},
    };
    for (const Case& c : cases) {
        Registration r{c.cs, c.ps};
        EXPECT_EQ(r.networkType(), c.type) << c.cs.stat << "/" << c.ps.stat;
        EXPECT_EQ(r.domainByte(), c.domain) << c.type;
        EXPECT_EQ(r.roaming(), c.roaming) << c.type;
    }
    EXPECT_STREQ((Registration{reg(1), reg(0)}).domainText(), "CS_ONLY");
    EXPECT_STREQ((Registration{reg(0), reg(1)}).domainText(), "PS_ONLY");
    EXPECT_STREQ((Registration{reg(5), reg(1)}).domainText(), "CS_PS");
    EXPECT_STREQ((Registration{reg(0), reg(0)}).domainText(), "");
}

TEST(MecCodes, CardErrorsMapToTheCodesTheWindowsTellApart)
{
    struct Case {
        int cme;
        std::uint16_t code;
    } const cases[] = {
        {10, mec::NoSim}, {13, mec::NoSim}, {16, mec::WrongPassword}, {12, mec::Blocked},
        {14, mec::SimBusy}, {22, mec::NoRecord}, {4, mec::NotSupported}, {9999, mec::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mec::fromCmeError(c.cme), c.code) << c.cme;
}

TEST(SimText, AlphaFieldsOfTheSim)
{
    struct Case {
        const char* hex;
        const char* text;
    } const cases[] = {
        {"4368696E6120556E69636F6DFFFFFFFF", "China Unicom"}, // GSM alphabet, padded
        {"80004F0070006500720061FFFF", "Opera"},              // UCS-2
        {"80738B82B3FFFF", "王芳"},                            // UCS-2, Chinese
        {"8102A0C1C2", "\u5041\u5042"},                        // base 0xA0 << 7 = 0x5000
        {"82025000C142", "\u5041B"},                          // 16-bit base, GSM 'B'
        {"810AA0C1", "\u5041"},                                // length past the data
        {"", ""},
        {"FFFF", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimAlphaText(HexBytes(c.hex)), c.text) << c.hex;
    EXPECT_TRUE(HexBytes("ABC").empty());
    EXPECT_TRUE(HexBytes("zz").empty());
}

TEST(CardConfig, PortChoices)
{
    TempFolder dir;
    struct Case {
        const char* ini;
        CardConfig::Kind kind;
        const char* path;
    } const cases[] = {
        {"[Card]\nPort=virtual\n", CardConfig::Kind::Virtual, ""},
        {"[Card]\nPort=AUTO\n", CardConfig::Kind::Auto, ""},
        {"[Card]\nPort=/dev/ttyUSB2\n", CardConfig::Kind::Path, "/dev/ttyUSB2"},
        {"[Card]\n", CardConfig::Kind::Virtual, ""},
        {"", CardConfig::Kind::Virtual, ""},
    };
    for (const Case& c : cases) {
        dir.write("card.ini", c.ini);
        const CardConfig config = CardConfig::load(dir.file("card.ini").toStdString());
        EXPECT_EQ(config.kind, c.kind) << c.ini;
        EXPECT_EQ(config.path, c.path) << c.ini;
    }
    EXPECT_EQ(CardConfig::load(dir.file("absent.ini").toStdString()).kind, CardConfig::Kind::Virtual);
}

TEST(CardConfig, CandidatePortsInNumberOrder)
{
    TempFolder dir;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyUSB0"})
        dir.write(name, "");
    const auto ports = CandidateSerialPorts(dir.path().toStdString());
    std::vector<std::string> names;
    for (const auto& p : ports)
        names.push_back(p.substr(p.rfind('/') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

} // namespace
