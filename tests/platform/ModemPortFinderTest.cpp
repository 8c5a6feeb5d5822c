#include "SysfsTree.h"
#include "platform/dialup/ModemPortFinder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FinderCase {
    const char* name;
    void (*build)(const SysfsTree&);
    const char* atPort;
    std::optional<std::string> modem;
};

// The common card: four vendor-specific interfaces, modem first.
void fourPorts(const SysfsTree& t)
{
    const fs::path dev = t.usbDevice("1-2");
    for (int i = 0; i < 4; ++i)
        t.usbSerialPort(t.interface(dev, i, "ff"), "ttyUSB" + std::to_string(i));
}

// An ACM modem on a higher interface than a vendor-specific port.
void acmAndVendor(const SysfsTree& t)
{
    const fs::path dev = t.usbDevice("1-3");
    t.usbSerialPort(t.interface(dev, 0, "ff"), "ttyUSB0");
    t.acmPort(t.interface(dev, 2, "02", "02"), "ttyACM0");
    t.interface(dev, 3, "0a", "00");  // the ACM data interface: no tty
    t.usbSerialPort(t.interface(dev, 4, "ff"), "ttyUSB1");
}

// The AT port alone on its device; another device has a port.
void lonePort(const SysfsTree& t)
{
    t.usbSerialPort(t.interface(t.usbDevice("1-2"), 0, "ff"), "ttyUSB0");
    t.usbSerialPort(t.interface(t.usbDevice("1-4"), 0, "ff"), "ttyUSB5");
}

// A tty that is not on USB at all.
void platformTty(const SysfsTree& t)
{
    const fs::path dir = t.root() / "devices/platform/serial8250/tty/ttyS0";
    fs::create_directories(dir);
    fs::create_directories(t.root() / "class/tty");
    fs::create_directory_symlink(dir, t.root() / "class/tty/ttyS0");
}

TEST(ModemPortFinder, FindsTheModemBesideTheAtPort)
{
    const std::vector<FinderCase> cases = {
        {"vendor-specific: lowest other interface", fourPorts, "/dev/ttyUSB2", "/dev/ttyUSB0"},
        {"AT port on interface 0: the next one", fourPorts, "/dev/ttyUSB0", "/dev/ttyUSB1"},
        {"ACM wins over a lower vendor-specific interface", acmAndVendor, "/dev/ttyUSB1", "/dev/ttyACM0"},
        {"AT port is the ACM port: the other one", acmAndVendor, "/dev/ttyACM0", "/dev/ttyUSB0"},
        {"no sibling on the same device", lonePort, "/dev/ttyUSB0", std::nullopt},
        {"AT port unknown to sysfs", fourPorts, "/dev/ttyUSB7", std::nullopt},
        {"not a USB serial port", platformTty, "/dev/ttyS0", std::nullopt},
        {"the virtual card's pty", fourPorts, "/dev/pts/3", std::nullopt},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const SysfsTree tree(fs::path(dir.path().toStdString()));
        c.build(tree);
        const auto found = dialup::ModemPortFinder(tree.root().string()).find(c.atPort);
        ASSERT_EQ(found.has_value(), c.modem.has_value());
        if (found) {
            EXPECT_EQ(found->port, *c.modem);
            EXPECT_EQ(found->name, *c.modem);
        }
    }
}

TEST(ModemPortFinder, ResolvesALinkToTheAtPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root(dir.path().toStdString());
    const SysfsTree tree(root / "sys");
    fourPorts(tree);
    // /dev/serial/by-id/... → ../../ttyUSB3
    fs::create_directories(root / "dev/serial/by-id");
    std::ofstream(root / "dev/ttyUSB3") << "";
    const fs::path byId = root / "dev/serial/by-id/usb-Card_Modem-if03-port0";
    fs::create_symlink("../../ttyUSB3", byId);

    const auto found = dialup::ModemPortFinder(tree.root().string(), (root / "dev").string()).find(byId.string());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->port, (root / "dev/ttyUSB0").string());
}

}  // namespace
