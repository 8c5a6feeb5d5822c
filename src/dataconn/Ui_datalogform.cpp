/*
 * Shows the connection log as a sortable seven-column list of the records held by log_, with data
 * and time totals and buttons to delete the selection, clear everything and go back to the
 * Internet page. Reload is the central step: it empties the list, loads every record again,
 * recomputes the totals against a cutoff date from today_(), sorts, and updates the buttons.
 * Writing a record, purging and both confirmation answers all end in a Reload. Deleting always
 * asks first, and each answer callback checks that the form still exists before it touches it.
 */
#include "dataconn/Ui_datalogform.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kColumns = 7;
// Column 0 holds only the row; 1-6 user name, start, end, duration,
// received, sent.
constexpr int kColumnWidths[kColumns] = {0, 103, 118, 118, 80, 92, 92};
// The captions follow the column order; the null key for column 0 gives it an empty caption in
// setTexts, and fitColumns only looks up columns 2 to 6.
constexpr const char* kColumnKeys[kColumns] = {
    nullptr,
    "DATALOG_MSG_STR_Username",
    "DATALOG_MSG_STR_StartDataTime",
    "DATALOG_MSG_STR_ENDDataTime",
    "DATALOG_MSG_STR_TimeLength",
    "DATALOG_MSG_STR_DataReceive",
    "DATALOG_MSG_STR_DataTransport",
};
constexpr int kMinimumNameWidth = 60;
constexpr int kCellPadding = 12;
constexpr int kListTop = 8;
constexpr int kListHeight = 240;
// The totals row sits 10 px below the list (8 + 240 + 10 = 258), and the buttons sit 30 px below
// the totals (288).
constexpr int kTotalsTop = kListTop + kListHeight + 10;
constexpr int kButtonsTop = kTotalsTop + 30;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
// Asked before deleting, as every deletion is.
constexpr int kWarningIcon = 4;

QLabel* makeLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

// All buttons share one row at kButtonsTop; callers pass the left edge counted back from the
// form's right side.
TImButton* makeButton(QWidget* parent, const char* name, int left)
{
    auto* button = new TImButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, kButtonsTop, kButtonWidth, kButtonHeight);
    return button;
}

} // namespace

// The record is turned into a row once; the caption goes to column 0 and the sub-items fill
// columns 1 onward in order.
DataLogItem::DataLogItem(const MEC_CALL_ENTRY& record, const int& sortColumn)
    : row_(datalog::rowOf(record)), sortColumn_(sortColumn)
{
    setText(0, row_.caption);
    for (int i = 0; i < row_.subItems.size(); ++i)
        setText(i + 1, row_.subItems[i]);
}

// compareRows returning a negative value means this row sorts first under the column held in
// sortColumn_.
bool DataLogItem::operator<(const QTreeWidgetItem& other) const
{
    // Only rows of the log are in the list.
    return datalog::compareRows(row_, static_cast<const DataLogItem&>(other).row_, sortColumn_) < 0;
}

