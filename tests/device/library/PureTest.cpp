/*
 * Tests the parts of the library that need no card, mostly as case tables: decoding registration
 * into a type, a domain and roaming; mapping card errors and engine outcomes to MEC codes; SIM
 * status words and alpha fields; the port choice in card.ini; listing and identifying serial ports
 * through sysfs and device nodes; and cutting text into fixed records. TempFolder lays out the
 * files that the config and port code read.
 */
#include "device/CardConfig.h"
#include "device/DeviceLibrary.h"
#include "device/MecCodes.h"
#include "device/NetworkReports.h"
#include "device/PortIdentity.h"
#include "platform/RecordText.h"
#include "device/SimText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds a registration state; act -1 means that no access technology was given.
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
    // Stat 5 counts as registered here too; with neither domain registered the text is empty.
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

    // A card without error numbers: its plain ERROR read by the command.
    EXPECT_EQ(mec::fromPlainError("AT+CPIN?"), mec::NoSim);
    EXPECT_EQ(mec::fromPlainError("AT+CPIN=\"1234\""), mec::Failed);
    EXPECT_EQ(mec::fromPlainError("AT+CSQ"), mec::Failed);
}

TEST(MecCodes, TheEnginesOwnOutcomesMapToCodes)
{
    struct Case {
        at::Outcome outcome;
        std::uint16_t code;
    } const cases[] = {
        {at::Outcome::Ok, mec::Ok},
        {at::Outcome::Timeout, mec::Timeout},
        {at::Outcome::TooLong, mec::Failed},
        {at::Outcome::ChannelLost, mec::NoCard},
        {at::Outcome::Refused, mec::BadArgument},
        // Called off by the program before it went out: nothing to blame.
        {at::Outcome::Cancelled, mec::Failed},
    };
    for (const Case& c : cases) {
        at::AtResult result;
        result.outcome = c.outcome;
        EXPECT_EQ(codeOf(result), c.code) << at::outcomeName(c.outcome);
    }
}

