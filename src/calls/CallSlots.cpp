/*
 * Stores the three call records with their role indexes, and converts the texts and times kept in
 * them. Numbers and names are cut to at most 32 UTF-16 units and then to the bytes that fit before
 * the field's NUL. holdsNumber applies the same cut, so a long number matches the copy a slot
 * holds. take and clear keep the inUse_ counter in step with the slots whose status is not Free,
 * and clearAll resets both that counter and the roles.
 */
#include "calls/CallSlots.h"

#include "platform/RecordText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
QString fieldText(const char* field, std::size_t size)
{
    // strnlen stops at the field's size, so a field with no NUL is read only up to its end.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// What a 36-byte field keeps of a text: at most 32 characters, and no more
// bytes than leave room for the NUL.
QByteArray keptBytes(const QString& text)
{
    // The number field's size minus one, 35 bytes, bounds both fields, which are both 36 bytes
    // long. For example, 32 three-byte characters make 96 bytes and are cut to at most 35.
    const QByteArray bytes = slotText(text).toUtf8();
    const std::size_t n = utf8PrefixLength(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        sizeof(CallSlot::number) - 1);
    return bytes.left(static_cast<qsizetype>(n));
}

void setField(char* field, std::size_t size, const QString& text)
{
    const QByteArray bytes = keptBytes(text);
    copyRecordText(field, size, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
} // namespace

CallTime CallTime::of(const QDateTime& time)
{
    CallTime t;
    // An invalid time gives the all-zero CallTime, which isSet reads as none.
    if (!time.isValid())
        return t;
    const QDate date = time.date();
    const QTime clock = time.time();
    t.year = static_cast<std::uint16_t>(date.year());
    t.month = static_cast<std::uint16_t>(date.month());
    // Qt numbers Monday 1 through Sunday 7; % 7 turns Sunday into 0 and keeps the rest.
    t.dayOfWeek = static_cast<std::uint16_t>(date.dayOfWeek() % 7);
    t.day = static_cast<std::uint16_t>(date.day());
    t.hour = static_cast<std::uint16_t>(clock.hour());
    t.minute = static_cast<std::uint16_t>(clock.minute());
    t.second = static_cast<std::uint16_t>(clock.second());
    t.milliseconds = static_cast<std::uint16_t>(clock.msec());
    return t;
}

QDateTime CallTime::toDateTime() const
{
    // A year of 0 means no time, so an invalid QDateTime is returned.
    if (!isSet())
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, milliseconds));
}

QString CallSlot::numberText() const { return fieldText(number, sizeof number); }
QString CallSlot::nameText() const { return fieldText(name, sizeof name); }

QString CallSlot::displayText() const
{
    const QString n = nameText();
    return n.isEmpty() ? numberText() : n;
}

int& CallRoles::of(CallRole role)
{
    switch (role) {
    case RoleCurrent: return current;
    case RoleHeld: return held;
    case RoleIncoming: return incoming;
    case RoleMemberA: return memberA;
    case RoleMemberB: return memberB;
    }
    // A value outside the five call roles returns shown, so every path returns a reference.
    return shown;
}

int CallRoles::of(CallRole role) const
{
    // The const version reuses the non-const one and only reads through it.
    return const_cast<CallRoles*>(this)->of(role);
}

std::uint8_t CallRoles::roleOf(int slot) const
{
    // Empty roles hold -1, so a negative slot would otherwise match any empty role.
    if (slot < 0)
        return 0;
    // The first role holding the slot wins, in the order current, held, incoming, memberA,
    // memberB; shown is never checked.
    for (CallRole role : {RoleCurrent, RoleHeld, RoleIncoming, RoleMemberA, RoleMemberB})
        if (of(role) == slot)
            return role;
    return 0;
}

std::optional<int> CallSlots::take(const QString& number, const QString& name, std::uint8_t kind)
{
    for (int i = 0; i < Count; ++i) {
        if (inUse(i))
            continue;
        CallSlot& slot = at(i);
        // The slot is reset to its defaults first: call id -1, no time, duration 0.
        slot = CallSlot{};
        setField(slot.number, sizeof slot.number, number);
        setField(slot.name, sizeof slot.name, name);
        slot.status = callStatus::SettingUp;
        slot.kind = kind;
        ++inUse_;
        return i;
    }
    return std::nullopt;
}

void CallSlots::setTexts(int index, const QString& number, const QString& name)
{
    CallSlot& slot = at(index);
    setField(slot.number, sizeof slot.number, number);
    setField(slot.name, sizeof slot.name, name);
}

void CallSlots::clear(int index)
{
    // Clearing a free slot does nothing, so inUse_ counts each in-use slot only once.
    if (!inUse(index))
        return;
    at(index) = CallSlot{};
    --inUse_;
}

void CallSlots::clearAll()
{
    slots_.fill(CallSlot{});
    inUse_ = 0;
    roles = CallRoles{};
}

bool CallSlots::inUse(int index) const
{
    return index >= 0 && index < Count && at(index).status != callStatus::Free;
}

int CallSlots::withCallId(int callId) const
{
    // A negative id matches nothing, so the slots not yet named, which carry -1, are never found
    // by id.
    if (callId < 0)
        return -1;
    for (int i = 0; i < Count; ++i)
        if (inUse(i) && at(i).callId == callId)
            return i;
    return -1;
}

bool CallSlots::holdsNumber(const QString& number) const
{
    const QString kept = QString::fromUtf8(keptBytes(number));
    for (int i = 0; i < Count; ++i)
        if (inUse(i) && at(i).numberText() == kept)
            return true;
    return false;
}

QString slotText(const QString& text)
{
    qsizetype n = std::min<qsizetype>(text.size(), CallSlots::TextLimit);
    // The cut counts UTF-16 units; for example, 31 letters followed by an emoji give n = 32 ending
    // on a high surrogate, so n becomes 31.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}
