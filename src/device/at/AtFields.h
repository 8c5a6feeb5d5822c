#pragma once

// The fields of an information line, as a small tree: quoted strings,
// unquoted values, empty (omitted) fields, and parenthesised lists such as
// "(1-250)" or the operator entries of +COPS=?. Every parser uses it.
//
//     +COPS: (2,"Vodafone","VF","26202",2),,(0-4),(0-2)
//     -> [list[2,"Vodafone","VF","26202",2], empty, list[0-4], list[0-2]]

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace at {

struct Field {
    enum class Kind { Empty, Value, Quoted, List };
    Kind kind = Kind::Empty;
    std::string text;           // Value: trimmed of blanks; Quoted: without the quotes
    std::vector<Field> items;   // List

    bool empty() const { return kind == Kind::Empty; }
    bool isList() const { return kind == Kind::List; }
    bool isQuoted() const { return kind == Kind::Quoted; }

    // Decimal (Value, or a Quoted holding digits); false otherwise.
    bool toInt(int& out) const;
    // Hexadecimal, quoted or not ("1A2B", "0x1A2B" refused).
    bool toHex(std::uint32_t& out) const;
    // "a-b" or a single "a"; Value or Quoted.
    bool toRange(int& first, int& last) const;
    // Value or Quoted text; false for Empty and List.
    bool toText(std::string& out) const;
};

using Fields = std::vector<Field>;

// The fields of text (what follows the prefix). nullopt when a quote or a
// bracket is not closed, or text follows a closing quote. An empty text
// gives no fields; "1,,3" gives three, the middle one Empty.
std::optional<Fields> splitFields(std::string_view text);

// The fields after prefix at the start of line ("+CSQ:"); blanks after the
// colon optional, prefix compared case-insensitively. nullopt when the
// prefix is missing or splitting fails.
std::optional<Fields> fieldsAfter(std::string_view line, std::string_view prefix);

// Whether line starts with prefix, case-insensitively.
bool hasPrefix(std::string_view line, std::string_view prefix);
// Whether the two texts are equal, case-insensitively.
bool equalsNoCase(std::string_view a, std::string_view b);

// Optional fields: an int when present and decimal, `absent` when the field
// is missing or empty; false when present and not a number.
bool optionalInt(const Fields& fields, std::size_t index, int absent, int& out);

}  // namespace at
