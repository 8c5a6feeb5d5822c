/*
 * Starts a dbus-daemon of its own, hands out connections to it under a name unique to each
 * instance, and can run the fake ModemManager process on that bus. The destructor stops the fake,
 * drops the connection and kills the daemon, in that order.
 */
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A D-Bus daemon of the test's own, so that a fake ModemManager
// (tests/platform/FakeModemManager.cpp, FAKE_MODEMMANAGER_PATH) can own
// ModemManager's name without touching the machine's buses.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // The daemon prints its address as its first line; if it does not start or print within 5
        // s, address_ stays empty and up() is false.
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Qt keeps bus connections by name, so each instance gets its own numbered name rather
        // than reusing an earlier bus's connection.
        name_ = QStringLiteral("test-bus-%1").arg(++count_);
    }
    ~PrivateBus()
    {
        stopModemManager();
        QDBusConnection::disconnectFromBus(name_);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    bool up() const { return !address_.isEmpty(); }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }

    // Starts the fake service; true once it owns ModemManager's name.
    bool startModemManager(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child reads its session bus from this variable, so the fake registers on the private
        // daemon and not on the machine's bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        fake_.setProcessEnvironment(env);
        fake_.start(QStringLiteral(FAKE_MODEMMANAGER_PATH), arguments);
        if (!fake_.waitForStarted(5000) || !fake_.waitForReadyRead(10000))
            return false;
        // The fake prints "ready" once it owns the name; any other first line counts as a failed
        // start.
        return fake_.readLine().trimmed() == "ready";
    }
    void stopModemManager()
    {
        if (fake_.state() == QProcess::NotRunning)
            return;
        fake_.kill();
        fake_.waitForFinished(5000);
    }

private:
    static inline int count_ = 0;
    QProcess daemon_;
    QProcess fake_;
    QString address_;
    QString name_;
};
