// libFuzzer target for the road of a USSD answer from the card's line to
// the text on the page: the +CUSD line is read, its data decoded as the
// library does, cut into the answer record and decoded again as the page
// does. The rule: never a crash, and every text handed on is valid UTF-8
// that fits its record.

#include "business/UssdAnswer.h"
#include "device/UssdText.h"
#include "device/at/ParseCalls.h"
#include "platform/RecordText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

void require(bool holds, const char* what, std::string_view text)
{
    if (holds)
        return;
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The page's decoding straight on the bytes, the first one the scheme.
    if (size > 0) {
        const auto shown = ussdShownData(input.substr(1), data[0]);
        (void)shown;
    }

    at::Ussd answer;
    if (!at::parseCusd("+CUSD: " + std::string(input), answer))
        return 0;
    const std::string text = ussd::answerData(answer.str, answer.dcs);
    require(validUtf8(text), "the library's text is not UTF-8", text);

    char field[352];
    copyRecordText(field, sizeof field, text);
    const std::string_view record(field, strnlen(field, sizeof field));
    require(record.size() < sizeof field && validUtf8(record), "the record's text is cut badly", record);

    if (const auto shown = ussdShownData(record, answer.dcs < 0 ? 15 : answer.dcs))
        require(validUtf8(*shown), "the shown text is not UTF-8", *shown);
    return 0;
}
