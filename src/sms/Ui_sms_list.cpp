/*
 * Builds and drives the message list page. A folder chosen with the box buttons and a storage
 * chosen in the combo box are read from the store into SmsListModel and sorted newest first. The
 * selection decides which action buttons are enabled. The buttons hand one selected record to the
 * reader, the editor or the host, or run a delete or a move over all selected records through
 * bulk_. readRow_, readIndex_ and readStorage_ remember the message opened last, so the reader can
 * step to its neighbours and a reload can find it again. The reader, editor and main page come
 * from setScreens and are checked for null before each use.
 */
#include "sms/Ui_sms_list.h"

#include "business/CardRequest.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "settings/Ui_progressbox.h"
#include "skin/FaceManager.h"
#include "sms/SmsBoxColumn.h"
#include "sms/SmsBulkRun.h"
#include "sms/SmsListModel.h"
#include "sms/SmsListRows.h"
#include "sms/Ui_sms_main.h"
#include "widgets/DesignColors.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTreeView>

#include <cstring>

namespace {

// Widths of number, name, date, status and parts.
constexpr int kColumnWidths[smslist::ColumnCount] = {100, 97, 114, 38, 56};
// Added to a measured text width, so the text does not touch the column edges.
constexpr int kCellPadding = 12;
constexpr int kListLeft = 183;
constexpr int kStorageTop = 8;
constexpr int kLabelsTop = 38;
constexpr int kListTop = 58;
constexpr int kListWidth = 567;
constexpr int kListHeight = 262;
// The first row of action buttons sits 10 pixels under the list: 58 + 262 + 10 = 330.
constexpr int kActionsTop = kListTop + kListHeight + 10;
constexpr int kActionWidth = 100;
constexpr int kActionHeight = 24;

// True only while the PC storage is shown and the card is checking the network or ready; the card
// memory's messages are then listed with the PC's.
bool listsCardMemory(std::uint8_t storage, int cardState)
{
    return storage == mecsms::Pc && (cardState == NetworkCheck || cardState == Ready);
}

} // namespace

