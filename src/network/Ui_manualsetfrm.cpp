#include "network/Ui_manualsetfrm.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"
#include "network/ManualSetHost.h"
#include "network/NetworkChoice.h"
#include "network/Ui_statuswindow.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TImageList.h"
#include "widgets/TitleBarDrag.h"

#include <QCloseEvent>
#include <QIcon>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace {
constexpr int kTitleHeight = 25;
constexpr int kListLeft = 10;
constexpr int kListTop = 56;
constexpr int kListHeight = 190;
constexpr int kLabelTop = 34;
constexpr int kButtonTop = 262;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr std::array<int, 4> kColumnWidths = {115, 120, 110, 90};
// How often the dialog looks again for a worker it waits for on its way out.
constexpr int kJoinSliceMs = 50;

QLabel* makeLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}
} // namespace

TManual_Set::TManual_Set(NetworkChoice& page, ManualSetHost* host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), page_(page), host_(host),
      stateTexts_(operatorStateTexts())
{
    setObjectName(QStringLiteral("TManual_Set"));
    setFixedSize(Width, Height);
    setWindowModality(Qt::ApplicationModal);
    buildControls();
    setTexts();
    applySkin();
    statusWindow_ = new TStatusWindow(this);
    updateApplyButton();
}

TManual_Set::~TManual_Set()
{
    stopping_ = true;
    {
        std::lock_guard<std::mutex> lock(pauseLock_);
        pauseWake_.notify_all();
    }
    // A worker waiting for its sent message is let go by removing the
    // message; one inside a card command ends with the command's own
    // timeout (at exit the library's shut-down ends it sooner).
    if (worker_) {
        while (!worker_->wait(QDeadlineTimer(kJoinSliceMs)))
            QCoreApplication::removePostedEvents(this, WindowMessage::eventType());
    }
}

void TManual_Set::buildControls()
{
    BkImage = new TYbBackImage(this);
    BkImage->setObjectName(QStringLiteral("BkImage"));
    BkImage->setGeometry(0, 0, Width, Height);
    design::fillBackground(*BkImage);

    TitleImage = new TYbBackImage(this);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setGeometry(0, 0, Width, kTitleHeight);
    TitleImage->setAutoFillBackground(true);
    QPalette titlePalette = TitleImage->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    TitleImage->setPalette(titlePalette);
    CaptionLabel = makeLabel(TitleImage, "CaptionLabel", {10, 4, Width - 40, 17});
    QPalette captionPalette = CaptionLabel->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    CaptionLabel->setPalette(captionPalette);
    // No system caption: the caption label moves the window.
    TitleBarDrag::install(CaptionLabel);
    Title_Close = new TImImage(TitleImage);
    Title_Close->setObjectName(QStringLiteral("Title_Close"));
    Title_Close->setGeometry(Width - 20, 4, 16, 16);
    Title_Close->setText(QStringLiteral("\u00D7"));

    int x = kListLeft + 4;
    State_Label = makeLabel(this, "State_Label", {x, kLabelTop, kColumnWidths[0], 18});
    x += kColumnWidths[0];
    Name_Label = makeLabel(this, "Name_Label", {x, kLabelTop, kColumnWidths[1], 18});
    x += kColumnWidths[1];
    Numeric_Label = makeLabel(this, "Numeric_Label", {x, kLabelTop, kColumnWidths[2], 18});
    x += kColumnWidths[2];
    NetType_Label = makeLabel(this, "NetType_Label", {x, kLabelTop, kColumnWidths[3], 18});

    OperatorListView = new QTreeWidget(this);
    OperatorListView->setObjectName(QStringLiteral("OperatorListView"));
    OperatorListView->setGeometry(kListLeft, kListTop, Width - 2 * kListLeft, kListHeight);
    setUpReportView(*OperatorListView, static_cast<int>(kColumnWidths.size()));
    OperatorListView->setSelectionMode(QAbstractItemView::SingleSelection);
    OperatorListView->setHeaderHidden(true);
    OperatorListView->setIconSize(QSize(16, 16));
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column)
        OperatorListView->setColumnWidth(static_cast<int>(column), kColumnWidths[column]);
    StateImageList = new TImageList(this);
    StateImageList->setObjectName(QStringLiteral("StateImageList"));

    const int buttonsLeft = (Width - 3 * kButtonWidth - 2 * 12) / 2;
    Refresh_Btn = makeImButton(this, "Refresh_Btn", {buttonsLeft, kButtonTop, kButtonWidth, kButtonHeight});
    Apply_Btn = makeImButton(this, "Apply_Btn", {buttonsLeft + kButtonWidth + 12, kButtonTop, kButtonWidth,
                                                 kButtonHeight});
    Cancel_Btn = makeImButton(this, "Cancel_Btn", {buttonsLeft + 2 * (kButtonWidth + 12), kButtonTop, kButtonWidth,
                                                   kButtonHeight});

    connect(Refresh_Btn, &TImButton::clicked, this, &TManual_Set::Refresh_BtnClick);
    connect(Apply_Btn, &TImButton::clicked, this, &TManual_Set::Apply_BtnClick);
    connect(Cancel_Btn, &TImButton::clicked, this, &TManual_Set::Cancel_BtnClick);
    connect(Title_Close, &TImImage::clicked, this, &TManual_Set::Cancel_BtnClick);
    connect(OperatorListView, &QTreeWidget::itemSelectionChanged, this, &TManual_Set::updateApplyButton);
}

