#pragma once

#include "dataconn/DialProfile.h"

#include <QString>
#include <QStringList>

// What the add and edit dialogs read from their controls. An empty address
// control reads "0.0.0.0".
struct ProfileInput {
    QString name;
    QString userName;
    QString password;
    QString dialNumber;
    bool manualApn = false;
    QString apn;
    bool manualDns = false;
    QString mainDns = QStringLiteral("0.0.0.0");
    QString altDns = QStringLiteral("0.0.0.0");
    bool manualPdp = false;
    QString pdpAddress = QStringLiteral("0.0.0.0");
    bool pdpTypeIp = true;  // false: PPP
    bool authPap = true;    // false: CHAP
    bool askUserAndPass = false;
    bool saveUserAndPass = false;
};

// The outcome of checking the dialogs' input, in the order the checks run;
// the dialogs show one message per code and stay open.
enum class ProfileInputCheck {
    Ok,
    NoApn,         // manual APN left empty
    NoDns,         // manual DNS with both addresses 0.0.0.0
    NoPdpAddress,  // manual PDP address left 0.0.0.0
    BadAddress,    // an address that is not dotted IPv4 text
    EmptyName,     // nothing but blanks
    NameRepeated,  // equals another profile's name once blanks are trimmed
    BadApn,        // a character the card does not take in an APN
    BadCredentials,  // a user name or password neither the card nor pppd can be given
};

// The add dialog stores an address control that reads "0.0.0.0" as it
// reads; the edit dialog stores it as an empty text.
enum class ProfileDialog { Add, Edit };

// Dotted IPv4 text: four decimal octets 0..255, at most 15 characters.
bool isIpv4Text(const QString& text);

// An APN with its trailing blanks removed: not empty, and only letters A-Z
// and a-z, digits, '-', '.' and '"' (an APN may be given in quotes).
bool isApnText(const QString& apn);
// A user name or password the card (+CGAUTH, quoted) and pppd (a quoted
// word) both take: no double quote, backslash or control character.
bool isCredentialFieldText(const QString& text);

// Checks the input against the names of the other profiles (the edit
// dialog leaves out the name of the profile it edits).
ProfileInputCheck checkProfileInput(const ProfileInput& input, const QStringList& otherNames);

// True when the two names are the same once blanks are trimmed on both
// sides: such a name cannot be added beside the other.
bool profileNamesClash(const QString& a, const QString& b);

// The record the dialog saves, zero-filled, the name as typed. The APN is
// kept without its trailing blanks: the check ignores them and the card
// would take them as part of the name.
DialProfile makeDialProfile(const ProfileInput& input, ProfileDialog dialog);