TFrmSmsList::TFrmSmsList(TBL_sms& store, SmsScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), host_(host), model_(new SmsListModel(this))
{
    setObjectName(QStringLiteral("TFrmSmsList"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    applySkin();
    setTexts();
    // Sets the buttons for an empty list, before any folder has been loaded.
    updateButtons();
}

void TFrmSmsList::setScreens(TFrmSmsMain* main, SmsReaderControl* reader, SmsEditorControl* editor)
{
    main_ = main;
    reader_ = reader;
    editor_ = editor;
}

void TFrmSmsList::buildControls()
{
    const SmsBoxColumn boxes = SmsBoxColumn::make(this);
    btnReceiveBox = boxes.receive;
    btnSendBox = boxes.send;
    btnDraftBox = boxes.draft;
    btnWriteSms = boxes.write;
    connect(btnReceiveBox, &TImButton::clicked, this, [this] { SelectFolder(smsfolder::Inbox); });
    connect(btnSendBox, &TImButton::clicked, this, [this] { SelectFolder(smsfolder::Sent); });
    connect(btnDraftBox, &TImButton::clicked, this, [this] { SelectFolder(smsfolder::Draft); });
    connect(btnWriteSms, &TImButton::clicked, this, &TFrmSmsList::btnWriteSmsClick);

    cbbChooseStorage = new QComboBox(this);
    cbbChooseStorage->setObjectName(QStringLiteral("cbbChooseStorage"));
    cbbChooseStorage->setGeometry(kListLeft, kStorageTop, 140, 24);
    // Two entries, index 0 for the PC and 1 for the SIM. setTexts names them and updateButtons
    // selects one.
    cbbChooseStorage->addItems({QString(), QString()});
    // activated is emitted only when the user picks an entry, so updateButtons' setCurrentIndex
    // does not start a reload.
    connect(cbbChooseStorage, &QComboBox::activated, this, &TFrmSmsList::cbbChooseStorageChange);

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));

    ListViewSms = new QTreeView(this);
    ListViewSms->setObjectName(QStringLiteral("ListViewSms"));
    ListViewSms->setGeometry(kListLeft, kListTop, kListWidth, kListHeight);
    ListViewSms->setModel(model_);
    setUpReportView(*ListViewSms);
    ListViewSms->setHeaderHidden(true);
    ListViewSms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = ListViewSms->header();
    const QFontMetrics metrics = ListViewSms->fontMetrics();
    for (int column = 0; column < smslist::ColumnCount; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // Numbers and dates are shown whole in the font in use.
    header->resizeSection(smslist::Number,
                          std::max(kColumnWidths[0], metrics.horizontalAdvance(QStringLiteral("+861381234567890")) + kCellPadding));
    // Each of these widths is the larger of the fixed one and the measured text plus 12 pixels.
    // For example, a date sample 130 pixels wide gives 142 instead of 114.
    header->resizeSection(smslist::Date,
                          std::max(kColumnWidths[2], metrics.horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + kCellPadding));
    // The status column takes its label's text.
    header->resizeSection(smslist::Status,
                          std::max(kColumnWidths[3], metrics.horizontalAdvance(langText("SMS_LAB_STR_Status")) + kCellPadding));
    // Placed after the sections are sized, because the labels take their positions and widths from
    // the header.
    placeColumnLabels();
    connect(ListViewSms->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFrmSmsList::selectionChanged);
    // A double click opens that row, as the Read button does.
    connect(ListViewSms, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { readMessage(index.row()); });
    ListViewSms->installEventFilter(this);

    // Two rows of four buttons, 108 pixels apart across and 32 pixels apart down.
    const auto action = [&](const char* name, int row, int column, void (TFrmSmsList::*handler)()) {
        TImButton* b = makeImButton(this, name, {kListLeft + column * (kActionWidth + 8),
                                               kActionsTop + row * (kActionHeight + 8), kActionWidth, kActionHeight});
        connect(b, &TImButton::clicked, this, handler);
        return b;
    };
    btnEditSms = action("btnEditSms", 0, 0, &TFrmSmsList::btnEditSmsClick);
    btnReplySms = action("btnReplySms", 0, 1, &TFrmSmsList::btnReplySmsClick);
    btnForwordSms = action("btnForwordSms", 0, 2, &TFrmSmsList::btnForwordSmsClick);
    btnSaveTo = action("btnSaveTo", 0, 3, &TFrmSmsList::btnSaveToClick);
    btnDelSms = action("btnDelSms", 1, 0, &TFrmSmsList::btnDelSmsClick);
    btnSaveNum = action("btnSaveNum", 1, 1, &TFrmSmsList::btnSaveNumClick);
    btnCallBack = action("btnCallBack", 1, 2, &TFrmSmsList::btnCallBackClick);
    btnCancel = action("btnCancel", 1, 3, &TFrmSmsList::btnCancelClick);
}

void TFrmSmsList::placeColumnLabels()
{
    const QHeaderView* header = ListViewSms->header();
    QLabel* labels[] = {Label1, Label2, Label3, Label4};
    // Only the first four columns get a label, each starting 4 pixels inside its section; the
    // parts column has none.
    for (int column = 0; column < 4; ++column)
        labels[column]->setGeometry(kListLeft + header->sectionPosition(column) + 4, kLabelsTop,
                                    header->sectionSize(column) - 4, 18);
}

void TFrmSmsList::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(btnCancel, "SMS_LIST.BTNCANCEL");
    applySkinTo(btnDelSms, "SMS_LIST.BTNDELSMS");
    applySkinTo(btnDraftBox, "SMS_LIST.BTNDRAFTBOX");
    applySkinTo(btnEditSms, "SMS_LIST.BTNEDITSMS");
    applySkinTo(btnForwordSms, "SMS_LIST.BTNFORWORDSMS");
    applySkinTo(btnReceiveBox, "SMS_LIST.BTNRECEIVEBOX");
    applySkinTo(btnReplySms, "SMS_LIST.BTNREPLYSMS");
    applySkinTo(btnSaveNum, "SMS_LIST.BTNSAVENUM");
    applySkinTo(btnSaveTo, "SMS_LIST.BTNSAVETO");
    applySkinTo(btnSendBox, "SMS_LIST.BTNSENDBOX");
    applySkinTo(btnWriteSms, "SMS_LIST.BTNWRITESMS");
    applySkinTo(Label1, "SMS_LIST.PHONENUMBERLABEL");
    applySkinTo(Label2, "SMS_LIST.NAMELABEL");
    applySkinTo(Label3, "SMS_LIST.DATELABEL");
    applySkinTo(Label4, "SMS_LIST.STATELABEL");
}

