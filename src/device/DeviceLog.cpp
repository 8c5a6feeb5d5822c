/*
 * Sends the library's events to the "datacard.device" category and the AT trace to "datacard.at",
 * cutting what the card sent to kMaxLoggedAnswer characters and masking codes in command text.
 * Unreadable reports of every kind share one RepeatedFailures behind a mutex, which turns a run of
 * like failures into a few counted lines. The trace is a closure over state shared by its copies:
 * one line assembler per direction and one rate budget for both.
 */
#include "device/DeviceLog.h"

#include "device/LogLimits.h"
#include "device/at/TraceText.h"

#include <QByteArray>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(deviceLog, "datacard.device")
Q_LOGGING_CATEGORY(atTraceLog, "datacard.at")

namespace {
// A card that answers with megabytes must not write them all to the log.
constexpr std::size_t kMaxLoggedAnswer = 400;

// Built from the view's length, not a terminating zero, so views into longer strings convert
// correctly.
QString logText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The code is added only when it is not negative, and the answer text is cut to kMaxLoggedAnswer;
// code 10 with text "x" gives the outcome name, then " 10 (x)".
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
    // Lines are joined with " | " and the joining stops once the text passes the limit; the
    // overflow is then cut off and marked with "...".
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

std::string commandFailureText(const at::AtCommand& command, const at::AtResult& result)
{
    return at::maskSecrets(command.text) + " failed: " + resultText(result);
}

void logCommandFailure(const at::AtCommand& command, const at::AtResult& result)
{
    logDeviceEvent(commandFailureText(command, result));
}

namespace {
// The unreadable reports of every kind, for logReportFailure.
struct ReportFailures {
    std::mutex lock;
    RepeatedFailures runs;
    static ReportFailures& instance()
    {
        static ReportFailures failures;
        return failures;
    }
};
} // namespace

// The lines are gathered under the lock but logged after it is released, so logging never holds
// it.
void logReportFailure(const std::string& kind, std::string_view said, const std::string& why)
{
    ReportFailures& failures = ReportFailures::instance();
    std::vector<std::string> lines;
    {
        std::lock_guard guard(failures.lock);
        const std::string reason = why.empty() ? std::string() : " (" + why + ")";
        // The run is keyed by kind, and `why` tells one failure from another, so the same kind
        // failing for a new reason is logged anew.
        lines = failures.runs.fail(kind, why, kind + reason + ": " + std::string(said.substr(0, kMaxLoggedAnswer)));
    }
    for (const std::string& line : lines)
        logDeviceEvent(line);
}

void endReportFailures(const std::string& kind)
{
    ReportFailures& failures = ReportFailures::instance();
    std::vector<std::string> lines;
    {
        std::lock_guard guard(failures.lock);
        // Ending a run may return a closing line with the count of the failures it held.
        lines = failures.runs.succeed(kind);
    }
    for (const std::string& line : lines)
        logDeviceEvent(line);
}

void logDeviceEvent(std::string_view text)
{
    qCInfo(deviceLog).noquote() << logText(text);
}

// Trimmed and lowercased first, so " OFF " reads as off.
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
    // A card that floods its reports must not write the log full: both
    // directions share one budget a second.
    struct State {
        std::mutex lock;
        at::TraceLines toCard;
        at::TraceLines fromCard;
        TraceBudget budget{kTraceLinesPerSecond, kTraceBurst};
    };
    // Held by a shared pointer so that every copy of the returned trace feeds the same partial
    // lines and spends the same budget.
    auto state = std::make_shared<State>();
    return [state](bool toCard, std::string_view bytes) {
        std::lock_guard guard(state->lock);
        (toCard ? state->toCard : state->fromCard).feed(bytes, [toCard, &state](const std::string& line) {
            std::size_t leftOut = 0;
            const bool written = state->budget.take(TraceBudget::Clock::now(), &leftOut);
            if (leftOut > 0)
                qCDebug(atTraceLog).noquote() << "..." << leftOut << "trace lines left out";
            if (written)
                qCDebug(atTraceLog).noquote() << (toCard ? "->" : "<-") << logText(line);
        });
    };
}