// The totals show NoValue until the first Reload, which the constructor does not make; OpenLog or
// WriteConnectionLog fills the list.
TDataLogForm::TDataLogForm(TBL_Cr& calls, DataLogHost* host, QWidget* parent)
    : QWidget(parent), log_(calls), host_(host)
{
    setObjectName(QStringLiteral("TDataLogForm"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);

    BkImage = new TYbBackImage(this);
    BkImage->setObjectName(QStringLiteral("BkImage"));
    BkImage->setGeometry(0, 0, Width, Height);

    ListViewDataLog = new QTreeWidget(this);
    ListViewDataLog->setObjectName(QStringLiteral("ListViewDataLog"));
    ListViewDataLog->setGeometry(8, kListTop, Width - 16, kListHeight);
    setUpReportView(*ListViewDataLog, kColumns);
    QHeaderView* header = ListViewDataLog->header();
    for (int column = 0; column < kColumns; ++column)
        header->resizeSection(column, kColumnWidths[column]);
    // fitColumns runs after the fixed widths are applied, so it overrides columns 1 to 6 and
    // leaves only column 0 at its table width of 0.
    fitColumns();
    connect(header, &QHeaderView::sectionClicked, this, &TDataLogForm::ListViewDataLogColumnClick);
    connect(ListViewDataLog, &QTreeWidget::itemSelectionChanged, this, &TDataLogForm::updateButtons);

    TotleLabel = makeLabel(this, "TotleLabel", {8, kTotalsTop, 90, 20});
    TotleDataValue = makeLabel(this, "TotleDataValue", {100, kTotalsTop, 150, 20});
    TotalTimeLabel = makeLabel(this, "TotalTimeLabel", {300, kTotalsTop, 90, 20});
    TotalTime = makeLabel(this, "TotalTime", {392, kTotalsTop, 150, 20});
    TotleDataValue->setText(datalog::NoValue);
    TotalTime->setText(datalog::NoValue);

    // The buttons are right-aligned with 8 px gaps: Return starts at Width-88, Clear All at
    // Width-176 and Delete at Width-264.
    DeleteButton = makeButton(this, "DeleteButton", Width - 3 * (kButtonWidth + 8));
    ClearAllButton = makeButton(this, "ClearAllButton", Width - 2 * (kButtonWidth + 8));
    ReturnButton = makeButton(this, "ReturnButton", Width - (kButtonWidth + 8));
    connect(DeleteButton, &TImButton::clicked, this, &TDataLogForm::DeleteButtonClick);
    connect(ClearAllButton, &TImButton::clicked, this, &TDataLogForm::ClearAllButtonClick);
    connect(ReturnButton, &TImButton::clicked, this, &TDataLogForm::ReturnButtonClick);

    applySkin();
    setTexts();
    updateButtons();
}

void TDataLogForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BkImage, "DATACONNECTLOG.BKIMAGE");
    applySkinTo(TotleLabel, "DATACONNECTLOG.TOTLELABEL");
    applySkinTo(TotalTimeLabel, "DATACONNECTLOG.TOTALTIMELABEL");
    applySkinTo(DeleteButton, "DATACONNECTLOG.DELETEBUTTON");
    applySkinTo(ClearAllButton, "DATACONNECTLOG.CLEARALLBUTTON");
    applySkinTo(ReturnButton, "DATACONNECTLOG.RETURNBUTTON");
}

void TDataLogForm::fitColumns()
{
    // The widths above suit one narrow font. The times, durations and
    // amounts get what their widest text needs in the font in use, and the
    // user name what is left, between a narrow column and its own width.
    const QFontMetrics metrics = ListViewDataLog->fontMetrics();
    // Each fitted width is the wider of the sample text and the column's caption, plus 12 px of
    // padding.
    const auto fit = [&](int column, const QString& widest) {
        const int needed = std::max(metrics.horizontalAdvance(widest),
                                    metrics.horizontalAdvance(langText(kColumnKeys[column])))
                           + kCellPadding;
        ListViewDataLog->header()->resizeSection(column, needed);
        return needed;
    };
    const QString time = QStringLiteral("0000-00-00  00:00:00");
    const QString amount = QStringLiteral("1023.99MB");
    const int taken = fit(2, time) + fit(3, time) + fit(4, QStringLiteral("00:00:00")) + fit(5, amount) + fit(6, amount);
    const int left = ListViewDataLog->width() - 2 * ListViewDataLog->frameWidth() - taken;
    // Worked example: a list 640 px wide with a 1 px frame and 500 px taken leaves 138, so the
    // name column gets min(103, 138) = 103. If only 40 px were left, it would get max(60, 40) =
    // 60.
    ListViewDataLog->header()->resizeSection(1, std::max(kMinimumNameWidth, std::min(kColumnWidths[1], left)));
}

void TDataLogForm::setTexts()
{
    QStringList captions;
    for (const char* key : kColumnKeys)
        captions << (key ? langText(key) : QString());
    ListViewDataLog->setHeaderLabels(captions);
    TotleLabel->setText(langText("DATALOG_MSG_STR_TotalData"));
    TotalTimeLabel->setText(langText("DATALOG_MSG_STR_TotalTime"));
    DeleteButton->setText(langText("DATALOG_MSG_STR_Delete"));
    ClearAllButton->setText(langText("CALLRECORDS_BTN_STR_CRClear"));
    ReturnButton->setText(langText("DATALOG_MSG_STR_Return"));
    const QString hint = langText("DATALOG_MSG_STR_TotleHint");
    TotleDataValue->setToolTip(hint);
    TotalTime->setToolTip(hint);
}

// The texts are set again on every show, so a language change reaches the log the next time it
// appears.
void TDataLogForm::showEvent(QShowEvent* event)
{
    setTexts();
    if (host_)
        host_->setCaption(langText("DATALOG_MSG_STR_FormCaption"));
    QWidget::showEvent(event);
}