void TFrmSmsList::setTexts()
{
    btnEditSms->setText(langText("SMS_BTN_STR_Read"));
    btnReplySms->setText(langText("SMS_BTN_STR_Reply"));
    btnForwordSms->setText(langText("SMS_BTN_STR_Forward"));
    btnSaveTo->setText(langText("SMS_BTN_STR_Transfer"));
    btnDelSms->setText(langText("SMS_BTN_STR_Delete"));
    btnSaveNum->setText(langText("SMS_BTN_STR_Addtophonebook"));
    btnCallBack->setText(langText("CALLRECORDS_BTN_STR_CRDial"));
    btnCancel->setText(langText("SMS_BTN_STR_Cancel"));
    Label1->setText(langText("SMS_LAB_STR_PoneNumber"));
    Label2->setText(langText("SMS_LAB_STR_Name"));
    Label3->setText(langText("CALLRECORDS_LAB_STR_CR_DateTime"));
    Label4->setText(langText("SMS_LAB_STR_Status"));
    cbbChooseStorage->setItemText(0, langText("SMS_CAP_STR_PC"));
    cbbChooseStorage->setItemText(1, langText("SMS_CAP_STR_SIM"));
}

QString TFrmSmsList::boxCaption() const
{
    // An unknown folder gives an empty caption.
    switch (folder_) {
    case smsfolder::Inbox: return langText("SMS_BTN_STR_ReceiveBox");
    case smsfolder::Sent: return langText("SMS_BTN_STR_SendBox");
    case smsfolder::Draft: return langText("SMS_BTN_STR_DraftBox");
    default: return {};
    }
}

void TFrmSmsList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    savedCaption_ = host_.caption();
    host_.setCaption(boxCaption());
}

void TFrmSmsList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Puts back the caption that was shown before the list appeared.
    host_.setCaption(savedCaption_);
}

bool TFrmSmsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListViewSms && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the list acts as the Read button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnEditSmsClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSmsList::Reload()
{
    std::vector<SMS_RECORD> rows;
    // Reads one storage of the current folder, starting from a record with only folder and storage
    // set. It stops when the store answers anything but Ok, or when MaxRows rows are held in total
    // across both walks.
    const auto walk = [&](std::uint8_t storage) {
        SMS_RECORD record{};
        record.folder = folder_;
        record.storage = storage;
        for (std::uint16_t r = store_.FirstMessage(&record); r == smsresult::Ok && rows.size() < MaxRows;
             r = store_.NextMessage(&record))
            rows.push_back(record);
    };
    walk(storage_);
    // The card memory's messages are listed with the PC's while the card
    // can be read; the storage box offers only the PC and the SIM.
    if (listsCardMemory(storage_, cardState_))
        walk(mecsms::CardMemory);
    model_->setRows(std::move(rows));
    // Every reload resets the sort to the date column, newest first.
    sortColumn_ = smslist::Date;
    sortOrder_ = Qt::DescendingOrder;
    model_->sort(sortColumn_, sortOrder_);
    // Rows move with a reload, so the message opened last is found again by storage and index;
    // readRow_ stays -1 if it is gone.
    readRow_ = -1;
    for (int row = 0; row < model_->rowCount() && readRow_ < 0; ++row)
        if (model_->row(row).storage == readStorage_ && model_->row(row).index == readIndex_)
            readRow_ = row;
    // The main page recounts after every reload.
    if (main_)
        main_->RefreshCounts();
    updateButtons();
}

void TFrmSmsList::SelectFolder(std::uint8_t folder)
{
    folder_ = folder;
    // The button of the folder now shown is disabled and the other two are enabled.
    btnReceiveBox->setEnabled(folder != smsfolder::Inbox);
    btnSendBox->setEnabled(folder != smsfolder::Sent);
    btnDraftBox->setEnabled(folder != smsfolder::Draft);
    btnWriteSms->setEnabled(true);
    Reload();
    host_.showPage(this);
    host_.setCaption(boxCaption());
}

