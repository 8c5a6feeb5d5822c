/*
 * Turns a parsed +CLCC answer into the program's call record. voiceCalls filters the card's list
 * and trims it, using callerNumber to make each number fit to call back or leave it empty.
 * fillCallList copies such a list into a zeroed MEC_CALL_LIST. The functions share no state.
 */
#include "device/CallList.h"

#include "platform/RecordText.h"

#include <cstring>

namespace calls {

namespace {

bool isDialDigit(char c)
{
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

// TS 27.007 +CLCC modes: 0 voice, 3..5 the voice part of an alternating
// call, 9 unknown; 1, 2 and 6..8 are data and fax.
bool isVoiceMode(int mode)
{
    return mode == 0 || (mode >= 3 && mode <= 5) || mode == 9;
}

} // namespace

std::string callerNumber(std::string_view number, int type)
{
    const bool plus = !number.empty() && number.front() == '+';
    const std::string_view digits = plus ? number.substr(1) : number;
    if (digits.empty())
        return {};
    for (char c : digits)
        if (!isDialDigit(c))
            return {};
    // Example: "5551234" with type 145 becomes "+5551234", and with type 129 it stays as it is.
    // "+5551234" keeps its '+' whatever the type. The length check below counts the '+'.
    std::string out = plus || type == 145 ? "+" + std::string(digits) : std::string(digits);
    if (out.size() > kMaxNumber)
        return {};
    return out;
}

std::vector<at::CurrentCall> voiceCalls(std::span<const at::CurrentCall> listed)
{
    std::vector<at::CurrentCall> out;
    for (const at::CurrentCall& call : listed) {
        if (out.size() == kMaxCalls)
            break;
        if (!isVoiceMode(call.mode) || call.stat > 5)
            continue;
        at::CurrentCall c = call;
        c.number = callerNumber(call.number, call.type);
        // Modes 3..5 become 0, so the program sees only plain voice (0) or unknown (9).
        c.mode = call.mode == 9 ? 9 : 0;
        out.push_back(std::move(c));
    }
    return out;
}

void fillCallList(std::span<const at::CurrentCall> calls, MEC_CALL_LIST& out)
{
    std::memset(&out, 0, sizeof out);
    for (const at::CurrentCall& c : calls) {
        if (out.count == static_cast<std::int32_t>(kMaxCalls))
            break;
        MEC_CALL_INFO& info = out.calls[out.count++];
        info.index = c.id;
        info.direction = c.dir;
        info.state = c.stat;
        info.mode = c.mode;
        info.multiparty = c.mpty ? 1 : 0;
        // The type comes from the number as fixed, not from the card's type, because callerNumber
        // has already put a '+' on international numbers.
        info.numberType = c.number.empty() ? 0 : c.number.front() == '+' ? 145 : 129;
        copyRecordText(info.number, sizeof info.number, c.number);
    }
}

} // namespace calls
