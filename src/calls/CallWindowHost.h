#pragma once

// What the call window needs of the main window: its pages, the ring and
// the incoming-call pop-up, the missed-call indicator, the card and data
// connection states, and the windows told of every call situation.

#include <QList>
#include <QString>

class QObject;

class CallWindowHost {
public:
    virtual ~CallWindowHost() = default;
    // The main panel shows the call window (the window raises itself).
    virtual void showCallsPage() = 0;
    // The ringing call's text; repeated: the same call rings again.
    virtual void showIncomingCall(const QString& text, bool repeated) = 0;
    virtual void stopRinging() = 0;
    virtual void showMissedCall() = 0;
    // The call records, without filter.
    virtual void openCallRecords() = 0;
    // The main window's card state (CardState).
    virtual int cardState() const = 0;
    // The Internet page's connection state: 0 disconnected, 1 connecting,
    // 2 cancelling, 3 connected, 4 disconnecting.
    virtual int dataState() const = 0;
    // The windows told of every situation shown (WM_CALL_STATE).
    virtual QList<QObject*> callStateListeners() const = 0;
};
