/*
 * Converts text between the card's internal UTF-8 and the three +CSCS character sets, using the
 * GSM-alphabet and hex helpers of the pdu library. charsetFromName and charsetName map set names
 * both ways. toTe and fromTe convert text in each direction. alphaLength sizes a name as it would
 * be stored as a SIM alpha identifier.
 */
#include "device/virtualcard/Charset.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"

#include <cctype>

namespace virtualcard {

std::optional<Charset> charsetFromName(std::string_view name)
{
    // Names match without regard to case, so "ucs2" and "Ucs2" both give Charset::Ucs2; any other
    // name, including an empty one, gives nullopt.
    std::string upper;
    for (const char c : name)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper == "GSM")
        return Charset::Gsm;
    if (upper == "IRA")
        return Charset::Ira;
    if (upper == "UCS2")
        return Charset::Ucs2;
    return std::nullopt;
}

const char* charsetName(Charset charset)
{
    switch (charset) {
    case Charset::Gsm:
        return "GSM";
    case Charset::Ira:
        return "IRA";
    case Charset::Ucs2:
        return "UCS2";
    }
    // Reached only for a value outside the enum, which falls back to IRA.
    return "IRA";
}

std::string toTe(Charset charset, std::string_view utf8)
{
    switch (charset) {
    case Charset::Ucs2:
        // Each character becomes four hex digits, which is why fromTe refuses any length that is
        // not a multiple of four.
        return pdu::toHex(pdu::utf8ToUcs2(utf8));
    case Charset::Gsm: {
        std::string out;
        for (const char16_t c : pdu::utf8ToUtf16(utf8)) {
            const auto code = pdu::unicodeToGsm(c);
            if (!code) {
                out.push_back('?');
                continue;
            }
            // A character from the extension table goes out as the escape code followed by its own
            // code, so it takes two bytes.
            if (code->extension)
                out.push_back(static_cast<char>(pdu::GsmEscape));
            out.push_back(static_cast<char>(code->code));
        }
        return out;
    }
    case Charset::Ira: {
        std::string out;
        for (const char16_t c : pdu::utf8ToUtf16(utf8))
            out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
        return out;
    }
    }
    return {};
}

std::optional<std::string> fromTe(Charset charset, std::string_view text)
{
    switch (charset) {
    case Charset::Ucs2: {
        // A text of 6 hex digits is refused here, before any decoding.
        if (text.size() % 4 != 0)
            return std::nullopt;
        const auto octets = pdu::fromHex(text);
        if (!octets)
            return std::nullopt;
        return pdu::ucs2ToUtf8(*octets);
    }
    case Charset::Gsm: {
        std::vector<std::uint8_t> codes;
        for (const char c : text) {
            // GSM default-alphabet codes are 7-bit, so a single byte at 0x80 or above rejects the
            // whole text.
            if (static_cast<unsigned char>(c) >= 0x80)
                return std::nullopt;
            codes.push_back(static_cast<std::uint8_t>(c));
        }
        return pdu::gsmToUtf8(codes);
    }
    case Charset::Ira:
        for (const char c : text) {
            // Control characters are refused as well as 8-bit bytes.
            if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
        }
        return std::string(text);
    }
    return std::nullopt;
}

std::size_t alphaLength(std::string_view utf8)
{
    // "Anna" fits the default alphabet and takes 4 bytes. "Иван" has no GSM codes, so it takes 1 +
    // 2 * 4 = 9 bytes.
    if (const auto codes = pdu::utf8ToGsm(utf8))
        return codes->size();
    return 1 + 2 * pdu::utf8ToUtf16(utf8).size();
}

}  // namespace virtualcard
