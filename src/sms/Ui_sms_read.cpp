/*
 * Shows one message record on the reader page and acts on it: reply, forward, move, delete, save
 * the number, call back, and step to the previous or next message. The page works on its own copy
 * in record_. fill() redraws the labels and enables the buttons from that copy and from the card
 * state, and clears the page when no record is held. Previous and next go through the list
 * control, and the box buttons and closing hand control back to the list. A delete or move is
 * asked first and runs through bulk_ only if the same message is still shown and no run is active.
 * Both then report a summary and return to the inbox list.
 */
#include "sms/Ui_sms_read.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "platform/RecordText.h"
#include "settings/Ui_progressbox.h"
#include "skin/FaceManager.h"
#include "sms/SmsBoxColumn.h"
#include "sms/SmsBulkRun.h"
#include "sms/SmsListRows.h"
#include "sms/Ui_sms_main.h"
#include "widgets/DesignColors.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include <cstring>

namespace {
// The content column starts at x = 183 and is 567 wide. Action buttons are 100 x 24, set 108 px
// apart in columns and 32 px apart in rows, starting at y = 330.
constexpr int kLeft = 183;
constexpr int kWidth = 567;
constexpr int kActionWidth = 100;
constexpr int kActionHeight = 24;
constexpr int kActionsTop = 330;

QString fieldText(const char* field, std::size_t size)
{
    // Record text fields are fixed char arrays. strnlen stops at the first zero or at `size`, so a
    // field filled to the end is read without running past it, and the bytes are then decoded as
    // UTF-8.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}
} // namespace

TFrmSmsRead::TFrmSmsRead(TBL_sms& store, SmsScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), host_(host)
{
    setObjectName(QStringLiteral("TFrmSmsRead"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    applySkin();
    setTexts();
    // With no record and list_ still null, this first fill clears the labels and disables previous
    // and next.
    fill();
}

void TFrmSmsRead::setScreens(TFrmSmsMain* main, SmsListControl* list, SmsEditorControl* editor)
{
    main_ = main;
    list_ = list;
    editor_ = editor;
}

void TFrmSmsRead::buildControls()
{
    const SmsBoxColumn boxes = SmsBoxColumn::make(this);
    btnReceiveBox = boxes.receive;
    btnSendBox = boxes.send;
    btnDraftBox = boxes.draft;
    btnWriteSms = boxes.write;
    // The record is dropped before leaving for a box. fill() is not called, so the labels keep
    // their old text until the next fill.
    const auto toBox = [this](std::uint8_t folder) {
        record_.reset();
        if (list_)
            list_->SelectFolder(folder);
    };
    connect(btnReceiveBox, &TImButton::clicked, this, [toBox] { toBox(smsfolder::Inbox); });
    connect(btnSendBox, &TImButton::clicked, this, [toBox] { toBox(smsfolder::Sent); });
    connect(btnDraftBox, &TImButton::clicked, this, [toBox] { toBox(smsfolder::Draft); });
    connect(btnWriteSms, &TImButton::clicked, this, [this] {
        record_.reset();
        if (main_)
            main_->btnWriteSmsClick();
    });

    const auto label = [&](const char* name, int top) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(kLeft, top, kWidth, 20);
        return l;
    };
    lblSendOrRecvName = label("lblSendOrRecvName", 14);
    lblSendOrRecvNum = label("lblSendOrRecvNum", 38);
    lblTime = label("lblTime", 62);

    mmoMsgContent = new QPlainTextEdit(this);
    mmoMsgContent->setObjectName(QStringLiteral("mmoMsgContent"));
    mmoMsgContent->setGeometry(kLeft, 90, kWidth, 226);
    mmoMsgContent->setReadOnly(true);

    // Places a button on the action grid. btnDelSms, at row 0 and column 3, lands at x = 183 + 3 *
    // 108 = 507 and y = 330; row 1 would be at y = 362.
    const auto action = [&](const char* name, int row, int column, void (TFrmSmsRead::*handler)()) {
        TImButton* b = makeImButton(this, name, {kLeft + column * (kActionWidth + 8),
                                               kActionsTop + row * (kActionHeight + 8), kActionWidth, kActionHeight});
        connect(b, &TImButton::clicked, this, handler);
        return b;
    };
    btnRes = action("btnRes", 0, 0, &TFrmSmsRead::btnResClick);
    btnTrans = action("btnTrans", 0, 1, &TFrmSmsRead::btnTransClick);
    btnSaveTo = action("btnSaveTo", 0, 2, &TFrmSmsRead::btnSaveToClick);
    btnDelSms = action("btnDelSms", 0, 3, &TFrmSmsRead::btnDelSmsClick);
    btnSaveNum = action("btnSaveNum", 1, 0, &TFrmSmsRead::btnSaveNumClick);
    btnCallBack = action("btnCallBack", 1, 1, &TFrmSmsRead::btnCallBackClick);
    btnCancel = action("btnCancel", 1, 2, &TFrmSmsRead::btnCancelClick);

    // Previous and next message of the list, at the top right.
    btnPrevious = makeImButton(this, "btnPrevious", {kLeft + kWidth - 2 * kActionWidth - 8, 14, kActionWidth, kActionHeight});
    // Next ends at the right edge of the content column (650 + 100 = 750), and previous sits 8 px
    // to its left at x = 542.
    btnNext = makeImButton(this, "btnNext", {kLeft + kWidth - kActionWidth, 14, kActionWidth, kActionHeight});
    connect(btnPrevious, &TImButton::clicked, this, &TFrmSmsRead::btnPreviousClick);
    connect(btnNext, &TImButton::clicked, this, &TFrmSmsRead::btnNextClick);
}

void TFrmSmsRead::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(btnCancel, "SMS_READ.BTNCANCEL");
    applySkinTo(btnDelSms, "SMS_READ.BTNDELSMS");
    applySkinTo(btnDraftBox, "SMS_READ.BTNDRAFTBOX");
    applySkinTo(btnReceiveBox, "SMS_READ.BTNRECEIVEBOX");
    applySkinTo(btnRes, "SMS_READ.BTNRES");
    applySkinTo(btnSaveNum, "SMS_READ.BTNSAVENUM");
    applySkinTo(btnSaveTo, "SMS_READ.BTNSAVETO");
    applySkinTo(btnSendBox, "SMS_READ.BTNSENDBOX");
    applySkinTo(btnTrans, "SMS_READ.BTNTRANS");
    applySkinTo(btnWriteSms, "SMS_READ.BTNWRITESMS");
    applySkinTo(lblSendOrRecvName, "SMS_READ.LBLSENDORRECVNAME");
    applySkinTo(lblSendOrRecvNum, "SMS_READ.LBLSENDORRECVNUM");
    applySkinTo(lblTime, "SMS_READ.LBLTIME");
}

void TFrmSmsRead::setTexts()
{
    btnRes->setText(langText("SMS_BTN_STR_Reply"));
    btnTrans->setText(langText("SMS_BTN_STR_Forward"));
    btnSaveTo->setText(langText("SMS_BTN_STR_Transfer"));
    btnDelSms->setText(langText("SMS_BTN_STR_Delete"));
    btnSaveNum->setText(langText("SMS_BTN_STR_Addtophonebook"));
    btnCallBack->setText(langText("CALLRECORDS_BTN_STR_CRDial"));
    btnCancel->setText(langText("SMS_BTN_STR_Cancel"));
    btnPrevious->setText(langText("SMS_BTN_STR_Previous"));
    btnNext->setText(langText("SMS_BTN_STR_Next"));
}

void TFrmSmsRead::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The caption in force when this page is shown is saved and restored on hide, whatever page
    // set it.
    savedCaption_ = host_.caption();
    host_.setCaption(langText("SMS_CAP_STR_READSMS"));
}

