#pragma once

// What a pppd dial reads, written into a private folder: the options file
// for `pppd nodetach file <options>` (with the user name and password, so
// they never appear on a command line that ps shows), the chat script that
// dials the number, and, for an entry with its own DNS servers, a
// resolv.conf-style list of them.
//
// Every text of the entry is checked before anything is written: a text
// that could end a quoted word or a line (quotes, backslashes, control
// characters) is refused, so what the user typed can never become an
// option of pppd or a command of the shell that runs the connect script.

#include "platform/dialup/DialupService.h"

#include <string>

namespace dialup {

struct PppdEntryPaths {
    std::string options;
    std::string chat;
    std::string dns;
};

struct PppdFileSettings {
    std::string folder;                  // private, 0700
    std::string chat = "/usr/sbin/chat"; // the connect script's program
    // A peers file in /etc/ppp/peers that grants `noauth` (pppd refuses it
    // from a user's own options file); empty when pppd runs as root.
    std::string privilegedPeers;
};

// The folder the dialer uses when it is given none:
// $XDG_RUNTIME_DIR/datacard-ppp, else /tmp/datacard-ppp-<uid>.
std::string defaultPppdFolder();

// The files of the entry named `name`; the name is hex-coded into the file
// names, so no name can leave the folder.
PppdEntryPaths pppdEntryPaths(const std::string& folder, const std::string& name);

// 0 when the entry and settings can be written safely, else BadEntry (the
// offending field is logged, never its value).
int checkPppdEntry(const DialEntry& entry, const ModemDevice& modem, const PppdFileSettings& settings);

std::string pppdOptionsText(const DialEntry& entry, const ModemDevice& modem,
                            const PppdFileSettings& settings, const PppdEntryPaths& paths);
std::string pppdChatText(const DialEntry& entry);
// "nameserver a.b.c.d" lines of an entry with its own DNS servers.
std::string pppdDnsText(const DialEntry& entry);

// Checks, creates the folder (0700, ours) and writes the files (0600), each
// replaced whole; 0 or BadEntry.
int writePppdEntry(const DialEntry& entry, const ModemDevice& modem, const PppdFileSettings& settings);

// Removes the entry's files; true when none of them is left.
bool removePppdEntry(const std::string& folder, const std::string& name);

}  // namespace dialup
