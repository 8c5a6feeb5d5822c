#pragma once

// The USSD page: the user types a service string such as *100#, sends it
// and reads the network's answer, possibly over several rounds; a running
// row of stars shows the wait, which ends with a cancel after 48 seconds.
// The dialogue (TBL_Ussd) sends through the card client; the page never
// waits for the card.

#include "device/MecApi.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class TBL_Ussd;
class TImButton;
class TYbBackImage;

class Tussdfrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 567;
    static constexpr int Height = 396;
    static constexpr int TickMs = 400;
    // 120 ticks of 400 ms: 48 seconds without an answer.
    static constexpr int MaxTicks = 120;
    static constexpr int MaxInputLength = 133;

    explicit Tussdfrm(TBL_Ussd& ussd, QWidget* parent = nullptr);

    void setCaptionSetter(std::function<void(const QString&)> setter) { setCaption_ = std::move(setter); }

    void FormShow();
    // Message 1625: the controls follow the dialogue's state.
    void DrawFromState();
    // Message 3125: the network's answer, shown in the memo.
    void AnswerArrived(std::unique_ptr<MEC_USSD_RECORD> answer);
    // From the main window on every change of the card state.
    void CardStateChanged(int state);

    void btnSendClick();
    void btnCancelClick();
    void USSDStrChange();
    void USSDTimerTimer();

    int ticks() const { return ticks_; }

    TYbBackImage* ImageBK;
    TYbBackImage* ImageTitle;
    QLabel* lblUssdStr;
    QLabel* lblUssdInf;
    QLabel* specilfun;
    QLineEdit* USSDStr;
    QPlainTextEdit* USSDinf;
    TImButton* btnSend;
    TImButton* btnCancel;
    QTimer* USSDTimer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applySkin();
    void setInputEnabled(bool send, bool cancel);
    // The card refused the request: the page as before it, and the warning.
    void requestRefused(const QString& typed, const QString& shown);
    void stopTimer();

    TBL_Ussd& ussd_;
    std::function<void(const QString&)> setCaption_;
    QString status_;
    QString progress_;
    int ticks_ = 0;
};