TEST(SimText, StatusWordsThatEndACommandNormally)
{
    struct Case {
        int sw1, sw2;
        bool normal;
    } const cases[] = {
        {0x90, 0x00, true},  {0x91, 0x0A, true},  // with a proactive command waiting
        {0x9F, 0x0F, true},  {0x61, 0x1C, true},  // response data of that length waiting
        {0x92, 0x01, true},                       // after one internal retry
        {0x92, 0x40, false},                      // memory problem
        {0x94, 0x04, false}, {0x98, 0x04, false}, {0x6A, 0x82, false}, {0x67, 0x10, false},
        {0x6F, 0x00, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simNormalEnding(c.sw1, c.sw2), c.normal) << std::hex << c.sw1 << " " << c.sw2;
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
        EXPECT_EQ(simAlphaText(hexBytes(c.hex)), c.text) << c.hex;
    // An odd count of hex digits or a non-hex digit gives no bytes at all.
    EXPECT_TRUE(hexBytes("ABC").empty());
    EXPECT_TRUE(hexBytes("zz").empty());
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
    // ttyS0 is written but not listed; the list holds ACM ports before USB ones, with numbers
    // compared as numbers, so 2 comes before 10.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyUSB0"})
        dir.write(name, "");
    const auto ports = candidateSerialPorts(dir.path().toStdString());
    std::vector<std::string> names;
    for (const auto& p : ports)
        names.push_back(p.substr(p.rfind('/') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

// A sysfs tree as the kernel lays out a USB card's serial interfaces.
void writeUsbDevice(const TempFolder& dir, const QString& device, const char* vendor, const char* product,
                    const char* serial)
{
    // For device "usb1/1-2" this writes usb1/1-2/1-2:1.0 and usb1/1-2/1-2:1.2, whose
    // bInterfaceNumber files hold 00 and 02; right(1) takes the last digit for the directory name.
    dir.write(device + "/idVendor", QByteArray(vendor) + "\n");
    dir.write(device + "/idProduct", QByteArray(product) + "\n");
    if (serial)
        dir.write(device + "/serial", QByteArray(serial) + "\n");
    for (const char* interface : {"00", "02"})
        dir.write(device + "/" + device.section('/', -1) + ":1." + QString::fromLatin1(interface).right(1)
                      + "/bInterfaceNumber",
                  QByteArray(interface) + "\n");
}

TEST(PortIdentity, TheSameCardAndAnotherDeviceAreToldApart)
{
    TempFolder dir;
    writeUsbDevice(dir, "usb1/1-2", "19d2", "0031", "P671A1");
    writeUsbDevice(dir, "usb1/1-3", "19d2", "0031", "P671A1");      // the card in another USB port
    writeUsbDevice(dir, "usb1/1-4", "1546", "01a7", nullptr);       // a GPS receiver, no serial number
    writeUsbDevice(dir, "usb1/1-5", "1546", "01a7", nullptr);       // the same model elsewhere
    const auto id = [&](const char* tty) {
        // Every tty gets the same "188:2" dev file, so the identities can only differ through the
        // tree they sit in.
        dir.write(QString::fromLatin1(tty) + "/dev", "188:2\n");
        return sysfsIdentity(dir.file(tty).toStdString());
    };
    const std::string card = id("usb1/1-2/1-2:1.2/ttyUSB2/tty/ttyUSB2");

    // A card with a serial number keeps the same identity when replugged in another USB port.
    EXPECT_EQ(id("usb1/1-3/1-3:1.2/ttyUSB2/tty/ttyUSB2"), card) << "replugged elsewhere, same serial number";
    EXPECT_NE(id("usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0"), card) << "another interface of the card";
    EXPECT_NE(id("usb1/1-4/1-4:1.0/tty/ttyACM0"), card);
    // Without a serial number, the USB port tells the two devices of the same model apart.
    EXPECT_NE(id("usb1/1-4/1-4:1.0/tty/ttyACM0"), id("usb1/1-5/1-5:1.0/tty/ttyACM0")) << "told apart by USB port";
    dir.write("platform/serial8250/tty/ttyS0/dev", "4:64\n");
    // A tty outside any USB device is identified by "sysfs " followed by its path.
    EXPECT_EQ(id("platform/serial8250/tty/ttyS0"), "sysfs " + dir.file("platform/serial8250/tty/ttyS0").toStdString());
}

TEST(PortIdentity, ARecreatedPseudoTerminalIsAnotherDevice)
{
    std::string first;
    for (int round = 0; round < 2; ++round) {
        int master = -1, slave = -1;
        char name[256] = {};
        // openpty fills name with the slave's path, which is the port identified here.
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        const auto identity = identifyPort(name);
        ASSERT_TRUE(identity.has_value());
        EXPECT_EQ(identifyPort(name), identity) << "stable while it lives";
        if (round == 0)
            first = identity->text;
        else
            EXPECT_NE(identity->text, first) << "the number may be the same, the node is not";
        ::close(slave);
        ::close(master);
        // The kernel stamps a new node with a coarse clock (a few ms); a
        // card's port never comes back that fast.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A missing path and a regular file both give no identity.
    EXPECT_FALSE(identifyPort("/nonexistent/ttyUSB9").has_value());
    EXPECT_FALSE(identifyPort(DATACARD_SOURCE_DIR "/README.md").has_value()) << "not a character device";
}

// copyRecordText stores at most limit bytes of text without splitting a UTF-8 character,
// zero-fills the rest of the field and writes nothing past it. For example, "abc" followed by a
// 3-byte character with limit 4: the character would need bytes 3 to 5, so only "abc" is stored.
TEST(RecordText, TextIsCutOnCharacterBoundaries)
{
    struct Case {
        const char* text;
        std::size_t field, limit;
        const char* stored;
    } const cases[] = {
        {"ROAM_ON", 36, 35, "ROAM_ON"},
        {"abcdef", 4, 3, "abc"},
        {"abc\xe7\x8e\x8b", 5, 4, "abc"},          // a 3-byte character that does not fit whole
        {"ab\xc3\xa9", 4, 4, "ab\xc3\xa9"},        // fills the field; no NUL
        {"\xe7\x8e\x8b\xe8\x8a\xb3", 6, 5, "\xe7\x8e\x8b"},
        {"", 8, 7, ""},
    };
    for (const Case& c : cases) {
        char field[40];
        // Pre-filled with 'x' so that bytes the copy leaves unwritten, or writes past the field,
        // can be seen.
        std::memset(field, 'x', sizeof field);
        copyRecordText(field, c.field, c.text, c.limit);
        // strnlen is bounded by the field size because a field filled to the brim has no NUL.
        EXPECT_EQ(std::string(field, strnlen(field, c.field)), c.stored) << c.text;
        // Every byte from the end of the stored text up to the field size must be zero.
        for (std::size_t i = std::strlen(c.stored); i < c.field; ++i)
            EXPECT_EQ(field[i], '\0') << c.text << " byte " << i;
        EXPECT_EQ(field[c.field], 'x') << "nothing written past the field";
    }
}

} // namespace
