#pragma once

// The desktop's sleep, through systemd-logind on the system bus where the
// session has one: a blocking lock while the program must keep the computer
// awake (a call, a connection), and a delay lock that lets the program take
// the card offline before the computer sleeps. Without logind it does
// nothing and says so once in the log.

#include <QDBusUnixFileDescriptor>
#include <QObject>

class SleepInhibitor : public QObject {
    Q_OBJECT
public:
    explicit SleepInhibitor(QObject* parent = nullptr);
    bool available() const { return available_; }

    // Holds or releases the blocking lock.
    void setBlocking(bool block);
    bool blocking() const { return blockLock_.isValid(); }

signals:
    // The computer is about to sleep (the delay lock is held until the
    // handler returns) or has woken up.
    void aboutToSleep();
    void wokeUp();

private slots:
    void prepareForSleep(bool start);

private:
    QDBusUnixFileDescriptor inhibit(const char* mode, const QString& why);
    bool available_ = false;
    QDBusUnixFileDescriptor blockLock_;
    QDBusUnixFileDescriptor delayLock_;
};
