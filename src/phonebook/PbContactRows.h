#pragma once

// How the phonebook list shows a contact: its cells, their order when
// sorted, what a search finds, the numbers a message goes to and the line
// a contact is saved as in a text file.

#include "device/MecApi.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pbrows {

// Column 0 carries the check mark; 1 name, 2 mobile, 3 telephone,
// 4 telephone 1, 5 group.
enum Column : int { Check = 0, Name = 1, Mobile = 2, Telephone = 3, Telephone1 = 4, Group = 5, ColumnCount = 6 };

QString field(const char* text, std::size_t size);
QString numberText(const MEC_CONTACT_RECORD& contact, int slot);
// The cell of a column; the group's name is the caller's.
QString cellText(const MEC_CONTACT_RECORD& contact, int column, const QString& groupName);
// Whether the name, second text, e-mail or numbers 0 to 2 hold the text
// (as it is, case and all).
bool matches(const MEC_CONTACT_RECORD& contact, const QString& text);
// The mobile numbers of the contacts, ";" between them; contacts without
// one are left out.
QString mobileNumbers(const std::vector<const MEC_CONTACT_RECORD*>& contacts);
// Name, mobile, telephone, telephone 1, e-mail, group, tab between them.
QString textLine(const MEC_CONTACT_RECORD& contact, const QString& groupName);

} // namespace pbrows
