/*
 * Answers SIM file commands against files built on demand from the card's Sim. simAccess screens
 * the instruction and asks findFile for the file by ID. It then applies the access condition and
 * the command's parameters, and returns hex data or status words. findFile lays each file out with
 * swappedBcd and the builders imsiFile, spnFile and msisdnRecord. Nothing is cached between
 * requests, so every call reflects the card state as it stands, and no command here changes it.
 */
#include "device/virtualcard/SimFiles.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace virtualcard {

namespace {

enum class Structure { Transparent, LinearFixed };

// One file as a command sees it: content is the whole body, and recordLength only matters for
// LinearFixed files, whose content is a run of records of that length.
struct ElementaryFile {
    Structure structure = Structure::Transparent;
    bool needsChv1 = false;
    std::vector<std::uint8_t> content;
    int recordLength = 0;
};

// Digits as swapped BCD, two to a byte, padded with F.
std::vector<std::uint8_t> swappedBcd(const std::string& digits, std::size_t bytes)
{
    // Unused bytes stay 0xFF, so missing digits read as F nibbles, and digits beyond 2 * bytes are
    // dropped. For "123" into two bytes, the first byte becomes 0xF1 then 0x21, and the second
    // 0xF3, giving {0x21, 0xF3}.
    std::vector<std::uint8_t> out(bytes, 0xFF);
    for (std::size_t i = 0; i < digits.size() && i / 2 < bytes; ++i) {
        // Any character other than 0-9, '*' or '#' becomes the filler nibble F.
        std::uint8_t nibble = 0xF;
        const char c = digits[i];
        if (c >= '0' && c <= '9')
            nibble = static_cast<std::uint8_t>(c - '0');
        else if (c == '*')
            nibble = 0xA;
        else if (c == '#')
            nibble = 0xB;
        // Even positions fill the low nibble and odd ones the high nibble, so each pair is stored
        // with its first digit low.
        std::uint8_t& b = out[i / 2];
        b = i % 2 == 0 ? static_cast<std::uint8_t>((b & 0xF0) | nibble)
                       : static_cast<std::uint8_t>((b & 0x0F) | (nibble << 4));
    }
    return out;
}

std::vector<std::uint8_t> imsiFile(const std::string& imsi)
{
    // Length, then the first digit beside the identity type and odd/even
    // flag, then the remaining digits as swapped BCD (TS 24.008 10.5.1.4).
    std::vector<std::uint8_t> out(9, 0xFF);
    // An empty IMSI leaves all nine bytes 0xFF.
    if (imsi.empty())
        return out;
    // The count covers the digits plus the nibble holding type and parity, rounded up to whole
    // bytes: 15 digits give (15 + 2) / 2 = 8.
    out[0] = static_cast<std::uint8_t>((imsi.size() + 2) / 2);
    const std::uint8_t parity = imsi.size() % 2 == 1 ? 0x08 : 0x00;
    // The first digit takes the high nibble; 0x08 marks an odd digit count, and the low bits 0x01
    // carry the identity type.
    out[1] = static_cast<std::uint8_t>(((imsi[0] - '0') << 4) | parity | 0x01);
    // Seven bytes hold at most 14 more digits, so a 15-digit IMSI fits and anything longer is cut.
    const auto rest = swappedBcd(imsi.substr(1), 7);
    std::copy(rest.begin(), rest.end(), out.begin() + 2);
    return out;
}

std::vector<std::uint8_t> spnFile(const Sim& sim)
{
    // Byte 0 is the display condition; up to 16 bytes of name follow, padded with 0xFF.
    std::vector<std::uint8_t> out(17, 0xFF);
    out[0] = sim.spnDisplay;
    std::vector<std::uint8_t> codes;
    for (const char16_t c : pdu::utf8ToUtf16(sim.spn)) {
        const auto code = pdu::unicodeToGsm(c);
        // Characters with no code in the GSM alphabet are dropped. Extension characters take two
        // bytes, the escape then the code, and both count toward the 16.
        if (!code)
            continue;
        if (code->extension)
            codes.push_back(pdu::GsmEscape);
        codes.push_back(code->code);
    }
    for (std::size_t i = 0; i < codes.size() && i < 16; ++i)
        out[i + 1] = codes[i];
    return out;
}

std::vector<std::uint8_t> msisdnRecord(const std::string& number)
{
    // Alpha identifier (14 bytes here), BCD length, TON/NPI, 10 BCD bytes,
    // capability and extension identifiers.
    std::vector<std::uint8_t> out(28, 0xFF);
    // An empty number gives an unused record, all 0xFF.
    if (number.empty())
        return out;
    const bool international = number.front() == '+';
    const std::string digits = international ? number.substr(1) : number;
    const auto bcd = swappedBcd(digits, 10);
    // Counts the TON/NPI byte plus the BCD bytes, with digits capped at 20. "+4917012345" has 10
    // digits, so the length is 1 + 11 / 2 = 6 and byte 15 becomes 0x91.
    out[14] = static_cast<std::uint8_t>(1 + (std::min<std::size_t>(digits.size(), 20) + 1) / 2);
    out[15] = international ? 0x91 : 0x81;
    // Bytes 16 to 25 hold the digits; bytes 26 and 27 stay 0xFF.
    std::copy(bcd.begin(), bcd.end(), out.begin() + 16);
    return out;
}

// Builds the file for an ID from the current Sim. It gives nullopt for IDs it does not serve and
// for the service provider name when the Sim has none; simAccess reports both as 94 04.
std::optional<ElementaryFile> findFile(const CardState& state, int fileId)
{
    const Sim& sim = state.sim;
    ElementaryFile ef;
    switch (fileId) {
    case 0x2FE2:  // ICCID
        ef.content = swappedBcd(sim.iccid, 10);
        return ef;
    case 0x6F07:  // IMSI
        ef.needsChv1 = true;
        ef.content = imsiFile(sim.imsi);
        return ef;
    case 0x6F46:  // service provider name
        if (sim.spn.empty())
            return std::nullopt;
        ef.content = spnFile(sim);
        return ef;
    case 0x6FB7: {  // emergency call codes, three BCD bytes each
        // Each number fills exactly three bytes, so digits past the sixth are dropped; with no
        // numbers the file is one empty 3-byte entry.
        for (const auto& number : sim.emergencyNumbers) {
            const auto bcd = swappedBcd(number, 3);
            ef.content.insert(ef.content.end(), bcd.begin(), bcd.end());
        }
        if (ef.content.empty())
            ef.content.assign(3, 0xFF);
        return ef;
    }
    case 0x6FAD:  // administrative data: normal operation, MNC length
        ef.content = {0x00, 0x00, 0x00, static_cast<std::uint8_t>(sim.mncLength)};
        return ef;
    case 0x6F40:  // own number
        ef.structure = Structure::LinearFixed;
        ef.needsChv1 = true;
        ef.content = msisdnRecord(sim.msisdn);
        // The record length equals the whole content, so the file holds exactly one record of 28
        // bytes.
        ef.recordLength = static_cast<int>(ef.content.size());
        return ef;
    default:
        return std::nullopt;
    }
}

// A reply with no data and the given status words.
SimResponse status(int sw1, int sw2)
{
    SimResponse r;
    r.sw1 = sw1;
    r.sw2 = sw2;
    return r;
}

}  // namespace

