#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The general settings record kept in "allconfig.ran": 4056 bytes,
// little-endian, no header. Text fields are NUL-terminated UTF-8 within their
// widths; a record read from a damaged file may lack the NUL, so texts are
// always read through allConfigText().
#pragma pack(push, 1)
struct AllConfig {
    std::uint8_t netSelectOption;      // 0 automatic, 1 manual
    std::uint8_t autoSelectMode;       // 0, 1, 2 for device modes 5, 2, 1; 255 other
    std::uint8_t noStandby;            // non-zero: refuse standby
    char smsCenter[34];                // message centre number
    char validity[2];                  // "0".."3"
    char deliveryReport[2];            // "0" reports requested, "1" not
    std::uint8_t connectSoundMuted;    // kind 3
    char connectSound[1000];
    std::uint8_t disconnectSoundMuted; // kind 4
    char disconnectSound[1000];
    std::uint8_t smsSoundMuted;        // kind 1
    char smsSound[1000];
    std::uint8_t callSoundMuted;       // kind 2
    char callSound[1000];
    std::uint8_t pinEnabled;           // last known PIN request state
    char smsStorage[2];                // "0", "1" or "2"
    std::uint8_t smsReference[4];      // message reference counter, LE
    std::uint8_t callerIdMode;         // 1 shown, 0 withheld, CallerIdNotApplied
    std::uint8_t unused[3];
};

// The caller-ID byte of a first start: the user has applied nothing, so the
// network's own setting stands and nothing is sent at Ready.
constexpr std::uint8_t CallerIdNotApplied = 255;

// What the card is told of the message settings: 37 bytes by value.
struct SmsConfigRecord {
    char smsCenter[34];
    char validity;       // the digit character itself, e.g. '3'
    std::uint8_t report; // 1 when delivery reports are requested
    char storage;        // the storage character
};
#pragma pack(pop)

static_assert(sizeof(AllConfig) == 4056);
static_assert(offsetof(AllConfig, smsCenter) == 3);
static_assert(offsetof(AllConfig, validity) == 37);
static_assert(offsetof(AllConfig, deliveryReport) == 39);
static_assert(offsetof(AllConfig, connectSoundMuted) == 41);
static_assert(offsetof(AllConfig, disconnectSoundMuted) == 1042);
static_assert(offsetof(AllConfig, smsSoundMuted) == 2043);
static_assert(offsetof(AllConfig, callSoundMuted) == 3044);
static_assert(offsetof(AllConfig, pinEnabled) == 4045);
static_assert(offsetof(AllConfig, smsStorage) == 4046);
static_assert(offsetof(AllConfig, smsReference) == 4048);
static_assert(offsetof(AllConfig, callerIdMode) == 4052);
static_assert(sizeof(SmsConfigRecord) == 37);

// Reads a text field that may lack its NUL without running past the field.
QString allConfigText(const char* field, std::size_t width);
// Writes a text field: cut to width - 1 bytes on a character boundary, the
// rest of the field zero.
void setAllConfigText(char* field, std::size_t width, const QString& text);

template <std::size_t N>
QString allConfigText(const char (&field)[N])
{
    return allConfigText(field, N);
}
template <std::size_t N>
void setAllConfigText(char (&field)[N], const QString& text)
{
    setAllConfigText(field, N, text);
}
