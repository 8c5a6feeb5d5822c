/*
 * Builds the message main screen and drives the card's message loads with three timers.
 * CardStateChanged starts the init and card-memory timers in NetworkCheck and the SIM timer in
 * Ready. In any other state it clears every loaded and asked flag, bumps cardEpoch_ and stops all
 * three timers. It then forwards the state to the reader, editor and list. Each timer tick asks
 * the card at most once at a time, and the card-memory and SIM ticks do nothing until the message
 * service is initialised. Counts and capacities are rebuilt from the store and the limits on each
 * show, each load and each state change.
 */
#include "sms/Ui_sms_main.h"

#include "app/Ui_messagebox.h"
#include "business/CardRequest.h"
#include "business/CardState.h"
#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "skin/FaceManager.h"
#include "sms/Ui_sms_list.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QLabel>

#include <algorithm>

namespace {
// Pixel layout: buttons stand kRowHeight apart, and each info label starts 24 px right of its
// button, so kInfoLeft = 40 + 140 + 24 = 204.
constexpr int kLeft = 40;
constexpr int kTop = 30;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 32;
constexpr int kRowHeight = 52;
constexpr int kInfoLeft = kLeft + kButtonWidth + 24;
constexpr int kInfoWidth = 500;
} // namespace

// The timers are set up and connected before the closing CardStateChanged(0), which may start
// them.
TFrmSmsMain::TFrmSmsMain(TBL_sms& store, TBLSet& limits, SmsScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), limits_(limits), host_(host)
{
    setObjectName(QStringLiteral("TFrmSmsMain"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    applySkin();
    setTexts();
    tmrSmsInitSet.setInterval(InitSetMs);
    tmrLoadMeMsg.setInterval(LoadMs);
    tmrLoadSimMsg.setInterval(LoadMs);
    connect(&tmrSmsInitSet, &QTimer::timeout, this, &TFrmSmsMain::tmrSmsInitSetTimer);
    connect(&tmrLoadMeMsg, &QTimer::timeout, this, &TFrmSmsMain::tmrLoadMeMsgTimer);
    connect(&tmrLoadSimMsg, &QTimer::timeout, this, &TFrmSmsMain::tmrLoadSimMsgTimer);
    // list_, reader_ and editor_ are still null here, so this call only sets the timers and the
    // first counts; nothing is forwarded until setScreens.
    CardStateChanged(0);
}

// Any of the three may stay null; every use in this file checks for null first.
void TFrmSmsMain::setScreens(TFrmSmsList* list, SmsReaderControl* reader, SmsEditorControl* editor)
{
    list_ = list;
    reader_ = reader;
    editor_ = editor;
}

void TFrmSmsMain::buildControls()
{
    // Puts a button on row `index` at top 30 + index * 52 (index 2 gives 134) and, only when
    // labelName is given, an info label beside it; without a name the label reference is left
    // untouched.
    const auto row = [&](const char* buttonName, const char* labelName, int index, TImButton*& button,
                         QLabel*& label) {
        button = new TImButton(this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setGeometry(kLeft, kTop + index * kRowHeight, kButtonWidth, kButtonHeight);
        if (!labelName)
            return;
        label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setGeometry(kInfoLeft, kTop + index * kRowHeight, kInfoWidth, kButtonHeight);
    };
    // A throwaway target for the new-message row, which has no label.
    QLabel* none = nullptr;
    row("btnReceiveBox", "lblRecvBoxStoreInfo", 0, btnReceiveBox, lblRecvBoxStoreInfo);
    row("btnSendBox", "lblSendBoxStoreInfo", 1, btnSendBox, lblSendBoxStoreInfo);
    row("btnDraftBox", "lblDraftBoxStoreInfo", 2, btnDraftBox, lblDraftBoxStoreInfo);
    row("btnWriteSms", nullptr, 3, btnWriteSms, none);
    lblSimMaxMount = new QLabel(this);
    lblSimMaxMount->setObjectName(QStringLiteral("lblSimMaxMount"));
    // The capacity lines sit below the fourth row: 30 + 4 * 52 = 238, plus 10 px for the SIM line
    // and 34 px for the PC line.
    lblSimMaxMount->setGeometry(kLeft, kTop + 4 * kRowHeight + 10, kInfoWidth, 20);
    lblPcMaxMount = new QLabel(this);
    lblPcMaxMount->setObjectName(QStringLiteral("lblPcMaxMount"));
    lblPcMaxMount->setGeometry(kLeft, kTop + 4 * kRowHeight + 34, kInfoWidth, 20);

    // The box buttons only hand a folder to the list, and they do nothing before setScreens has
    // supplied one.
    const auto showBox = [this](std::uint8_t folder) {
        if (list_)
            list_->SelectFolder(folder);
    };
    connect(btnReceiveBox, &TImButton::clicked, this, [showBox] { showBox(smsfolder::Inbox); });
    connect(btnSendBox, &TImButton::clicked, this, [showBox] { showBox(smsfolder::Sent); });
    connect(btnDraftBox, &TImButton::clicked, this, [showBox] { showBox(smsfolder::Draft); });
    connect(btnWriteSms, &TImButton::clicked, this, &TFrmSmsMain::btnWriteSmsClick);
}

void TFrmSmsMain::applySkin()
{
    // Every skin lookup below runs while `skin` is in scope.
    ScopedOthersSkin skin;
    applySkinTo(btnDraftBox, "SMS_MAIN.BTNDRAFTBOX");
    applySkinTo(btnReceiveBox, "SMS_MAIN.BTNRECEIVEBOX");
    applySkinTo(btnSendBox, "SMS_MAIN.BTNSENDBOX");
    applySkinTo(btnWriteSms, "SMS_MAIN.BTNWRITESMS");
    applySkinTo(lblDraftBoxStoreInfo, "SMS_MAIN.LBLDRAFTBOXSTOREINFO");
    applySkinTo(lblPcMaxMount, "SMS_MAIN.LBLPCMAXMOUNT");
    applySkinTo(lblRecvBoxStoreInfo, "SMS_MAIN.LBLRECVBOXSTOREINFO");
    applySkinTo(lblSendBoxStoreInfo, "SMS_MAIN.LBLSENDBOXSTOREINFO");
    applySkinTo(lblSimMaxMount, "SMS_MAIN.LBLSIMMAXMOUNT");
}

void TFrmSmsMain::setTexts()
{
    btnReceiveBox->setText(langText("SMS_BTN_STR_ReceiveBox"));
    btnSendBox->setText(langText("SMS_BTN_STR_SendBox"));
    btnDraftBox->setText(langText("SMS_BTN_STR_DraftBox"));
    btnWriteSms->setText(langText("SMS_BTN_STR_NewMessage"));
}

// The counts are rebuilt on each show, because the store may have changed while another page was
// up.
void TFrmSmsMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    host_.setCaption(langText("SMS_CAP_STR_SMS"));
    RefreshCounts();
}

void TFrmSmsMain::CardStateChanged(int state)
{
    cardState_ = state;
    // The init and card-memory timers start only if their work is not already done; the
    // card-memory tick itself waits for the init.
    if (state == NetworkCheck) {
        if (!initialised_)
            tmrSmsInitSet.start();
        if (!cardLoaded_)
            tmrLoadMeMsg.start();
    } else if (state == Ready) {
        if (!simLoaded_)
            tmrLoadSimMsg.start();
    } else {
        // Any other state drops all loads. The cleared flags make the next NetworkCheck or Ready
        // load again, and the new cardEpoch_ makes answers still in flight be ignored.
        initialised_ = cardLoaded_ = simLoaded_ = false;
        initAsked_ = cardAsked_ = simAsked_ = false;
        ++cardEpoch_;
        tmrSmsInitSet.stop();
        tmrLoadMeMsg.stop();
        tmrLoadSimMsg.stop();
    }
    // The counts are refreshed after the flags change, so the SIM part disappears as soon as
    // simLoaded_ is cleared.
    RefreshCounts();
    if (reader_)
        reader_->CardStateChanged(state);
    if (editor_)
        editor_->CardStateChanged(state);
    if (list_)
        list_->CardStateChanged(state);
}

// The tick repeats every InitSetMs until the init succeeds. initAsked_ keeps repeated ticks from
// stacking requests while an answer is pending.
void TFrmSmsMain::tmrSmsInitSetTimer()
{
    if (initialised_ || initAsked_)
        return;
    initAsked_ = true;
    // The epoch is captured when the request is made. If the answer's code is non-zero, only
    // initAsked_ is cleared, so the still-running timer tries again on the next tick.
    askCard(this, [] { return MEC_InitSmsSet(); }, CardDone<>([this, epoch = cardEpoch_](MecCode code) {
                if (epoch != cardEpoch_)
                    return;
                initAsked_ = false;
                if (code != 0)
                    return;
                initialised_ = true;
                tmrSmsInitSet.stop();
                RefreshCounts();
            }));
}

// `asked` refers to a member flag that the answer callback captures by reference. It is set before
// the request and cleared on any answer in the same epoch, so a failed load is retried on the next
// tick. `loaded` runs only on smsresult::Ok.
void TFrmSmsMain::loadStorage(std::uint8_t storage, bool& asked, const std::function<void()>& loaded)
{
    asked = true;
    askCard(this, [&store = store_, storage] { return store.LoadStorage(storage); },
            CardDone<>([this, &asked, loaded, epoch = cardEpoch_](MecCode code) {
                if (epoch != cardEpoch_)
                    return;
                asked = false;
                if (code == smsresult::Ok)
                    loaded();
            }));
}

void TFrmSmsMain::tmrLoadMeMsgTimer()
{
    if (!initialised_ || cardLoaded_ || cardAsked_)
        return;
    // After the card memory loads, the list reloads only when it shows the PC storage, because the
    // card memory is listed together with the PC.
    loadStorage(mecsms::CardMemory, cardAsked_, [this] {
        cardLoaded_ = true;
        tmrLoadMeMsg.stop();
        RefreshCounts();
        // The card memory is listed with the PC.
        if (list_ && list_->storage() == mecsms::Pc)
            list_->Reload();
    });
}

void TFrmSmsMain::tmrLoadSimMsgTimer()
{
    if (!initialised_ || simLoaded_ || simAsked_)
        return;
    // Same pattern as the card memory, but this timer is started only in Ready.
    loadStorage(mecsms::Sim, simAsked_, [this] {
        simLoaded_ = true;
        tmrLoadSimMsg.stop();
        RefreshCounts();
        if (list_ && list_->storage() == mecsms::Sim)
            list_->Reload();
    });
}

int TFrmSmsMain::capacity(std::uint8_t storage) const
{
    // Takes the message-capacity entry of the storage's single-byte limits and keeps the low 16
    // bits; an entry of 0x000100FA gives 250.
    return limits_.FieldLimitsFor(storage, pblimit::KindSingleByte).entry[pblimit::MessageCapacity] & 0xFFFF;
}

QString TFrmSmsMain::boxCount(const char* boxKey, std::uint8_t folder) const
{
    const QString unit = langText("SMS_CAP_STR_SMSUnit");
    // The card memory is counted with the PC, as the list shows them.
    int pc = store_.FolderCount(folder, mecsms::Pc);
    if (cardLoaded_)
        pc += store_.FolderCount(folder, mecsms::CardMemory);
    // With 3 messages on the PC, 2 in the loaded card memory and 5 on the loaded SIM, this reads
    // "<box>:5 <unit> <SIM>:5 <unit>". While the SIM is not loaded, its part is left out.
    QString text = QStringLiteral("%1:%2 %3").arg(langText(boxKey)).arg(pc).arg(unit);
    if (simLoaded_)
        text += QStringLiteral(" %1:%2 %3")
                    .arg(langText("SMS_INF_STR_MessageInSIMCard"))
                    .arg(store_.FolderCount(folder, mecsms::Sim))
                    .arg(unit);
    return text;
}

void TFrmSmsMain::RefreshCounts()
{
    lblRecvBoxStoreInfo->setText(boxCount("SMS_INF_STR_MessageInRecieveBox", smsfolder::Inbox));
    lblSendBoxStoreInfo->setText(boxCount("SMS_INF_STR_MessageInSendBox", smsfolder::Sent));
    lblDraftBoxStoreInfo->setText(boxCount("SMS_INF_STR_MessageInDraftBox", smsfolder::Draft));
    const QString unit = langText("SMS_CAP_STR_SMSUnit");
    // The SIM capacity stays blank until the SIM is loaded; the PC capacity is always shown.
    lblSimMaxMount->setText(simLoaded_ ? QStringLiteral("%1:%2 %3")
                                             .arg(langText("SMS_LAB_STR_SIMCapability"))
                                             .arg(capacity(mecsms::Sim))
                                             .arg(unit)
                                       : QString());
    lblPcMaxMount->setText(
        QStringLiteral("%1:%2 %3").arg(langText("SMS_LAB_STR_PCCapability")).arg(capacity(mecsms::Pc)).arg(unit));
}

void TFrmSmsMain::CheckStorageFull()
{
    const int sim = capacity(mecsms::Sim);
    const int pc = capacity(mecsms::Pc);
    // Folder 0 of each storage is compared with its capacity. A SIM counts as full only when it is
    // loaded, has a capacity above zero and its count equals the capacity. The PC counts as full
    // once its count reaches a capacity of at least 1; for example, 500 messages against a
    // capacity of 500 gives PCFULL.
    const bool simFull = simLoaded_ && sim > 0 && store_.FolderCount(0, mecsms::Sim) == sim;
    const bool pcFull = pc >= 1 && store_.FolderCount(0, mecsms::Pc) >= pc;
    const char* key = simFull && pcFull ? "SMS_MSG_STR_PCSIMFULL"
                      : pcFull          ? "SMS_MSG_STR_PCFULL"
                      : simFull         ? "SMS_MSG_STR_SIMFULL"
                                        : nullptr;
    // If neither storage is full, key stays null and no box is shown.
    if (key)
        ShowMessage(host_.mainWindow(), langText(key), MsgIcon::Warning);
}

void TFrmSmsMain::btnWriteSmsClick()
{
    if (!editor_)
        return;
    // An unfinished new message, reply or forward is shown again.
    if (editor_->mode() == SmsEditorControl::Edit)
        editor_->Open(SmsEditorControl::New, nullptr);
    host_.showPage(editor_->page());
}

void TFrmSmsMain::ShowDeliveryReport(std::uint8_t result, const QString& number, const QString& time)
{
    // Pointers to boxes already deleted are dropped first; WA_DeleteOnClose deletes a box on
    // closing, and QPointer then reads null.
    std::erase_if(reportBoxes_, [](const QPointer<TMessageBoxForm>& box) { return box.isNull(); });
    // A card that floods reports does not flood the screen.
    while (static_cast<int>(reportBoxes_.size()) >= MaxReportBoxes) {
        if (reportBoxes_.front())
            reportBoxes_.front()->close();
        reportBoxes_.pop_front();
    }
    TMessageBoxForm* box = createBox(host_.mainWindow(), MsgIcon::Information, MsgButtonMode::MSG_NONE_MODAL);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A result of 0 gives the success text and any other value gives the delayed text, followed by
    // the number, a CRLF and the time.
    box->setText(langText(result == 0 ? "SMS_MSG_STR_SENDSUCCESSFULLY" : "SMS_MSG_STR_SENDDELAYED")
                 + QStringLiteral("%1\r\n%2").arg(number, time));
    box->show();
    reportBoxes_.emplace_back(box);
}

int TFrmSmsMain::openReportBoxes() const
{
    // Only boxes that are still alive and visible are counted.
    return static_cast<int>(std::count_if(reportBoxes_.begin(), reportBoxes_.end(),
                                          [](const QPointer<TMessageBoxForm>& box) { return !box.isNull() && box->isVisible(); }));
}
