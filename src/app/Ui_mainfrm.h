#pragma once

#include "app/CardDevice.h"
#include "app/CardStatusHost.h"
#include "app/CardStatusMonitor.h"
#include "app/CloseCheck.h"
#include "app/SoundPlayer.h"
#include "app/TrayState.h"
#include "app/Ui_passworddlg.h"
#include "business/CardState.h"
#include "business/SmsRecord.h"
#include "calls/Ui_crform.h"
#include "config/AllConfigFile.h"
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_data_connectform.h"
#include "dataconn/Ui_datalogform.h"
#include "dataconn/Ui_set_netsub.h"
#include "network/ManualSetHost.h"
#include "network/Ui_unlockfrm.h"
#include "sms/Ui_newmsgfrm.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CallWindowLink;
class SmsScreensLink;
class TSetDownloadForm;
class TSetMenuForm;
class TSet_msgform;
class TSet_securityform;
class TSet_soundform;
class TSet_netform;
class TAffixationfrm;
class TSatMenuDisplayForm;
class SatMenuLink;
class Tussdfrm;
class TSet_SS;
class TFrmSmsList;
class TFrmSmsMain;
class TFrmSmsRead;
class TFrmSmsEdit;
class TFrmContacts;
class TFrmSel;
class TFmEditPB;
class TFrmViewPB;
class PbScreensLink;
class QAction;
class TCall_managerform;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class SleepInhibitor;
class TAboutBox;
class TImButton;
class TImImage;
class TImageList;
class TYbBackImage;
class WindowMessage;

