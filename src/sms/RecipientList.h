#pragma once

// The recipient text of the message editor: numbers separated by ";" or
// the full-width semicolon U+FF1B, at most 200 of them, each 1 to 32
// characters out of the number characters the card allows.

#include <string>
#include <string_view>
#include <vector>

namespace RecipientList {

inline constexpr int MaxRecipients = 200;
inline constexpr int MaxNumberLength = 32;

inline constexpr int Ok = 0;
inline constexpr int InvalidNumber = 4207;
inline constexpr int TooManyRecipients = 4208;

// Cuts the UTF-8 text at every separator: each piece goes into numbers,
// also an empty one between two separators; what follows the last separator
// only when it is not empty. TooManyRecipients when text is left over after
// 200 pieces (numbers then holds the first 200).
int split(std::string_view text, std::vector<std::string>& numbers);

// The editor's reading of what the user typed: each piece between two
// separators, blanks around it dropped, is a number when something is left;
// empty pieces are skipped. TooManyRecipients when a 201st number follows
// (numbers then holds the first 200); separators and blanks after the
// 200th are not a number.
int splitTyped(std::string_view text, std::vector<std::string>& numbers);

// 1 to 32 characters, each one of allowedCharacters (the contact store's
// number characters) or ";".
bool isValidNumber(std::string_view number, std::string_view allowedCharacters);

// split, then every number checked: Ok, InvalidNumber or TooManyRecipients.
int parse(std::string_view text, std::string_view allowedCharacters, std::vector<std::string>& numbers);

}  // namespace RecipientList
