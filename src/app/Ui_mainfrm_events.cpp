// The main window's window messages and the notifications other windows
// call: new message, incoming and missed call, Internet, sounds, tools, the
// call and connection states, class-0 messages.

#include "app/Ui_mainfrm.h"

#include "app/Ui_messagebox.h"
#include "business/EventBlocks.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "network/Ui_setnetfrm.h"
#include "platform/DataPaths.h"
#include "platform/WindowMessage.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TImageList.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>

namespace {
Q_LOGGING_CATEGORY(stateLog, "datacard.state")
} // namespace

// Any event that WindowMessage::from recognises is handled here and reported as accepted, so
// QWidget never sees it; every other event goes on to the base handler unchanged.
bool TMainform::event(QEvent* event)
{
    if (WindowMessage* message = WindowMessage::from(event)) {
        handleMessage(*message);
        return true;
    }
    return QWidget::event(event);
}

void TMainform::handleMessage(WindowMessage& message)
{
    // The call and SMS handlers get the first look; if either claims the message, the window
    // redraws and the switch below is skipped. All other paths also end in render(), unknown
    // messages included.
    if (handleCallMessage(message) || handleSmsMessage(message)) {
        render();
        return;
    }
    switch (message.message()) {
    case wm::WM_CARD_STATE: {
        // The state is read before and after, so only a real change is logged; a repeated card
        // state logs nothing.
        const CardState before = monitor_.cardState();
        monitor_.handleCardState(static_cast<CardState>(message.wParam()));
        if (monitor_.cardState() != before)
            qCInfo(stateLog) << "card state" << static_cast<int>(before) << "->" << static_cast<int>(monitor_.cardState());
        break;
    }
    case wm::WM_CALL_STATE:
        onCallState(static_cast<int>(message.wParam()));
        break;
    case wm::WM_DATA_STATE:
        onDataState(static_cast<int>(message.wParam()));
        break;
    case wm::WM_NET_TYPE:
        // takeBlock yields nothing when the message carries no block of that type, and then the
        // monitor is not told.
        if (auto text = message.takeBlock<std::string>())
            monitor_.onNetType(QString::fromStdString(*text));
        break;
    case wm::WM_NET_INFO:
        if (auto record = message.takeBlock<ZdonRecord>())
            monitor_.onNetInfo(*record);
        break;
    case wm::DevSimReady:
        monitor_.onSimReady(message.wParam());
        break;
    case wm::WM_SMS_CLASS0:
        if (auto block = message.takeBlock<FlashMessageBlock>())
            onClassZero(QString::fromUtf8(blockText(block->number)), QString::fromUtf8(blockText(block->text)));
        break;
    // Both code-dialog results share one handler, which tells them apart by the message id passed
    // along with the answer.
    case wm::WM_PIN_RESULT:
    case wm::WM_PUK_RESULT:
        codeDialogAnswered(message.message(), static_cast<int>(message.wParam()));
        break;
    case wm::WM_USSD_FREE:
        // The network page's controls may come back now.
        sendMessage(Set_netform, message.message(), message.wParam(), message.lParam());
        break;
    // Ignored here, but like every other message it still reaches the render() at the end.
    case wm::PowerBroadcast:
        break;
    default:
        if (handleServiceMessage(message))
            break;
        // The messages of the calls, messages, USSD and toolkit go to their
        // windows as those come; until then they are dropped here, their
        // blocks freed with the event.
        break;
    }
    render();
}

// ---------------------------------------------------------------- sounds

int TMainform::PlayEventSound(const QString& path, int priority)
{
    return sound_->play(path, priority);
}

// A settings file that cannot be read shows a warning naming the configuration file, and nothing
// plays. If playback fails, the kind's sound is reset and tried once more; a second failure is not
// retried, so this cannot loop.
void TMainform::PlayEventKindSound(SoundKind kind, int priority)
{
    QString path;
    if (!generalSettings().soundFile(kind, &path)) {
        ShowMessage(this, langText("Main_FileError_STR") + QString::fromLatin1(AllConfigFile::FileName),
                    MsgIcon::Warning);
        return;
    }
    // An empty path is a muted sound: nothing plays, nothing is retried.
    if (path.isEmpty() || PlayEventSound(path, priority) != SoundPlayer::Failed)
        return;
    generalSettings().resetSoundFile(kind);
    if (generalSettings().soundFile(kind, &path) && !path.isEmpty())
        PlayEventSound(path, priority);
}

