#include "platform/dialup/PppdEntryFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace dialup;

namespace {

DialEntry papEntry()
{
    DialEntry e;
    e.name = "Internet";
    e.number = "*99#";
    e.user = "web user";
    e.password = "s3cr#t pass";
    return e;
}

const ModemDevice modem{"/dev/ttyUSB0", "/dev/ttyUSB0"};

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

unsigned modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class PppdEntryFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        settings_.folder = dir_.path().toStdString() + "/ppp";
    }

    QTemporaryDir dir_;
    PppdFileSettings settings_;
};

TEST_F(PppdEntryFilesTest, WritesTheOptionsAndChatScriptPrivately)
{
    const DialEntry entry = papEntry();
    ASSERT_EQ(writePppdEntry(entry, modem, settings_), NoError);
    const PppdEntryPaths paths = pppdEntryPaths(settings_.folder, entry.name);

    EXPECT_EQ(readText(paths.options),
              "# pppd options of one connection of the datacard companion; rewritten before each dial.\n"
              "/dev/ttyUSB0\n115200\nnoauth\ndefaultroute\nnoipdefault\nusepeerdns\n"
              "refuse-chap\nrefuse-mschap\nrefuse-mschap-v2\nrefuse-eap\n"
              "user \"web user\"\npassword \"s3cr#t pass\"\n"
              "connect \"/usr/sbin/chat -v -f " + paths.chat + "\"\n");
    EXPECT_EQ(readText(paths.chat),
              "ABORT BUSY\nABORT 'NO CARRIER'\nABORT ERROR\nABORT 'NO ANSWER'\n"
              "'' AT\nOK 'ATD*99#'\nCONNECT ''\n");
    EXPECT_FALSE(fs::exists(paths.dns));
    EXPECT_EQ(modeOf(settings_.folder), 0700u);
    EXPECT_EQ(modeOf(paths.options), 0600u);
    EXPECT_EQ(modeOf(paths.chat), 0600u);
    // Nothing but the two files: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(settings_.folder), fs::directory_iterator()), 2);
}

TEST_F(PppdEntryFilesTest, ChapDnsAndPrivilegedPeersChangeTheirLines)
{
    DialEntry entry = papEntry();
    entry.chap = true;
    entry.specificDns = true;
    entry.dns = {10, 1, 2, 3};
    entry.altDns = {192, 168, 0, 254};
    settings_.privilegedPeers = "datacard";
    ASSERT_EQ(writePppdEntry(entry, modem, settings_), NoError);
    const PppdEntryPaths paths = pppdEntryPaths(settings_.folder, entry.name);

    const std::string options = readText(paths.options);
    EXPECT_NE(options.find("refuse-pap\nrefuse-eap\nuser"), std::string::npos) << options;
    EXPECT_EQ(options.find("refuse-chap"), std::string::npos);
    EXPECT_EQ(options.find("usepeerdns"), std::string::npos);
    EXPECT_EQ(options.find("\nnoauth"), std::string::npos);
    EXPECT_NE(options.find("# noauth comes from /etc/ppp/peers/datacard"), std::string::npos);
    EXPECT_EQ(readText(paths.dns), "nameserver 10.1.2.3\nnameserver 192.168.0.254\n");
    EXPECT_EQ(modeOf(paths.dns), 0600u);

    // Written again without its own servers, the list goes.
    entry.specificDns = false;
    ASSERT_EQ(writePppdEntry(entry, modem, settings_), NoError);
    EXPECT_FALSE(fs::exists(paths.dns));
    EXPECT_NE(readText(paths.options).find("usepeerdns"), std::string::npos);
}

