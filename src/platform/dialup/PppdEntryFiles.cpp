/*
 * Checks a dial entry's texts and paths, then writes pppd's options file, chat script and optional
 * DNS list into a per-user folder of mode 0700. checkPppdEntry must pass before writePppdEntry
 * touches the disk. privateFolder then confirms the folder, and pppdEntryPaths gives the three
 * file names with the entry name hex-coded into them. Each file is written whole to a ".new"
 * sibling and renamed over its target. The options file's connect line names the chat file from
 * the same paths, so both must be written together; removePppdEntry deletes all three.
 */
#include "platform/dialup/PppdEntryFiles.h"

#include "platform/dialup/DialupLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dialup {

namespace {

constexpr std::size_t maxNameBytes = 100;
constexpr std::size_t maxCredentialBytes = 255;  // PAP's length byte
constexpr std::size_t maxNumberBytes = 40;
constexpr std::size_t maxPathBytes = 255;

// Text inside a double-quoted word of a pppd options file: any byte but
// control characters, the quote and the backslash (pppd's escape).
bool quotableWord(std::string_view text, std::size_t maxBytes)
{
    // The length cap is checked before any byte, so an over-long text is refused whatever it
    // holds.
    if (text.size() > maxBytes)
        return false;
    // Bytes 0x80 and above pass, so UTF-8 text is accepted; for example a"b is refused for its
    // quote and a tab for being below 0x20.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '"' || c == '\\';
    });
}

// A path pppd reads as a bare word and the shell runs in the connect
// command: a plain absolute path, no spaces, quotes or shell characters.
bool plainPath(std::string_view path)
{
    // "/dev/ttyUSB2" passes; "dev/tty" has no leading slash, and "/dev/../tmp" or a path ending in
    // "/.." climbs a level, so all three are refused.
    if (path.empty() || path.size() > maxPathBytes || path.front() != '/'
        || path.find("/../") != std::string_view::npos || path.ends_with("/.."))
        return false;
    // The allowed set has no space, quote, dollar, semicolon or other shell character, so the
    // connect command's shell sees each path as one word.
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("/_.:+-,").find(c) != std::string_view::npos;
    });
}

// What a dial string may hold: digits, * # +, and the pause characters.
bool dialNumber(std::string_view number)
{
    // "*99#" passes; an empty number is refused, since ATD with nothing after it would not dial.
    if (number.empty() || number.size() > maxNumberBytes)
        return false;
    return std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || std::string_view("*#+,pPwW").find(c) != std::string_view::npos;
    });
}

bool peersName(std::string_view name)
{
    // Only letters, digits, '_' and '-' up to 64 bytes, so the name cannot hold a slash and cannot
    // leave /etc/ppp/peers.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
    });
}

int refuse(const char* what)
{
    // Only the field's description is logged, never its value, so a password never reaches the
    // log.
    dialupLogWarning(std::string("connection entry refused: ") + what + " cannot be written safely");
    return BadEntry;
}

std::string dotted(const Ipv4& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "."
        + std::to_string(a[3]);
}

// The folder exists as a directory of ours, mode 0700 (made so when it was
// created by us with another mode); anything else is refused.
bool privateFolder(const std::string& folder)
{
    // EEXIST is accepted here because an existing folder is then checked like a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        dialupLogWarning("cannot create " + folder + ": " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    // lstat, not stat, so a symlink at the folder's name fails the directory test instead of being
    // followed; the owner must be the effective user.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        dialupLogWarning(folder + " is not a folder of this user; nothing is written there");
        return false;
    }
    // The mask keeps the setuid, setgid and sticky bits too, so any of them also forces a chmod; a
    // folder already at 0700 is left alone.
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        dialupLogWarning("cannot make " + folder + " private: " + std::strerror(errno));
        return false;
    }
    return true;
}

// Writes a new file beside the target and renames it over the target, so a
// reader sees the old file or the new one, and a link planted at the
// target's name is replaced, never followed.
bool writePrivateFile(const std::string& path, const std::string& text)
{
    // The temporary sits in the same folder, so rename stays on one filesystem and swaps the file
    // in one step.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, reappears at the temporary name
    // after the unlink above.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        dialupLogWarning("cannot write " + temporary + ": " + std::strerror(errno));
        return false;
    }
    // fchmod sets 0600 whatever the umask did to the open mode.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    // Short writes continue from where they stopped, and EINTR retries.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            ok = false;
    }
    // Close runs even after a failed write so the descriptor is never left open, and its own error
    // also fails the write.
    ok = ::close(fd) == 0 && ok;
    // rename replaces whatever is at the target, a symlink included, without following it.
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the temporary is removed, so no stray ".new" file holds a password.
    dialupLogWarning("cannot write " + path + ": " + std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
}

