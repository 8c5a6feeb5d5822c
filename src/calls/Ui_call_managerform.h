#pragma once

#include "calls/CallHost.h"
#include "calls/CallKeyFilter.h"
#include "calls/CallSituationMachine.h"
#include "calls/CallVolumes.h"
#include "calls/CallWindowHost.h"
#include "calls/SendSpecialDTMF.h"
#include "calls/StarKey.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSlider;
class TCallHangupMsgDfm;
class TCrForm;
class TImButton;
class TImage;
class TMessageBoxForm;

// The voice-call window of the main panel: the number field and keypad,
// the Dial and hang-up buttons, the call's state, time and held call, the
// conference member list, the earphone bar and the mute box. The call
// situation machine decides; this window draws what it shows, runs its
// timers and the DTMF suffix sender, and does what it asks of a window.
//
// It never waits for the card: the machine, the volumes, the sender and the
// keypad's tones ask through the CallLibrary and go on when it answers. The
// window owns the library it is given by the main window, so a closed
// window gets no answers and its requests not yet begun are not run.
//
// Ui_call_managerform.cpp builds it and passes the main window's call
// messages on; _show.cpp draws the situations and the call time;
// _keypad.cpp holds the keypad and the number field's filters; _audio.cpp
// the volume bars and the mute box.
class TCall_managerform : public QWidget, private CallHost, private DtmfSuffixDisplay {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    static constexpr int CallTimerMs = 1000;
    static constexpr int DelayMs = 1000;

    // host may be null. The window starts with no call; a test may start it
    // in a situation with its calls. The first form owns its library (the
    // completions' receiver goes with the window); the second uses one that
    // outlives the window.
    TCall_managerform(std::unique_ptr<CallLibrary> library, CallWindowHost* host, QWidget* parent = nullptr);
    TCall_managerform(CallLibrary& library, CallWindowHost* host, QWidget* parent = nullptr, CallState start = {});
    ~TCall_managerform() override;

    // Where finished calls are recorded; the page is made after this window.
    void setCallRecords(TCrForm* records);

    // The main window's call messages.
    void IncomingCall(const QString& number);  // WM_CALL_INCOMING
    void DialResult(int outcome);              // DevDialResult
    void CallReleased();                       // DevCallReleased
    void CallAnswered();                       // DevCallAnswered
    void AllCallsIdle();                       // DevCallIdle
    void IncomingEnded();                      // DevCallMissed
    void CardStateChanged(int cardState);
    // The call records' "call", the two buttons, the event pop-up's answer
    // and reject.
    void DialNumber(const QString& number);
    void DialAction();
    void HangupAction();
    int CallSituationNow() const { return static_cast<int>(machine_.CallSituationNow()); }
    bool IsEmergencyNumber(const QString& number) const { return machine_.IsEmergencyNumber(number); }

    CallSituationMachine& machine() { return machine_; }
    const CallSituationMachine& machine() const { return machine_; }
    const CallVolumes& volumes() const { return volumes_; }
    SendSpecialDTMF& dtmfSender() { return sender_; }
    const StarKey& starKey() const { return star_; }
    // The open box that says no earphone is plugged in; null when none.
    TMessageBoxForm* earphoneBox() const;
    // The open choice dialog; null when none.
    TCallHangupMsgDfm* choiceDialog() const;

    // Test hooks: the millisecond tick clock (call time, star key) and the
    // date and time calls start at.
    void setTickSource(std::function<std::uint32_t()> ticks);
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Controls.
    TImage* TitleImage;
    QLabel* TitleLabel;
    QLabel* CallStateLabel;
    QLineEdit* Memo1;
    QListWidget* CallListView;
    QMenu* CallListMenu;
    QAction* HangupSel;
    QAction* HoldItemSel;
    QLabel* SpicalDTMF;
    QLabel* HoldCallLable;
    QLabel* CallTimeLabel;
    std::array<TImButton*, 10> ImButton;  // "ImButton0" to "ImButton9"
    TImButton* ImButtonStar;
    TImButton* ImButtonHash;
    TImButton* ImButtonDelete;
    TImButton* ImButtonDial;
    TImButton* ImButtonHangup;
    QSlider* EarphoneTrackBar;
    QSlider* MicrophoneTrackBar;
    QCheckBox* MuteCheckBox;
    QLabel* Label1;

