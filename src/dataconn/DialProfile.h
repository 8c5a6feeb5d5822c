#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A dial-up connection profile as "config.ran" and "defaultcfg.ran" hold it:
// 457 bytes, no padding. Texts are NUL-terminated UTF-8 padded with zero
// bytes; flags are the texts "1" and "0". A record read from a damaged file
// may lack the NUL, so texts are always read through profileText().
#pragma pack(push, 1)
struct DialProfile {
    char Name[20];            // the key by which profiles are found
    char UserName[104];
    char UserPass[104];       // stored in plain text: the files are 0600
    char DialNum[20];
    char IsAutoGetAPN[4];     // "1": the network assigns the APN
    char APN[104];
    char IsAutoGetDNS[4];     // "1": the network assigns the DNS servers
    char MainDNSaddr[25];     // dotted IPv4 text
    char AltDNSAddr[25];
    char IsAutoGetPDP[4];     // "1": the network assigns the PDP address
    char pdpAddr[25];
    char pdpType[5];          // "IP" or "PPP"
    char AuthType[5];         // "PAP" or "CHAP"
    char askUserAndPass[4];   // "1": ask for user name and password before dialling
    char SaveuserAndPass[4];  // "1": user name and password are kept here
};

// A profile of the card's network-adapter mode. Only the name and the
// default mark are understood; every other byte is carried unchanged.
struct NdisProfile {
    char Name[400];
    std::uint8_t defaultMark[4]; // signed 32-bit LE: 1 this NDIS profile is the default
    std::uint8_t rest[8];
};
#pragma pack(pop)

static_assert(sizeof(DialProfile) == 457);
static_assert(offsetof(DialProfile, UserName) == 20);
static_assert(offsetof(DialProfile, UserPass) == 124);
static_assert(offsetof(DialProfile, DialNum) == 228);
static_assert(offsetof(DialProfile, IsAutoGetAPN) == 248);
static_assert(offsetof(DialProfile, APN) == 252);
static_assert(offsetof(DialProfile, IsAutoGetDNS) == 356);
static_assert(offsetof(DialProfile, MainDNSaddr) == 360);
static_assert(offsetof(DialProfile, AltDNSAddr) == 385);
static_assert(offsetof(DialProfile, IsAutoGetPDP) == 410);
static_assert(offsetof(DialProfile, pdpAddr) == 414);
static_assert(offsetof(DialProfile, pdpType) == 439);
static_assert(offsetof(DialProfile, AuthType) == 444);
static_assert(offsetof(DialProfile, askUserAndPass) == 449);
static_assert(offsetof(DialProfile, SaveuserAndPass) == 453);
static_assert(sizeof(NdisProfile) == 412);
static_assert(offsetof(NdisProfile, defaultMark) == 400);

// The text of a field: up to its NUL, never past its width.
QString profileText(const char* field, std::size_t width);
template <std::size_t N>
QString profileText(const char (&field)[N])
{
    return profileText(field, N);
}

// Puts text into a field: the rest is zero, a NUL always follows, and a
// text too long is cut on a character boundary.
void setProfileText(char* field, std::size_t width, const QString& text);
template <std::size_t N>
void setProfileText(char (&field)[N], const QString& text)
{
    setProfileText(field, N, text);
}

template <std::size_t N>
bool profileFlag(const char (&field)[N])
{
    return profileText(field) == QLatin1String("1");
}
template <std::size_t N>
void setProfileFlag(char (&field)[N], bool on)
{
    setProfileText(field, N, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Names are compared byte for byte, case-sensitive, within the field.
bool sameProfileName(const DialProfile& a, const DialProfile& b);

std::int32_t ndisDefaultMark(const NdisProfile& profile);
void setNdisDefaultMark(NdisProfile& profile, std::int32_t mark);
