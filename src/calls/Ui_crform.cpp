/*
 * Implements the call-records page: three kind buttons choose missed, received or dialled calls,
 * the tree lists that kind's records from the TBL_Cr store, and five action buttons work on the
 * selection. Showing the page saves the host's caption and reloads the current kind, and hiding
 * restores that caption. Each change to the list (reload, added record, delete or clear) is
 * followed by updateCount and updateButtons, so the count label and the button states follow the
 * list. Rows are CallRecordItem objects that keep a reference to the form's sortColumn_, so a
 * header click changes how every existing row compares before sortList runs. Delete and clear
 * first ask for confirmation, and their callbacks check through a QPointer that the form still
 * exists.
 */
#include "calls/Ui_crform.h"

#include "app/Ui_messagebox.h"
#include "business/TBL_Cr.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kColumns = 5;
// Column 0 only carries the row; 1-4 name, number, date and time, duration.
constexpr int kColumnWidths[kColumns] = {1, 100, 100, 120, 100};
// The header label key for each column; column 0 has a null key and so gets an empty caption.
constexpr const char* kColumnKeys[kColumns] = {
    nullptr,
    "CALLRECORDS_LAB_STR_CR_Name",
    "CALLRECORDS_LAB_STR_CR_CallNumber",
    "CALLRECORDS_LAB_STR_CR_DateTime",
    "CALLRECORDS_LAB_STR_CR_TimeLength",
};
constexpr int kCellPadding = 12;
// The kind buttons stand in a column on the left, the list beside them.
constexpr int kKindLeft = 20;
// The kind buttons are spaced 44 pixels apart (32 high plus 12), at tops 20, 64 and 108.
constexpr int kKindTop = 20;
constexpr int kKindWidth = 140;
constexpr int kKindHeight = 32;
constexpr int kListLeft = 183;
constexpr int kListTop = 10;
constexpr int kListWidth = 567;
constexpr int kListHeight = 320;
// The count label sits 6 pixels below the list, at 336, and the action row 28 below that, at 364.
constexpr int kCountTop = kListTop + kListHeight + 6;
constexpr int kActionsTop = kCountTop + 28;
constexpr int kActionWidth = 100;
constexpr int kActionHeight = 24;
constexpr int kWarningIcon = 4;
// A library that walks on and on is stopped here; a kind holds 50.
constexpr std::size_t kMaxRows = 1000;

} // namespace

// sortColumn is held by reference, so the int it names must outlive the item; in this form that
// int is the form's own sortColumn_.
CallRecordItem::CallRecordItem(const callrecords::Row& row, const int& sortColumn)
    : row_(row), sortColumn_(sortColumn)
{
    setText(0, row_.caption);
    // Sub-item i goes into column i + 1, after the caption in column 0.
    for (int i = 0; i < row_.subItems.size(); ++i)
        setText(i + 1, row_.subItems[i]);
}

// The sort column is read when the comparison runs, not when the row is made, so changing
// sortColumn_ changes the order of every row.
bool CallRecordItem::operator<(const QTreeWidgetItem& other) const
{
    // Only call records are in the list.
    return callrecords::compareRows(row_, static_cast<const CallRecordItem&>(other).row_, sortColumn_) < 0;
}

