// USSD: requests and the end of a dialogue (+CUSD), and the network's
// answers, which come as +CUSD lines of their own and go to the registered
// window.

#include "device/at/ParseCalls.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/Query.h"
#include "device/UssdText.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

constexpr int kDefaultDcs = 15;

// Set while a request waits for the network: the next answer is its own and
// goes to the window on its own. Any other answer the network sent unasked;
// of those the window hears only the latest, so a card that floods them
// costs one message waiting, not one per answer.
std::atomic<bool> requestWaiting{false};

const std::string kUnreadable = "a USSD answer could not be read";
const std::string kReplaced = "a USSD answer nobody asked for was left out for a newer one";

}  // namespace

void installUssdReports(DeviceLibrary& library)
{
    library.engine().addQuotedTextUrcHandler("+CUSD:", [&library](const at::Urc& u) {
        at::Ussd answer;
        if (!at::parseCusd(u.line, answer)) {
            logReportFailure(kUnreadable, u.line);
            return;
        }
        endReportFailures(kUnreadable);
        MEC_USSD_RECORD record{};
        record.result = answer.m;
        record.dcs = answer.dcs < 0 ? kDefaultDcs : answer.dcs;
        copyRecordText(record.data, sizeof record.data, ussd::answerData(answer.str, answer.dcs));
        QObject* window = library.appWindow();
        if (requestWaiting.exchange(false)) {
            endReportFailures(kReplaced);
            postMessageWithBlock(window, wm::DevUssdResult, BlockParam::LParam, record);
        } else if (postLatestMessageWithBlock(window, wm::DevUssdResult, BlockParam::LParam, record)
                   == LatestPost::Merged) {
            logReportFailure(kReplaced, u.line.substr(0, 80));
        }
    });
}

MecCode MEC_SendUssdRequest(const char* text, std::uint32_t length)
{
    const std::string request = text ? std::string(text, strnlen(text, length)) : std::string();
    if (request.size() != length || !ussd::isRequestText(request)) {
        logDeviceEvent("a USSD request was not sent: it is not 1 to 133 printable characters without '\"'");
        return mec::BadArgument;
    }
    // Before the command: the answer may come before the card's OK.
    requestWaiting = true;
    const MecCode code = queryOk(lib(), {.text = "AT+CUSD=1,\"" + request + "\"," + std::to_string(kDefaultDcs),
                                         .timeout = at::kNetworkTimeout});
    if (code != mec::Ok)
        requestWaiting = false;
    return code;
}

MecCode MEC_SendUssdCancel()
{
    requestWaiting = false;
    return queryOk(lib(), {.text = "AT+CUSD=2", .timeout = at::kNetworkTimeout});
}
