/*
 * Lets the user build a list of recipients. The left list holds the contacts of the storage chosen
 * in the location box, and the right list holds the ones picked. Rows move between the lists with
 * the arrow buttons or a double click. When exactly one PC row is selected, a number box floats
 * over its telephone cell so another of that contact's numbers can be used. PickRecipients
 * prepares the lists, shows the dialog without blocking and keeps the callback, and the finished
 * handler takes the result and calls it only after OK.
 */
#include "phonebook/Ui_pbsel.h"

#include "business/PbRecords.h"
#include "business/TBL_pb.h"
#include "config/ResStringManager.h"
#include "phonebook/PbContactRows.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/ReportView.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

namespace {
constexpr int kListTop = 40;
constexpr int kListWidth = 230;
constexpr int kListHeight = 270;
constexpr int kLeftX = 12;
// Works out to 318 with a width of 560, so the chosen list ends 12 pixels from the right edge, as
// the available list starts 12 from the left.
constexpr int kRightX = TFrmSel::Width - kListWidth - 12;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 24;
constexpr int kCheckWidth = 24;
constexpr int kNameWidth = 100;

std::vector<int> selectedRows(const QTreeView& list)
{
    std::vector<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}
} // namespace

TFrmSel::TFrmSel(TBL_pb& store, QWidget* parent)
    : QDialog(parent), store_(store), left_(new PbPickModel(3, true, this)), right_(new PbPickModel(4, false, this))
{
    setObjectName(QStringLiteral("TFrmSel"));
    setFixedSize(Width, Height);
    setModal(true);
    design::fillBackground(*this);
    setWindowTitle(langText("STR_PB_STRING_NAME_SELECTE_CONTACTS"));

    LbstaticForselect = new QLabel(langText("STR_PB_STRING_NAME_CONTACTS"), this);
    LbstaticForselect->setObjectName(QStringLiteral("LbstaticForselect"));
    LbstaticForselect->setGeometry(kLeftX, 12, 110, 20);
    CbSelectLocation = new QComboBox(this);
    CbSelectLocation->setObjectName(QStringLiteral("CbSelectLocation"));
    CbSelectLocation->setGeometry(kLeftX + kListWidth - 110, 10, 110, 24);
    CbSelectLocation->addItem(langText("STR_PB_STRING_NAME_PC"), pbstorage::Pc);
    CbSelectLocation->addItem(langText("STR_PB_STRING_NAME_SIM"), pbstorage::Sim);
    connect(CbSelectLocation, &QComboBox::currentIndexChanged, this, &TFrmSel::CbSelectLocationChange);
    LbstaticSelected = new QLabel(langText("STR_PB_STRING_NAME_SELECTED_CONTACTS"), this);
    LbstaticSelected->setObjectName(QStringLiteral("LbstaticSelected"));
    LbstaticSelected->setGeometry(kRightX, 12, kListWidth, 20);

    const QStringList headers{QString(), langText("STR_PB_STRING_NAME_NAME"), langText("STR_PB_STRING_NAME_MOBILE"),
                              QString()};
    left_->setHeaders(headers);
    right_->setHeaders(headers);
    LvLeft = makeList(left_, {kLeftX, kListTop, kListWidth, kListHeight}, "LvLeft");
    LvRight = makeList(right_, {kRightX, kListTop, kListWidth, kListHeight}, "LvRight");
    LvRight->header()->resizeSection(PbPickModel::Storage, 1);
    connect(LvLeft, &QTreeView::doubleClicked, this, &TFrmSel::LvLeftDblClick);
    connect(LvRight, &QTreeView::doubleClicked, this, &TFrmSel::LvRightDblClick);
    // Only the available list's selection drives the number box.
    connect(LvLeft->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFrmSel::offerNumbers);

    // Floats over the telephone cell of the row it serves.
    CbPhoneList = new QComboBox(LvLeft->viewport());
    CbPhoneList->setObjectName(QStringLiteral("CbPhoneList"));
    CbPhoneList->hide();
    connect(CbPhoneList, &QComboBox::activated, this, &TFrmSel::CbPhoneListSelect);

    // Centres the arrow buttons in the gap between the lists: (12 + 230 + 318 - 60) / 2 = 250,
    // with the two arrows 40 pixels apart.
    const int middle = (kLeftX + kListWidth + kRightX - kButtonWidth) / 2;
    BtLtoR = makeImButton(this, "BtLtoR", {middle, kListTop + 90, kButtonWidth, kButtonHeight});
    BtLtoR->setText(QStringLiteral(">>"));
    connect(BtLtoR, &TImButton::clicked, this, &TFrmSel::BtLtoRClick);
    BtRtoL = makeImButton(this, "BtRtoL", {middle, kListTop + 130, kButtonWidth, kButtonHeight});
    BtRtoL->setText(QStringLiteral("<<"));
    connect(BtRtoL, &TImButton::clicked, this, &TFrmSel::BtRtoLClick);
    // Gives 324, which is 14 pixels under the lists. OK sits at x 420 and Cancel at 488, leaving 8
    // pixels between them and Cancel 12 pixels from the right edge.
    const int buttonsTop = kListTop + kListHeight + 14;
    BtOK = makeImButton(this, "BtOK", {Width - 2 * kButtonWidth - 20, buttonsTop, kButtonWidth, kButtonHeight});
    BtOK->setText(langText("STR_PB_STRING_NAME_OK"));
    connect(BtOK, &TImButton::clicked, this, &TFrmSel::BtOKClick);
    BtCancel = makeImButton(this, "BtCancel", {Width - kButtonWidth - 12, buttonsTop, kButtonWidth, kButtonHeight});
    BtCancel->setText(langText("STR_PB_STRING_NAME_CANCEL"));
    connect(BtCancel, &TImButton::clicked, this, &TFrmSel::BtCancelClick);
    // OK, cancel, the close button and going offline all end here.
    connect(this, &QDialog::finished, this, [this] {
        // Shown by PickRecipients (not only prepared): its caller hears.
        if (!picked_)
            return;
        // The callback is moved out and then cleared, so a later finished signal without a new
        // PickRecipients stops at the guard above.
        Picked picked = std::move(picked_);
        picked_ = nullptr;
        // Read before takeResult, because takeResult marks the pick cancelled.
        const bool chosen = !cancelled_;
        QString numbers;
        const int count = takeResult(numbers);
        if (chosen)
            picked(count, numbers);
    });
    applySkin();
}

