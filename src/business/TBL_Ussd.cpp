#include "business/TBL_Ussd.h"

#include "config/ResStringManager.h"
#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

#include <cstring>
#include <string_view>

namespace {

std::string textOf(const char* key)
{
    return langText(key).toStdString();
}

// The card hands UCS-2 over as the hex of its big-endian characters; an odd
// byte at the end is no character and is left out.
std::string ucs2HexToText(std::string_view hex)
{
    const auto octets = pdu::fromHex(hex.substr(0, hex.size() - hex.size() % 2));
    if (!octets)
        return std::string(hex);
    std::u16string characters;
    for (std::size_t i = 0; i + 1 < octets->size(); i += 2)
        characters.push_back(static_cast<char16_t>((*octets)[i] << 8 | (*octets)[i + 1]));
    return pdu::utf16ToUtf8(characters);
}

std::string_view dropFront(std::string_view text, std::size_t count)
{
    return text.substr(std::min(count, text.size()));
}

// The answer's data as text, by its coding scheme (TS 23.038 5); nullopt
// when the scheme carries no text to show.
std::optional<std::string> decodedData(std::string_view data, int dcs)
{
    const int group = (dcs >> 4) & 0xF;
    const int low = dcs & 0xF;
    switch (group) {
    case 0x1:
        // 0x10: the default alphabet, the text opened by its language and a
        // CR (three characters). 0x11: UCS-2 opened by the language in two
        // octets, the four hex digits before the characters.
        if (low == 0)
            return std::string(dropFront(data, 3));
        if (low == 1)
            return ucs2HexToText(dropFront(data, 4));
        return std::string(data);
    case 0x4: case 0x5: case 0x6: case 0x7:
        if (low >= 8 && low <= 11)
            return ucs2HexToText(data);
        return std::string(data);
    case 0xE:
        return std::nullopt;
    case 0xF:
        // 8-bit data of the message-class group is not text; its 7-bit
        // half is.
        if (low & 0x4)
            return std::nullopt;
        return std::string(data);
    default:
        return std::string(data);
    }
}

}  // namespace

std::string ussdAnswerText(const MEC_USSD_RECORD& answer)
{
    const std::string fromNetwork = textOf("USSD_MSG_STR_COMEFORMNETWORK");
    std::string header;
    bool withData = false;
    switch (answer.result) {
    case 0:
    case 1:
        header = fromNetwork;
        withData = true;
        break;
    case 2: header = fromNetwork + textOf("USSD_MSG_STR_NETWORKTERMINATE"); break;
    case 3:
        header = textOf("USSD_MSG_STR_COMEFORMCLIENT");
        withData = true;
        break;
    case 4: header = fromNetwork + textOf("USSD_MSG_STR_NOTSUPPORTED"); break;
    case 5: header = fromNetwork + textOf("USSD_MSG_STR_TIMEOUT"); break;
    default: return {};
    }
    if (!withData)
        return header;
    const std::string_view data(answer.data, strnlen(answer.data, sizeof answer.data));
    const auto decoded = decodedData(data, answer.dcs);
    return decoded ? header + "\n\n" + *decoded : header;
}

TBL_Ussd::Library TBL_Ussd::deviceLibrary()
{
    return {&MEC_SendUssdRequest, &MEC_SendUssdCancel};
}

TBL_Ussd::TBL_Ussd(std::function<QObject*()> window, Library library)
    : window_(std::move(window)), library_(std::move(library))
{
}

int TBL_Ussd::SendRequest(const char* text, std::uint32_t length)
{
    if (!text || length < 1 || length > MaxRequestLength)
        return BadLength;
    if (library_.sendRequest(text, length) != 0)
        return DeviceRefused;
    busy_ = true;
    setState(WaitingForNetwork);
    return Sent;
}

int TBL_Ussd::Cancel()
{
    const MecCode cancelled = library_.cancel();
    state_ = Ready;
    clearBusy();
    post(wm::WM_USSD_STATE);
    return cancelled == 0 ? 0 : DeviceRefused;
}

void TBL_Ussd::TakeAnswer(std::unique_ptr<MEC_USSD_RECORD> answer, char* out)
{
    const std::string text = answer ? ussdAnswerText(*answer) : std::string();
    setState(AnswerShown);
    // Whatever the network said, it is no longer waited for.
    clearBusy();
    copyRecordText(out, AnswerBytes, text);
}

void TBL_Ussd::CardStateChanged(bool ready)
{
    state_ = ready ? Ready : Unavailable;
    clearBusy();
    post(wm::WM_USSD_STATE);
}

void TBL_Ussd::setState(std::uint8_t state)
{
    state_ = state;
    post(wm::WM_USSD_STATE);
}

void TBL_Ussd::clearBusy()
{
    if (busy_)
        post(wm::WM_USSD_FREE);
    busy_ = false;
}

void TBL_Ussd::post(unsigned message)
{
    if (QObject* window = window_ ? window_() : nullptr)
        postMessage(window, message);
}
