#pragma once

// The card's call list as the library hands it on and follows it: voice
// calls only, in the states the program knows, with numbers it can show and
// call back. Pure.

#include "device/at/ParseCalls.h"
#include "device/MecApi.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calls {

// The most calls the library lists and follows: the program's record holds
// 20 (a network allows 7 at a time).
constexpr std::size_t kMaxCalls = 20;
// The longest number handed out: MEC_CALL_INFO::number less its NUL.
constexpr std::size_t kMaxNumber = 39;

// A number as the card gave it, made fit to show and call back: a '+' in
// front of an international number (type 145) given without one. Empty when
// it holds anything but digits, '*', '#' and a leading '+' (a network's
// "Unknown" or "Private"), or is longer than kMaxNumber: no such number can
// be called back.
std::string callerNumber(std::string_view number, int type);

// The voice calls of a +CLCC answer: data and fax calls, and the states past
// "waiting" (a call being released, on some cards), left out; numbers made
// fit; at most kMaxCalls.
std::vector<at::CurrentCall> voiceCalls(std::span<const at::CurrentCall> listed);

// The program's record of such a list, zeroed first.
void fillCallList(std::span<const at::CurrentCall> calls, MEC_CALL_LIST& out);

} // namespace calls
