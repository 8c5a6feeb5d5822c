#include "app/Ui_mainfrm.h"

#include "app/Logo.h"
#include "app/Ui_messagebox.h"
#include "business/DeviceCallbacks.h"
#include "business/TBL_base.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImImage.h"
#include "widgets/TitleBarDrag.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 760;
constexpr int kHeight = 520;
constexpr int kTitleHeight = 40;
} // namespace

TMainform::TMainform(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TMainform"));
    resize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildTitleBar();
    layout->addWidget(YbBackImage_Title);

    YbBackImage = new TYbBackImage(this);
    YbBackImage->setObjectName(QStringLiteral("YbBackImage"));
    auto* backLayout = new QVBoxLayout(YbBackImage);
    Mainpanel = new QWidget(YbBackImage);
    Mainpanel->setObjectName(QStringLiteral("Mainpanel"));
    backLayout->addWidget(Mainpanel);
    auto* panelLayout = new QVBoxLayout(Mainpanel);
    Label_Welcom = new QLabel(Mainpanel);
    Label_Welcom->setObjectName(QStringLiteral("Label_Welcom"));
    Label_Welcom->setAlignment(Qt::AlignCenter);
    Label_Welcom->setWordWrap(true);
    QFont welcomeFont = Label_Welcom->font();
    welcomeFont.setPointSize(welcomeFont.pointSize() + 6);
    Label_Welcom->setFont(welcomeFont);
    panelLayout->addWidget(Label_Welcom);
    Label_NorvIdentifier = new QLabel(Mainpanel);
    Label_NorvIdentifier->setObjectName(QStringLiteral("Label_NorvIdentifier"));
    Label_NorvIdentifier->hide();
    layout->addWidget(YbBackImage, 1);

    buildStatusRow();
    layout->addWidget(YbBackImage_Under);

    // A repeating timer: it is still active when it fires, and the closing
    // routine itself stops it, so the routine runs exactly once.
    Timer_Start.setInterval(StartScreenMs);
    connect(&Timer_Start, &QTimer::timeout, this, &TMainform::Timer_StartTimer);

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
    connect(ImImage_Title_Minimize, &TImImage::clicked, this, &QWidget::hide);
    row->addWidget(ImImage_Title_Minimize);
    ImImage_Title_Close = new TImImage(YbBackImage_Title);
    ImImage_Title_Close->setObjectName(QStringLiteral("ImImage_Title_Close"));
    ImImage_Title_Close->setText(QStringLiteral("\u00D7"));
    ImImage_Title_Close->setFixedSize(16, 16);
    connect(ImImage_Title_Close, &TImImage::clicked, this, &QWidget::close);
    row->addWidget(ImImage_Title_Close);
}

void TMainform::buildStatusRow()
{
    YbBackImage_Under = new TYbBackImage(this);
    YbBackImage_Under->setObjectName(QStringLiteral("YbBackImage_Under"));
    YbBackImage_Under->setFixedHeight(28);
    auto* row = new QHBoxLayout(YbBackImage_Under);
    row->setContentsMargins(8, 2, 8, 2);
    Label_NetWorkType = new QLabel(YbBackImage_Under);
    Label_NetWorkType->setObjectName(QStringLiteral("Label_NetWorkType"));
    row->addWidget(Label_NetWorkType);
    Label_OperaName = new QLabel(YbBackImage_Under);
    Label_OperaName->setObjectName(QStringLiteral("Label_OperaName"));
    row->addWidget(Label_OperaName, 1);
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
    applySkinTo(Label_Caption, "MAIN.LABEL_CAPTION");
    applySkinTo(Label_Welcom, "MAIN.LABEL_WELCOM");
    applySkinTo(Label_NorvIdentifier, "MAIN.LABEL_NORVIDENTIFIER");
    applySkinTo(Label_NetWorkType, "MAIN.LABEL_NETWORKTYPE");
    applySkinTo(Label_OperaName, "MAIN.LABEL_OPERANAME");
    selectSkinSheet(FaceManager::OthersSheet);
}

void TMainform::FormCreate()
{
    applySkin();
    LogoImage->setPixmap(loadLogo(LogoKind::Large));
    setWindowTitle(QStringLiteral("ROZIR Iredez Uzozuroded"));
    Label_Caption->setText(langText("Main_Title_LAB_STR"));
    Label_Welcom->setText(langText("Main_Welcome_LAB_STR"));
    Label_NorvIdentifier->setText(langText("Main_NorvIdendifier_LAB_STR"));
    Label_NetWorkType->setToolTip(langText("Main_NetworkType_STR"));
    Label_OperaName->setToolTip(langText("Main_OperatorName_STR"));

    generalSettings().load();
    startCard();
    Timer_Start.start();
}

void TMainform::startCard()
{
    const std::uint32_t started = StartupBusinessLayer(0, 400, 0);
    MEC_SetCallBackMeStateChanged(onMeStateChanged, 0);
    RegisterAppWindow(this, 0);
    MEC_SetCallBackZdonNotify(onZdonNotify, 0);
    postMessage(this, wm::WM_CARD_STATE, (started & 0xFFFF) == 0 ? Detected : NotDetected, 0);
}

TMainform::~TMainform()
{
    // The library's messages must not reach a window that is going away.
    RegisterAppWindow(this, 1);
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
}

BusySources TMainform::busySources() const
{
    BusySources busy;
    busy.multiDeleteBusy = MultiDeleteBusy;
    return busy;
}

void TMainform::restoreFromTray()
{
    showNormal();
    raise();
}

void TMainform::closeEvent(QCloseEvent* event)
{
    if (const char* refusal = closeRefusalKey(busySources())) {
        ShowMessage(this, langText(refusal), MsgIcon::Warning);
        event->ignore();
        restoreFromTray();
        return;
    }
    if (Ask(this, langText("Main_CloseAsk_CAP_STR"), MsgIcon::NoPicture) != 1) {
        event->ignore();
        restoreFromTray();
        return;
    }
    // A call may have come in while the question was open.
    if (busySources().callActive) {
        ShowMessage(this, langText("Main_CallIsBusy_STR"), MsgIcon::Warning);
        event->ignore();
        restoreFromTray();
        return;
    }
    // Results are ignored: nothing may keep the program from ending now,
    // and a card that does not answer gets a bounded time to say nothing.
    if (cardState_ != NotDetected) {
        MEC_LimitExitTime(ExitCardTimeMs);
        MEC_NetcardStop();
        MEC_SetOperationMode(6);
    }
    event->accept();
}
