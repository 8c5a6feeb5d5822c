/*
 * Holds the card's emergency-number table as raw bytes and matches dialled numbers against its
 * entries.
 */
#include "calls/EmergencyList.h"

#include <cstring>

void EmergencyList::fill(const char* list)
{
    std::memcpy(list_.data(), list, list_.size());
    // Forcing each entry's last byte to NUL bounds every string, so entry() never reads into the
    // next entry.
    for (int i = 0; i < MecEmergencyEntries; ++i)
        list_[static_cast<std::size_t>(i * MecEmergencyEntrySize + MecEmergencyEntrySize - 1)] = '\0';
}

QString EmergencyList::entry(int index) const
{
    const char* e = list_.data() + index * MecEmergencyEntrySize;
    return QString::fromUtf8(e, static_cast<qsizetype>(strnlen(e, MecEmergencyEntrySize)));
}

bool EmergencyList::contains(const QString& number) const
{
    if (number.isEmpty())
        return false;
    const QString key = number.left(32);
    for (int i = 0; i < MecEmergencyEntries; ++i) {
        const QString e = entry(i);
        if (!e.isEmpty() && e == key)
            return true;
    }
    return false;
}
