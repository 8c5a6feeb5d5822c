/*
 * Runs the manual network selection dialog. It switches the card to manual search, scans the
 * operators after a pause and lists them. It then registers with the chosen operator or, when left
 * without a choice, hands the return to automatic to the page's NetworkChoice. Card requests go
 * through askCard and answer later; work_ records which step is pending, and each step returns
 * early while workRunning() is true. workStarted and workFinished bracket each search and
 * registration: they clear manualInEffect, toggle the controls, show or close the status window
 * and block or unblock the host's card commands.
 */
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
#include <QLabel>
#include <QPointer>
#include <QTimer>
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
// The header labels and the list columns share these widths, so each label lines up above its
// column.
constexpr std::array<int, 4> kColumnWidths = {115, 120, 110, 90};

QLabel* makeLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}
} // namespace

// The state texts are fetched once and used both to fill the rows and to judge a selected row, so
// the comparison in checkOperatorSelect sees exactly the texts the list shows. buildControls must
// run before setTexts and applySkin, which use its widgets.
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
    connect(statusWindow_, &TStatusWindow::cancelled, this, &TManual_Set::cancelSearch);
    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(SearchPause);
    connect(searchPause_, &QTimer::timeout, this, &TManual_Set::searchPauseTick);
    updateApplyButton();
}

// The card client drops what the dialog asked when it goes; a scan the card
// runs ends on the card thread.
TManual_Set::~TManual_Set() = default;

void TManual_Set::setSearchPause(std::chrono::milliseconds pause)
{
    searchPause_->setInterval(pause);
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
    // The width leaves room for the close glyph, which sits 20 pixels from the right edge.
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

    // The labels start 4 pixels inside the list and advance by each column width.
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

    // This centres three buttons with 12-pixel gaps: they take 3 * 72 + 2 * 12 = 240 pixels, so
    // the first starts at (Width - 240) / 2.
    const int buttonsLeft = (Width - 3 * kButtonWidth - 2 * 12) / 2;
    Refresh_Btn = makeImButton(this, "Refresh_Btn", {buttonsLeft, kButtonTop, kButtonWidth, kButtonHeight});
    Apply_Btn = makeImButton(this, "Apply_Btn", {buttonsLeft + kButtonWidth + 12, kButtonTop, kButtonWidth,
                                                 kButtonHeight});
    Cancel_Btn = makeImButton(this, "Cancel_Btn", {buttonsLeft + 2 * (kButtonWidth + 12), kButtonTop, kButtonWidth,
                                                   kButtonHeight});

    connect(Refresh_Btn, &TImButton::clicked, this, &TManual_Set::Refresh_BtnClick);
    connect(Apply_Btn, &TImButton::clicked, this, &TManual_Set::Apply_BtnClick);
    connect(Cancel_Btn, &TImButton::clicked, this, &TManual_Set::Cancel_BtnClick);
    // The title's close glyph takes the same path as Exit.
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
    // selectPressed_ starts false, so the search that follows leaves the host's card commands
    // blocked (see workFinished).
    selectPressed_ = false;
    setResult(0);
    show();
    raise();
    activateWindow();
    Refresh_BtnClick();
    // The factory reset stays off while the dialog is open; finish turns it back on.
    if (host_)
        host_->setFactoryResetEnabled(false);
}

