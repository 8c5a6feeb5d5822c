/*
 * Tests the advice given when the card's port cannot be used. It checks the text that names the
 * port's group when the ports found are refused for want of permission, and the text that names
 * ModemManager when ModemManager holds one of the card's ports. It also checks that a
 * CardAccessAdvice object tells each kind only once, and runs check() end to end against a
 * ModemManager started on a private bus.
 */
#include "app/CardAccessAdvice.h"
#include "MessageBoxRecording.h"
#include "PrivateBus.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Builds one probed port with the group fixed as "dialout". The last two flags default to false:
// the user is not listed in the group, and the session does not have it.
PortPermission port(const char* path, bool exists, int accessError, bool listed = false, bool session = false)
{
    PortPermission p;
    p.path = QString::fromLatin1(path);
    p.exists = exists;
    p.accessError = accessError;
    p.group = QStringLiteral("dialout");
    p.userListedInGroup = listed;
    p.sessionHasGroup = session;
    return p;
}

TEST(CardAccessAdvice, ThePortsGroupIsNamedOnlyWhenNoPortCanBeOpenedForWantOfIt)
{
    useShippedLanguage();
    struct Case {
        const char* what;
        std::vector<PortPermission> ports;
        const char* names;      // the port the text names; null: no text
        bool relogin;
    };
    // Text appears only when a port exists and is refused with EACCES, and no other port opens.
    // Missing ports are passed over, an EIO failure gives no text, and one port that opens
    // silences the advice for the rest.
    const Case cases[] = {
        {"the configured port, user not in the group", {port("/dev/ttyUSB2", true, EACCES)}, "/dev/ttyUSB2", false},
        {"added to the group after logging in", {port("/dev/ttyUSB2", true, EACCES, true, false)}, "/dev/ttyUSB2", true},
        {"Port=auto: a missing port, then a denied one",
         {port("/dev/ttyACM0", false, 0), port("/dev/ttyUSB0", true, EACCES)}, "/dev/ttyUSB0", false},
        {"Port=auto: another port opens", {port("/dev/ttyUSB0", true, EACCES), port("/dev/ttyUSB1", true, 0)}, nullptr, false},
        {"the port is not there", {port("/dev/ttyUSB2", false, 0)}, nullptr, false},
        {"no ports at all", {}, nullptr, false},
        {"a failure that is no permission", {port("/dev/ttyUSB2", true, EIO)}, nullptr, false},
    };
    for (const Case& c : cases) {
        const QString text = CardAccessAdvice::permissionText(c.ports);
        if (!c.names) {
            EXPECT_TRUE(text.isEmpty()) << c.what << ": " << text.toStdString();
            continue;
        }
        EXPECT_TRUE(text.contains(QLatin1String(c.names))) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("\"dialout\""))) << c.what << ": " << text.toStdString();
        // A user already listed in the group but whose session lacks it is told only to log in
        // again, with no adduser command.
        EXPECT_EQ(text.contains(QLatin1String("adduser")), !c.relogin) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("log in again"))) << c.what << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("NOTHING"))) << c.what;
    }
}

TEST(CardAccessAdvice, ModemManagerIsNamedWhenItHoldsOneOfTheCardsPorts)
{
    useShippedLanguage();
    ModemManagerPorts::Answer holding;
    holding.running = true;
    // ModemManager lists bare device names ("ttyUSB2"), while the ports carry full paths. The
    // overlap on ttyUSB2 is what makes the text name "/dev/ttyUSB2".
    holding.modems.push_back({"/org/freedesktop/ModemManager1/Modem/0", "", {"ttyUSB0", "ttyUSB2"}});
    ModemManagerPorts::Answer otherModem = holding;
    otherModem.modems[0].ports = {"ttyACM0"};
    const ModemManagerPorts::Answer stopped;
    const std::vector<PortPermission> ports{port("/dev/ttyUSB1", true, 0), port("/dev/ttyUSB2", true, 0)};
    const QString rule = QStringLiteral("/usr/share/datacard/udev/77-datacard-mm-ignore.rules");

    const QString text = CardAccessAdvice::modemManagerText(ports, holding, rule);
    for (const char* part : {"ModemManager", "/dev/ttyUSB2", "systemctl stop ModemManager", "Using a real card"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(rule)) << text.toStdString();
    // No text when ModemManager holds only other ports, when it is not running (a default Answer),
    // or when there are no card ports to compare.
    EXPECT_TRUE(CardAccessAdvice::modemManagerText(ports, otherModem, rule).isEmpty());
    EXPECT_TRUE(CardAccessAdvice::modemManagerText(ports, stopped, rule).isEmpty());
    EXPECT_TRUE(CardAccessAdvice::modemManagerText({}, holding, rule).isEmpty());
}

TEST(CardAccessAdvice, EachKindIsToldOnceARun)
{
    useShippedLanguage();
    CardAccessAdvice::Situation both;
    both.ports = {port("/dev/ttyUSB2", true, EACCES)};
    both.modemManager.running = true;
    both.modemManager.modems.push_back({"/org/freedesktop/ModemManager1/Modem/0", "", {"ttyUSB2"}});

    CardAccessAdvice advice;
    // The first call gives both kinds in one text, and the same object then stays silent for the
    // same situation.
    const QString first = advice.untold(both);
    EXPECT_TRUE(first.contains(QLatin1String("\"dialout\""))) << first.toStdString();
    EXPECT_TRUE(first.contains(QLatin1String("ModemManager"))) << first.toStdString();
    EXPECT_TRUE(advice.untold(both).isEmpty()) << "the card comes and goes: no box each time";
}

TEST(CardAccessAdvice, TheCardInCardIniHeldByARunningModemManagerGivesOneBox)
{
    useShippedLanguage();
    TempFolder dir;
    // An empty file gives card.ini a port path that exists, so the advice is about ModemManager
    // and not about a missing port.
    dir.write("ttyUSB2", "");
    dir.write("card.ini", "[Card]\nPort=" + dir.file("ttyUSB2").toUtf8() + "\n");
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.startModemManager({"ttyUSB0", "ttyUSB2"}));

    MessageBoxRecording boxes;
    CardAccessAdvice advice;
    // With a null parent the advice is shown as a box that MessageBoxRecording captures, here as a
    // Warning.
    advice.check(nullptr, bus.connection());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(dir.file("ttyUSB2"))) << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(CardAccessAdvice::udevRulePath()));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    // The same object checked again adds no box.
    advice.check(nullptr, bus.connection());
    EXPECT_EQ(boxes.boxes.size(), 1u);

    // The virtual card needs no advice, whatever ModemManager holds.
    CardAccessAdvice fresh;
    dir.write("card.ini", "[Card]\nPort=virtual\n");
    fresh.check(nullptr, bus.connection());
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

} // namespace