TCrForm::TCrForm(TBL_Cr& calls, CallRecordsHost* host, QWidget* parent)
    : QWidget(parent), calls_(calls), host_(host)
{
    setObjectName(QStringLiteral("TCrForm"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    applySkin();
    setTexts();
    updateButtons();
}

void TCrForm::buildControls()
{
    const auto kindButton = [&](const char* name, int row, std::uint8_t kind) {
        TImButton* b = makeImButton(this, name, {kKindLeft, kKindTop + row * (kKindHeight + 12), kKindWidth, kKindHeight});
        // Each button captures its own kind by value, so the click shows exactly that kind.
        connect(b, &TImButton::clicked, this, [this, kind] { ShowKind(kind); });
        return b;
    };
    CRMissed = kindButton("CRMissed", 0, mecCall::Missed);
    CRReceived = kindButton("CRReceived", 1, mecCall::Received);
    CRDialled = kindButton("CRDialled", 2, mecCall::Dialled);

    LvCallRecord = new QTreeWidget(this);
    LvCallRecord->setObjectName(QStringLiteral("LvCallRecord"));
    LvCallRecord->setGeometry(kListLeft, kListTop, kListWidth, kListHeight);
    setUpReportView(*LvCallRecord, kColumns);
    QHeaderView* header = LvCallRecord->header();
    // The widths suit one narrow font; numbers, dates and times are shown
    // whole in the font in use.
    const int timeWidth = LvCallRecord->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00  00:00:00"))
                          + kCellPadding;
    const int numberWidth = LvCallRecord->fontMetrics().horizontalAdvance(QStringLiteral("+861381234567890"))
                            + kCellPadding;
    for (int column = 0; column < kColumns; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // Columns 2 and 3 take the larger of the fixed width and the measured sample, so a wide font
    // widens them; the other columns keep their fixed widths, column 0 only 1 pixel.
    header->resizeSection(2, std::max(kColumnWidths[2], numberWidth));
    header->resizeSection(3, std::max(kColumnWidths[3], timeWidth));
    connect(header, &QHeaderView::sectionClicked, this, &TCrForm::LvCallRecordColumnClick);
    connect(LvCallRecord, &QTreeWidget::itemSelectionChanged, this, &TCrForm::updateButtons);

    RecordSaved = new QLabel(this);
    RecordSaved->setObjectName(QStringLiteral("RecordSaved"));
    RecordSaved->setGeometry(kListLeft, kCountTop, kListWidth, 20);

    const auto action = [&](const char* name, int index, void (TCrForm::*handler)()) {
        // The action buttons stand 108 pixels apart, at x 183, 291, 399, 507 and 615.
        TImButton* b = makeImButton(this, name, {kListLeft + index * (kActionWidth + 8), kActionsTop, kActionWidth,
                                               kActionHeight});
        connect(b, &TImButton::clicked, this, handler);
        return b;
    };
    CRDialling = action("CRDialling", 0, &TCrForm::CRDiallingClick);
    CRNewMsg = action("CRNewMsg", 1, &TCrForm::CRNewMsgClick);
    CRSaveNumber = action("CRSaveNumber", 2, &TCrForm::CRSaveNumberClick);
    CRDelete = action("CRDelete", 3, &TCrForm::CRDeleteClick);
    CRClear = action("CRClear", 4, &TCrForm::CRClearClick);
}

void TCrForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(CRMissed, "CR.CRMISSED");
    applySkinTo(CRReceived, "CR.CRRECEIVED");
    applySkinTo(CRDialled, "CR.CRDIALLED");
    applySkinTo(CRDialling, "CR.CRDIALLING");
    applySkinTo(CRNewMsg, "CR.CRNEWMSG");
    applySkinTo(CRSaveNumber, "CR.CRSAVENUMBER");
    applySkinTo(CRDelete, "CR.CRDELETE");
    applySkinTo(CRClear, "CR.CRCLEAR");
}

void TCrForm::setTexts()
{
    CRMissed->setText(langText("CALLRECORDS_BTN_STR_CRMissed"));
    CRReceived->setText(langText("CALLRECORDS_BTN_STR_CRReceived"));
    CRDialled->setText(langText("CALLRECORDS_BTN_STR_CRDialed"));
    CRDialling->setText(langText("CALLRECORDS_BTN_STR_CRDial"));
    CRNewMsg->setText(langText("CALLRECORDS_BTN_STR_CREditMsg"));
    CRSaveNumber->setText(langText("CALLRECORDS_BTN_STR_CRSaveNumber"));
    CRDelete->setText(langText("CALLRECORDS_BTN_STR_CRDeleltNumber"));
    CRClear->setText(langText("CALLRECORDS_BTN_STR_CRClear"));
    QStringList captions;
    for (const char* key : kColumnKeys)
        captions << (key ? langText(key) : QString());
    LvCallRecord->setHeaderLabels(captions);
}

void TCrForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host's caption is saved before ShowKind replaces it, so hideEvent can put it back.
    if (host_)
        savedCaption_ = host_->caption();
    // Every show reads the current kind's list afresh.
    ShowKind(kind_);
}

void TCrForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (host_)
        host_->setCaption(savedCaption_);
}

