#include "business/TBL_Ussd.h"

#include "business/UssdAnswer.h"
#include "config/ResStringManager.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

#include <cstring>

namespace {

std::string textOf(const char* key)
{
    return langText(key).toStdString();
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
    const auto decoded = ussdShownData(data, answer.dcs);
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
    clearBusy();
    setState(Ready);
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
    clearBusy();
    setState(ready ? Ready : Unavailable);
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
