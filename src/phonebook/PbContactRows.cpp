/*
 * Turns a contact record's fixed-size character buffers into the texts the phonebook list shows,
 * searches, sends to and saves. Each field is read as UTF-8 up to its first NUL or the end of its
 * buffer.
 */
#include "phonebook/PbContactRows.h"

#include <cstring>

namespace pbrows {

QString field(const char* text, std::size_t size)
{
    // strnlen stops at the buffer's size, so a field filled to its last byte with no NUL still
    // ends inside it.
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, size)));
}

QString numberText(const MEC_CONTACT_RECORD& contact, int slot)
{
    const auto& number = contact.numbers[slot].number;
    return field(number, sizeof number);
}

QString cellText(const MEC_CONTACT_RECORD& contact, int column, const QString& groupName)
{
    switch (column) {
    case Name: return field(contact.name, sizeof contact.name);
    case Mobile: return numberText(contact, 0);
    case Telephone: return numberText(contact, 1);
    case Telephone1: return numberText(contact, 2);
    case Group: return groupName;
    // The check column, and any column past the group, has no text.
    default: return {};
    }
}

bool matches(const MEC_CONTACT_RECORD& contact, const QString& text)
{
    const QString texts[] = {field(contact.name, sizeof contact.name),
                             field(contact.secondText, sizeof contact.secondText),
                             field(contact.email, sizeof contact.email), numberText(contact, 0), numberText(contact, 1),
                             numberText(contact, 2)};
    for (const QString& t : texts)
        if (t.contains(text, Qt::CaseSensitive))
            return true;
    return false;
}

QString mobileNumbers(const std::vector<const MEC_CONTACT_RECORD*>& contacts)
{
    QStringList numbers;
    for (const MEC_CONTACT_RECORD* contact : contacts) {
        const QString number = numberText(*contact, 0);
        // E.g. mobiles "123", empty and "456" give "123;456": an empty mobile adds no separator.
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers.join(QLatin1Char(';'));
}

QString textLine(const MEC_CONTACT_RECORD& contact, const QString& groupName)
{
    // Empty fields stay as empty cells, so every line has six columns and five tabs.
    return QStringList{field(contact.name, sizeof contact.name), numberText(contact, 0), numberText(contact, 1),
                       numberText(contact, 2), field(contact.email, sizeof contact.email), groupName}
        .join(QLatin1Char('\t'));
}

} // namespace pbrows