void TFrmSmsRead::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    host_.setCaption(savedCaption_);
}

void TFrmSmsRead::ShowRecord(const SMS_RECORD& record)
{
    record_ = record;
    fill();
    host_.showPage(this);
}

void TFrmSmsRead::MarkedRead(std::uint16_t index, std::uint8_t storage)
{
    // Only the held copy is updated, and only when both index and storage match. fill() shows no
    // status, so nothing is redrawn.
    if (record_ && record_->index == index && record_->storage == storage)
        record_->status = mecsms::StatusRead;
}

void TFrmSmsRead::CardStateChanged(int state)
{
    cardState_ = state;
    // Leaving Ready tells the running bulk work, if any, that the card has gone.
    if (state != Ready)
        bulk_.cardWent();
    // A message of the card cannot be acted on without it.
    if (state != Ready && record_ && record_->storage != mecsms::Pc && isVisible()) {
        // If the page is visible, it leaves for the main page after reloading the list, and
        // returns before fill.
        record_.reset();
        if (list_)
            list_->Reload();
        if (main_)
            host_.showPage(main_);
        return;
    }
    // When the page is hidden, a card message is dropped quietly. A PC message is kept in both
    // cases.
    if (state != Ready && record_ && record_->storage != mecsms::Pc)
        record_.reset();
    fill();
}

