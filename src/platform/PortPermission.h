#pragma once

#include <QString>

// Whether this user may open a serial port, and if not, which group would
// let them: on Debian the card's ports belong to "dialout".
struct PortPermission {
    QString path;
    bool exists = false;
    // errno of access(read and write), 0 when the user may open the port.
    int accessError = 0;
    // The port's group, as the group database names it (its number when it
    // has no name).
    QString group;
    // The running session has the group.
    bool sessionHasGroup = false;
    // The group database lists the user in the group: true with
    // sessionHasGroup false means the user was added after logging in.
    bool userListedInGroup = false;

    bool denied() const;

    // Looks at the port without opening it (opening a serial port moves its
    // modem lines).
    static PortPermission of(const QString& path);
};