void TFrmSmsList::ShowBox(std::uint8_t folder, std::uint8_t storage)
{
    // The SIM is shown only while it can be read.
    storage_ = storage == mecsms::Sim && cardState_ == Ready ? mecsms::Sim : mecsms::Pc;
    // SelectFolder reloads the list and shows the page.
    SelectFolder(folder);
}

bool TFrmSmsList::selectMessage(std::uint16_t index, std::uint8_t storage)
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        const SMS_RECORD& record = model_->row(row);
        // Matches the first row in that storage whose index is the one given, or which holdsIndex
        // reports as holding it. That row is made current and scrolled into view; false if there
        // is none.
        if (record.storage == storage && (record.index == index || holdsIndex(record, index))) {
            ListViewSms->setCurrentIndex(model_->index(row, 0));
            ListViewSms->scrollTo(model_->index(row, 0));
            return true;
        }
    }
    return false;
}

void TFrmSmsList::CardStateChanged(int state)
{
    // Taken before the state changes, so a change in whether card memory is listed can be seen.
    const bool listedCardMemory = listsCardMemory(storage_, cardState_);
    cardState_ = state;
    // Any state other than Ready tells a running bulk run that the card went.
    if (state != Ready)
        bulk_.cardWent();
    // Losing the card while the SIM is shown switches to the PC and reloads. Otherwise the list is
    // reloaded only when card memory starts or stops being listed. With the PC shown, going from
    // Ready to NetworkCheck keeps the list, while going to any other state reloads it without the
    // card rows.
    if (state != Ready && storage_ != mecsms::Pc)
        storage_ = mecsms::Pc;
    else if (listedCardMemory == listsCardMemory(storage_, cardState_)) {
        updateButtons();
        return;
    }
    Reload();
}

void TFrmSmsList::updateButtons()
{
    // The caption is only set while the page is visible.
    if (isVisible())
        host_.setCaption(boxCaption());
    const bool ready = cardState_ == Ready;
    const int selected = static_cast<int>(ListViewSms->selectionModel()->selectedRows().size());
    // single is true for none or one selected row. Read, Reply, Forward and Save number therefore
    // stay enabled with no selection and report it on click, while Dial needs exactly one row.
    const bool single = selected < 2;
    const bool inbox = folder_ == smsfolder::Inbox;
    const bool sent = folder_ == smsfolder::Sent;
    btnReplySms->setEnabled(ready && inbox && single);
    btnForwordSms->setEnabled(ready && (inbox || sent) && single);
    btnSaveTo->setEnabled(ready && (inbox || sent));
    btnEditSms->setEnabled(single);
    btnSaveNum->setEnabled(single);
    btnCallBack->setEnabled(selected == 1);
    cbbChooseStorage->setEnabled(ready);
    // The combo box follows storage_, also after ShowBox or a lost card has switched it.
    cbbChooseStorage->setCurrentIndex(storage_ == mecsms::Pc ? 0 : 1);
}

void TFrmSmsList::selectionChanged()
{
    updateButtons();
}

void TFrmSmsList::cbbChooseStorageChange(int item)
{
    // Any item other than 0 selects the SIM.
    storage_ = item == 0 ? mecsms::Pc : mecsms::Sim;
    Reload();
}

std::vector<SMS_RECORD> TFrmSmsList::selectedRecords() const
{
    QModelIndexList selected = ListViewSms->selectionModel()->selectedRows();
    // In list order, whatever order they were picked in.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<SMS_RECORD> records;
    records.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        records.push_back(model_->row(index.row()));
    return records;
}

int TFrmSmsList::firstSelectedRow() const
{
    const QModelIndexList selected = ListViewSms->selectionModel()->selectedRows();
    // -1 when nothing is selected.
    return selected.isEmpty() ? -1 : selected.front().row();
}