void TManual_Set::setTexts()
{
    CaptionLabel->setText(langText("SET_CAP_STR_MANUALSELECTNET"));
    Refresh_Btn->setText(langText("SET_BTN_STR_REFRESH"));
    Apply_Btn->setText(langText("SET_BTN_STR_SELECT"));
    Cancel_Btn->setText(langText("SET_BTN_STR_EXIT"));
    State_Label->setText(langText("SET_CAP_STR_MANUALOPERATORSTATE"));
    Name_Label->setText(langText("SET_CAP_STR_MANUALOPERATORNAME"));
    Numeric_Label->setText(langText("SET_CAP_STR_MANUALOPERATORNUMERIC"));
    NetType_Label->setText(langText("SET_LAB_STR_NETTYPE"));
}

void TManual_Set::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BkImage, "SETNETSELECT.BKIMAGE");
    applySkinTo(TitleImage, "SETNETSELECT.TITLEIMAGE");
    applySkinTo(CaptionLabel, "SETNETSELECT.CAPTIONLABEL");
    applySkinTo(State_Label, "SETNETSELECT.STATE_LABEL");
    applySkinTo(Name_Label, "SETNETSELECT.NAME_LABEL");
    applySkinTo(Numeric_Label, "SETNETSELECT.NUMERIC_LABEL");
    applySkinTo(NetType_Label, "SETNETSELECT.NETTYPE_LABEL");
    applySkinTo(Refresh_Btn, "SETNETSELECT.BTREFRESH");
    applySkinTo(Apply_Btn, "SETNETSELECT.BTAPPLY");
    applySkinTo(Cancel_Btn, "SETNETSELECT.BTCANCEL");
    applySkinTo(StateImageList, "SETNETSELECT.STATEIMAGELIST");
}

// ---------------------------------------------------------------- user

void TManual_Set::FormShow()
{
    selectPressed_ = false;
    setResult(0);
    show();
    raise();
    activateWindow();
    Refresh_BtnClick();
    if (host_)
        host_->setFactoryResetEnabled(false);
}

void TManual_Set::Refresh_BtnClick()
{
    if (workRunning())
        return;
    if (MEC_SetNetworkSelectMode(NetworkChoice::ModeManualSearch) != mec::Ok) {
        ShowMessage(this, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"), MsgIcon::Information);
        return;
    }
    OperatorListView->clear();
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        found_.reset();
    }
    workKind_ = TStatusWindow::Searching;
    searching_ = startWorker([this] { searchWork(); });
}

void TManual_Set::Apply_BtnClick()
{
    selectPressed_ = true;
    QTreeWidgetItem* row = OperatorListView->currentItem();
    const bool selected = row && row->isSelected();
    const OperatorSelectCheck check = checkOperatorSelect(selected, selected ? row->text(0) : QString(), stateTexts_);
    if (const char* key = operatorSelectWarningKey(check)) {
        ShowMessage(this, langText(key), MsgIcon::Warning);
        return;
    }
    if (workRunning())
        return;
    const MEC_OPERATOR_CHOICE choice = operatorChoice(row->text(2), row->text(3));
    finish();
    // The factory reset waits for the registration as well.
    if (host_)
        host_->setFactoryResetEnabled(false);
    workKind_ = TStatusWindow::Registering;
    if (!startWorker([this, choice] { registerWork(choice); }) && host_)
        host_->setFactoryResetEnabled(true);
}

void TManual_Set::Cancel_BtnClick()
{
    leaveWithoutChoice();
}

