// libFuzzer target for the parsers of the card's answers and reports. The
// first byte picks the parser ('A' the first of the table below, 'B' the
// next, any byte taken modulo the table's size); the rest is what the card
// sent, its lines split at '\n'. The rule: any input gives false or an
// answer, never a crash; false leaves the output as it was (the callers
// rely on that); an answer keeps within the input (no field longer than
// what was sent, no more entries than lines) and within its own bounds.

#include "device/at/ParseCalls.h"
#include "device/at/ParseMessages.h"
#include "device/at/ParseNetwork.h"
#include "device/at/ParsePhonebook.h"
#include "device/at/ParseServices.h"
#include "device/at/ParseSim.h"
#include "device/at/ParseStk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

struct Input {
    std::string_view text;
    std::vector<std::string> lines;
};

// Marks an output before the call, so that a failed parse that wrote to it
// shows: strings no parser makes and numbers no card sends.
constexpr int kUntouched = -7777;
const std::string kUntouchedText = "\x01untouched";

// A parser of one line or of an answer's lines into Out: false must leave
// out as it was; true must give what `fits` accepts.
template <class Out, class Parse, class Fits>
void check(Out untouched, Parse parse, Fits fits, const char* name)
{
    Out out = untouched;
    if (parse(out))
        require(fits(out), name);
    else
        require(out == untouched, name);
}

bool within(const std::string& field, const Input& in)
{
    return field.size() <= in.text.size();
}

template <class Entry>
std::vector<Entry> untouchedList()
{
    return std::vector<Entry>(1);
}