bool TFrmSmsList::oneSelected(const char* severalKey, SMS_RECORD* record) const
{
    const QModelIndexList selected = ListViewSms->selectionModel()->selectedRows();
    // Warns with the select-a-message text when nothing is selected, and with severalKey when more
    // than one row is; record is filled only on success.
    if (selected.size() != 1) {
        ShowMessage(host_.mainWindow(), langText(selected.isEmpty() ? "SMS_MSG_STR_SELECTSMS" : severalKey),
                    MsgIcon::Warning);
        return false;
    }
    *record = model_->row(selected.front().row());
    return true;
}

void TFrmSmsList::btnEditSmsClick()
{
    SMS_RECORD record{};
    if (!oneSelected("SMS_MSG_STR_READONESMS", &record))
        return;
    // oneSelected has ensured exactly one selected row, so firstSelectedRow returns that row.
    readMessage(firstSelectedRow());
}

// The card marks it read on its thread; the row shows it once it did (the
// list may have been read again meanwhile: the row is found by its index).
void TFrmSmsList::markRead(const SMS_RECORD& record)
{
    // The record is copied into the card task, since the caller's copy is gone once readMessage
    // returns.
    askCard(this, [&store = store_, record] { return store.MarkMessage(&record, 1); },
            CardDone<>([this, index = record.index, storage = record.storage](MecCode code) {
                if (code != smsresult::Ok)
                    return;
                // Every row with that index and storage is marked, so a reload in between marks no
                // wrong row.
                for (int row = 0; row < model_->rowCount(); ++row) {
                    const SMS_RECORD& shown = model_->row(row);
                    if (shown.index == index && shown.storage == storage)
                        model_->markRead(row);
                }
                if (reader_)
                    reader_->MarkedRead(index, storage);
                // Once a message is marked read, the host's new-message state is cleared.
                host_.clearNewMessage();
            }));
}

void TFrmSmsList::readMessage(int row)
{
    // An out-of-range row, including the -1 for no selection, opens nothing.
    if (row < 0 || row >= model_->rowCount())
        return;
    SMS_RECORD record = model_->row(row);
    // Remembers the row for neighbour steps, and the storage and index for finding it again after
    // a reload.
    readRow_ = row;
    readIndex_ = record.index;
    readStorage_ = record.storage;
    // Inbox messages open in the reader, unread ones being marked read first. Sent and draft
    // messages open in the editor in Edit mode.
    if (folder_ == smsfolder::Inbox) {
        if (record.status == mecsms::StatusUnread)
            markRead(record);
        if (reader_)
            reader_->ShowRecord(record);
    } else if ((folder_ == smsfolder::Sent || folder_ == smsfolder::Draft) && editor_) {
        editor_->Open(SmsEditorControl::Edit, &record);
        host_.showPage(editor_->page());
    }
}

bool TFrmSmsList::HasNeighbour(int step) const
{
    const int row = readRow_ + step;
    // False while nothing has been opened (readRow_ is -1) or when the step leaves the list; e.g.
    // readRow_ 0 with step -1 gives false.
    return readRow_ >= 0 && row >= 0 && row < model_->rowCount();
}

bool TFrmSmsList::ReadNeighbour(int step)
{
    if (!HasNeighbour(step))
        return false;
    const int row = readRow_ + step;
    // Selects the neighbour row as well, so the list follows the reader.
    ListViewSms->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                              | QItemSelectionModel::Rows);
    readMessage(row);
    return true;
}

void TFrmSmsList::btnReplySmsClick()
{
    SMS_RECORD record{};
    if (!oneSelected("SMS_MSG_STR_REPLYONESMS", &record) || !editor_)
        return;
    editor_->Open(SmsEditorControl::Reply, &record);
    host_.showPage(editor_->page());
}

void TFrmSmsList::btnForwordSmsClick()
{
    SMS_RECORD record{};
    if (!oneSelected("SMS_MSG_STR_FORWARDONESMS", &record) || !editor_)
        return;
    editor_->Open(SmsEditorControl::Forward, &record);
    host_.showPage(editor_->page());
}

void TFrmSmsList::btnSaveNumClick()
{
    SMS_RECORD record{};
    if (!oneSelected("SMS_MSG_STR_SAVENUMONESMS", &record))
        return;
    // The number field is read up to its first zero or its full size.
    host_.newContactWithNumber(QString::fromUtf8(record.number, static_cast<qsizetype>(strnlen(record.number, sizeof record.number))));
}