void TManual_Set::leaveWithoutChoice()
{
    if (page_.restoreAutomatic()) {
        if (pageChanged_)
            pageChanged_();
    } else {
        ShowMessage(this, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"), MsgIcon::Information);
    }
    if (host_) {
        host_->unblockCardCommands();
        host_->setOfflineCommandEnabled(true);
    }
    finish();
}

void TManual_Set::finish()
{
    searchFinished_ = false;
    if (host_)
        host_->setFactoryResetEnabled(true);
    done(1);
}

void TManual_Set::closeEvent(QCloseEvent* event)
{
    // The window manager's close: refused while the search runs, otherwise
    // leaving without a choice.
    event->ignore();
    if (!searching_ && isVisible())
        leaveWithoutChoice();
}

void TManual_Set::reject()
{
    if (!searching_ && isVisible())
        leaveWithoutChoice();
}

void TManual_Set::fillList(const std::vector<OperatorRow>& rows)
{
    OperatorListView->clear();
    for (const OperatorRow& row : rows) {
        auto* item = new QTreeWidgetItem(OperatorListView);
        item->setText(0, row.stateText);
        item->setText(1, row.name);
        item->setText(2, row.numeric);
        item->setText(3, row.technology);
        const QPixmap picture = StateImageList->picture(row.state);
        if (!picture.isNull())
            item->setIcon(0, QIcon(picture));
    }
    updateApplyButton();
}

void TManual_Set::setControlsEnabled(bool enabled)
{
    controlsEnabled_ = enabled;
    Title_Close->setEnabled(enabled);
    Refresh_Btn->setEnabled(enabled);
    Cancel_Btn->setEnabled(enabled);
    OperatorListView->setEnabled(enabled);
    updateApplyButton();
}

void TManual_Set::updateApplyButton()
{
    Apply_Btn->setEnabled(controlsEnabled_ && !OperatorListView->selectedItems().isEmpty());
}

// ---------------------------------------------------------------- workers

bool TManual_Set::event(QEvent* event)
{
    if (WindowMessage* message = WindowMessage::from(event); message && message->message() == WM_MANUAL_SELECT) {
        handleStage(static_cast<int>(message->wParam()));
        message->reply(0);
        return true;
    }
    return QDialog::event(event);
}

void TManual_Set::handleStage(int stage)
{
    page_.setManualInEffect(0);
    switch (stage) {
    case WorkStarted:
        setControlsEnabled(false);
        if (host_)
            host_->blockCardCommands();
        statusWindow_->ShowStatusWindow(workKind_, langText(workKind_ == TStatusWindow::Registering
                                                                ? "SET_CAP_STR_MANUALSELSETTING"
                                                                : "SET_CAP_STR_MANUALSELWAITING"));
        break;
    case WorkFinished:
        statusWindow_->CloseStatusWindow();
        if (workKind_ == TStatusWindow::Searching) {
            std::optional<std::vector<MEC_OPERATOR_ENTRY>> found;
            {
                std::lock_guard<std::mutex> lock(resultLock_);
                found.swap(found_);
            }
            if (found)
                fillList(operatorRows(found->data(), static_cast<std::uint32_t>(found->size()), stateTexts_));
            searchFinished_ = true;
            searching_ = false;
        }
        setControlsEnabled(true);
        if (host_) {
            if (selectPressed_)
                host_->unblockCardCommands();
            // Taking the card offline waits for the registration's outcome
            // or for the dialog to be left.
            host_->setOfflineCommandEnabled(false);
        }
        break;
    case RegisterSucceeded:
        if (page_.bandResult() == mec::Ok) {
            page_.manualRegistered();
            if (pageChanged_)
                pageChanged_();
            ShowMessage(parentWidget() ? parentWidget() : this, langText("SET_MSG_STR_MANUALSELECTOK"),
                        MsgIcon::Information);
        }
        if (host_) {
            host_->setOfflineCommandEnabled(true);
            host_->unblockCardCommands();
            host_->setFactoryResetEnabled(true);
        }
        break;
    case RegisterFailed:
        if (host_)
            host_->setOfflineCommandEnabled(true);
        if (isVisible())
            done(1);
        ShowMessage(parentWidget() ? parentWidget() : this, langText("SET_MSG_STR_MANUALSELECTFAILED"),
                    MsgIcon::Warning);
        if (host_)
            host_->setFactoryResetEnabled(true);
        break;
    default:
        break;
    }
}

bool TManual_Set::workRunning() const
{
    return worker_ && !worker_->isFinished();
}

void TManual_Set::joinFinishedWorker()
{
    if (worker_ && worker_->isFinished()) {
        worker_->wait();
        worker_.reset();
    }
}

bool TManual_Set::startWorker(std::function<void()> work)
{
    joinFinishedWorker();
    if (worker_ || stopping_)
        return false;
    worker_.reset(QThread::create(std::move(work)));
    worker_->start();
    return true;
}

void TManual_Set::searchWork()
{
    std::vector<MEC_OPERATOR_ENTRY> buffer(MecOperatorListSize);
    sendStage(WorkStarted);
    {
        // The card settles into its search first; leaving the program ends
        // the pause at once.
        std::unique_lock<std::mutex> lock(pauseLock_);
        pauseWake_.wait_for(lock, searchPause_, [this] { return stopping_.load(); });
    }
    if (!stopping_) {
        MEC_OPERATOR_ENTRY* list = buffer.data();
        std::uint32_t count = 0;
        if (MEC_GetOperaterList(&list, &count) == mec::Ok) {
            buffer.resize(std::min<std::size_t>(count, buffer.size()));
            std::lock_guard<std::mutex> lock(resultLock_);
            found_ = std::move(buffer);
        }
    }
    sendStage(WorkFinished);
}

void TManual_Set::registerWork(MEC_OPERATOR_CHOICE choice)
{
    sendStage(WorkStarted);
    const MecCode code = MEC_SetOperator(choice);
    sendStage(WorkFinished);
    postStage(code == mec::Ok ? RegisterSucceeded : RegisterFailed);
}

void TManual_Set::sendStage(Stage stage)
{
    if (!stopping_)
        sendMessage(this, WM_MANUAL_SELECT, stage, 0);
}

void TManual_Set::postStage(Stage stage)
{
    if (!stopping_)
        postMessage(this, WM_MANUAL_SELECT, stage, 0);
}
