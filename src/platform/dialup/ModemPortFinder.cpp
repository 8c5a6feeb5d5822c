/*
 * Finds a USB data card's modem port from its AT port. The AT port is reduced to its tty name,
 * sysfs is followed from class/tty/<name>/device up to the USB interface owning it, and that
 * interface's parent device is scanned for sibling interfaces that expose other ttys. The
 * candidates are ordered CDC ACM first, then by lowest interface number, and the first tty of the
 * first candidate, joined to the device root, becomes the modem. Every step that gives up logs why
 * and returns nothing.
 */
#include "platform/dialup/ModemPortFinder.h"

#include "platform/dialup/DialupLog.h"
#include "platform/dialup/SysfsValue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace dialup {

namespace {

// sysfs is not trusted to be small: a device with more interfaces or ttys
// than this is not a data card.
constexpr int maxInterfaces = 32;
constexpr int maxTtysPerInterface = 8;
constexpr int maxParentSteps = 3;

struct Interface {
    fs::path path;
    int number = -1;
    int interfaceClass = -1;
    int subClass = -1;
    std::vector<std::string> ttys;
};

bool isTtyName(const std::string& name)
{
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        const std::string p(prefix);
        // The prefix must be followed by one to four digits: "ttyUSB2" and "ttyACM1234" match,
        // "ttyUSB" and "ttyUSB12345" do not.
        if (name.size() > p.size() && name.size() <= p.size() + 4 && name.compare(0, p.size(), p) == 0
            && std::all_of(name.begin() + static_cast<long>(p.size()), name.end(),
                           [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

bool isInterface(const fs::path& dir)
{
    std::error_code ec;
    return fs::is_regular_file(dir / "bInterfaceNumber", ec);
}

// The name of the tty behind a port path: /dev/ttyUSB2, or a link to it.
std::string ttyNameOf(const std::string& port)
{
    std::error_code ec;
    fs::path path(port);
    // A link, such as a by-id path, resolves to its target; when it cannot be resolved, the last
    // part of the given path is used as it stands.
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec)
        path = resolved;
    return path.filename().string();
}

// The ttys sysfs shows below an interface: ttyUSB ports as <if>/ttyUSBn,
// ACM ports as <if>/tty/ttyACMn.
std::vector<std::string> ttysOf(const fs::path& interface)
{
    std::vector<std::string> found;
    for (const fs::path& dir : {interface, interface / "tty"}) {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Past the cap, entries are still walked but no longer kept.
            if (isTtyName(name) && found.size() < maxTtysPerInterface)
                found.push_back(name);
        }
    }
    // The order is by text, so "ttyUSB10" comes before "ttyUSB2".
    std::sort(found.begin(), found.end());
    return found;
}

Interface readInterface(const fs::path& dir)
{
    Interface i;
    i.path = dir;
    // A missing or unreadable attribute gives -1; a number of -1 keeps the interface out of the
    // candidates.
    i.number = readSysfsHex(dir / "bInterfaceNumber").value_or(-1);
    i.interfaceClass = readSysfsHex(dir / "bInterfaceClass").value_or(-1);
    i.subClass = readSysfsHex(dir / "bInterfaceSubClass").value_or(-1);
    i.ttys = ttysOf(dir);
    return i;
}

// The USB interface a tty's device belongs to: the device itself for ACM,
// its parent for a USB serial port.
std::optional<fs::path> interfaceOf(const fs::path& sysfsRoot, const std::string& tty)
{
    std::error_code ec;
    fs::path dir = fs::canonical(sysfsRoot / "class" / "tty" / tty / "device", ec);
    if (ec)
        return std::nullopt;
    // Checks the device directory and up to three parents, stopping early at the filesystem root.
    for (int step = 0; step <= maxParentSteps && !dir.empty(); ++step) {
        if (isInterface(dir))
            return dir;
        if (dir == dir.parent_path())
            break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

}  // namespace

ModemPortFinder::ModemPortFinder(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot))
{
}

std::optional<ModemDevice> ModemPortFinder::find(const std::string& atPort) const
{
    const std::string atTty = ttyNameOf(atPort);
    if (!isTtyName(atTty)) {
        dialupLogInfo("modem port: " + atPort + " is not a USB serial port");
        return std::nullopt;
    }
    const std::optional<fs::path> atInterface = interfaceOf(sysfsRoot_, atTty);
    if (!atInterface) {
        dialupLogInfo("modem port: " + atTty + " sits on no USB interface");
        return std::nullopt;
    }
    // The interface's parent is the USB device directory that holds all of its interfaces.
    const fs::path device = atInterface->parent_path();

    std::vector<Interface> candidates;
    std::error_code ec;
    fs::directory_iterator it(device, ec);
    int seen = 0;
    // Only interface directories count towards the limit of 32; other entries are skipped without
    // counting.
    for (; !ec && it != fs::directory_iterator() && seen < maxInterfaces; it.increment(ec)) {
        if (!it->is_directory(ec) || !isInterface(it->path()))
            continue;
        ++seen;
        Interface i = readInterface(it->path());
        // The AT port is never chosen, but its interface stays a candidate when it exposes other
        // ttys.
        std::erase(i.ttys, atTty);
        if (i.number >= 0 && !i.ttys.empty())
            candidates.push_back(std::move(i));
    }
    if (candidates.empty()) {
        dialupLogInfo("modem port: no other tty on the USB device of " + atTty);
        return std::nullopt;
    }
    // CDC ACM first, then the lowest interface number.
    std::sort(candidates.begin(), candidates.end(), [](const Interface& a, const Interface& b) {
        // Class 0x02 with subclass 0x02 is USB's communications class with the abstract control
        // model.
        const bool aAcm = a.interfaceClass == 0x02 && a.subClass == 0x02;
        const bool bAcm = b.interfaceClass == 0x02 && b.subClass == 0x02;
        if (aAcm != bAcm)
            return aAcm;
        return a.number < b.number;
    });
    const std::string port = (fs::path(devRoot_) / candidates.front().ttys.front()).string();
    dialupLogInfo("modem port: " + port + " beside the AT port " + atTty);
    // The tty path serves as both the logged name and the dial port.
    return ModemDevice{port, port};
}

}  // namespace dialup