void TCrForm::ShowKind(std::uint8_t kind)
{
    // A kind outside the three is ignored entirely: the list, the title and the host stay as they
    // were.
    if (kind < mecCall::Missed || kind > mecCall::Dialled)
        return;
    setKind(kind);
    const QString caption = callrecords::captionOf(kind);
    setWindowTitle(caption);
    if (host_) {
        host_->setCaption(caption);
        // Showing the missed calls also puts out the host's missed-call indicator.
        if (kind == mecCall::Missed)
            host_->clearMissedCall();
    }
    reload();
}

void TCrForm::setKind(std::uint8_t kind)
{
    if (kind >= mecCall::Missed && kind <= mecCall::Dialled)
        kind_ = kind;
}

void TCrForm::reload()
{
    // The count comes from the store, not from the list, so it can exceed the kMaxRows rows that
    // are shown.
    updateCount();
    LvCallRecord->clear();
    std::vector<MEC_CALL_ENTRY> records;
    // At most kMaxRows records of the current kind are read from PC storage.
    calls_.LoadCallEntries(kind_, mecsms::Pc, records, kMaxRows);
    for (const MEC_CALL_ENTRY& record : records)
        addRow(record);
    sortList();
    updateButtons();
}

void TCrForm::addRow(const MEC_CALL_ENTRY& record)
{
    const QString number = callrecords::numberOf(record);
    // The contact lookup is skipped when there is no host or the number is empty, leaving the name
    // empty.
    const QString name = host_ && !number.isEmpty() ? host_->contactName(number) : QString();
    LvCallRecord->addTopLevelItem(new CallRecordItem(callrecords::rowOf(record, name), sortColumn_));
}

void TCrForm::updateCount()
{
    std::uint32_t count = 0;
    calls_.GetCallEntryCount(kind_, mecsms::Pc, &count);
    RecordSaved->setText(callrecords::countText(count, kind_));
}

void TCrForm::updateButtons()
{
    const callrecords::Buttons b =
        callrecords::buttonsFor(LvCallRecord->topLevelItemCount(), static_cast<int>(LvCallRecord->selectedItems().size()));
    CRDialling->setEnabled(b.dial);
    CRNewMsg->setEnabled(b.newMessage);
    CRSaveNumber->setEnabled(b.saveNumber);
    CRDelete->setEnabled(b.remove);
    CRClear->setEnabled(b.clear);
}