QTreeView* TFrmSel::makeList(PbPickModel* model, QRect place, const char* name)
{
    auto* list = new QTreeView(this);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setModel(model);
    setUpReportView(*list);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model->setSelection(list->selectionModel());
    QHeaderView* header = list->header();
    header->resizeSection(PbPickModel::Check, kCheckWidth);
    header->resizeSection(PbPickModel::Name, kNameWidth);
    // Leaves 102 pixels for the phone column: the rest of the 230-wide list after the check and
    // name columns, less 4.
    header->resizeSection(PbPickModel::Phone, kListWidth - kCheckWidth - kNameWidth - 4);
    connect(header, &QHeaderView::sectionClicked, this, [this, model](int column) { sortBy(model, column); });
    return list;
}

void TFrmSel::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BtCancel, "PBSEL.BTCANCEL");
    applySkinTo(BtOK, "PBSEL.BTOK");
    applySkinTo(BtLtoR, "PBSEL.BTLTOR");
    applySkinTo(BtRtoL, "PBSEL.BTRTOL");
    applySkinTo(LbstaticForselect, "PBSEL.LBSTATICFORSELECT");
    applySkinTo(LbstaticSelected, "PBSEL.LBSTATICSELECTED");
    applySkinTo(this, "PBSEL.BKCOLOR");
}

void TFrmSel::PickRecipients(Picked picked)
{
    prepare();
    picked_ = std::move(picked);
    open();
}

void TFrmSel::prepare()
{
    // Every close except OK counts as a cancel, including the title-bar close button, which
    // rejects without touching this flag.
    cancelled_ = true;
    right_->setRows({});
    fillAvailable();
}

int TFrmSel::takeResult(QString& numbers)
{
    if (cancelled_)
        return 0;
    // A result is taken only once: a repeated call returns 0 and leaves numbers untouched.
    cancelled_ = true;
    numbers = right_->phones();
    return right_->rowCount();
}

void TFrmSel::setOnline(bool online)
{
    if (!online) {
        // Rejecting runs the finished handler with cancelled_ set, so no callback fires.
        if (isVisible())
            BtCancelClick();
        // Index 0 is the PC entry. If the index really changes, the combo's signal refills the
        // available list.
        CbSelectLocation->setCurrentIndex(0);
    }
    CbSelectLocation->setEnabled(online);
}

