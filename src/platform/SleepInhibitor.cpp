#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusInterface>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(sleepLog, "datacard.sleep")

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

SleepInhibitor::SleepInhibitor(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) {
        qCInfo(sleepLog) << "no logind on the system bus: standby is not watched";
        return;
    }
    available_ = bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
    if (available_)
        delayLock_ = inhibit("delay", QStringLiteral("The data card is taken offline first"));
}

QDBusUnixFileDescriptor SleepInhibitor::inhibit(const char* mode, const QString& why)
{
    QDBusInterface manager(kService, kPath, kManager, QDBusConnection::systemBus());
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Datacard Companion"), why,
                     QString::fromLatin1(mode));
    if (!reply.isValid()) {
        qCWarning(sleepLog) << "logind refused a" << mode << "lock:" << reply.error().message();
        return {};
    }
    return reply.value();
}

void SleepInhibitor::setBlocking(bool block)
{
    if (!available_ || block == blocking())
        return;
    // Letting go of the descriptor ends the lock.
    blockLock_ = block ? inhibit("block", QStringLiteral("A call or a connection is in progress"))
                       : QDBusUnixFileDescriptor();
}

void SleepInhibitor::prepareForSleep(bool start)
{
    if (start) {
        emit aboutToSleep();
        delayLock_ = QDBusUnixFileDescriptor();
    } else {
        emit wokeUp();
        delayLock_ = inhibit("delay", QStringLiteral("The data card is taken offline first"));
    }
}
