#include "Ui_mainfrm.h"

#include "AllConfigFile.h"
#include "Logo.h"
#include "ResStringManager.h"
#include "Ui_messagebox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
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
    layout->addWidget(TitleBar);

    Mainpanel = new QWidget(this);
    Mainpanel->setObjectName(QStringLiteral("Mainpanel"));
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
    layout->addWidget(Mainpanel, 1);

    auto* statusRow = new QWidget(this);
    statusRow->setObjectName(QStringLiteral("StatusRow"));
    buildStatusRow(statusRow);
    layout->addWidget(statusRow);

    Timer_Start.setInterval(StartScreenMs);
    Timer_Start.setSingleShot(true);
    connect(&Timer_Start, &QTimer::timeout, this, &TMainform::Timer_StartTimer);

    FormCreate();
}

void TMainform::buildTitleBar()
{
    TitleBar = new QWidget(this);
    TitleBar->setObjectName(QStringLiteral("TitleBar"));
    TitleBar->setFixedHeight(kTitleHeight);
    // The accent colour of the logo, until the skin paints the title bar.
    TitleBar->setAttribute(Qt::WA_StyledBackground);
    TitleBar->setStyleSheet(QStringLiteral("#TitleBar { background: #1f6fd1; } QLabel, QToolButton { color: white; }"));
    auto* row = new QHBoxLayout(TitleBar);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(5);

    LogoImage = new QLabel(TitleBar);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    row->addWidget(LogoImage);
    Label_Caption = new QLabel(TitleBar);
    Label_Caption->setObjectName(QStringLiteral("Label_Caption"));
    QFont captionFont = Label_Caption->font();
    captionFont.setBold(true);
    captionFont.setPointSize(captionFont.pointSize() + 2);
    Label_Caption->setFont(captionFont);
    Label_Caption->installEventFilter(this); // dragging the caption moves the window
    row->addWidget(Label_Caption, 1);

    ImImage_Title_Min = new QToolButton(TitleBar);
    ImImage_Title_Min->setObjectName(QStringLiteral("ImImage_Title_Min"));
    ImImage_Title_Min->setText(QStringLiteral("\u2013"));
    ImImage_Title_Min->setAutoRaise(true);
    connect(ImImage_Title_Min, &QToolButton::clicked, this, &QWidget::hide);
    row->addWidget(ImImage_Title_Min);
    ImImage_Title_Close = new QToolButton(TitleBar);
    ImImage_Title_Close->setObjectName(QStringLiteral("ImImage_Title_Close"));
    ImImage_Title_Close->setText(QStringLiteral("\u00D7"));
    ImImage_Title_Close->setAutoRaise(true);
    connect(ImImage_Title_Close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(ImImage_Title_Close);
}

void TMainform::buildStatusRow(QWidget* statusRow)
{
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(8, 4, 8, 4);
    Label_NetWorkType = new QLabel(statusRow);
    Label_NetWorkType->setObjectName(QStringLiteral("Label_NetWorkType"));
    row->addWidget(Label_NetWorkType);
    Label_OperaName = new QLabel(statusRow);
    Label_OperaName->setObjectName(QStringLiteral("Label_OperaName"));
    row->addWidget(Label_OperaName, 1);
}

void TMainform::FormCreate()
{
    LogoImage->setPixmap(LoadLogo(LogoKind::Large));
    setWindowTitle(QStringLiteral("ROZIR Iredez Uzozuroded"));
    Label_Caption->setText(LangText("Main_Title_LAB_STR"));
    Label_Welcom->setText(LangText("Main_Welcome_LAB_STR"));
    Label_NorvIdentifier->setText(LangText("Main_NorvIdendifier_LAB_STR"));
    Label_NetWorkType->setToolTip(LangText("Main_NetworkType_STR"));
    Label_OperaName->setToolTip(LangText("Main_OperatorName_STR"));

    GeneralSettings().load();
    Timer_Start.start();
}

TMainform::~TMainform()
{
    // A save that fails here cannot be reported any more; the previous file
    // stays whole.
    GeneralSettings().save();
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
    if (const char* refusal = CloseRefusalKey(busySources())) {
        ShowMessage(this, LangText(refusal), MsgIcon::Warning);
        event->ignore();
        restoreFromTray();
        return;
    }
    // Icon 6: a plain question without a picture.
    if (Ask(this, LangText("Main_CloseAsk_CAP_STR"), 6) != 1) {
        event->ignore();
        restoreFromTray();
        return;
    }
    // A call may have come in while the question was open.
    if (busySources().callActive) {
        ShowMessage(this, LangText("Main_CallIsBusy_STR"), MsgIcon::Warning);
        event->ignore();
        restoreFromTray();
        return;
    }
    event->accept();
}

bool TMainform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label_Caption && !isMaximized()) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragOffset_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
