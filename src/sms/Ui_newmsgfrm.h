#pragma once

#include "sms/NewMsgKind.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class TImButton;
class TImImage;
class TImPanel;
class TYbBackImage;

// The small stay-on-top popup near the screen's corner for a new message
// (kind 1), an incoming call (2) or a short notice (10, 11). The main window
// makes it, places and shows it and connects its signals; kinds 1 and 2 are
// released by the main window (kind 1 says when it closed), notices delete
// themselves when their close timer runs out. A slot that deletes the popup
// must use deleteLater(): the popup closes itself after its signals.
class TNewMsgForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 179;
    static constexpr int Height = 113;

    TNewMsgForm(int kind, const QString& text, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    // Replaces the number or notice text (an incoming call's number that
    // came late, say).
    void setText(const QString& text);
    QString text() const;

    TYbBackImage* NewMsgBackImage;
    TImPanel* ImPanel_Title;
    TImImage* ImImage_Logo;
    QLabel* Label_Title;
    TImImage* ImImage_Close;
    TImPanel* ImPanel_Wnd;
    QLabel* Label_MsgTitle;
    QLabel* Label_Caption;
    QLabel* Label_Number;
    TImButton* SMS_IMbutton;
    TImButton* Call_IMbutton;
    TImButton* Reject_IMbutton;
    QTimer Timer_Close;

    void Timer_CloseTimer();

signals:
    // The new-message button: show the main window at the new message.
    void smsClicked();
    // The call buttons: answer or reject through the call manager.
    void acceptCall();
    void rejectCall();
    // A new-message popup has closed; the main window lets it go.
    void released();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Emits a button's signal, then closes unless a handler has already
    // deleted the popup.
    void pressAndClose(void (TNewMsgForm::*signal)());
    void applySkin();

    int kind_;
    NewMsgLook look_;
};