// The list is reloaded whether or not the write succeeded; the caller gets the write's result.
bool TDataLogForm::WriteConnectionLog(const datalog::FinishedConnection& connection)
{
    const bool stored = log_.write(connection);
    Reload();
    return stored;
}

// Reload has to come first, because purge works from the records the list shows; purge then
// reloads again.
void TDataLogForm::OpenLog()
{
    Reload();
    purge();
    // Hidden and shown again, so that it comes to the front.
    hide();
    show();
}

void TDataLogForm::Reload()
{
    ListViewDataLog->clear();
    std::vector<MEC_CALL_ENTRY> records;
    log_.load(records);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(records.size()));
    for (const MEC_CALL_ENTRY& record : records)
        items.append(new DataLogItem(record, sortColumn_));
    ListViewDataLog->addTopLevelItems(items);

    // The totals cover all loaded records, measured against a cutoff derived from today's date.
    const datalog::Totals totals = datalog::totalsOf(records, datalog::cutoffDate(today_()));
    TotleDataValue->setText(datalog::totalDataText(totals.kilobytes));
    TotalTime->setText(datalog::totalTimeText(totals.seconds));
    sortList();
    updateButtons();
}

// Records are collected in list order, which is the current sort order.
std::vector<MEC_CALL_ENTRY> TDataLogForm::shownRecords() const
{
    std::vector<MEC_CALL_ENTRY> records;
    for (int i = 0; i < ListViewDataLog->topLevelItemCount(); ++i)
        records.push_back(static_cast<const DataLogItem*>(ListViewDataLog->topLevelItem(i))->row().record);
    return records;
}

void TDataLogForm::purge()
{
    log_.purge(shownRecords(), datalog::cutoffDate(today_()));
    Reload();
}

void TDataLogForm::sortList()
{
    ListViewDataLog->sortItems(sortColumn_, sortDirection_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Every click flips the direction, even when the column changes; for example, a direction of 1
// becomes -1 and the list sorts descending.
void TDataLogForm::ListViewDataLogColumnClick(int column)
{
    sortColumn_ = column;
    sortDirection_ = -sortDirection_;
    sortList();
}

// Clear All needs at least one row, and Delete needs a selection.
void TDataLogForm::updateButtons()
{
    ClearAllButton->setEnabled(ListViewDataLog->topLevelItemCount() > 0);
    DeleteButton->setEnabled(!ListViewDataLog->selectedItems().isEmpty());
}

void TDataLogForm::DeleteButtonClick()
{
    if (ListViewDataLog->selectedItems().isEmpty())
        return;
    // The answer arrives later, so the form is held by QPointer; the list is reloaded even on a
    // refusal.
    Ask(this, langText("DATALOG_MSG_STR_DelRecordConfirm"), kWarningIcon, [form = QPointer<TDataLogForm>(this)](bool confirmed) {
        if (!form)
            return;
        if (confirmed)
            form->deleteSelected();
        form->Reload();
    });
}

void TDataLogForm::deleteSelected()
{
    // The walk runs backwards, so deleting an item never shifts the rows still to be visited.
    for (int i = ListViewDataLog->topLevelItemCount() - 1; i >= 0; --i) {
        auto* item = static_cast<DataLogItem*>(ListViewDataLog->topLevelItem(i));
        // A record the library keeps stays in the list.
        if (item->isSelected() && log_.remove(item->row().record.entryId))
            delete item;
    }
}

void TDataLogForm::ClearAllButtonClick()
{
    // Either answer ends in a Reload, so the list afterwards matches what the log really holds.
    Ask(this, langText("DATALOG_MSG_STR_DeleteAll"), kWarningIcon, [form = QPointer<TDataLogForm>(this)](bool confirmed) {
        if (!form)
            return;
        if (confirmed) {
            if (form->log_.clear())
                form->ListViewDataLog->clear();
        } else {
            form->ListViewDataLog->clearSelection();
            form->DeleteButton->setEnabled(false);
        }
        form->Reload();
    });
}

// Hiding the log hands the view back to the host, which also restores the Internet page's caption.
void TDataLogForm::ReturnButtonClick()
{
    hide();
    if (host_) {
        host_->showInternetPage();
        host_->setCaption(langText("Main_Internet_BTN_STR"));
    }
}
