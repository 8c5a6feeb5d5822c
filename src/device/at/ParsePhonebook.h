#pragma once

// Parsers of the phonebook answers: +CPBS, +CPBR. Names stay as the card
// sent them (UCS2 hex under +CSCS="UCS2"); the caller decodes them. Pure;
// outputs written only on success.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

// +CPBS: <storage>[,<used>,<total>]
struct PhonebookStorage {
    std::string storage;
    int used = -1;
    int total = -1;
    bool operator==(const PhonebookStorage&) const = default;
};
bool parseCpbsQuery(std::string_view line, PhonebookStorage& out);

// +CPBR: <index>,<number>,<type>,<text>[,...]   one line per entry
struct PhonebookEntry {
    int index = 0;
    std::string number;
    int type = 129;
    std::string text;
    bool operator==(const PhonebookEntry&) const = default;
};
// No entries (the card answered OK or +CME ERROR: 22) is a success with an
// empty list; the caller decides about the error.
bool parseCpbr(std::span<const std::string> lines, std::vector<PhonebookEntry>& out);

// +CPBR: (<first>-<last>),<nlength>,<tlength>
struct PhonebookRange {
    int first = 0;
    int last = 0;
    int numberLength = -1;
    int textLength = -1;
    bool operator==(const PhonebookRange&) const = default;
};
bool parseCpbrTest(std::string_view line, PhonebookRange& out);

}  // namespace at