// The main window: title bar, navigation buttons, main panel and status row,
// the tray icon and its menu. It brings the card up and watches it (through
// CardStatusMonitor), tells the user about events, and owns the program's
// exit. The other windows plug into its operations (ShowNewMessage, ...).
class TMainform : public QWidget,
                  private CardStatusHost,
                  private InternetPageHost,
                  private DataLogHost,
                  private ProfilePageHost,
                  private CallRecordsHost,
                  private ManualSetHost {
    Q_OBJECT
public:
    static constexpr int StartScreenMs = 10000;
    // What the card's shut-down commands may take in all when the program
    // closes; the library's own shut-down follows within a second.
    // What the card is given to stop at the program's end; the end takes
    // at most this and a little more, whatever the card does.
    static constexpr int ExitCardTimeMs = 2000;
    static constexpr int FlashMs = 800;
    static constexpr int TrayHintMs = 1000;
    static constexpr int RefreshMs = 5000;
    // Popups sit this far above the bottom of the screen.
    static constexpr int PopupBottomGap = 60;

    explicit TMainform(QWidget* parent = nullptr, std::unique_ptr<CardDevice> device = nullptr);
    // The program ends: the settings are saved, what waits for the card is
    // dropped and the card is told to stop within ExitCardTimeMs. Runs once,
    // when the event loop ends however it ends.
    void endSession();
    ~TMainform() override;

    CardState cardState() const { return monitor_.cardState(); }
    CardStatusMonitor& monitor() { return monitor_; }
    // Set and cleared by the message and phonebook screens around bulk work.
    void setMultiDeleteBusy(bool busy) { MultiDeleteBusy = busy; }
    int callState() const { return callState_; }
    int dataState() const { return dataState_; }

    // Closes the start screen at most once: on Timer_Start or as soon as the
    // SIM asks for its PIN or PUK. Shows the main window and the tray icon.
    void CloseStartForm();
    void setStartForm(QWidget* startForm) { startForm_ = startForm; }

    // The operations other windows call.
    void ShowNewMessage(const QString& number);
    void ClearNewMessage();
    void ShowIncomingCall(const QString& number, bool update);
    void StopRinging();
    void ShowMissedCall();
    void ClearMissedCall();
    void ShowInternetConnected();
    void ShowInternetDisconnected();
    void EnableTools();
    void DisableTools();
    int PlayEventSound(const QString& path, int priority);
    // The sound of an event kind, with the factory file as a second try.
    void PlayEventKindSound(SoundKind kind, int priority);
    void setCaption(const QString& caption) override;

    // Whether the minimise image hides the window to the tray (only with a
    // tray to come back from).
    static bool hidesToTray();
    void minimizeToTray();
    void restoreFromTray();

    // Test hooks: the sound output, and whether a tray is there.
    void setSoundOutput(std::unique_ptr<SoundOutput> output);
    static void setTrayAvailableForTests(int available); // -1: ask the desktop
    QSystemTrayIcon* trayIcon() const { return TrayIcon_Main; }
    const TrayState& trayState() const { return tray_; }
    int popupCount() const;
    bool detailMode() const { return detailMode_; }
    TNewMsgForm* newMessagePopup() const { return newMsgPopup_; }
    ProfileStore& profiles() { return *profiles_; }
    // The data connection's state as the Internet page has it now (the
    // WM_DATA_STATE messages follow it).
    int currentDataState() const;
    // Shows one page in the content panel, hiding the others but `beside`;
    // it fills the panel unless given its own place there.
    void showPage(QWidget* page, const QRect& place = QRect(), QWidget* beside = nullptr);
    // The call window in the main panel, its caption in the title area.
    void showCallsPage();
    // The call window dials the number (call back from other windows).
    void dialNumber(const QString& number) override;
    // The message editor opens with these recipients (";" between them).
    void writeMessage(const QString& numbers) override;
    // The same from the phonebook, which the editor tells when it closes.
    void writeMessageFromPhonebook(const QString& numbers);
    // The contact editor opens for a new contact with this number.
    void saveNumber(const QString& number) override;
    // The contact picker, shown over the main window; picked gets the
    // chosen numbers (";" between them) when the user says OK.
    void pickRecipients(std::function<void(const QString& numbers)> picked);
    // A contact was saved: the windows that show names for numbers take
    // them again.
    void refreshContactNames();
    const SMS_RECORD* newMessageRecord() const { return newSmsRecord_.get(); }
    TNewMsgForm* callPopup() const { return callPopup_; }
    TPasswordDlg* pinDialog() const { return pinDialog_; }
    TPasswordDlg* pukDialog() const { return pukDialog_; }
    TPasswordDlg* newPinDialog() const { return newPinDialog_; }
    TUI_UnlockNetFrm* unlockDialog() const { return unlockDialog_; }

    // What the start has to tell (damaged settings kept aside, a PC store
    // that cannot be used), once per start, each in a box of its own. The
    // PIN, PUK and unlock dialogs wait until these boxes were read: they
    // stay on top, and a box under them would be hidden behind a dialog
    // that takes no input while the box is up.
    void showStartupNotices();
    int startupBoxesOpen() const { return startupBoxes_; }

    // The timers' tick handlers (tests call them).
    void Timer_StartTimer() { CloseStartForm(); }
    void Timer_NewSmsTimer();
    void Timer_IncomingCallTimer();
    void Timer_InternetTimer();
    void Timer_TrayTimer();
    void Timer_UpdateTrayHintTimer();
    void RefreshTimerTimer();
    void monitorTimerTick(MonitorTimer timer);
    QTimer& monitorTimer(MonitorTimer timer) { return *monitorTimers_[static_cast<std::size_t>(timer)]; }

    // Tray menu and status row actions.
    void Menu_OfflineClick();
    void Menu_OnlineClick();
    void Menu_FSettingsClick();
    // The update settings dialog, modal (its menu item is hidden).
    void UpdateClick();
    void Menu_HelpClick();
    void Menu_AboutClick();
    void Menu_ExitClick();
    void UnlockDataCardClick();
    void ImImage_NewSmsClick();
    void ImImage_IncomingCallClick();

    // The help page in the program's help folder; empty when there is none.
    static QString helpFile(const QString& programFolder);

    QTimer Timer_Start;
    QTimer Timer_NewSms;
    QTimer Timer_IncomingCall;
    QTimer Timer_Internet;
    QTimer Timer_Tray;
    QTimer Timer_UpdateTrayHint;
    QTimer RefreshTimer;

    TYbBackImage* YbBackImage_Title;
    QLabel* LogoImage;
    QLabel* Label_Caption;
    TImImage* ImImage_Title_Minimize;
    TImImage* ImImage_Title_Close;
    QWidget* ToolBar;
    TImButton* FirstpageButton;
    TImButton* InternetButton;
    TImButton* CallButton;
    TImButton* CallhisButton;
    TImButton* MsgButton;
    TImButton* PonebookButton;
    TImButton* ConfigButton;
    TImButton* StkButton;
    TImButton* HelpButton;
    TData_connectform* Data_connectform = nullptr;
    TDataLogForm* DataLogForm = nullptr;
    TSet_netsub* Set_netsub = nullptr;
    TSetMenuForm* SetMenuForm = nullptr;
    TSet_msgform* Set_msgform = nullptr;
    TSet_securityform* Set_securityform = nullptr;
    TSet_soundform* Set_soundform = nullptr;
    TSet_netform* Set_netform = nullptr;
    TSet_SS* Set_SS = nullptr;
    TCrForm* CrForm = nullptr;
    TAffixationfrm* Affixationfrm = nullptr;
    Tussdfrm* Ussdfrm = nullptr;
    TSatMenuDisplayForm* SatMenuDisplayForm = nullptr;
    TCall_managerform* Call_managerform = nullptr;
    TFrmSmsMain* FrmSmsMain = nullptr;
    TFrmSmsList* FrmSmsList = nullptr;
    TFrmSmsRead* FrmSmsRead = nullptr;
    TFrmSmsEdit* FrmSmsEdit = nullptr;
    TFrmContacts* FrmContacts = nullptr;
    TFrmSel* FrmSel = nullptr;
    TFmEditPB* FmEditPB = nullptr;
    TFrmViewPB* FrmViewPB = nullptr;
    TYbBackImage* YbBackImage;
    QWidget* Mainpanel;
    QLabel* Label_Welcom;
    QLabel* Label_NorvIdentifier;
    TYbBackImage* YbBackImage_Under;
    QLabel* Image_RSSI;
    QLabel* Image_power;
    QLabel* Label_NetWorkType;
    QLabel* Label_OperaName;
    QLabel* Label_Roam;
    TImImage* ImImage_IncomingCall;
    TImImage* ImImage_NewSms;
    QLabel* Image_Internet;
    QLabel* Label_Domain;
    QLabel* Image_Netcard;
    QLabel* Image_Simcard;

    TImageList* ImageList_TrayMain;
    TImageList* ImageList_RSSILevel;
    TImageList* ImageList_power;
    TImageList* ImageList_NewSms;
    TImageList* ImageList_IncomingCall;
    TImageList* ImageList_Internet;

    QSystemTrayIcon* TrayIcon_Main = nullptr;
    QMenu* PopupMenu_TrayMain;
    QAction* Menu_PowerOff;
    QAction* Menu_Offline;
    QAction* Menu_Online;
    QAction* Menu_N1;
    QAction* Menu_FSettings;
    QAction* Menu_Help;
    QAction* Menu_About;
    QAction* Menu_Exit;
    QAction* UnlockDataCard;
    QAction* Update;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CardStatusHost.
    void postCardState(CardState state) override;
    void closeStartScreen() override { CloseStartForm(); }
    void tellWindows(CardState state) override;
    void displayChanged() override { render(); }
    void clearEventIndications() override;
    void showInternetOff() override;
    void setTrayIcon(int mainListIndex) override;
    void showSignalInTray(bool signal) override;
    void trayOnService(bool ready) override;
    void stopSound() override { PlayEventSound(QString(), 0); }
    void showDialUpPanel() override;
    void setMainWindowEnabled(bool enabled) override;
    void openPinDialog() override;
    void openPukDialogs() override;
    void askForNewPin() override;
    void openUnlockDialog() override;
    void closeCodeDialogs() override;
    void showStartupBox(const QString& text);
    void startupBoxClosed();
    // True when a start-up box is up: open is kept for when it was read.
    bool codeDialogWaits(std::function<void()> open);
    void showMessage(const QString& text, int icon) override;
    void showBatteryPopup(int kind, const QString& text) override;
    int dataConnectionState() const override { return dataState_; }
    bool callBusy() const override;
    void savePinEnabled(bool enabled) override;
    std::optional<ModemParameters> defaultModemParameters(QString* problem) override;

    // InternetPageHost (Ui_mainfrm_pages.cpp).
    bool servicePresent() const override { return monitor_.servicePresent(); }
    void showInternetConnected() override { ShowInternetConnected(); }
    void showInternetDisconnected() override { ShowInternetDisconnected(); }
    void openConnectionLog() override;
    QList<QObject*> dataStateListeners() const override;
    // DataLogHost.
    void showInternetPage() override { showPage(Data_connectform); }
    // ProfilePageHost: the settings menu marks its page buttons when it comes.
    void settingsPageShown(int page) override;
    bool cardReady() const override { return cardState() == Ready; }
    void pushDefaultProfile(const DialProfile& profile) override;
    // CallRecordsHost.
    QString caption() const override;
    void clearMissedCall() override { ClearMissedCall(); }
    QString contactName(const QString& number) override;
    // ManualSetHost (Ui_mainfrm_pages.cpp): the operator dialog's work.
    void blockCardCommands() override;
    void unblockCardCommands() override;
    void setOfflineCommandEnabled(bool enabled) override;
    void setFactoryResetEnabled(bool enabled) override;
    void buildPages();
    // The settings menu and its pages.
    void buildSettingsPages();
    void showSettingsPage(QWidget* page, const QRect& place);
    void buildSecurityAndSoundPages();
    // The security page's PIN controls: only in Ready, with no call or
    // data connection in the way.
    void updateSecurityControls();
    // The PC's data was restored from a backup: the lists read it again.
    void reloadPcData();
    // The call window (Ui_mainfrm_calls.cpp).
    void buildCallWindow();
    // The library's call messages go to the call window; false for others.
    bool handleCallMessage(WindowMessage& message);
    void closeCallPopup();
    // The phonebook's windows (Ui_mainfrm_phonebook.cpp).
    void buildPhonebookPages();
    // The message screens (Ui_mainfrm_sms.cpp).
    void buildMessagePages();
    // The new and reported messages go to the message screens; false for
    // others.
    bool handleSmsMessage(WindowMessage& message);
    // The connection log and the call records keep their records in the
    // business layer, which exists once the card is started.
    void buildRecordPages();
    void updateDialupService();
    // The USSD/STK page (Ui_mainfrm_services.cpp); false for messages that
    // are not the USSD's or the toolkit's.
    void buildServicePages();
    bool handleServiceMessage(WindowMessage& message);
    bool ussdBusy() const;

    // Window messages (Ui_mainfrm_events.cpp).
    void handleMessage(WindowMessage& message);
    void onCallState(int state);
    void onDataState(int state);
    void onClassZero(const QString& number, const QString& text);
    void giveEmergencyNumbers(TPasswordDlg* dialog);
    void setCodeDialogsStayOnTop(bool onTop);

    // Drawing (Ui_mainfrm_status.cpp).
    void render();
    void syncMonitorTimers();
    void drawTray();
    void drawIndicators();
    void placePopup(QWidget* popup, bool aboveOtherPopup);
    void showNewEventPopup(int kind, const QString& text, bool aboveOtherPopup);
    void releaseNewMessagePopup();
    // WM_PIN_RESULT and WM_PUK_RESULT from the code dialogs.
    void codeDialogAnswered(unsigned message, int answer);
    void updateStandbyLock();

    // Building (Ui_mainfrm.cpp, Ui_mainfrm_tray.cpp).
    void buildTitleBar();
    void buildToolBar();
    void buildStatusRow();
    void buildTray();
    void buildTimers();
    void applySkin();
    void startCard();
    void FormCreate();
    BusySources busySources() const;
    // Tells the user what keeps the card busy, if anything; `ending` for the
    // program's end, which a waiting USSD request does not hold up.
    bool refuseWhenBusy(bool ending = false);
    // The user's answer to the question before the program ends.
    void closeAnswered(bool confirmed);

    std::unique_ptr<CardDevice> device_;
    std::unique_ptr<ProfileStore> profiles_;
    std::unique_ptr<CallWindowLink> callLink_;
    std::unique_ptr<SmsScreensLink> smsLink_;
    std::unique_ptr<PbScreensLink> pbLink_;
    std::unique_ptr<SatMenuLink> satLink_;
    std::string dataPortKey_;
    CardStatusMonitor monitor_;
    std::array<std::unique_ptr<QTimer>, static_cast<std::size_t>(MonitorTimer::Count)> monitorTimers_;
    std::unique_ptr<SoundOutput> soundOutput_;
    std::unique_ptr<SoundPlayer> sound_;
    TrayState tray_;
    SleepInhibitor* sleep_ = nullptr;

    bool MultiDeleteBusy = false;
    bool sessionEnded_ = false;
    bool closeAsked_ = false; // the question before the end is up
    bool ringing_ = false;
    bool firstShown_ = false;
    bool detailMode_ = false; // the about box's internal versions, for one opening
    int callState_ = 0;
    int dataState_ = 0;
    QWidget* startForm_ = nullptr;
    // The page of the panel shown now and the one before it.
    QPointer<QWidget> pageShown_;
    QPointer<QWidget> pageBeforeShown_;
    QPointer<TNewMsgForm> newMsgPopup_;
    QPointer<TNewMsgForm> callPopup_;
    QPointer<TPasswordDlg> pinDialog_;
    QPointer<TPasswordDlg> pukDialog_;
    QPointer<TPasswordDlg> newPinDialog_;
    QPointer<TUI_UnlockNetFrm> unlockDialog_;
    QPointer<TSetDownloadForm> updateDialog_;
    bool startupNoticesShown_ = false;
    int startupBoxes_ = 0;
    // The code dialog asked for while a start-up box was up, opened once
    // the last one was read.
    std::function<void()> waitingCodeDialog_;
    // The newest new message, kept while its indicator shows.
    std::unique_ptr<SMS_RECORD> newSmsRecord_;
};
