#include "app/Ui_mainfrm.h"

#include "app/CallWindowLink.h"
#include "app/PbScreensLink.h"
#include "app/SatMenuLink.h"
#include "services/Satmenudisplay.h"
#include "app/SmsScreensLink.h"
#include "phonebook/Ui_pbedit.h"
#include "phonebook/Ui_pbmain.h"
#include "phonebook/Ui_pbsel.h"
#include "phonebook/Ui_pbview.h"
#include "sms/Ui_sms_edit.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "sms/Ui_sms_read.h"
#include "calls/CallLibrary.h"

#include "app/DesktopSound.h"
#include "app/Logo.h"
#include "app/Ui_messagebox.h"
#include "business/DeviceCallbacks.h"
#include "business/MessageSettings.h"
#include "business/CardClient.h"
#include "business/TBL_base.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "platform/DataPaths.h"
#include "platform/SleepInhibitor.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TImageList.h"
#include "widgets/TitleBarDrag.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 760;
constexpr int kHeight = 520;
constexpr int kTitleHeight = 40;
constexpr int kToolBarHeight = 36;
constexpr int kStatusHeight = 28;

QLabel* statusPicture(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(18, 18);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TMainform::TMainform(QWidget* parent, std::unique_ptr<CardDevice> device)
    : QWidget(parent, Qt::FramelessWindowHint),
      device_(device ? std::move(device) : std::make_unique<MecCardDevice>()),
      monitor_(*device_, *this)
{
    setObjectName(QStringLiteral("TMainform"));
    resize(kWidth, kHeight);

    ImageList_TrayMain = new TImageList(this);
    ImageList_RSSILevel = new TImageList(this);
    ImageList_power = new TImageList(this);
    ImageList_NewSms = new TImageList(this);
    ImageList_IncomingCall = new TImageList(this);
    ImageList_Internet = new TImageList(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildTitleBar();
    layout->addWidget(YbBackImage_Title);
    buildToolBar();
    layout->addWidget(ToolBar);

    YbBackImage = new TYbBackImage(this);
    YbBackImage->setObjectName(QStringLiteral("YbBackImage"));
    auto* backLayout = new QVBoxLayout(YbBackImage);
    // The pages lay out their own margins: the main panel takes the whole
    // area.
    backLayout->setContentsMargins(0, 0, 0, 0);
    Label_Welcom = new QLabel(YbBackImage);
    Label_Welcom->setObjectName(QStringLiteral("Label_Welcom"));
    Label_Welcom->setAlignment(Qt::AlignCenter);
    Label_Welcom->setWordWrap(true);
    QFont welcomeFont = Label_Welcom->font();
    welcomeFont.setPointSize(welcomeFont.pointSize() + 6);
    Label_Welcom->setFont(welcomeFont);
    backLayout->addWidget(Label_Welcom);
    // The main panel holds the window a navigation button opens; the
    // welcome page shows while it is hidden.
    Mainpanel = new QWidget(YbBackImage);
    Mainpanel->setObjectName(QStringLiteral("Mainpanel"));
    Mainpanel->hide();
    backLayout->addWidget(Mainpanel, 1);
    Label_NorvIdentifier = new QLabel(YbBackImage);
    Label_NorvIdentifier->setObjectName(QStringLiteral("Label_NorvIdentifier"));
    Label_NorvIdentifier->hide();
    layout->addWidget(YbBackImage, 1);

    buildStatusRow();
    layout->addWidget(YbBackImage_Under);

    buildTimers();
    buildTray();
    soundOutput_ = makeDesktopSoundOutput();
    sound_ = std::make_unique<SoundPlayer>(*soundOutput_);
    sound_->setProgramFolder(DataPaths::current().programFolder());

    FormCreate();
}

void TMainform::buildTitleBar()
{
    YbBackImage_Title = new TYbBackImage(this);
    YbBackImage_Title->setObjectName(QStringLiteral("YbBackImage_Title"));
    YbBackImage_Title->setFixedHeight(kTitleHeight);
    // The accent colour shows until the skin gives the title bar a picture.
    YbBackImage_Title->setAutoFillBackground(true);
    QPalette titlePalette = YbBackImage_Title->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    YbBackImage_Title->setPalette(titlePalette);
    auto* row = new QHBoxLayout(YbBackImage_Title);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(5);

    LogoImage = new QLabel(YbBackImage_Title);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    row->addWidget(LogoImage);
    Label_Caption = new QLabel(YbBackImage_Title);
    Label_Caption->setObjectName(QStringLiteral("Label_Caption"));
    QFont captionFont = Label_Caption->font();
    captionFont.setBold(true);
    captionFont.setPointSize(captionFont.pointSize() + 2);
    Label_Caption->setFont(captionFont);
    TitleBarDrag::install(Label_Caption);
    row->addWidget(Label_Caption, 1);

    ImImage_Title_Minimize = new TImImage(YbBackImage_Title);
    ImImage_Title_Minimize->setObjectName(QStringLiteral("ImImage_Title_Minimize"));
    ImImage_Title_Minimize->setText(QStringLiteral("\u2013"));
    ImImage_Title_Minimize->setFixedSize(16, 16);
    connect(ImImage_Title_Minimize, &TImImage::clicked, this, &TMainform::minimizeToTray);
    row->addWidget(ImImage_Title_Minimize);
    ImImage_Title_Close = new TImImage(YbBackImage_Title);
    ImImage_Title_Close->setObjectName(QStringLiteral("ImImage_Title_Close"));
    ImImage_Title_Close->setText(QStringLiteral("\u00D7"));
    ImImage_Title_Close->setFixedSize(16, 16);
    connect(ImImage_Title_Close, &TImImage::clicked, this, &QWidget::close);
    row->addWidget(ImImage_Title_Close);
}

void TMainform::buildToolBar()
{
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setFixedHeight(kToolBarHeight);
    auto* row = new QHBoxLayout(ToolBar);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    const auto button = [&](TImButton*& member, const char* name, const char* captionKey) {
        member = new TImButton(ToolBar);
        member->setObjectName(QString::fromLatin1(name));
        member->setText(langText(captionKey));
        member->setToolTip(langText(captionKey));
        member->setMinimumWidth(84);
        row->addWidget(member);
    };
    button(FirstpageButton, "FirstpageButton", "Main_HomePage_BTN_STR");
    button(InternetButton, "InternetButton", "Main_Internet_BTN_STR");
    button(CallButton, "CallButton", "Main_Calls_BTN_STR");
    button(CallhisButton, "CallhisButton", "Main_CallRecords_BTN_STR");
    button(MsgButton, "MsgButton", "Main_SMS_BTN_STR");
    button(PonebookButton, "PonebookButton", "Main_PhoneBook_BTN_STR");
    button(ConfigButton, "ConfigButton", "Main_Settings_BTN_STR");
    button(StkButton, "StkButton", "Main_AFFIXATION_BTN_STR");
    button(HelpButton, "HelpButton", "Main_Help_BTN_STR");
    row->addStretch(1);
    for (TImButton* hidden : {FirstpageButton, CallButton, CallhisButton, StkButton})
        hidden->hide();
    // The windows these buttons open come with their own parts of the
    // program; until one exists its button stays disabled.
    for (TImButton* waiting : {InternetButton, MsgButton, PonebookButton, ConfigButton})
        waiting->setEnabled(false);
    StkButton->setEnabled(false);
    connect(HelpButton, &TImButton::clicked, this, &TMainform::Menu_HelpClick);
    connect(FirstpageButton, &TImButton::clicked, this, [this] {
        Mainpanel->hide();
        Label_Welcom->show();
        setCaption(langText("Main_Title_LAB_STR"));
    });
}

void TMainform::buildStatusRow()
{
    YbBackImage_Under = new TYbBackImage(this);
    YbBackImage_Under->setObjectName(QStringLiteral("YbBackImage_Under"));
    YbBackImage_Under->setFixedHeight(kStatusHeight);
    auto* row = new QHBoxLayout(YbBackImage_Under);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    Image_RSSI = statusPicture(YbBackImage_Under, "Image_RSSI");
    Image_RSSI->setToolTip(langText("Main_Signal_STR"));
    Image_RSSI->installEventFilter(this);
    row->addWidget(Image_RSSI);
    Image_power = statusPicture(YbBackImage_Under, "Image_power");
    Image_power->hide();
    row->addWidget(Image_power);
    Label_NetWorkType = new QLabel(YbBackImage_Under);
    Label_NetWorkType->setObjectName(QStringLiteral("Label_NetWorkType"));
    Label_NetWorkType->setToolTip(langText("Main_NetworkType_STR"));
    row->addWidget(Label_NetWorkType);
    Label_OperaName = new QLabel(YbBackImage_Under);
    Label_OperaName->setObjectName(QStringLiteral("Label_OperaName"));
    Label_OperaName->setToolTip(langText("Main_OperatorName_STR"));
    row->addWidget(Label_OperaName, 1);
    Label_Roam = new QLabel(YbBackImage_Under);
    Label_Roam->setObjectName(QStringLiteral("Label_Roam"));
    row->addWidget(Label_Roam);
    ImImage_IncomingCall = new TImImage(YbBackImage_Under);
    ImImage_IncomingCall->setObjectName(QStringLiteral("ImImage_IncomingCall"));
    ImImage_IncomingCall->setToolTip(langText("Main_Missedcall_STR"));
    ImImage_IncomingCall->setFixedSize(16, 16);
    ImImage_IncomingCall->hide();
    connect(ImImage_IncomingCall, &TImImage::clicked, this, &TMainform::ImImage_IncomingCallClick);
    row->addWidget(ImImage_IncomingCall);
    ImImage_NewSms = new TImImage(YbBackImage_Under);
    ImImage_NewSms->setObjectName(QStringLiteral("ImImage_NewSms"));
    ImImage_NewSms->setToolTip(langText("Main_NewSMS_STR"));
    ImImage_NewSms->setFixedSize(16, 16);
    ImImage_NewSms->hide();
    connect(ImImage_NewSms, &TImImage::clicked, this, &TMainform::ImImage_NewSmsClick);
    row->addWidget(ImImage_NewSms);
    Image_Internet = statusPicture(YbBackImage_Under, "Image_Internet");
    row->addWidget(Image_Internet);
    Label_Domain = new QLabel(YbBackImage_Under);
    Label_Domain->setObjectName(QStringLiteral("Label_Domain"));
    row->addWidget(Label_Domain);
    Image_Netcard = statusPicture(YbBackImage_Under, "Image_Netcard");
    row->addWidget(Image_Netcard);
    Image_Simcard = statusPicture(YbBackImage_Under, "Image_Simcard");
    row->addWidget(Image_Simcard);
}

void TMainform::buildTimers()
{
    // A repeating timer: it is still active when it fires, and the closing
    // routine itself stops it, so the routine runs exactly once.
    Timer_Start.setInterval(StartScreenMs);
    connect(&Timer_Start, &QTimer::timeout, this, &TMainform::Timer_StartTimer);
    for (QTimer* flash : {&Timer_NewSms, &Timer_IncomingCall, &Timer_Internet, &Timer_Tray})
        flash->setInterval(FlashMs);
    connect(&Timer_NewSms, &QTimer::timeout, this, &TMainform::Timer_NewSmsTimer);
    connect(&Timer_IncomingCall, &QTimer::timeout, this, &TMainform::Timer_IncomingCallTimer);
    connect(&Timer_Internet, &QTimer::timeout, this, &TMainform::Timer_InternetTimer);
    connect(&Timer_Tray, &QTimer::timeout, this, &TMainform::Timer_TrayTimer);
    Timer_UpdateTrayHint.setInterval(TrayHintMs);
    connect(&Timer_UpdateTrayHint, &QTimer::timeout, this, &TMainform::Timer_UpdateTrayHintTimer);
    RefreshTimer.setInterval(RefreshMs);
    connect(&RefreshTimer, &QTimer::timeout, this, &TMainform::RefreshTimerTimer);
    for (std::size_t i = 0; i < monitorTimers_.size(); ++i) {
        monitorTimers_[i] = std::make_unique<QTimer>(this);
        const auto which = static_cast<MonitorTimer>(i);
        connect(monitorTimers_[i].get(), &QTimer::timeout, this, [this, which] { monitorTimerTick(which); });
    }
}

void TMainform::applySkin()
{
    // The main window has a sheet of its own; the windows made after it
    // expect the other-windows sheet again.
    if (!skinManager())
        return;
    selectSkinSheet(FaceManager::MainSheet);
    applySkinTo(YbBackImage, "MAIN.YBBACKIMAGE");
    applySkinTo(YbBackImage_Title, "MAIN.YBBACKIMAGE_TITLE");
    applySkinTo(YbBackImage_Under, "MAIN.YBBACKIMAGE_UNDER");
    applySkinTo(ImImage_Title_Close, "MAIN.IMIMAGE_TITLE_CLOSE");
    applySkinTo(ImImage_Title_Minimize, "MAIN.IMIMAGE_TITLE_MINIMIZE");
    applySkinTo(ImImage_NewSms, "MAIN.IMIMAGE_NEWSMS");
    applySkinTo(ImImage_IncomingCall, "MAIN.IMIMAGE_INCOMINGCALL");
    applySkinTo(FirstpageButton, "MAIN.FIRSTPAGEBUTTON");
    applySkinTo(InternetButton, "MAIN.INTERNETBUTTON");
    applySkinTo(CallButton, "MAIN.CALLBUTTON");
    applySkinTo(CallhisButton, "MAIN.CALLHISBUTTON");
    applySkinTo(MsgButton, "MAIN.MSGBUTTON");
    applySkinTo(PonebookButton, "MAIN.PONEBOOKBUTTON");
    applySkinTo(ConfigButton, "MAIN.CONFIGBUTTON");
    applySkinTo(StkButton, "MAIN.STKBUTTON");
    applySkinTo(HelpButton, "MAIN.HELPBUTTON");
    applySkinTo(Label_Caption, "MAIN.LABEL_CAPTION");
    applySkinTo(Label_Welcom, "MAIN.LABEL_WELCOM");
    applySkinTo(Label_NorvIdentifier, "MAIN.LABEL_NORVIDENTIFIER");
    applySkinTo(Label_NetWorkType, "MAIN.LABEL_NETWORKTYPE");
    applySkinTo(Label_OperaName, "MAIN.LABEL_OPERANAME");
    applySkinTo(Label_Roam, "MAIN.LABEL_ROAM");
    applySkinTo(Label_Domain, "MAIN.LABEL_DOMAIN");
    applySkinTo(ImageList_TrayMain, "MAIN.IMAGELIST_TRAYMAIN");
    applySkinTo(ImageList_RSSILevel, "MAIN.IMAGELIST_RSSILEVEL");
    applySkinTo(ImageList_power, "MAIN.IMAGELIST_POWER");
    applySkinTo(ImageList_NewSms, "MAIN.IMAGELIST_NEWSMS");
    applySkinTo(ImageList_IncomingCall, "MAIN.IMAGELIST_INCOMINGCALL");
    applySkinTo(ImageList_Internet, "MAIN.IMAGELIST_INTERNET");
    selectSkinSheet(FaceManager::OthersSheet);
}

void TMainform::FormCreate()
{
    applySkin();
    LogoImage->setPixmap(loadLogo(LogoKind::Large));
    // Taskbars and window lists show the product's name and logo.
    setWindowTitle(langText("Main_Title_LAB_STR"));
    setWindowIcon(QIcon(loadLogo(LogoKind::Small)));
    Label_Caption->setText(langText("Main_Title_LAB_STR"));
    Label_Welcom->setText(langText("Main_Welcome_LAB_STR"));
    Label_NorvIdentifier->setText(langText("Main_NorvIdendifier_LAB_STR"));

    // A first start has no settings file: it gets the factory settings at
    // once, so that the sounds and the message settings work from the
    // first event instead of telling the user the file cannot be opened.
    const bool firstStart = !QFileInfo::exists(generalSettings().path());
    bool settingsRead = generalSettings().load();
    if (!settingsRead && firstStart) {
        generalSettings().record().callerIdMode = CallerIdNotApplied;
        settingsRead = generalSettings().writeFactoryRecord();
    }
    // The library sends and files messages with these from the start.
    if (settingsRead)
        MEC_SetSmsConfig(mecSmsConfig(generalSettings().smsConfig()));
    buildPages();
    sleep_ = new SleepInhibitor(this);
    connect(sleep_, &SleepInhibitor::aboutToSleep, this, [this] { monitor_.suspending(); render(); });
    connect(sleep_, &SleepInhibitor::wokeUp, this, [this] { monitor_.resumed(); render(); });
    startCard();
    // However the loop ends (the close button, the tray's Exit, a signal),
    // the card session ends first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainform::endSession);
    buildRecordPages();
    buildServicePages();
    buildMessagePages();
    buildPhonebookPages();
    render();
    Timer_Start.start();
    Timer_UpdateTrayHint.start();
    RefreshTimer.start();
}

void TMainform::startCard()
{
    const std::uint32_t started = StartupBusinessLayer(0, 400, 0);
    MEC_SetCallBackMeStateChanged(onMeStateChanged, 0);
    RegisterAppWindow(this, 0);
    MEC_SetCallBackZdonNotify(onZdonNotify, 0);
    monitor_.start((started & 0xFFFF) == 0);
}

void TMainform::endSession()
{
    if (sessionEnded_)
        return;
    sessionEnded_ = true;
    // First: nothing that follows may keep the settings from the disk.
    // A save that fails here cannot be reported any more; the previous file
    // stays whole.
    generalSettings().save();
    const bool ussdWaits = ussdBusy();
    // What the windows still wait for is dropped; the card is told to stop,
    // as far as it answers within the exit's time (which bounds a command
    // it already has too).
    cardClient().abandon();
    if (cardState() != NotDetected) {
        MEC_LimitExitTime(ExitCardTimeMs);
        cardClient().run(nullptr, [ussdWaits] {
            // The network hears that the USSD dialogue ends.
            if (ussdWaits)
                MEC_SendUssdCancel();
            MEC_NetcardStop();
            MEC_SetOperationMode(6);
        });
    }
}

TMainform::~TMainform()
{
    if (TrayIcon_Main)
        TrayIcon_Main->hide();
    // The library's messages must not reach a window that is going away.
    RegisterAppWindow(this, 1);
    // The call records page is hidden with this window's children, after
    // this window's own part is gone: it must not call back into it.
    if (CrForm)
        CrForm->hostEnding();
    // The message pages work on the business layer's store through their
    // link to this window: they go before either.
    delete FmEditPB;
    delete FrmViewPB;
    delete FrmSel;
    delete FrmContacts;
    delete FrmSmsEdit;
    delete FrmSmsRead;
    delete FrmSmsList;
    delete FrmSmsMain;
    // The toolkit page tells its host when it goes; the USSD page works on
    // the business layer's dialogue.
    delete SatMenuDisplayForm;
    delete Affixationfrm;
    ShutdownBusinessLayer();
    // A save that fails here cannot be reported any more; the previous file
    // stays whole.
    generalSettings().save();
}

void TMainform::CloseStartForm()
{
    if (!Timer_Start.isActive())
        return;
    Timer_Start.stop();
    if (startForm_) {
        startForm_->hide();
        startForm_->close();
        delete startForm_;
        startForm_ = nullptr;
    }
    show();
    if (TrayIcon_Main && hidesToTray())
        TrayIcon_Main->show();
}

void TMainform::setCaption(const QString& caption)
{
    Label_Caption->setText(caption);
}

BusySources TMainform::busySources() const
{
    BusySources busy;
    busy.callActive = callState_ != 0;
    busy.dataNotIdle = dataState_ != 0;
    busy.ussdBusy = ussdBusy();
    busy.multiDeleteBusy = MultiDeleteBusy;
    return busy;
}

bool TMainform::refuseWhenBusy(bool ending)
{
    BusySources busy = busySources();
    // A USSD request that waits for the network does not keep the program
    // from ending: it is cancelled on the way out.
    if (ending)
        busy.ussdBusy = false;
    const char* refusal = closeRefusalKey(busy);
    if (!refusal)
        return false;
    ShowMessage(this, langText(refusal), MsgIcon::Warning);
    return true;
}

void TMainform::closeEvent(QCloseEvent* event)
{
    // The window stays until the user confirmed; the program's end is then
    // run from the answer.
    event->ignore();
    if (closeAsked_)
        return;
    if (refuseWhenBusy(true)) {
        restoreFromTray();
        return;
    }
    setCodeDialogsStayOnTop(false);
    closeAsked_ = true;
    Ask(this, langText("Main_CloseAsk_CAP_STR"), MsgIcon::NoPicture, [window = QPointer<TMainform>(this)](bool confirmed) {
        if (window)
            window->closeAnswered(confirmed);
    });
}

void TMainform::closeAnswered(bool confirmed)
{
    closeAsked_ = false;
    if (!confirmed) {
        restoreFromTray();
        setCodeDialogsStayOnTop(true);
        return;
    }
    // A call may have come in while the question was open.
    if (refuseWhenBusy(true)) {
        restoreFromTray();
        setCodeDialogsStayOnTop(true);
        return;
    }
    hide();
    // Closing the main window ends the program even while the tray icon
    // is still there.
    QCoreApplication::quit();
}