// The order matters: the first line destroys any old player while the old output still exists.
// Moving the unique_ptr afterwards leaves the output object, which the new player was built over,
// where it is.
void TMainform::setSoundOutput(std::unique_ptr<SoundOutput> output)
{
    sound_ = std::make_unique<SoundPlayer>(*output);
    sound_->setProgramFolder(DataPaths::current().programFolder());
    soundOutput_ = std::move(output);
}

// ---------------------------------------------------------------- new message

static bool inServiceState(CardState s)
{
    // Only these two card states count; in any other, new-message and incoming-call notices return
    // before touching the tray, the popups or the sound.
    return s == NetworkCheck || s == Ready;
}

// Whether the user does not see the main window now: then a popup tells.
static bool windowOutOfSight(const QWidget* window)
{
    // Minimised, hidden or merely not the active window all count as out of sight here.
    return window->isMinimized() || !window->isVisible() || !window->isActiveWindow();
}

void TMainform::ShowNewMessage(const QString& number)
{
    if (!inServiceState(cardState()))
        return;
    Timer_NewSms.start();
    ImImage_NewSms->show();
    // A running incoming-call animation keeps the tray; the new-message animation does not replace
    // it.
    if (tray_.list() != TrayList::IncomingCall) {
        tray_.animate(TrayList::NewSms);
        drawTray();
    }
    // At most one message popup exists at a time; it is stacked above the call popup when that one
    // is up.
    if (windowOutOfSight(this) && !newMsgPopup_)
        showNewEventPopup(1, number, callPopup_ != nullptr);
    PlayEventKindSound(SoundKind::NewMessage, 2);
}

void TMainform::ClearNewMessage()
{
    Timer_NewSms.stop();
    ImImage_NewSms->hide();
    // The tray falls back to the Internet list (frame 2) when data state is 3, otherwise to the
    // main list (frame 3); other tray lists are left alone.
    if (tray_.list() == TrayList::NewSms) {
        if (dataState_ == 3)
            tray_.show(TrayList::Internet, 2);
        else
            tray_.show(TrayList::Main, 3);
        drawTray();
    }
    // The message popup is released only when the window is minimised or hidden; a visible window
    // leaves it as it is.
    if (isMinimized() || !isVisible())
        releaseNewMessagePopup();
    PlayEventSound(QString(), 0);
    newSmsRecord_.reset();
}

void TMainform::Timer_NewSmsTimer()
{
    // The frame index lives as a dynamic property on the timer; before it is first set, toInt()
    // gives 0, so the cycle runs 0, 1, 2, 3, 0.
    ImImage_NewSms->setPicture(ImageList_NewSms->picture(Timer_NewSms.property("frame").toInt()).toImage());
    Timer_NewSms.setProperty("frame", (Timer_NewSms.property("frame").toInt() + 1) % 4);
}

// ---------------------------------------------------------------- calls

void TMainform::ShowIncomingCall(const QString& number, bool update)
{
    // An update only retitles an existing call popup, with no sound or tray change; an update with
    // no popup falls through to full handling.
    if (update && callPopup_) {
        callPopup_->setText(number);
        return;
    }
    if (!inServiceState(cardState()))
        return;
    ringing_ = true;
    tray_.animate(TrayList::IncomingCall);
    drawTray();
    // While the current sound already has priority 3, the incoming-call sound is not requested
    // again.
    if (sound_->priority() != 3)
        PlayEventKindSound(SoundKind::IncomingCall, 3);
    // Unlike new messages, a visible but inactive window gets no call popup: only minimised or
    // hidden counts here.
    if ((isMinimized() || !isVisible()) && !callPopup_)
        showNewEventPopup(2, number, newMsgPopup_ != nullptr);
}

// The tray leaves the incoming-call list for what is left to show.
static void trayAfterCall(TrayState& tray, bool newMessage, bool connected)
{
    // A pending new message outranks the data state; otherwise data state 3 chooses the Internet
    // list.
    if (newMessage)
        tray.animate(TrayList::NewSms);
    else if (connected)
        tray.show(TrayList::Internet, 2);
    else
        tray.show(TrayList::Main, 3);
}

