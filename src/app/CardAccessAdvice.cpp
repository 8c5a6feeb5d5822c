/*
 * Finds why a real card's port cannot be reached and warns once for each condition. look gathers
 * the ports from card.ini together with ModemManager's answer, and the two static text builders
 * turn that into advice. untold keeps only what has not been told this run, and check logs it and
 * shows it in a message box. The instance behind cardAccessAdvice holds the told flags, so later
 * checks stay quiet about what was already said.
 */
#include "app/CardAccessAdvice.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "device/CardConfig.h"
#include "device/DeviceLog.h"
#include "platform/DataPaths.h"

namespace {

// The system bus answers at once or not at all; the window thread waits
// no longer than this for it.
constexpr int kBusTimeoutMs = 1000;

const char* const kUdevRule = "udev/77-datacard-mm-ignore.rules";

} // namespace

QString CardAccessAdvice::permissionText(const std::vector<PortPermission>& ports)
{
    // One openable port is enough to say nothing; otherwise the first denied port in list order is
    // the one named. Example: port A denied and port B openable give empty text.
    const PortPermission* denied = nullptr;
    for (const PortPermission& port : ports) {
        if (port.exists && port.accessError == 0)
            return {};
        if (!denied && port.denied())
            denied = &port;
    }
    if (!denied)
        return {};
    // Added to the group after logging in: the session does not have it yet.
    const char* key = denied->userListedInGroup && !denied->sessionHasGroup ? "Main_PortGroupRelogin_STR"
                                                                              : "Main_PortGroup_STR";
    return langText(key).arg(denied->path, denied->group);
}

QString CardAccessAdvice::modemManagerText(const std::vector<PortPermission>& ports,
                                           const ModemManagerPorts::Answer& modemManager, const QString& udevRule)
{
    if (!modemManager.running)
        return {};
    for (const PortPermission& port : ports) {
        if (modemManager.holding(port.path))
            return langText("Main_ModemManager_STR").arg(port.path, udevRule);
    }
    return {};
}

std::optional<CardAccessAdvice::Situation> CardAccessAdvice::look(const QDBusConnection& bus)
{
    const CardConfig config = CardConfig::load();
    if (config.kind == CardConfig::Kind::Virtual)
        return std::nullopt;
    Situation situation;
    const std::vector<std::string> paths =
        config.kind == CardConfig::Kind::Path ? std::vector<std::string>{config.path} : candidateSerialPorts();
    for (const std::string& path : paths)
        situation.ports.push_back(PortPermission::of(QString::fromStdString(path)));
    situation.modemManager = ModemManagerPorts::query(bus, kBusTimeoutMs);
    // An answer that cannot be read is only logged; the port permissions are still returned and
    // judged.
    if (!situation.modemManager.error.isEmpty())
        logDeviceEvent("ModemManager's answer was not understood: " + situation.modemManager.error.toStdString());
    return situation;
}

QString CardAccessAdvice::udevRulePath()
{
    return DataPaths::current().programFolder() + QLatin1Char('/') + QLatin1String(kUdevRule);
}

QString CardAccessAdvice::untold(const Situation& situation)
{
    QStringList texts;
    if (!permissionTold_) {
        const QString text = permissionText(situation.ports);
        // A flag is set only when its text is non-empty, so a condition absent now is still told
        // when a later check finds it.
        permissionTold_ = !text.isEmpty();
        if (permissionTold_)
            texts << text;
    }
    if (!modemManagerTold_) {
        const QString text = modemManagerText(situation.ports, situation.modemManager, udevRulePath());
        modemManagerTold_ = !text.isEmpty();
        if (modemManagerTold_)
            texts << text;
    }
    return texts.join(QStringLiteral("\n\n"));
}

void CardAccessAdvice::check(QWidget* owner, const QDBusConnection& bus)
{
    const std::optional<Situation> situation = look(bus);
    if (!situation)
        return;
    const QString text = untold(*situation);
    if (text.isEmpty())
        return;
    logDeviceEvent(text.toStdString());
    ShowMessage(owner, text, MsgIcon::Warning);
}

CardAccessAdvice& cardAccessAdvice()
{
    // One instance for the process, built at the first call, so the told flags last the whole run.
    static CardAccessAdvice advice;
    return advice;
}
