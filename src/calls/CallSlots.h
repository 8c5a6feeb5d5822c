#pragma once

// The three call slots of the call manager and the role indexes that name
// them. A slot is a fixed 101-byte record, as the rest of the program keeps
// its records; texts are NUL-terminated UTF-8 within their fields.

#include "calls/CallSituation.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#pragma pack(push, 1)
// A local date and time in the 16-byte system layout; all zero: none.
struct CallTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;  // 0 Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    static CallTime of(const QDateTime& time);
    QDateTime toDateTime() const;  // invalid when none
    bool isSet() const { return year != 0; }
};

namespace callStatus {
constexpr std::int32_t Free = -1;
constexpr std::int32_t SettingUp = 0;  // ringing or being dialled
constexpr std::int32_t Connected = 1;
} // namespace callStatus

struct CallSlot {
    std::int32_t callId = -1;  // the card's call index (+CLCC); -1 while unknown
    char number[36] = {};
    char name[36] = {};        // the contact's name; empty when none
    std::uint32_t duration = 0;  // seconds connected
    std::int32_t status = callStatus::Free;
    CallTime startTime;        // when connected; for a call never connected, when released
    std::uint8_t kind = 0;     // the call record it becomes: mecCall::Missed, Received, Dialled

    QString numberText() const;
    QString nameText() const;
    // The name, or the number when there is no name.
    QString displayText() const;
};
#pragma pack(pop)
static_assert(sizeof(CallTime) == 16);
static_assert(sizeof(CallSlot) == 101);

// Slot indexes by role; -1 when the role is empty. `shown` is the call
// whose duration the window displays.
struct CallRoles {
    int current = -1;
    int held = -1;
    int incoming = -1;
    int memberA = -1;
    int memberB = -1;
    int shown = -1;

    int& of(CallRole role);
    int of(CallRole role) const;
    // The role a slot has (only the call roles, not `shown`); 0 when none.
    std::uint8_t roleOf(int slot) const;
    bool operator==(const CallRoles&) const = default;
};

class CallSlots {
public:
    static constexpr int Count = 3;
    // Numbers and names are kept to this many characters.
    static constexpr int TextLimit = 32;

    // The first free slot takes a new call (call id -1, being set up);
    // nothing when all three are in use.
    std::optional<int> take(const QString& number, const QString& name, std::uint8_t kind);
    void setTexts(int index, const QString& number, const QString& name);
    // Forgets the call; the slot is free again.
    void clear(int index);
    // Every slot free, every role index -1.
    void clearAll();

    bool inUse(int index) const;
    int inUseCount() const { return inUse_; }
    CallSlot& at(int index) { return slots_.at(static_cast<std::size_t>(index)); }
    const CallSlot& at(int index) const { return slots_.at(static_cast<std::size_t>(index)); }
    // The slot in use that carries this call id; -1 when none.
    int withCallId(int callId) const;
    // A slot in use holds exactly this number (as far as a slot keeps it).
    bool holdsNumber(const QString& number) const;

    CallRoles roles;

private:
    std::array<CallSlot, Count> slots_{};
    int inUse_ = 0;
};

// The first TextLimit characters of a text, never half a character.
QString slotText(const QString& text);