void parseOne(std::uint8_t which, const Input& in)
{
    const std::string_view line = in.text;
    const std::span<const std::string> lines(in.lines);
    const std::size_t lineCount = in.lines.size();
    switch (which) {
    case 0:  // +CMGL, each header followed by its PDU line
        check(untouchedList<at::ListedMessage>(), [&](auto& out) { return at::parseCmgl(lines, out); },
              [&](const auto& out) {
                  for (const auto& m : out)
                      if (!within(m.alpha, in) || !within(m.pdu, in))
                          return false;
                  return out.size() * 2 <= lineCount;
              },
              "+CMGL");
        break;
    case 1:  // +CMGR
        check(at::ReadMessage{.stat = kUntouched, .alpha = kUntouchedText},
              [&](auto& out) { return at::parseCmgr(lines, out); },
              [&](const auto& out) { return within(out.alpha, in) && within(out.pdu, in); }, "+CMGR");
        break;
    case 2:  // +COPS?
        check(at::Cops{.mode = kUntouched, .oper = kUntouchedText},
              [&](auto& out) { return at::parseCopsQuery(line, out); },
              [&](const auto& out) { return within(out.oper, in); }, "+COPS?");
        break;
    case 3:  // +COPS=?
        check(untouchedList<at::CopsEntry>(), [&](auto& out) { return at::parseCopsTest(line, out); },
              [&](const auto& out) {
                  for (const auto& e : out)
                      if (!within(e.longName, in) || !within(e.shortName, in) || !within(e.numeric, in))
                          return false;
                  return out.size() <= line.size();
              },
              "+COPS=?");
        break;
    case 4:  // +CREG?, +CGREG?
    case 5:  // +CREG:, +CGREG: reported
        check(at::Creg{.n = kUntouched}, [&](auto& out) {
            return at::parseCreg(line, which == 4 ? at::CregSource::Query : at::CregSource::Unsolicited, out);
        }, [](const auto& out) { return out.stat >= 0; }, "+CREG");
        break;
    case 6:  // +CPBR
        check(untouchedList<at::PhonebookEntry>(), [&](auto& out) { return at::parseCpbr(lines, out); },
              [&](const auto& out) {
                  for (const auto& e : out)
                      if (!within(e.number, in) || !within(e.text, in))
                          return false;
                  return out.size() <= lineCount;
              },
              "+CPBR");
        break;
    case 7:  // +CPBR=?
        check(at::PhonebookRange{.first = kUntouched}, [&](auto& out) { return at::parseCpbrTest(line, out); },
              [](const auto& out) { return out.first <= out.last; }, "+CPBR=?");
        break;
    case 8:  // +CLCC
        check(untouchedList<at::CurrentCall>(), [&](auto& out) { return at::parseClcc(lines, out); },
              [&](const auto& out) {
                  for (const auto& c : out)
                      if (!within(c.number, in) || !within(c.alpha, in))
                          return false;
                  return out.size() <= lineCount;
              },
              "+CLCC");
        break;
    case 9:  // +CLIP
        check(at::CallerId{.number = kUntouchedText}, [&](auto& out) { return at::parseClip(line, out); },
              [&](const auto& out) { return within(out.number, in) && within(out.alpha, in); }, "+CLIP");
        break;
    case 10:  // +CCWA: a waiting call
        check(at::WaitingCall{.number = kUntouchedText}, [&](auto& out) { return at::parseCcwa(line, out); },
              [&](const auto& out) { return within(out.number, in) && within(out.alpha, in); }, "+CCWA");
        break;
    case 11:  // +CCWA=1,2
        check(untouchedList<at::ServiceClassStatus>(), [&](auto& out) { return at::parseCcwaQuery(lines, out); },
              [&](const auto& out) { return out.size() <= lineCount; }, "+CCWA=1,2");
        break;
    case 12: {  // +CCFC
        check(untouchedList<at::ForwardingLine>(), [&](auto& out) { return at::parseCcfcQuery(lines, out); },
              [&](const auto& out) {
                  for (const auto& f : out)
                      if (!within(f.number, in))
                          return false;
                  return out.size() <= at::kMaxServiceClassLines
                         && within(at::voiceForwarding(out).number, in);
              },
              "+CCFC");
        break;
    }
    case 13:  // +CLCK on the SIM's lock
        check(untouchedList<at::LockStatus>(), [&](auto& out) { return at::parseClckQuery(lines, out); },
              [&](const auto& out) { return out.size() <= lineCount; }, "+CLCK");
        break;
    case 14:  // +CLCK on a barring facility, +CCWA=1,2 for voice
        (void)at::parseClassStatusForVoice(lines, "+CLCK:");
        (void)at::parseClassStatusForVoice(lines, "+CCWA:");
        break;
    case 15:  // +CRSM
        check(at::Crsm{.sw1 = kUntouched, .response = kUntouchedText},
              [&](auto& out) { return at::parseCrsm(line, out); },
              [&](const auto& out) { return within(out.response, in); }, "+CRSM");
        break;
    case 16:  // +CPINR
        check(untouchedList<at::PinRetries>(), [&](auto& out) { return at::parseCpinr(lines, out); },
              [&](const auto& out) {
                  for (const auto& p : out)
                      if (!within(p.code, in))
                          return false;
                  return out.size() <= lineCount;
              },
              "+CPINR");
        break;
    case 17:  // +CUSATP
        check(std::vector<std::uint8_t>{0x5A}, [&](auto& out) { return at::parseCusatp(line, out); },
              [&](const auto& out) { return out.size() <= at::kMaxStkCommandBytes && out.size() <= line.size(); },
              "+CUSATP");
        break;
    case 18:  // +CUSATE
        check(at::Cusate{.response = {0x5A}, .busy = kUntouched}, [&](auto& out) { return at::parseCusate(line, out); },
              [&](const auto& out) { return out.response.size() <= line.size(); }, "+CUSATE");
        break;
    }
}

constexpr std::uint8_t kParsers = 19;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Input in;
    in.text = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t start = 0;
    while (start <= in.text.size()) {
        const std::size_t end = std::min(in.text.find('\n', start), in.text.size());
        in.lines.emplace_back(in.text.substr(start, end - start));
        start = end + 1;
    }
    parseOne(static_cast<std::uint8_t>(data[0] - 'A') % kParsers, in);
    return 0;
}
