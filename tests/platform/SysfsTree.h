/*
 * Builds a fake sysfs tree under a root folder for tests that scan for USB serial ports. usbDevice
 * makes a device folder with an idVendor file, interface adds numbered interface folders with
 * class and subclass files, and the two port methods add a tty below an interface plus a class/tty
 * link to it. Calls go in that order, each taking the path the one before returned. Errors from
 * std::filesystem, such as an existing link, throw out of the test.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// A sysfs tree laid out as the kernel lays out USB serial ports: the
// interface directories below the USB device, each usb-serial port below its
// interface (<if>/ttyUSBn/tty/ttyUSBn), each ACM tty below <if>/tty, and
// /sys/class/tty/<name> a link into the device tree.
class SysfsTree {
public:
    using Path = std::filesystem::path;

    explicit SysfsTree(const Path& root) : root_(root) {}

    Path root() const { return root_; }

    Path usbDevice(const std::string& name) const
    {
        const Path dir = root_ / "devices/pci0000:00/0000:00:14.0/usb1" / name;
        std::filesystem::create_directories(dir);
        write(dir / "idVendor", "12d1\n");
        return dir;
    }

    Path interface(const Path& device, int number, const std::string& cls, const std::string& subClass = "ff") const
    {
        // Named as the kernel names interfaces: for device 1-2 and number 3 the folder is 1-2:1.3
        // and bInterfaceNumber holds 03.
        const Path dir = device / (device.filename().string() + ":1." + std::to_string(number));
        std::filesystem::create_directories(dir);
        write(dir / "bInterfaceNumber", "0" + std::to_string(number) + "\n");
        write(dir / "bInterfaceClass", cls + "\n");
        write(dir / "bInterfaceSubClass", subClass + "\n");
        return dir;
    }

    void usbSerialPort(const Path& interface, const std::string& tty) const
    {
        const Path port = interface / tty;
        const Path classDir = port / "tty" / tty;
        std::filesystem::create_directories(classDir);
        // From <if>/ttyUSB0/tty/ttyUSB0, three levels up is the interface, so device resolves to
        // the port folder <if>/ttyUSB0.
        std::filesystem::create_directory_symlink("../../../" + tty, classDir / "device");
        link(classDir, tty);
    }

    void acmPort(const Path& interface, const std::string& tty) const
    {
        const Path classDir = interface / "tty" / tty;
        std::filesystem::create_directories(classDir);
        // From <if>/tty/ttyACM0, three levels up is the USB device, so device resolves to the
        // interface folder itself.
        std::filesystem::create_directory_symlink("../../../" + interface.filename().string(), classDir / "device");
        link(classDir, tty);
    }

private:
    static void write(const Path& file, const std::string& text)
    {
        std::ofstream(file) << text;
    }

    void link(const Path& classDir, const std::string& tty) const
    {
        std::filesystem::create_directories(root_ / "class/tty");
        // The link holds classDir as given rather than a relative path; a second port with the
        // same tty name throws, since the link already exists.
        std::filesystem::create_directory_symlink(classDir, root_ / "class/tty" / tty);
    }

    Path root_;
};
