#pragma once

#include "business/CardState.h"
#include "dataconn/ConnectionStatistics.h"
#include "platform/dialup/DialupService.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class ProfileStore;
class QLabel;
class TCheckPasswordForm;
class TImButton;
class TImageList;
class TYbUrlLabel;
class WindowMessage;

// What the Internet page needs of the main window.
class InternetPageHost {
public:
    virtual ~InternetPageHost() = default;
    // The card is registered and may carry data.
    virtual bool servicePresent() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void showInternetConnected() = 0;
    virtual void showInternetDisconnected() = 0;
    // The QueryLog link: the connection log comes to the front.
    virtual void openConnectionLog() = 0;
    // The windows told of every connection state change (WM_DATA_STATE).
    virtual QList<QObject*> dataStateListeners() const = 0;
};

// The Internet page: one button connects through the card's modem with the
// default connection profile, cancels a dial and hangs up; the page shows the
// connection state, the traffic and a link to the connection log. The dial
// itself is the dial-up service's (chosen by the card in use); its reports
// come back as window messages, so every state change happens here on the
// window thread.
class TData_connectform : public QWidget {
    Q_OBJECT
public:
    enum ConnectionState : std::uint8_t {
        Disconnected = 0,
        Connecting = 1,
        Canceling = 2,
        Connected = 3,
        Disconnecting = 4,
    };

    static constexpr int LinkDataUpdateMs = 1000;
    static constexpr int EnableConnBtnMs = 5000;
    static constexpr int CheckConnStatusFirstMs = 100;
    static constexpr int CheckConnStatusMs = 2000;
    static constexpr int CheckConnStatusTicks = 8;
    static constexpr int DataAnimateFirstMs = 100;
    static constexpr int DataAnimateMs = 500;
    static constexpr int MaxCredentialLength = 100;

    TData_connectform(ProfileStore& profiles, InternetPageHost* host, QWidget* parent = nullptr);
    ~TData_connectform() override;

    // The service of the card in use; null while there is none. A service
    // going away takes its connection with it.
    void setDialupService(std::unique_ptr<dialup::DialupService> service);
    dialup::DialupService* dialupService() const { return service_.get(); }
    // Where a finished connection is logged.
    void setConnectionLogWriter(std::function<void(const ConnectionRecord&)> writer);

    ConnectionState connectionState() const { return state_; }
    // Told by the main window on every card state change.
    void cardStateChanged(CardState state);
    // The tray hint's lines while connected, else empty.
    QString statusText() const;
    const ConnectionStatistics& statistics() const { return statistics_; }

    // Test hooks: the millisecond clock, and the credential prompt, handed
    // to the hook in place of being shown: the hook answers it with its
    // buttons or done(1 or 2), at once or later.
    void setTickSource(std::function<std::uint32_t()> ticks);
    void setCredentialPrompt(std::function<void(TCheckPasswordForm&)> prompt);

    // Controls.
    QLabel* DataStateImage;
    QLabel* DataStateLabel;
    QLabel* DataHintLabel;
    QLabel* DataAnimateImage;
    QLabel* DataTransportLabel;
    QLabel* DataReceivedLabel;
    QLabel* DataTimeLabel;
    QLabel* DataTxRateLabel;
    QLabel* DataRxRateLabel;
    TImButton* ImButtonConnect;
    TYbUrlLabel* QueryLog;
    TImageList* DataStateImageList;
    TImageList* DataAniImageList;

    QTimer LinkDataUpdate;
    QTimer DataAnimate;
    QTimer EnableConnBtn;
    QTimer CheckConnStatus;

    // Handlers (tests call them).
    void ImButtonConnectClick();
    void LinkDataUpdateTimer();
    void DataAnimateTimer();
    void EnableConnBtnTimer();
    void CheckConnStatusTimer();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Listener;

    // Ui_data_connectform.cpp: building and drawing.
    void buildControls();
    void applySkin();
    void setTexts();
    void setState(ConnectionState state);
    void draw();
    void drawDisconnected();
    void drawConnected();
    void hideStatistics();
    void showStatistics();
    void startAnimation(bool up);
    void stopAnimation();
    bool buttonAllowed() const;
    QString profileName() const;
    QString toText() const;
    void startEntryCleanUp();
    void stopEntryCleanUp();

    // Ui_data_connectform_dial.cpp: the connection.
    void connectRequest();
    // The prompt for this dial's user name and password; the dial goes on
    // once they were given.
    void askCredentials(const dialup::ModemDevice& modem);
    void credentialsGiven(const QString& userName, const QString& password, const dialup::ModemDevice& modem);
    void writeEntryAndDial(const dialup::ModemDevice& modem);
    void hangUp();
    void handleMessage(const WindowMessage& message);
    void onDialEvent(std::intptr_t rasState, int error);
    void onHangUpDone(int result);
    void onConnectionLost();
    void showDialError(int code);
    void warn(const char* key);
    bool takeSample();
    std::uint32_t ticks() const;

    ProfileStore& profiles_;
    InternetPageHost* host_;
    std::unique_ptr<dialup::DialupService> service_;
    std::unique_ptr<dialup::DialListener> listener_;
    std::function<void(const ConnectionRecord&)> logWriter_;
    std::function<std::uint32_t()> ticks_;
    std::function<void(TCheckPasswordForm&)> prompt_;

    ConnectionState state_ = Disconnected;
    ConnectionState displayed_ = Disconnected;
    bool drawnOnce_ = false;
    CardState cardState_ = CardStateUnknown;
    bool haveConnection_ = false;   // a dial was started or a connection adopted
    bool suppressErrors_ = false;
    QString dialUserName_;
    QString dialPassword_;
    QString entryName_;
    ConnectionStatistics statistics_{LinkDataUpdateMs};
    int animationFrame_ = 0;
    bool animationUp_ = true;
    int cleanUpTicks_ = 0;
};