void TManual_Set::Refresh_BtnClick()
{
    if (workRunning())
        return;
    work_ = Work::Selecting;
    setControlsEnabled(false);
    // First the card is put into manual-search mode. If it refuses, the controls come back, a
    // message shows and the old list stays.
    askCard(this, [] { return MEC_SetNetworkSelectMode(NetworkChoice::ModeManualSearch); }, CardDone<>([this](MecCode code) {
        if (code != mec::Ok) {
            work_ = Work::None;
            setControlsEnabled(true);
            ShowMessage(this, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"), MsgIcon::Information);
            return;
        }
        // The list is cleared only once the card has accepted the mode.
        OperatorListView->clear();
        workStarted(TStatusWindow::Searching);
        work_ = Work::Pausing;
        // The scan itself waits for the single-shot pause; searchPauseTick starts it.
        searchPause_->start();
    }));
}

void TManual_Set::searchPauseTick()
{
    // A tick that comes after a cancel, when work_ is no longer Pausing, does nothing.
    if (work_ != Work::Pausing)
        return;
    searchPause_->stop();
    work_ = Work::Scanning;
    // The ticket is kept so that cancelSearch can cancel a running scan.
    scanTicket_ = askCard(
        this,
        [] {
            // The library gets a buffer of MecOperatorListSize entries. The result is cut to the
            // reported count, never beyond the buffer, and to no entries on failure.
            std::vector<MEC_OPERATOR_ENTRY> found(MecOperatorListSize);
            MEC_OPERATOR_ENTRY* list = found.data();
            std::uint32_t count = 0;
            const MecCode code = MEC_GetOperaterList(&list, &count);
            found.resize(code == mec::Ok ? std::min<std::size_t>(count, found.size()) : 0);
            return std::tuple{code, std::move(found)};
        },
        CardDone<std::vector<MEC_OPERATOR_ENTRY>>([this](MecCode code, const std::vector<MEC_OPERATOR_ENTRY>& found) {
            // On failure the list stays as cleared before the search.
            searchEnded(code == mec::Ok ? &found : nullptr);
        }));
}

void TManual_Set::cancelSearch()
{
    // Only a pending pause or a running scan can be cancelled; in any other state nothing ends.
    if (work_ == Work::Pausing)
        searchPause_->stop();
    else if (work_ == Work::Scanning)
        cardClient().cancel(scanTicket_);
    else
        return;
    searchEnded(nullptr);
}

void TManual_Set::searchEnded(const std::vector<MEC_OPERATOR_ENTRY>* found)
{
    work_ = Work::None;
    statusWindow_->CloseStatusWindow();
    if (found)
        fillList(operatorRows(found->data(), static_cast<std::uint32_t>(found->size()), stateTexts_));
    searchFinished_ = true;
    workFinished();
}

void TManual_Set::Apply_BtnClick()
{
    // The mark is set before the checks, so it stays true after a refused choice as well.
    selectPressed_ = true;
    QTreeWidgetItem* row = OperatorListView->currentItem();
    // The current item counts only while it is still selected.
    const bool selected = row && row->isSelected();
    const OperatorSelectCheck check = checkOperatorSelect(selected, selected ? row->text(0) : QString(), stateTexts_);
    if (const char* key = operatorSelectWarningKey(check)) {
        ShowMessage(this, langText(key), MsgIcon::Warning);
        return;
    }
    if (workRunning())
        return;
    // The numeric and technology columns are read before finish closes the dialog; the
    // registration runs after it has closed.
    const MEC_OPERATOR_CHOICE choice = operatorChoice(row->text(2), row->text(3));
    finish();
    // The factory reset waits for the registration as well.
    if (host_)
        host_->setFactoryResetEnabled(false);
    workStarted(TStatusWindow::Registering);
    work_ = Work::Registering;
    askCard(this, [choice] { return MEC_SetOperator(choice); }, CardDone<>([this](MecCode code) {
        work_ = Work::None;
        workFinished();
        // workFinished turns the offline command off first; registrationEnded then turns it back
        // on, whatever the outcome.
        registrationEnded(code);
    }));
}

void TManual_Set::Cancel_BtnClick()
{
    leaveWithoutChoice();
}

void TManual_Set::leaveWithoutChoice()
{
    // Leaving is refused while a search or registration is pending.
    if (workRunning())
        return;
    work_ = Work::Leaving;
    setControlsEnabled(false);
    // The page's device answers; the dialog may have gone by then.
    page_.restoreAutomatic([dialog = QPointer<TManual_Set>(this)](bool restored) {
        if (!dialog)
            return;
        dialog->work_ = Work::None;
        dialog->setControlsEnabled(true);
        if (restored) {
            // pageChanged_ lets the page show the automatic choice that was restored.
            if (dialog->pageChanged_)
                dialog->pageChanged_();
        } else {
            ShowMessage(dialog, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"), MsgIcon::Information);
        }
        // The card commands are unblocked and going offline is allowed again whether or not the
        // card took the mode back.
        if (dialog->host_) {
            dialog->host_->unblockCardCommands();
            dialog->host_->setOfflineCommandEnabled(true);
        }
        // The dialog closes after a refused restore too, once the message has been shown.
        dialog->finish();
    });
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
    // The event is always ignored; the dialog closes only through finish, after the page's device
    // has answered.
    if (!searching() && isVisible())
        leaveWithoutChoice();
}

void TManual_Set::reject()
{
    // Escape and other rejections go the same way as a close and never close the dialog directly.
    if (!searching() && isVisible())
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
        // A state without a picture in the image list gets no icon.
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
    // Select needs both enabled controls and a selected row.
    Apply_Btn->setEnabled(controlsEnabled_ && !OperatorListView->selectedItems().isEmpty());
}

// ---------------------------------------------------------------- work

void TManual_Set::workStarted(int kind)
{
    // While a search or registration runs, the page sees manual selection as not in effect.
    page_.setManualInEffect(0);
    setControlsEnabled(false);
    if (host_)
        host_->blockCardCommands();
    statusWindow_->ShowStatusWindow(kind, langText(kind == TStatusWindow::Registering ? "SET_CAP_STR_MANUALSELSETTING"
                                                                                      : "SET_CAP_STR_MANUALSELWAITING"));
}

void TManual_Set::workFinished()
{
    page_.setManualInEffect(0);
    statusWindow_->CloseStatusWindow();
    setControlsEnabled(true);
    if (host_) {
        // Card commands are unblocked here only after Select was pressed. After a search alone
        // they stay blocked until the dialog is left or a registration ends.
        if (selectPressed_)
            host_->unblockCardCommands();
        // Taking the card offline waits for the registration's outcome or
        // for the dialog to be left.
        host_->setOfflineCommandEnabled(false);
    }
}

void TManual_Set::registrationEnded(MecCode code)
{
    page_.setManualInEffect(0);
    if (code == mec::Ok) {
        // The success message and the page update also require the page's last band result to be
        // Ok; otherwise a successful registration only frees the host's commands.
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
        return;
    }
    if (host_)
        host_->setOfflineCommandEnabled(true);
    // By now finish has normally closed the dialog already; done is called only if it is still
    // shown.
    if (isVisible())
        done(1);
    // The message is parented to the page because the dialog is closed.
    ShowMessage(parentWidget() ? parentWidget() : this, langText("SET_MSG_STR_MANUALSELECTFAILED"), MsgIcon::Warning);
    if (host_)
        host_->setFactoryResetEnabled(true);
}