void TMainform::StopRinging()
{
    ringing_ = false;
    // A visible missed-call indicator keeps the tray on the incoming-call list.
    if (tray_.list() == TrayList::IncomingCall && !ImImage_IncomingCall->isVisibleTo(this)) {
        trayAfterCall(tray_, ImImage_NewSms->isVisibleTo(this), dataState_ == 3);
        drawTray();
    }
    PlayEventSound(QString(), 0);
}

void TMainform::ShowMissedCall()
{
    ringing_ = false;
    Timer_IncomingCall.start();
    ImImage_IncomingCall->show();
    PlayEventSound(QString(), 0);
}

void TMainform::ClearMissedCall()
{
    Timer_IncomingCall.stop();
    ImImage_IncomingCall->hide();
    if (tray_.list() == TrayList::IncomingCall) {
        trayAfterCall(tray_, ImImage_NewSms->isVisibleTo(this), dataState_ == 3);
        drawTray();
    }
}

// Without the records page the click only clears the indicator; otherwise the page is hidden,
// switched to missed calls, then brought forward by showPage.
void TMainform::ImImage_IncomingCallClick()
{
    // The missed calls come to the front; showing them clears the indicator.
    if (!CrForm) {
        ClearMissedCall();
        return;
    }
    CrForm->hide();
    CrForm->setKind(mecCall::Missed);
    showPage(CrForm);
}

void TMainform::Timer_IncomingCallTimer()
{
    const int frame = Timer_IncomingCall.property("frame").toInt();
    ImImage_IncomingCall->setPicture(ImageList_IncomingCall->picture(frame).toImage());
    Timer_IncomingCall.setProperty("frame", (frame + 1) % 4);
}

// ---------------------------------------------------------------- Internet

void TMainform::ShowInternetConnected()
{
    // currentDataState reads the connection page when it exists and the cached dataState_
    // otherwise; any state but 3 does nothing.
    if (currentDataState() != 3)
        return;
    Timer_Internet.start();
    Image_Internet->setToolTip(langText("Main_NetstatInternet_STR"));
    if (tray_.list() == TrayList::Main) {
        tray_.show(TrayList::Internet, 2);
        drawTray();
    }
    PlayEventKindSound(SoundKind::Connect, 1);
}

void TMainform::ShowInternetDisconnected()
{
    if (currentDataState() != 0)
        return;
    showInternetOff();
    if (tray_.list() == TrayList::Internet) {
        tray_.show(TrayList::Main, 3);
        drawTray();
    }
    PlayEventKindSound(SoundKind::Disconnect, 1);
}

void TMainform::Timer_InternetTimer()
{
    const int frame = Timer_Internet.property("frame").toInt();
    Image_Internet->setPixmap(ImageList_Internet->picture(frame));
    // Three frames here, so the cycle is 0, 1, 2, 0.
    Timer_Internet.setProperty("frame", (frame + 1) % 3);
}

// ---------------------------------------------------------------- tools

void TMainform::DisableTools()
{
    for (TImButton* b : {FirstpageButton, InternetButton, CallButton, MsgButton, PonebookButton, ConfigButton,
                         CallhisButton, StkButton})
        b->setEnabled(false);
    Menu_PowerOff->setEnabled(false);
    Menu_Offline->setEnabled(false);
    ImImage_NewSms->setEnabled(false);
    ImImage_IncomingCall->setEnabled(false);
}

// Power-off stays disabled here too, and the toolkit button needs the Ready state, not just
// service.
void TMainform::EnableTools()
{
    // The buttons whose windows do not exist yet stay disabled.
    FirstpageButton->setEnabled(true);
    CallButton->setEnabled(Call_managerform != nullptr);
    CallhisButton->setEnabled(CrForm != nullptr);
    InternetButton->setEnabled(Data_connectform != nullptr);
    ConfigButton->setEnabled(Set_netsub != nullptr);
    MsgButton->setEnabled(FrmSmsMain != nullptr);
    PonebookButton->setEnabled(FrmContacts != nullptr);
    StkButton->setEnabled(cardState() == Ready);
    Menu_PowerOff->setEnabled(false);
    Menu_Offline->setEnabled(true);
    ImImage_NewSms->setEnabled(true);
    ImImage_IncomingCall->setEnabled(true);
}

