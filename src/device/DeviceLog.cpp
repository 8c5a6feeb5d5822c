#include "device/DeviceLog.h"

#include "device/at/TraceText.h"

#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

Q_LOGGING_CATEGORY(deviceLog, "datacard.device")
Q_LOGGING_CATEGORY(atTraceLog, "datacard.at")

namespace {
// A card that answers with megabytes must not write them all to the log.
constexpr std::size_t kMaxLoggedAnswer = 400;

QString logText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string resultText(const at::AtResult& result)
{
    std::string text = at::outcomeName(result.outcome);
    if (result.code >= 0)
        text += " " + std::to_string(result.code);
    if (!result.text.empty())
        text += " (" + result.text.substr(0, kMaxLoggedAnswer) + ")";
    return text;
}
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
    qCWarning(deviceLog).noquote() << "answer not understood:" << logText(at::maskSecrets(command.text)) << "->"
                                   << logText(at::maskSecrets(said)) << at::outcomeName(result.outcome);
}

void logCommandFailure(const at::AtCommand& command, const at::AtResult& result)
{
    qCInfo(deviceLog).noquote() << logText(at::maskSecrets(command.text)) << "failed:" << logText(resultText(result));
}

void logDeviceEvent(std::string_view text)
{
    qCInfo(deviceLog).noquote() << logText(text);
}

bool atTraceWanted(const char* value)
{
    if (!value || !*value)
        return false;
    const QByteArray v = QByteArray(value).trimmed().toLower();
    return !v.isEmpty() && v != "0" && v != "false" && v != "no" && v != "off";
}

at::AtEngine::Trace atTraceFromEnvironment()
{
    if (!atTraceWanted(std::getenv("DATACARD_AT_TRACE")))
        return nullptr;
    // Both directions keep their partial line between reads; the engine
    // calls from its reader thread, the lock keeps it safe from any other.
    struct State {
        std::mutex lock;
        at::TraceLines toCard;
        at::TraceLines fromCard;
    };
    auto state = std::make_shared<State>();
    return [state](bool toCard, std::string_view bytes) {
        std::lock_guard guard(state->lock);
        (toCard ? state->toCard : state->fromCard).feed(bytes, [toCard](const std::string& line) {
            qCDebug(atTraceLog).noquote() << (toCard ? "->" : "<-") << logText(line);
        });
    };
}
