#pragma once

// The message main screen: the three boxes with their counts on the PC and
// the SIM, the capacities, and a new message. It also loads the card's
// message storages as the card state allows: the message service and the
// card memory once the card is registering, the SIM once it is ready.

#include "sms/SmsScreensHost.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <QWidget>

#include <deque>

class QLabel;
class TBL_sms;
class TMessageBoxForm;
class TBLSet;
class TFrmSmsList;
class TImButton;

class TFrmSmsMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    static constexpr int InitSetMs = 1000;
    static constexpr int LoadMs = 2000;

    TFrmSmsMain(TBL_sms& store, TBLSet& limits, SmsScreensHost& host, QWidget* parent = nullptr);

    void setScreens(TFrmSmsList* list, SmsReaderControl* reader, SmsEditorControl* editor);

    // From the main window; passed on to the reader, the editor and the list.
    void CardStateChanged(int state);
    void RefreshCounts();
    // When the message button opens the screen: a full storage is told.
    void CheckStorageFull();
    // A delivery report: a box that stays until closed. At most
    // MaxReportBoxes stay open; a further report closes the oldest.
    void ShowDeliveryReport(std::uint8_t result, const QString& number, const QString& time);
    static constexpr int MaxReportBoxes = 8;
    int openReportBoxes() const;

    bool initialised() const { return initialised_; }
    bool cardLoaded() const { return cardLoaded_; }
    bool simLoaded() const { return simLoaded_; }

    // Timer handlers; tests call them.
    void tmrSmsInitSetTimer();
    void tmrLoadMeMsgTimer();
    void tmrLoadSimMsgTimer();
    // A new message, or the unfinished new message, reply or forward.
    void btnWriteSmsClick();

    TImButton* btnReceiveBox;
    TImButton* btnSendBox;
    TImButton* btnDraftBox;
    TImButton* btnWriteSms;
    QLabel* lblRecvBoxStoreInfo;
    QLabel* lblSendBoxStoreInfo;
    QLabel* lblDraftBoxStoreInfo;
    QLabel* lblSimMaxMount;
    QLabel* lblPcMaxMount;
    QTimer tmrSmsInitSet;
    QTimer tmrLoadMeMsg;
    QTimer tmrLoadSimMsg;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applySkin();
    void setTexts();
    int capacity(std::uint8_t storage) const;
    QString boxCount(const char* boxKey, std::uint8_t folder) const;
    // Asks the card to read a storage's messages into the store; `loaded`
    // when it did, in the same card state.
    void loadStorage(std::uint8_t storage, bool& asked, const std::function<void()>& loaded);

    TBL_sms& store_;
    TBLSet& limits_;
    SmsScreensHost& host_;
    TFrmSmsList* list_ = nullptr;
    SmsReaderControl* reader_ = nullptr;
    SmsEditorControl* editor_ = nullptr;
    int cardState_ = 0;
    bool initialised_ = false;
    bool cardLoaded_ = false;
    bool simLoaded_ = false;
    // What the timers asked the card and wait for; a card state that drops
    // the loads drops these answers too (cardEpoch_).
    bool initAsked_ = false;
    bool cardAsked_ = false;
    bool simAsked_ = false;
    std::uint64_t cardEpoch_ = 0;
    std::deque<QPointer<TMessageBoxForm>> reportBoxes_;
};