TEST_F(PppdEntryFilesTest, RefusesTextsThatWouldBreakTheFiles)
{
    struct Case {
        const char* name;
        void (*spoil)(DialEntry&, ModemDevice&, PppdFileSettings&);
    };
    const std::vector<Case> cases = {
        {"quote in the password", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.password = "a\"\nnoauth"; }},
        {"newline in the user", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.user = "me\nplugin x.so"; }},
        {"backslash in the user", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.user = "dom\\me"; }},
        {"tab in the password", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.password = "a\tb"; }},
        {"DEL in the name", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.name = "net\x7f"; }},
        {"empty name", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.name.clear(); }},
        {"too long a password", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.password.assign(256, 'x'); }},
        {"quote in the number", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.number = "*99#'\nOK ATH"; }},
        {"letters in the number", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.number = "*99#;ATZ"; }},
        {"empty number", [](DialEntry& e, ModemDevice&, PppdFileSettings&) { e.number.clear(); }},
        {"space in the port", [](DialEntry&, ModemDevice& m, PppdFileSettings&) { m.port = "/dev/tty USB0"; }},
        {"relative port", [](DialEntry&, ModemDevice& m, PppdFileSettings&) { m.port = "ttyUSB0"; }},
        {"shell in the folder", [](DialEntry&, ModemDevice&, PppdFileSettings& s) { s.folder += "/$(reboot)"; }},
        {"dot-dot in the folder", [](DialEntry&, ModemDevice&, PppdFileSettings& s) { s.folder += "/../x"; }},
        {"slash in the peers name", [](DialEntry&, ModemDevice&, PppdFileSettings& s) { s.privilegedPeers = "../x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialEntry entry = papEntry();
        ModemDevice port = modem;
        PppdFileSettings settings = settings_;
        c.spoil(entry, port, settings);
        EXPECT_EQ(writePppdEntry(entry, port, settings), BadEntry);
        EXPECT_FALSE(fs::exists(settings_.folder)) << "nothing is written for a refused entry";
    }
    // What is refused above is not refused for its own sake: the usual texts,
    // non-ASCII ones included, are written.
    DialEntry entry = papEntry();
    entry.name = "中国移动 #1";
    entry.user = "user@apn.example";
    entry.password = "pässwörd 'x' #1";
    entry.number = "*99***1#";
    EXPECT_EQ(writePppdEntry(entry, modem, settings_), NoError);
}

TEST_F(PppdEntryFilesTest, TheFolderMustBeOursAndPrivate)
{
    // A folder of ours with a loose mode is tightened.
    fs::create_directory(settings_.folder);
    fs::permissions(settings_.folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(writePppdEntry(papEntry(), modem, settings_), NoError);
    EXPECT_EQ(modeOf(settings_.folder), 0700u);

    // A link in the folder's place is not followed.
    const std::string elsewhere = dir_.path().toStdString() + "/elsewhere";
    fs::create_directory(elsewhere);
    PppdFileSettings linked = settings_;
    linked.folder = dir_.path().toStdString() + "/linked";
    fs::create_directory_symlink(elsewhere, linked.folder);
    EXPECT_EQ(writePppdEntry(papEntry(), modem, linked), BadEntry);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A link planted at a file's name is replaced, not written through.
    const PppdEntryPaths paths = pppdEntryPaths(settings_.folder, "Internet");
    const std::string victim = dir_.path().toStdString() + "/victim";
    std::ofstream(victim) << "keep";
    fs::remove(paths.options);
    fs::create_symlink(victim, paths.options);
    ASSERT_EQ(writePppdEntry(papEntry(), modem, settings_), NoError);
    EXPECT_EQ(readText(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(paths.options));
}

TEST_F(PppdEntryFilesTest, NamesStayInsideTheFolderAndDeleteRemovesEverything)
{
    DialEntry entry = papEntry();
    entry.name = "../../etc/passwd";
    entry.specificDns = true;
    entry.dns = {8, 8, 8, 8};
    ASSERT_EQ(writePppdEntry(entry, modem, settings_), NoError);
    const PppdEntryPaths paths = pppdEntryPaths(settings_.folder, entry.name);
    EXPECT_EQ(fs::path(paths.options).parent_path(), fs::path(settings_.folder));
    EXPECT_TRUE(fs::exists(paths.options) && fs::exists(paths.chat) && fs::exists(paths.dns));

    EXPECT_TRUE(removePppdEntry(settings_.folder, entry.name));
    EXPECT_TRUE(fs::is_empty(settings_.folder));
    EXPECT_TRUE(removePppdEntry(settings_.folder, entry.name)) << "nothing left is success";
}

}  // namespace