SimResponse simAccess(const CardState& state, const SimRequest& request)
{
    // STATUS is answered before any file lookup.
    if (request.command == 242)  // STATUS of the current directory
        return status(0x90, 0x00);
    // Apart from STATUS only these five instructions go on; 214 and 220 are the updates refused
    // further down.
    if (request.command != 176 && request.command != 178 && request.command != 192
        && request.command != 214 && request.command != 220)
        return status(0x6D, 0x00);  // unknown instruction
    const auto ef = findFile(state, request.fileId);
    if (!ef)
        return status(0x94, 0x04);  // file not found
    const int size = static_cast<int>(ef->content.size());

    // GET RESPONSE comes before the update and CHV1 checks, so a guarded file's header can be read
    // without the PIN. Bytes 2-3 are the size and 4-5 the ID, so the 28-byte own-number file gives
    // 00 1C 6F 40. Byte 8 differs only by whether CHV1 guards reads. The last two bytes give the
    // structure (1 linear fixed) and the record length (0 for transparent files).
    if (request.command == 192) {
        // GET RESPONSE: the file's header (TS 51.011 9.2.1).
        std::vector<std::uint8_t> header = {
            0x00, 0x00, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size & 0xFF),
            static_cast<std::uint8_t>(request.fileId >> 8), static_cast<std::uint8_t>(request.fileId & 0xFF),
            0x04, 0x00, static_cast<std::uint8_t>(ef->needsChv1 ? 0x1F : 0x0F), 0xFF, 0x44, 0x01, 0x02,
            static_cast<std::uint8_t>(ef->structure == Structure::LinearFixed ? 0x01 : 0x00),
            static_cast<std::uint8_t>(ef->recordLength)};
        SimResponse r;
        r.data = pdu::toHex(header);
        return r;
    }
    // Updates need the administrative key on every file served here.
    if (request.command == 214 || request.command == 220)
        return status(0x98, 0x04);
    // Reads of the IMSI and the own number need the PIN verified in the request; the other files
    // read freely.
    if (ef->needsChv1 && !request.chv1Verified)
        return status(0x98, 0x04);  // access condition not fulfilled

    if (request.command == 176) {
        if (ef->structure != Structure::Transparent)
            return status(0x94, 0x08);  // file inconsistent with the command
        // P1 is the offset's high byte and P2 its low byte: P1 = 1, P2 = 2 gives 258.
        const int offset = request.p1 * 256 + request.p2;
        // A P3 of 0 asks for 256 bytes.
        const int length = request.p3 == 0 ? 256 : request.p3;
        if (offset >= size)
            return status(0x94, 0x02);  // out of range
        // A read running past the end is refused whole with 67 and the number of bytes left: the
        // 10-byte ICCID at offset 4 with P3 = 8 gives 67 06.
        if (offset + length > size)
            return status(0x67, size - offset);
        SimResponse r;
        r.data = pdu::toHex(std::span(ef->content).subspan(static_cast<std::size_t>(offset),
                                                           static_cast<std::size_t>(length)));
        return r;
    }
    // READ RECORD, absolute mode only: these files have one record.
    if (ef->structure != Structure::LinearFixed)
        return status(0x94, 0x08);
    // P2 = 4 is the only mode taken; any other gives 6B 00.
    if (request.p2 != 4)
        return status(0x6B, 0x00);
    // With one record per file this is 1, so only P1 = 1 is accepted.
    const int records = size / ef->recordLength;
    if (request.p1 < 1 || request.p1 > records)
        return status(0x94, 0x02);
    // P3 must equal the record length exactly; 67 returns the length wanted, 28 for the own
    // number.
    if (request.p3 != ef->recordLength)
        return status(0x67, ef->recordLength);
    SimResponse r;
    r.data = pdu::toHex(std::span(ef->content)
                            .subspan(static_cast<std::size_t>((request.p1 - 1) * ef->recordLength),
                                     static_cast<std::size_t>(ef->recordLength)));
    return r;
}

}  // namespace virtualcard