std::uint8_t TFrmSel::chosenStorage() const
{
    const QVariant storage = CbSelectLocation->currentData();
    // With no current item the data is invalid, and the PC is assumed.
    return storage.isValid() ? static_cast<std::uint8_t>(storage.toUInt()) : pbstorage::Pc;
}

void TFrmSel::fillAvailable()
{
    // The box's row index and position belong to the old rows, so it is hidden.
    CbPhoneList->hide();
    const std::uint8_t storage = chosenStorage();
    std::vector<PbPickRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max(0, store_.ContactCount(storage))));
    // Walks the chosen storage with the store's first/next cursor. Each row starts with the
    // contact's number in slot 0.
    for (const MEC_CONTACT_RECORD* c = store_.FirstContact(storage); c; c = store_.NextContact(storage))
        rows.push_back({c, pbrows::field(c->name, sizeof c->name), pbrows::numberText(*c, 0), storage});
    left_->setRows(std::move(rows));
    // The last sort chosen is kept across refills.
    left_->sort(sortColumn_, sortOrder_);
}

void TFrmSel::CbSelectLocationChange()
{
    fillAvailable();
}

void TFrmSel::sortBy(PbPickModel* model, int column)
{
    sortColumn_ = column;
    // Each header click flips the order, even when the click switches to another column. The
    // column and order are shared by both lists.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // A sort moves rows out from under the number box, which is tied to a row index and a cell
    // position.
    CbPhoneList->hide();
    model->sort(sortColumn_, sortOrder_);
}

void TFrmSel::move(QTreeView* from, PbPickModel* source, PbPickModel* target, std::vector<int> rows)
{
    CbPhoneList->hide();
    // The row numbers were already copied, so the selection can be cleared before those rows leave
    // the model.
    from->selectionModel()->clear();
    target->appendRows(source->takeRows(std::move(rows)));
}

void TFrmSel::BtLtoRClick()
{
    move(LvLeft, left_, right_, selectedRows(*LvLeft));
}

void TFrmSel::BtRtoLClick()
{
    move(LvRight, right_, left_, selectedRows(*LvRight));
}

void TFrmSel::LvLeftDblClick()
{
    // The double-clicked index itself is not used. The focused row moves, and nothing moves when
    // there is none.
    if (LvLeft->currentIndex().isValid())
        move(LvLeft, left_, right_, {LvLeft->currentIndex().row()});
}

void TFrmSel::LvRightDblClick()
{
    if (LvRight->currentIndex().isValid())
        move(LvRight, right_, left_, {LvRight->currentIndex().row()});
}

void TFrmSel::offerNumbers()
{
    const std::vector<int> rows = selectedRows(*LvLeft);
    // Several selected rows, no selected row, or a SIM list: the box is not offered.
    if (rows.size() != 1 || chosenStorage() != pbstorage::Pc) {
        CbPhoneList->hide();
        return;
    }
    phoneRow_ = rows.front();
    const PbPickRow& row = left_->rows()[static_cast<std::size_t>(phoneRow_)];
    CbPhoneList->clear();
    // Covers slots 0 to 4 and leaves out empty ones, so a contact with numbers only in slots 0 and
    // 3 offers two entries.
    for (int slot = 0; slot < 5; ++slot)
        if (const QString number = pbrows::numberText(*row.contact, slot); !number.isEmpty())
            CbPhoneList->addItem(number);
    CbPhoneList->setCurrentText(row.phone);
    // The box is a child of the list's viewport, so the cell's visual rectangle places it directly
    // over the cell.
    CbPhoneList->setGeometry(LvLeft->visualRect(left_->index(phoneRow_, PbPickModel::Phone)));
    CbPhoneList->show();
}

void TFrmSel::CbPhoneListSelect(int entry)
{
    // The stored row is checked against the current row count, because the list may have changed
    // since the box was offered.
    if (entry >= 0 && phoneRow_ >= 0 && phoneRow_ < left_->rowCount())
        left_->setPhone(phoneRow_, CbPhoneList->itemText(entry));
    CbPhoneList->hide();
}

void TFrmSel::BtOKClick()
{
    // Set before accept, because the finished handler reads it while accept runs.
    cancelled_ = false;
    accept();
}

void TFrmSel::BtCancelClick()
{
    cancelled_ = true;
    reject();
}