    QTimer CallTimer;
    QTimer Delay;
    QTimer StarSingleClkTimer;
    QTimer StartSecondTimer;
    QTimer StartThirdTimer;
    // The card went online: the emergency numbers and the earphone level
    // are read once it has settled.
    QTimer OnlinePause;

    // Handlers (tests call them).
    void CallTimerTimer();
    void DelayTimer();
    void StarSingleClkTimerTimer();
    void StartSecondTimerTimer();
    void StartThirdTimerTimer();
    void OnlinePauseTimer();
    void tmrDialTimer() { machine_.tmrDialTimer(); }
    // ImButton0 to ImButton9, ImButtonHash; ImButtonDelete with backspace.
    void keypadClick(QChar c);
    void ImButtonStarClick();
    void MuteCheckBoxClick();
    void CallListViewClick();
    void HangupSelClick();
    void HoldItemSelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CallHost (Ui_call_managerform.cpp).
    QString text(const char* key) const override;
    void warn(const char* key, int icon) override;
    void ask(const QString& question, std::function<void(bool)> answered) override;
    void choose(const QStringList& items, std::function<void(int)> chosen) override;
    void showNoEarphoneBox() override;
    void stopRinging() override;
    void showIncomingCall(const QString& text, bool repeated) override;
    void showMissedCall() override;
    void showCallsPage() override;
    void openCallRecords() override;
    void saveCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number) override;
    QString contactName(const QString& number) override;
    int dataState() const override;
    void situationShown(CallSituation situation) override;
    QString numberFieldText() const override;
    void setNumberFieldText(const QString& text) override;
    void saveEarphoneForDialling() override;
    void restoreEarphoneLevel() override;
    void startDtmfSender() override { sender_.start(); }
    void stopDtmfSender() override { sender_.stop(); }
    void continueDtmfSuffix() override { sender_.continueAfterWait(); }
    QDateTime now() const override { return now_(); }
    // DtmfSuffixDisplay.
    void showSuffixRest(const QString& rest) override;
    void showDialled(const QString& text) override;

    // Building (Ui_call_managerform.cpp).
    void buildControls();
    void buildKeypad();
    void buildTimers();
    void applySkin();
    void setTexts();
    void applyCardEffects(const CardStateEffects& effects);
    int mainCardState() const;

    // Drawing (Ui_call_managerform_show.cpp).
    void drawSituation(CallSituation situation);
    void drawStateText(CallSituation situation);
    void drawField(CallSituation situation);
    void drawHold(CallSituation situation);
    void drawTime(CallSituation situation);
    void drawAudio(CallSituation situation);
    void drawCallTime(std::optional<std::uint32_t> seconds);
    void startCallTimer(bool resetBase);
    QString roleText(CallRole role) const;

    // Keypad and number field (Ui_call_managerform_keypad.cpp).
    bool numberFieldEvent(QEvent* event);
    NumberFieldState numberFieldState() const;
    bool keypadLocked() const;
    void focusNumberField();
    void postCharacter(QChar c);
    void starTimerFired(StarKey::Timer timer);
    QTimer* starTimer(StarKey::Timer timer);

    // Volume bars and mute box (Ui_call_managerform_audio.cpp).
    bool volumeBarEvent(QSlider* bar, QEvent* event);
    void showVolumes();
    void setMuteBox(std::optional<bool> muted);

    std::unique_ptr<CallLibrary> ownedLibrary_;
    CallLibrary& library_;
    CallWindowHost* host_;
    CallSituationMachine machine_;
    CallVolumes volumes_;
    SendSpecialDTMF sender_;
    StarKey star_;
    QPointer<TCrForm> records_;
    QPointer<TCallHangupMsgDfm> choice_;
    QPointer<TMessageBoxForm> earphoneBox_;
    // The enables of an online card, applied once it has settled.
    std::optional<CardStateEffects> settling_;
    std::function<std::uint32_t()> ticks_;
    std::function<QDateTime()> now_;
    std::uint32_t tickBase_ = 0;
    // Where a volume bar stood when it was pressed.
    int earphonePressed_ = 0;
    int microphonePressed_ = 0;
};
