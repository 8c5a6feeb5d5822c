/*
 * Follows the USSD dialogue's state and turns network answers into shown text. SendRequest,
 * Cancel, TakeAnswer and CardStateChanged each move turn_ on, and a send's completion carries the
 * turn it began in, so the card's late word on an outdated request is dropped. State and busy
 * changes go out as window messages through post, which sends nothing while no window is known.
 */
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
    // Results 0, 1 and 3 show their header and then the data; 2, 4 and 5 show only the
    // from-network text followed by their reason; e.g. 5 gives the from-network text then the
    // timeout text. Any other result gives empty text.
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
    // The data field need not be NUL-terminated: strnlen stops at its size. When decoding gives
    // nothing, only the header is shown.
    const std::string_view data(answer.data, strnlen(answer.data, sizeof answer.data));
    const auto decoded = ussdShownData(data, answer.dcs);
    return decoded ? header + "\n\n" + *decoded : header;
}

TBL_Ussd::Library TBL_Ussd::deviceLibrary(QObject* receiver)
{
    return {[receiver](const std::string& text, CardDone<> done) {
                askCard(receiver,
                        [text] { return MEC_SendUssdRequest(text.c_str(), static_cast<std::uint32_t>(text.size())); },
                        std::move(done));
            },
            [receiver](CardDone<> done) { askCard(receiver, [] { return MEC_SendUssdCancel(); }, std::move(done)); }};
}

TBL_Ussd::TBL_Ussd(std::function<QObject*()> window, Library library)
    : window_(std::move(window)), library_(library.sendRequest ? std::move(library) : deviceLibrary(&context_))
{
}

int TBL_Ussd::SendRequest(const char* text, std::uint32_t length, Result result)
{
    if (!text || length < 1 || length > MaxRequestLength)
        return BadLength;
    // `before` lets a refusal put the state back as it was, e.g. Ready stays Ready after the card
    // says no.
    const std::uint8_t before = state_;
    const std::uint64_t turn = ++turn_;
    busy_ = true;
    setState(WaitingForNetwork);
    library_.sendRequest(std::string(text, length), [this, before, turn, result](MecCode code) {
        // An answer, a cancel or a card change since the send has moved turn_ on; then the card's
        // word changes nothing and `result` is not called.
        if (turn != turn_)
            return;
        if (code != 0) {
            // Back as it was; the page that sent it redraws itself with
            // its warning, keeping what the user typed.
            clearBusy();
            state_ = before;
        }
        if (result)
            result(code == 0 ? Sent : DeviceRefused);
    });
    return Sent;
}

void TBL_Ussd::Cancel(Result result)
{
    // Moved on before the cancel goes out, so a send still waiting for the card no longer reports;
    // the state is Ready at once, whatever the library answers.
    ++turn_;
    library_.cancel([result](MecCode code) {
        if (result)
            result(code == 0 ? 0 : DeviceRefused);
    });
    clearBusy();
    setState(Ready);
}

void TBL_Ussd::TakeAnswer(std::unique_ptr<MEC_USSD_RECORD> answer, char* out)
{
    const std::string text = answer ? ussdAnswerText(*answer) : std::string();
    ++turn_;
    setState(AnswerShown);
    // Whatever the network said, it is no longer waited for.
    clearBusy();
    copyRecordText(out, AnswerBytes, text);
}

void TBL_Ussd::CardStateChanged(bool ready)
{
    // What was asked of the card before is given up: a new turn begins.
    cardClient().cancelFor(&context_);
    ++turn_;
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
    // WM_USSD_FREE is posted only when busy_ was set, so clearing twice posts it once.
    if (busy_)
        post(wm::WM_USSD_FREE);
    busy_ = false;
}

void TBL_Ussd::post(unsigned message)
{
    // With no window function, or one that answers null, the message is dropped.
    if (QObject* window = window_ ? window_() : nullptr)
        postMessage(window, message);
}