void TCrForm::sortList()
{
    // A positive direction sorts ascending and any other value sorts descending.
    LvCallRecord->sortItems(sortColumn_, sortDirection_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TCrForm::LvCallRecordColumnClick(int column)
{
    sortColumn_ = column;
    // The direction flips on every click, even when the column changes: starting from -1
    // (descending by column 3), the first click on any column sorts ascending.
    sortDirection_ = -sortDirection_;
    sortList();
}

QList<CallRecordItem*> TCrForm::selectedRows() const
{
    // In list order, as the user sees them.
    QList<CallRecordItem*> rows;
    // Walking the top-level items in order gives the view order, not the order in which rows were
    // selected.
    for (int i = 0; i < LvCallRecord->topLevelItemCount(); ++i)
        if (LvCallRecord->topLevelItem(i)->isSelected())
            rows.append(static_cast<CallRecordItem*>(LvCallRecord->topLevelItem(i)));
    return rows;
}

void TCrForm::AddCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number)
{
    // When recordOf gives nothing, nothing is stored or listed; the form's clock supplies "now".
    std::optional<MEC_CALL_ENTRY> record = callrecords::recordOf(kind, start, number, now_());
    if (!record)
        return;
    // The record is stored whatever kind is shown; the save's result is not checked.
    calls_.SaveCallEntry(&*record);
    if (kind != kind_)
        return;
    // Only the new row is added, without a reload, and the list is then re-sorted under the
    // current column and direction.
    addRow(*record);
    sortList();
    updateCount();
    updateButtons();
}

void TCrForm::CRDiallingClick()
{
    const QList<CallRecordItem*> rows = selectedRows();
    // Dialling, and saving a number below, act only when exactly one row is selected and a host
    // exists.
    if (rows.size() == 1 && host_)
        host_->dialNumber(callrecords::numberOf(rows.front()->row().record));
}

void TCrForm::CRSaveNumberClick()
{
    const QList<CallRecordItem*> rows = selectedRows();
    if (rows.size() == 1 && host_)
        host_->saveNumber(callrecords::numberOf(rows.front()->row().record));
}

void TCrForm::CRNewMsgClick()
{
    QStringList numbers;
    for (const CallRecordItem* row : selectedRows())
        numbers << callrecords::numberOf(row->row().record);
    // With several rows selected the numbers go to the host in list order, joined by ';'.
    if (!numbers.isEmpty() && host_)
        host_->writeMessage(numbers.join(QLatin1Char(';')));
}

void TCrForm::CRDeleteClick()
{
    // Entry IDs are collected rather than item pointers, because the list may be rebuilt while the
    // question is open.
    std::vector<std::uint32_t> entries;
    for (const CallRecordItem* row : selectedRows())
        entries.push_back(row->row().record.entryId);
    if (entries.empty())
        return;
    Ask(this, langText("CALLRECORDS_MSG_STR_CRDeleteCallRecordsWarning"), kWarningIcon,
        [form = QPointer<TCrForm>(this), entries](bool confirmed) {
            // The QPointer turns the callback into a no-op if the form has been destroyed before
            // the answer comes.
            if (form && confirmed)
                form->deleteEntries(entries);
        });
}

void TCrForm::deleteEntries(const std::vector<std::uint32_t>& entries)
{
    // The list may have been read again while the question was up: the
    // rows are found by their entries, in list order.
    QList<CallRecordItem*> deleted;
    for (int i = 0; i < LvCallRecord->topLevelItemCount(); ++i) {
        auto* row = static_cast<CallRecordItem*>(LvCallRecord->topLevelItem(i));
        const std::uint32_t entry = row->row().record.entryId;
        // A row is removed only when its entry was asked about and the store reports mec::Ok for
        // its delete.
        if (std::find(entries.begin(), entries.end(), entry) != entries.end()
            && calls_.DeleteCallEntry(entry, mecsms::Pc) == mec::Ok)
            deleted.append(row);
    }
    // A record the library keeps stays in the list.
    qDeleteAll(deleted);
    updateCount();
    // The missed-call indicator goes out only when the missed list is left empty.
    if (kind_ == mecCall::Missed && LvCallRecord->topLevelItemCount() == 0 && host_)
        host_->clearMissedCall();
    updateButtons();
}

void TCrForm::CRClearClick()
{
    Ask(this, langText("CALLRECORDS_MSG_STR_CRClearCallRecordsWarning"), kWarningIcon,
        [form = QPointer<TCrForm>(this), kind = kind_](bool confirmed) {
            // The list may show another kind by then: that one was not asked about.
            if (form && confirmed && form->kind_ == kind)
                form->clearEntries();
        });
}

void TCrForm::clearEntries()
{
    // The list is cleared only when the store reports mec::Ok, but the count and the buttons are
    // refreshed either way.
    if (calls_.ClearCallEntries(kind_, mecsms::Pc) == mec::Ok) {
        LvCallRecord->clear();
        if (kind_ == mecCall::Missed && host_)
            host_->clearMissedCall();
    }
    updateCount();
    updateButtons();
}
