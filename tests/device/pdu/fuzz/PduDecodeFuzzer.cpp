// libFuzzer target for the PDU decoder. The rule: any input gives an error
// or a message, never a crash; and a message that decoded must encode again
// and decode to the same message, so the decoder never accepts something the
// codec cannot stand behind.

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Pdu.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void roundTrip(const pdu::Sms& sms, bool withServiceCentre)
{
    const pdu::Encoded encoded = pdu::encode(sms);
    if (!encoded.ok()) {
        std::fprintf(stderr, "decoded message does not encode: %s\n", pdu::errorText(encoded.error));
        std::abort();
    }
    const auto bytes = std::span<const std::uint8_t>(encoded.bytes);
    const pdu::Decoded again = withServiceCentre
        ? pdu::decode(bytes)
        : pdu::decodeTpdu(bytes.subspan(encoded.bytes.size() - encoded.tpduLength));
    if (!again.ok() || !(again.sms == sms)) {
        std::fprintf(stderr, "round trip changed the message: %s\n", encoded.hex().c_str());
        std::abort();
    }
    // The text conversions run on whatever the content holds.
    (void)sms.text();
    (void)pdu::gsmToUtf16(sms.userData.content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (const pdu::Decoded d = pdu::decode(input); d.ok())
        roundTrip(d.sms, true);
    if (const pdu::Decoded d = pdu::decodeTpdu(input); d.ok()) {
        pdu::Sms sms = d.sms;
        roundTrip(sms, false);
    }
    // Also as the hex text an AT answer carries, and as UTF-8 text to code.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pdu::decodeHex(text);
    // Text the default alphabet can carry comes back unchanged.
    if (const auto codes = pdu::utf8ToGsm(text); codes && pdu::gsmToUtf8(*codes) != text) {
        std::fprintf(stderr, "alphabet round trip changed the text\n");
        std::abort();
    }
    (void)pdu::utf8ToUcs2(text);
    return 0;
}