bool removeFile(const std::string& path)
{
    // A file already gone counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

std::string defaultPppdFolder()
{
    // Only an absolute XDG_RUNTIME_DIR is used; the /tmp fallback carries the effective uid so
    // users do not share a folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/datacard-ppp";
    return "/tmp/datacard-ppp-" + std::to_string(::geteuid());
}

PppdEntryPaths pppdEntryPaths(const std::string& folder, const std::string& name)
{
    // Each byte of the name becomes two lowercase hex digits, e.g. "Home" gives "entry-486f6d65".
    static constexpr char hex[] = "0123456789abcdef";
    std::string coded = "entry-";
    // The cut at maxNameBytes never merges two written names, because checkPppdEntry refuses
    // longer names.
    for (const char c : name.substr(0, maxNameBytes)) {
        const auto u = static_cast<unsigned char>(c);
        coded += hex[u >> 4];
        coded += hex[u & 0x0f];
    }
    const std::string base = folder + "/" + coded;
    return {base + ".options", base + ".chat", base + ".dns"};
}

int checkPppdEntry(const DialEntry& entry, const ModemDevice& modem, const PppdFileSettings& settings)
{
    // The checks run in this order and stop at the first failure, so only one field is logged.
    if (entry.name.empty() || !quotableWord(entry.name, maxNameBytes))
        return refuse("the connection name");
    if (!dialNumber(entry.number))
        return refuse("the number");
    if (!quotableWord(entry.user, maxCredentialBytes))
        return refuse("the user name");
    if (!quotableWord(entry.password, maxCredentialBytes))
        return refuse("the password");
    if (!plainPath(modem.port))
        return refuse("the modem port");
    if (!plainPath(settings.folder))
        return refuse("the folder of the connection files");
    if (!plainPath(settings.chat))
        return refuse("the chat program");
    // The peers name is checked only when one is set; empty means pppd runs as root.
    if (!settings.privilegedPeers.empty() && !peersName(settings.privilegedPeers))
        return refuse("the peers name");
    return NoError;
}

std::string pppdOptionsText(const DialEntry& entry, const ModemDevice& modem,
                            const PppdFileSettings& settings, const PppdEntryPaths& paths)
{
    std::string t = "# pppd options of one connection of the datacard companion; rewritten before each dial.\n";
    // The port and the speed each stand alone as a bare word on their own line.
    t += modem.port + "\n115200\n";
    // noauth is written only without a privileged peers file; with one, it comes from that file.
    if (settings.privilegedPeers.empty())
        t += "noauth\n";
    else
        t += "# noauth comes from /etc/ppp/peers/" + settings.privilegedPeers + "\n";
    t += "defaultroute\nnoipdefault\n";
    if (entry.specificDns)
        t += "# The entry's own DNS servers are listed in " + paths.dns
            + "; pppd cannot set a client's servers, so the peer's are not asked for.\n";
    else
        t += "usepeerdns\n";
    // We authenticate ourselves to the network; the network is not asked to
    // authenticate to us (require-pap would demand that of the peer).
    if (entry.chap)
        t += "refuse-pap\nrefuse-eap\n";
    else
        t += "refuse-chap\nrefuse-mschap\nrefuse-mschap-v2\nrefuse-eap\n";
    // quotableWord has ruled out quotes and backslashes, so the user name and password each stay
    // one quoted word.
    t += "user \"" + entry.user + "\"\n";
    t += "password \"" + entry.password + "\"\n";
    // The chat program and the chat file both passed plainPath (the file is the checked folder
    // plus a hex name), so the shell sees three plain words and two options.
    t += "connect \"" + settings.chat + " -v -f " + paths.chat + "\"\n";
    return t;
}

std::string pppdChatText(const DialEntry& entry)
{
    // Any of the ABORT replies ends the script; '' AT sends AT without waiting, ATD and the number
    // are sent after OK, and CONNECT ends the script with success.
    return "ABORT BUSY\n"
           "ABORT 'NO CARRIER'\n"
           "ABORT ERROR\n"
           "ABORT 'NO ANSWER'\n"
           "'' AT\n"
           "OK 'ATD" + entry.number + "'\n"
           "CONNECT ''\n";
}

std::string pppdDnsText(const DialEntry& entry)
{
    std::string t;
    // An all-zero address is skipped, so an entry with only altDns set gives one line, and with
    // neither it gives an empty file.
    for (const Ipv4& server : {entry.dns, entry.altDns}) {
        if (server != Ipv4{})
            t += "nameserver " + dotted(server) + "\n";
    }
    return t;
}

int writePppdEntry(const DialEntry& entry, const ModemDevice& modem, const PppdFileSettings& settings)
{
    // The check runs before the folder is made, so a refused entry changes nothing on disk.
    if (const int error = checkPppdEntry(entry, modem, settings); error != NoError)
        return error;
    if (!privateFolder(settings.folder))
        return BadEntry;
    const PppdEntryPaths paths = pppdEntryPaths(settings.folder, entry.name);
    // The || stops at the first failed write, so the options file is not rewritten when the chat
    // script could not be.
    if (!writePrivateFile(paths.chat, pppdChatText(entry))
        || !writePrivateFile(paths.options, pppdOptionsText(entry, modem, settings, paths)))
        return BadEntry;
    if (entry.specificDns) {
        if (!writePrivateFile(paths.dns, pppdDnsText(entry)))
            return BadEntry;
    } else {
        // A DNS file left from an earlier version of the entry is removed; its result is not
        // needed for the dial.
        removeFile(paths.dns);
    }
    return NoError;
}

bool removePppdEntry(const std::string& folder, const std::string& name)
{
    const PppdEntryPaths paths = pppdEntryPaths(folder, name);
    // All three removals are tried, even after one fails, before the results are combined.
    const bool options = removeFile(paths.options);
    const bool chat = removeFile(paths.chat);
    const bool dns = removeFile(paths.dns);
    return options && chat && dns;
}

}  // namespace dialup