void TFrmSmsList::btnCallBackClick()
{
    SMS_RECORD record{};
    if (!oneSelected("SMS_MSG_STR_SELECTSMS", &record))
        return;
    host_.callNumber(QString::fromUtf8(record.number, static_cast<qsizetype>(strnlen(record.number, sizeof record.number))));
}

void TFrmSmsList::btnDelSmsClick()
{
    const std::vector<SMS_RECORD> records = selectedRecords();
    if (records.empty()) {
        ShowMessage(host_.mainWindow(), langText("SMS_MSG_STR_SELECTSMS"), MsgIcon::Warning);
        return;
    }
    // The selected records are copied into the callback, so a change of selection while the
    // question is open does not change what is deleted.
    Ask(host_.mainWindow(), langText("SMS_MSG_STR_DELETESMS"), MsgIcon::QuestionYesNo,
        [list = QPointer<TFrmSmsList>(this), records](bool confirmed) {
            // A run begun meanwhile is not ended for this one.
            if (list && confirmed && !list->bulk_.active())
                list->deleteRecords(records);
        });
}

void TFrmSmsList::deleteRecords(const std::vector<SMS_RECORD>& records)
{
    // The second argument tells begin whether more than one record is affected. Each step may
    // clear the host's new-message state.
    bulk_.begin(host_.mainWindow(), records.size() > 1, langText("SMS_MSG_STR_DELETEHINT"),
                [this](bool on) { host_.setBulkWork(on); }, store_, [this] { host_.clearNewMessage(); })
        .remove(records, [this](const BulkSums& sums) {
            // The run is ended before the reload and summary box, so a new run may start from
            // them.
            bulk_.end();
            if (sums.changed)
                Reload();
            ShowMessage(host_.mainWindow(), bulkSummary("SMS_MSG_STR_DELETE", sums), MsgIcon::Information);
        });
}

void TFrmSmsList::btnSaveToClick()
{
    const std::vector<SMS_RECORD> records = selectedRecords();
    if (records.empty()) {
        ShowMessage(host_.mainWindow(), langText("SMS_MSG_STR_SELECTSMS"), MsgIcon::Warning);
        return;
    }
    Ask(host_.mainWindow(), langText("SMS_MSG_STR_TRANSFERSMS"), MsgIcon::QuestionYesNo,
        [list = QPointer<TFrmSmsList>(this), records](bool confirmed) {
            if (list && confirmed && !list->bulk_.active())
                list->moveRecords(records);
        });
}

void TFrmSmsList::moveRecords(const std::vector<SMS_RECORD>& records)
{
    // Shared, so the flag lives as long as the failure callback, whenever the run calls it.
    auto told = std::make_shared<bool>(false);
    bulk_.begin(host_.mainWindow(), records.size() > 1, langText("SMS_MSG_STR_MOVEHINT"),
                [this](bool on) { host_.setBulkWork(on); }, store_, [this] { host_.clearNewMessage(); })
        .move(
            records,
            [this, told](std::uint16_t code, const SMS_RECORD&) {
                // Said once a run; the rest fail silently.
                if (*told)
                    return;
                *told = true;
                // A full SIM is named as such; any other failure code is reported as a full PC.
                ShowMessage(host_.mainWindow(),
                            langText(code == smsresult::SimFull ? "SMS_MSG_STR_SIMFULL" : "SMS_MSG_STR_PCFULL"),
                            MsgIcon::Information);
            },
            [this](const BulkSums& sums) {
                bulk_.end();
                if (sums.changed)
                    Reload();
                ShowMessage(host_.mainWindow(), bulkSummary("SMS_MSG_STR_TRRANSFER", sums), MsgIcon::Information);
            });
}

void TFrmSmsList::btnWriteSmsClick()
{
    // Writing a new message is left to the main page.
    if (main_)
        main_->btnWriteSmsClick();
}

void TFrmSmsList::btnCancelClick()
{
    // Cancel goes back to the main page.
    if (main_)
        host_.showPage(main_);
}
