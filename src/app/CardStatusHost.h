#pragma once

// What the card-state machine asks of the main window: the actions that are
// not a matter of the status row's contents (posting states, dialogs,
// message boxes, popups, the tray and sounds of the notifications, the other
// windows). The main window implements it; tests record it.

#include "business/CardState.h"
#include "dataconn/ModemParameters.h"

#include <QString>

class CardStatusHost {
public:
    virtual ~CardStatusHost() = default;

    // Posts WM_CARD_STATE to the main window: handled after this step.
    virtual void postCardState(CardState state) = 0;
    virtual void closeStartScreen() = 0;
    // Tells the other windows the new state (those that exist).
    virtual void tellWindows(CardState state) = 0;
    // The machine took in an answer of the card: the status row, the tray
    // menu and the timers are drawn again from display() and timer().
    virtual void displayChanged() = 0;

    // The notifications of new messages and calls end; the tray goes back
    // to its main list.
    virtual void clearEventIndications() = 0;
    // The Internet picture shows "not connected" and stops flashing.
    virtual void showInternetOff() = 0;
    // The tray's main-list icon for a card state (card, SIM pictures).
    virtual void setTrayIcon(int mainListIndex) = 0;
    // The tray's main-list icon follows the signal: 3 with, 2 without.
    virtual void showSignalInTray(bool signal) = 0;
    // Entering NetworkCheck and Ready: the tray leaves the Internet list
    // for the main list when the connection is gone, or shows service.
    virtual void trayOnService(bool ready) = 0;
    virtual void stopSound() = 0;
    // The main panel shows the dial-up window, whose title becomes the caption.
    virtual void showDialUpPanel() = 0;
    virtual void setMainWindowEnabled(bool enabled) = 0;

    // The code dialogs, shown without waiting; their answers come back
    // through the machine's pinEntered/pukEntered/... operations.
    virtual void openPinDialog() = 0;
    virtual void openPukDialogs() = 0;
    virtual void askForNewPin() = 0;
    virtual void openUnlockDialog() = 0;
    virtual void closeCodeDialogs() = 0;

    virtual void showMessage(const QString& text, int icon) = 0;
    // The new-event popup of kind 10 (low battery) or 11 (empty battery).
    virtual void showBatteryPopup(int kind, const QString& text) = 0;

    // 0 idle .. 3 connected, 4 disconnecting (the dial-up window's state).
    virtual int dataConnectionState() const = 0;
    // The call manager's situation: a call is being set up or active.
    virtual bool callBusy() const = 0;
    // Keeps the SIM's PIN request state in the settings record.
    virtual void savePinEnabled(bool enabled) = 0;
    // What the card is given of the default connection profile; none, with
    // `problem` set to what the user is told, when "defaultcfg.ran" cannot
    // be read or holds what the card must not be sent.
    virtual std::optional<ModemParameters> defaultModemParameters(QString* problem) = 0;
};
