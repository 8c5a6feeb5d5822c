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

#include <cstring>
#include <string>

namespace {

DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

constexpr int kDefaultDcs = 15;

}  // namespace

void installUssdReports(DeviceLibrary& library)
{
    library.engine().addQuotedTextUrcHandler("+CUSD:", [&library](const at::Urc& u) {
        at::Ussd answer;
        if (!at::parseCusd(u.line, answer)) {
            logDeviceEvent("a USSD answer could not be read: " + u.line);
            return;
        }
        MEC_USSD_RECORD record{};
        record.result = answer.m;
        record.dcs = answer.dcs < 0 ? kDefaultDcs : answer.dcs;
        copyRecordText(record.data, sizeof record.data, ussd::answerData(answer.str, answer.dcs));
        postMessageWithBlock(library.appWindow(), wm::DevUssdResult, BlockParam::LParam, record);
    });
}

MecCode MEC_SendUssdRequest(const char* text, std::uint32_t length)
{
    const std::string request = text ? std::string(text, strnlen(text, length)) : std::string();
    if (request.size() != length || !ussd::isRequestText(request)) {
        logDeviceEvent("a USSD request was not sent: it is not 1 to 133 printable characters without '\"'");
        return mec::BadArgument;
    }
    return queryOk(lib(), {.text = "AT+CUSD=1,\"" + request + "\"," + std::to_string(kDefaultDcs),
                           .timeout = at::kNetworkTimeout});
}

MecCode MEC_SendUssdCancel()
{
    return queryOk(lib(), {.text = "AT+CUSD=2", .timeout = at::kNetworkTimeout});
}