void TFrmSmsRead::fill()
{
    const bool ready = cardState_ == Ready;
    // Reply, forward and move need a Ready card. Delete also works without the card when the
    // record is on the PC.
    btnRes->setEnabled(ready);
    btnTrans->setEnabled(ready);
    btnSaveTo->setEnabled(ready);
    btnDelSms->setEnabled(ready || (record_ && record_->storage == mecsms::Pc));
    // Previous and next are enabled only while a record is held and the list reports a neighbour
    // at step -1 or +1.
    btnPrevious->setEnabled(record_ && list_ && list_->HasNeighbour(-1));
    btnNext->setEnabled(record_ && list_ && list_->HasNeighbour(1));
    if (!record_) {
        for (QLabel* label : {lblSendOrRecvName, lblSendOrRecvNum, lblTime}) {
            label->clear();
            label->setToolTip(QString());
        }
        mmoMsgContent->clear();
        return;
    }
    const QString name = fieldText(record_->contactName, sizeof record_->contactName);
    const QString time = smslist::dayFirstDate(record_->date);
    // The labels show shortened text, and the tooltips keep the full text; ShowContactName
    // compares against that tooltip.
    lblSendOrRecvName->setText(smslist::shortLabelText(name));
    lblSendOrRecvName->setToolTip(name);
    lblSendOrRecvNum->setText(smslist::shortLabelText(number()));
    lblSendOrRecvNum->setToolTip(number());
    lblTime->setText(time);
    lblTime->setToolTip(time);
    mmoMsgContent->setPlainText(fieldText(record_->text, sizeof record_->text));
}

