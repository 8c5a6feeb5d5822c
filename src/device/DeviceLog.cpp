#include "device/DeviceLog.h"

#include <string>

Q_LOGGING_CATEGORY(deviceLog, "datacard.device")

namespace {
// A card that answers with megabytes must not write them all to the log.
constexpr std::size_t kMaxLoggedAnswer = 400;
} // namespace

void logUnreadableAnswer(const at::AtCommand& command, const at::AtResult& result)
{
    std::string said;
    for (const std::string& line : result.lines) {
        if (!said.empty())
            said += " | ";
        said += line;
        if (said.size() > kMaxLoggedAnswer)
            break;
    }
    if (said.size() > kMaxLoggedAnswer)
        said = said.substr(0, kMaxLoggedAnswer) + "...";
    qCWarning(deviceLog).noquote() << "answer not understood:" << QString::fromStdString(command.text) << "->"
                                   << QString::fromStdString(said) << at::outcomeName(result.outcome);
}

void logDeviceEvent(std::string_view text)
{
    qCInfo(deviceLog).noquote() << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
