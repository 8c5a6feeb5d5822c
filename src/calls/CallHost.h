#pragma once

// What the call window and the main window do for the call situation
// machine: boxes, the ring and the incoming-call pop-up, the calls page and
// the call records, contact names, the number field, the earphone level
// around a dial and the DTMF suffix sender. The window implements it; tests
// record it.

#include "calls/CallSituation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CallHost {
public:
    virtual ~CallHost() = default;

    // The text of a language key.
    virtual QString text(const char* key) const = 0;
    // A message box with the key's text; icon 1 information, 2 warning.
    virtual void warn(const char* key, int icon) = 0;
    // A question with two buttons, shown without waiting: `answered` gets
    // true once confirmed, false when refused. Call events may arrive
    // while it is open.
    virtual void ask(const QString& question, std::function<void(bool)> answered) = 0;
    // The choice dialog with one button per item, shown without waiting:
    // `chosen` gets the chosen index once, or -1 when it was closed without
    // a choice. Call events may arrive while it is open; showing a
    // situation closes it.
    virtual void choose(const QStringList& items, std::function<void(int)> chosen) = 0;
    // The non-modal box that says no earphone is plugged in; at most one open.
    virtual void showNoEarphoneBox() = 0;

    // The main window's services.
    virtual void stopRinging() = 0;
    virtual void showIncomingCall(const QString& text, bool repeated) = 0;
    virtual void showMissedCall() = 0;
    // The main panel shows the call window.
    virtual void showCallsPage() = 0;
    // The call records, without filter.
    virtual void openCallRecords() = 0;
    // A finished call: kind mecCall::Missed, Received or Dialled.
    virtual void saveCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number) = 0;
    // The contact name for a number (PC, then card memory, then SIM); empty
    // when none.
    virtual QString contactName(const QString& number) = 0;
    // The Internet page's connection state: 0 disconnected, 1 connecting,
    // 2 cancelling, 3 connected, 4 disconnecting.
    virtual int dataState() const = 0;

    // The window draws the situation and WM_CALL_STATE goes out; an open
    // choice dialog is closed first. The machine's shownSituation() is
    // still the one shown before.
    virtual void situationShown(CallSituation situation) = 0;
    virtual QString numberFieldText() const = 0;
    // The field shows the text, caret at the end.
    virtual void setNumberFieldText(const QString& text) = 0;
    // The earphone level saved and set to 2 for a dial; restored afterwards.
    virtual void saveEarphoneForDialling() = 0;
    virtual void restoreEarphoneLevel() = 0;
    // The DTMF suffix sender: started after the answer, stopped when its
    // call goes, continued by the Dial button after a wait.
    virtual void startDtmfSender() = 0;
    virtual void stopDtmfSender() = 0;
    virtual void continueDtmfSuffix() = 0;

    virtual QDateTime now() const = 0;
};