void TFrmSmsRead::ShowContactName(const QString& name)
{
    // Nothing is done when no record is held or when the name already shown is unchanged.
    if (!record_ || name == lblSendOrRecvName->toolTip())
        return;
    const QByteArray bytes = name.toUtf8();
    // The name is written into the copy's fixed contactName field as UTF-8, and the label is
    // updated directly without calling fill.
    copyRecordText(record_->contactName, sizeof record_->contactName,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    lblSendOrRecvName->setText(smslist::shortLabelText(name));
    lblSendOrRecvName->setToolTip(name);
}

QString TFrmSmsRead::number() const
{
    return record_ ? fieldText(record_->number, sizeof record_->number) : QString();
}

void TFrmSmsRead::closeToList()
{
    record_.reset();
    fill();
    // The page always returns to the inbox, whatever box the message came from.
    if (list_)
        list_->SelectFolder(smsfolder::Inbox);
}

void TFrmSmsRead::btnResClick()
{
    if (!record_ || !editor_)
        return;
    // The editor receives a pointer to this page's own copy of the record.
    editor_->Open(SmsEditorControl::Reply, &*record_);
    host_.showPage(editor_->page());
}

void TFrmSmsRead::btnTransClick()
{
    if (!record_ || !editor_)
        return;
    editor_->Open(SmsEditorControl::Forward, &*record_);
    host_.showPage(editor_->page());
}

void TFrmSmsRead::btnDelSmsClick()
{
    if (!record_)
        return;
    Ask(host_.mainWindow(), langText("SMS_MSG_STR_DELETESMS"), MsgIcon::QuestionYesNo,
        [page = QPointer<TFrmSmsRead>(this), asked = *record_](bool confirmed) {
            if (page && confirmed && page->stillShows(asked))
                page->deleteShown();
        });
}

void TFrmSmsRead::deleteShown()
{
    // The run gets the main window, a hint text, a callback that passes the run's on/off state to
    // the host, the store, and a callback that clears the host's new-message mark. It removes only
    // the one shown record.
    bulk_.begin(host_.mainWindow(), false, langText("SMS_MSG_STR_DELETEHINT"),
                [this](bool on) { host_.setBulkWork(on); }, store_, [this] { host_.clearNewMessage(); })
        .remove({*record_}, [this](const BulkSums& sums) {
            // The run is ended before the summary and the return to the list, which leaves bulk_
            // inactive for the next request.
            bulk_.end();
            ShowMessage(host_.mainWindow(), bulkSummary("SMS_MSG_STR_DELETE", sums), MsgIcon::Information);
            closeToList();
        });
}

void TFrmSmsRead::btnSaveToClick()
{
    if (!record_)
        return;
    Ask(host_.mainWindow(), langText("SMS_MSG_STR_TRANSFERSMS"), MsgIcon::QuestionYesNo,
        [page = QPointer<TFrmSmsRead>(this), asked = *record_](bool confirmed) {
            if (page && confirmed && page->stillShows(asked))
                page->moveShown();
        });
}

bool TFrmSmsRead::stillShows(const SMS_RECORD& asked) const
{
    // The page may have been closed or shown another message meanwhile, or
    // a run begun that a second one would end.
    return record_ && record_->storage == asked.storage && record_->index == asked.index && !bulk_.active();
}

void TFrmSmsRead::moveShown()
{
    bulk_.begin(host_.mainWindow(), false, langText("SMS_MSG_STR_MOVEHINT"),
                [this](bool on) { host_.setBulkWork(on); }, store_, [this] { host_.clearNewMessage(); })
        .move(
            {*record_},
            [this](std::uint16_t code, const SMS_RECORD& record) {
                // The per-record callback only picks the wording. SimFull selects the SIM texts
                // and any other code selects the PC texts; joined messages get the out-of-capacity
                // variants.
                const bool joined = isJoined(record);
                const char* key = code == smsresult::SimFull
                                      ? (joined ? "SMS_MSG_STR_OUTOFSIMCAP" : "SMS_MSG_STR_SIMFULL")
                                      : (joined ? "SMS_MSG_STR_OUTOFDBCAP" : "SMS_MSG_STR_PCFULL");
                ShowMessage(host_.mainWindow(), langText(key), MsgIcon::Information);
            },
            [this](const BulkSums& sums) {
                bulk_.end();
                ShowMessage(host_.mainWindow(), bulkSummary("SMS_MSG_STR_TRRANSFER", sums), MsgIcon::Information);
                closeToList();
            });
}

void TFrmSmsRead::btnSaveNumClick()
{
    // An empty number shows the select-message warning instead of opening a new contact.
    if (number().isEmpty()) {
        ShowMessage(host_.mainWindow(), langText("SMS_MSG_STR_SELECTSMS"), MsgIcon::Warning);
        return;
    }
    host_.newContactWithNumber(number());
}

void TFrmSmsRead::btnCallBackClick()
{
    // Call back silently does nothing when the number is empty.
    if (!number().isEmpty())
        host_.callNumber(number());
}

void TFrmSmsRead::btnCancelClick()
{
    closeToList();
}

void TFrmSmsRead::btnPreviousClick()
{
    // The step is -1 for previous and 1 for next; the result is not used here.
    if (list_)
        list_->ReadNeighbour(-1);
}

void TFrmSmsRead::btnNextClick()
{
    if (list_)
        list_->ReadNeighbour(1);
}
