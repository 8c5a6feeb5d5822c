/*
 * Tests ModemManagerPorts against a private session bus, on which PrivateBus can start the fake
 * ModemManager. It checks how query reads the modems and their ports, and how Answer::holding
 * matches a port path to a modem. It also tests PortPermission::of on plain files in a temporary
 * folder standing in for serial ports. None of these tests touch the system bus or real devices.
 */
#include "platform/ModemManagerPorts.h"
#include "platform/PortPermission.h"
#include "PrivateBus.h"
#include "TempFolder.h"

#include <QDBusConnection>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ModemManagerPorts, NoModemManagerOnTheBusIsNotRunningAndNoError)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    // With no service on the bus, query reports not running, no modems and an empty error.
    const ModemManagerPorts::Answer answer = ModemManagerPorts::query(bus.connection(), 2000);
    EXPECT_FALSE(answer.running);
    EXPECT_TRUE(answer.modems.empty());
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();

    // No bus at all (no system bus in a container) is the same.
    const ModemManagerPorts::Answer none =
        ModemManagerPorts::query(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("no-bus")),
                                 2000);
    EXPECT_FALSE(none.running);
    // Removes the named connection so it does not outlive the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

TEST(ModemManagerPorts, TheModemsPortsAreReadAndMatchedByKernelName)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.startModemManager({"ttyUSB0", "ttyUSB2", "cdc-wdm0"}));

    const ModemManagerPorts::Answer answer = ModemManagerPorts::query(bus.connection(), 5000);
    EXPECT_TRUE(answer.running);
    EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
    ASSERT_EQ(answer.modems.size(), 1u) << "the modem's other interfaces are no second modem";
    EXPECT_EQ(answer.modems[0].objectPath, "/org/freedesktop/ModemManager1/Modem/0");
    EXPECT_EQ(answer.modems[0].device, "/sys/devices/pci0000:00/usb1/1-2");
    EXPECT_EQ(answer.modems[0].ports, (QStringList{"ttyUSB0", "ttyUSB2", "cdc-wdm0"}));

    // Matching uses the whole kernel name. "/dev/ttyUSB2" and a bare "ttyUSB0" match, while
    // "/dev/ttyUSB20" must not match just because it begins with ttyUSB2. ttyUSB1 and ttyACM0 are
    // not in the modem's list.
    const struct {
        const char* port;
        bool held;
    } cases[] = {
        {"/dev/ttyUSB2", true}, {"ttyUSB0", true}, {"/dev/ttyUSB1", false}, {"/dev/ttyUSB20", false}, {"/dev/ttyACM0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer.holding(QString::fromLatin1(c.port)) != nullptr, c.held) << c.port;
}

TEST(ModemManagerPorts, ALinkToAPortIsThePortItLeadsTo)
{
    TempFolder dir;
    dir.write("ttyUSB2", "");
    // The link's own name differs from every port, so a match can only come from resolving it to
    // ttyUSB2.
    ASSERT_TRUE(QFile::link(dir.file("ttyUSB2"), dir.file("usb-Card_0123-if02-port0")));
    ModemManagerPorts::Answer answer;
    answer.running = true;
    // The answer is built by hand, with an empty device, so this case needs no bus.
    answer.modems.push_back({"/org/freedesktop/ModemManager1/Modem/3", "", {"ttyUSB2"}});
    EXPECT_NE(answer.holding(dir.file("usb-Card_0123-if02-port0")), nullptr);
}

TEST(ModemManagerPorts, AnAnswerOfTheWrongShapeIsAnErrorNotACrash)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.startModemManager({"--garbage"}));
    const ModemManagerPorts::Answer answer = ModemManagerPorts::query(bus.connection(), 5000);
    // The service did answer, so running is true, but the unreadable reply yields an error and no
    // modems.
    EXPECT_TRUE(answer.running);
    EXPECT_TRUE(answer.modems.empty());
    EXPECT_FALSE(answer.error.isEmpty());
}

TEST(PortPermission, APortTheUserMayOpenAndOneThatIsNotThere)
{
    TempFolder dir;
    dir.write("ttyUSB0", "");
    // A file the test has just made stands in for a port the user can open.
    const PortPermission port = PortPermission::of(dir.file("ttyUSB0"));
    EXPECT_TRUE(port.exists);
    EXPECT_EQ(port.accessError, 0);
    EXPECT_FALSE(port.denied());
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(port.group, QString::fromLocal8Bit(own->gr_name)) << "the file's group, by name";
    // The group is read from the file as a name, and the session is expected to hold it.
    EXPECT_TRUE(port.sessionHasGroup);

    // A missing port is not reported as denied.
    const PortPermission missing = PortPermission::of(dir.file("ttyUSB9"));
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.denied());
}

TEST(PortPermission, APortWithoutRightsIsDeniedUnlessTheUserIsRoot)
{
    TempFolder dir;
    dir.write("ttyUSB0", "");
    // Mode 0 removes every right for owner, group and others.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file("ttyUSB0")).constData(), 0), 0);
    const PortPermission port = PortPermission::of(dir.file("ttyUSB0"));
    EXPECT_TRUE(port.exists);
    // Root opens anything; only another user sees the refusal.
    if (::geteuid() == 0) {
        EXPECT_FALSE(port.denied());
    } else {
        EXPECT_EQ(port.accessError, EACCES);
        EXPECT_TRUE(port.denied());
    }
}

} // namespace