static bool callBeingSetUp(int c)
{
    // Calls in these states disable the tools and suspend the monitor's retries until another call
    // state arrives.
    return c == 1 || c == 6 || c == 15;
}

static bool connectionChanging(int d)
{
    return d == 1 || d == 2 || d == 4;
}

// Tools come back only when the data state is not in connectionChanging's set, and the
// factory-reset command is enabled only in call state 0 with service and data state not 3. Call
// states outside the listed sets just clear the dialing flag and disable reset.
void TMainform::onCallState(int c)
{
    callState_ = c;
    updateSecurityControls();
    const bool service = inServiceState(cardState());
    if (c == 0) {
        MEC_setIsDialing(0);
        if (!connectionChanging(dataState_)) {
            EnableTools();
            monitor_.runTimer(MonitorTimer::Rssi, service);
            if (service && dataState_ != 3)
                Menu_FSettings->setEnabled(true);
        }
        monitor_.resumeRetries();
    } else if (callBeingSetUp(c)) {
        MEC_setIsDialing(1);
        monitor_.suspendRetries();
        DisableTools();
        monitor_.runTimer(MonitorTimer::Rssi, false);
        Menu_FSettings->setEnabled(false);
    } else if (c == 3 || c == 5 || c == 8 || c == 12 || c == 14) {
        MEC_setIsDialing(0);
        if (!connectionChanging(dataState_)) {
            EnableTools();
            monitor_.runTimer(MonitorTimer::Rssi, service);
        }
        monitor_.resumeRetries();
        Menu_FSettings->setEnabled(false);
    } else {
        MEC_setIsDialing(0);
        Menu_FSettings->setEnabled(false);
    }
}

// Mirrors onCallState: tools return only when no call is being set up, and reset is enabled only
// with data state 0 and call state 0. The power timer stops while the connection changes and runs
// in state 3 with service.
void TMainform::onDataState(int d)
{
    dataState_ = d;
    updateSecurityControls();
    const bool service = inServiceState(cardState());
    if (d == 0) {
        if (!callBeingSetUp(callState_)) {
            EnableTools();
            monitor_.runTimer(MonitorTimer::Rssi, service);
        }
        if (callState_ == 0)
            Menu_FSettings->setEnabled(true);
    } else if (connectionChanging(d)) {
        DisableTools();
        monitor_.runTimer(MonitorTimer::Rssi, false);
        Menu_FSettings->setEnabled(false);
        monitor_.runTimer(MonitorTimer::Power, false);
    } else if (d == 3) {
        if (!callBeingSetUp(callState_)) {
            EnableTools();
            monitor_.runTimer(MonitorTimer::Rssi, service);
            monitor_.runTimer(MonitorTimer::Power, service);
        }
        Menu_FSettings->setEnabled(false);
    }
}

// ---------------------------------------------------------------- class 0

void TMainform::onClassZero(const QString& number, const QString& text)
{
    // Texts that come while a box shows wait their turn in the box queue.
    ShowMessage(this, number + QStringLiteral(":\n") + text + QLatin1Char('\n'), MsgIcon::Information);
}

// ---------------------------------------------------------------- popups

int TMainform::popupCount() const
{
    // Counts the live popups, from 0 to 2.
    return (newMsgPopup_ ? 1 : 0) + (callPopup_ ? 1 : 0);
}

void TMainform::placePopup(QWidget* popup, bool aboveOtherPopup)
{
    // Both popups sit at the screen's corner: the one that comes second
    // stands on top of the other, whichever came first.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the popup keeps its position.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    int bottom = area.bottom() - PopupBottomGap;
    // The offset uses this popup's own height. With a 1920x1080 screen, gap G and a 300x100 popup,
    // x is 1919-300+1=1620 and y is 1079-G-100+1=980-G, or 880-G when stacked above.
    if (aboveOtherPopup)
        bottom -= popup->height();
    popup->move(area.right() - popup->width() + 1, bottom - popup->height() + 1);
}
