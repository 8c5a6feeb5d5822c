/*
 * Builds the sound settings page as four rows (label, read-only path edit, mute box, browse
 * button), one for each entry of RowKinds, and reloads them from the settings record each time the
 * page is shown. Browsing fills a row's edit from the test hook or a file dialog. Any user change
 * enables Apply, which writes all four rows back, saves, and reports the outcome in a message box.
 * Cancel hides the page and then calls the cancel handler. The fourth row is built, loaded and
 * saved like the others but stays hidden.
 */
#include "settings/Ui_setsoundfrm.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "platform/DataPaths.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/MakeWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
// The columns sit side by side inside the 567-pixel page: label 30–180, edit 185–385, mute box
// 395–465 and browse button 470–550.
constexpr int kLabelLeft = 30;
constexpr int kLabelWidth = 150;
constexpr int kEditLeft = 185;
constexpr int kEditWidth = 200;
constexpr int kMuteLeft = 395;
constexpr int kMuteWidth = 70;
constexpr int kBrowseLeft = 470;
constexpr int kBrowseWidth = 80;
constexpr int kRowHeight = 22;
// Row i's top is kFirstRow + i * kRowGap, so the rows start at 60, 100, 140 and 180.
constexpr int kFirstRow = 60;
constexpr int kRowGap = 40;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 10;

} // namespace

// Controls are built before skinning because applySkin works on the widget pointers that
// buildControls fills in.
TSet_soundform::TSet_soundform(AllConfigFile& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("TSet_soundform"));
    setWindowTitle(langText("SET_BTN_STR_ALERTSETING"));
    setGeometry(Left, Top, Width, Height);
    buildControls();
    applySkin();
}

void TSet_soundform::buildControls()
{
    // The background is created first; later siblings are painted above earlier ones, so every
    // other control shows on top of it.
    BkImage = makeWidget<TYbBackImage>(this, "BkImage", {0, 0, Width, Height});
    TitleImage = makeWidget<TYbBackImage>(this, "TitleImage", {0, 0, Width, 32});

    struct Names {
        const char* label;
        const char* edit;
        const char* mute;
        const char* browse;
        const char* labelKey;
    };
    // The table's order matches rows_ and RowKinds, so index i names the widgets of the same event
    // in all three.
    static constexpr std::array<Names, 4> names = {{
        {"Label_NetConnect", "Edit_NetConnect", "CheckBox_NetConnect", "BrowerButton1", "SET_LAB_STR_NETCONNECTSOUND"},
        {"Label2", "Edit2", "CheckBox2", "BrowerButton2", "SET_LAB_STR_NETCUTSOUND"},
        {"Label3", "Edit3", "CheckBox3", "BrowerButton3", "SET_LAB_STR_MSGCOMESOUND"},
        {"Label4", "Edit4", "CheckBox4", "BrowerButton4", "SET_LAB_STR_CALLCOMINGSOUND"},
    }};
    // Every row signal shares this one lambda; FormShow switches Apply off again after it loads
    // the values.
    const auto changed = [this] { ApplyButton->setEnabled(true); };
    for (int i = 0; i < 4; ++i) {
        const int top = kFirstRow + i * kRowGap;
        Row& row = rows_[i];
        row.label = makeWidget<QLabel>(this, names[i].label, {kLabelLeft, top, kLabelWidth, kRowHeight});
        row.label->setText(langText(names[i].labelKey));
        row.edit = makeWidget<QLineEdit>(this, names[i].edit, {kEditLeft, top, kEditWidth, kRowHeight});
        row.edit->setReadOnly(true);
        row.mute = makeWidget<QCheckBox>(this, names[i].mute, {kMuteLeft, top, kMuteWidth, kRowHeight});
        row.mute->setText(langText("SET_CKB_STR_MUTE"));
        row.browse = makeWidget<TImButton>(this, names[i].browse, {kBrowseLeft, top, kBrowseWidth, kButtonHeight});
        row.browse->setText(langText("SET_BTN_STR_BROWER"));
        // clicked fires only on user action, not on setChecked, so FormShow's loading does not
        // enable Apply through the mute boxes.
        connect(row.mute, &QCheckBox::clicked, this, changed);
        // Only the browse button changes the read-only edits.
        connect(row.edit, &QLineEdit::textChanged, this, changed);
        // The row index is captured by value, so each button browses its own row.
        connect(row.browse, &TImButton::clicked, this, [this, i] { BrowseClick(i); });
    }
    // The named members are aliases of the rows_ entries, not separate widgets.
    Label_NetConnect = rows_[0].label;
    Edit_NetConnect = rows_[0].edit;
    CheckBox_NetConnect = rows_[0].mute;
    BrowerButton1 = rows_[0].browse;
    Label2 = rows_[1].label;
    Edit2 = rows_[1].edit;
    CheckBox2 = rows_[1].mute;
    BrowerButton2 = rows_[1].browse;
    Label3 = rows_[2].label;
    Edit3 = rows_[2].edit;
    CheckBox3 = rows_[2].mute;
    BrowerButton3 = rows_[2].browse;
    Label4 = rows_[3].label;
    Edit4 = rows_[3].edit;
    CheckBox4 = rows_[3].mute;
    BrowerButton4 = rows_[3].browse;
    // The ring tone's row is kept but not offered.
    for (QWidget* control : std::initializer_list<QWidget*>{Label4, Edit4, CheckBox4, BrowerButton4})
        control->hide();

    ApplyButton = makeWidget<TImButton>(this, "ApplyButton", {220, 270, 80, kButtonHeight});
    ApplyButton->setText(langText("PUB_BTN_STR_APPLY"));
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {320, 270, 80, kButtonHeight});
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    fitButtonToText(ApplyButton, kButtonPadding);
    fitButtonToText(CancelButton, kButtonPadding);
    // After both buttons are fitted to their text, Cancel is put about 20 pixels right of Apply's
    // new right edge, on the same line.
    CancelButton->move(ApplyButton->geometry().right() + 20, ApplyButton->y());
    connect(ApplyButton, &TImButton::clicked, this, &TSet_soundform::ApplyButtonClick);
    connect(CancelButton, &TImButton::clicked, this, &TSet_soundform::CancelButtonClick);
}

void TSet_soundform::applySkin()
{
    // Selects the shared Others sheet for these skin sections, creating a skin manager for the
    // duration of this call only if none exists yet.
    ScopedOthersSkin skin;
    applySkinTo(ApplyButton, "SETSOUND.BTAPPLY");
    for (const Row& row : rows_)
        applySkinTo(row.browse, "SETSOUND.BTBROWER");
    applySkinTo(CancelButton, "SETSOUND.BTCANCEL");
    applySkinTo(TitleImage, "SETSOUND.TITLEIMAGE");
    applySkinTo(BkImage, "SETSOUND.BKIMAGE");
    applySkinTo(CheckBox_NetConnect, "SETSOUND.CHECKBOX_NETCONNECT");
    applySkinTo(CheckBox2, "SETSOUND.CHECKBOX_NETDISCONNECT");
    applySkinTo(CheckBox3, "SETSOUND.CHECKBOX_NEWSMSARRIVE");
    applySkinTo(CheckBox4, "SETSOUND.CHECKBOX_NEWCALL");
    applySkinTo(Label_NetConnect, "SETSOUND.LABEL_NETCONNECT");
    applySkinTo(Label2, "SETSOUND.LABEL_NETDISCONNECT");
    applySkinTo(Label3, "SETSOUND.LABEL_NEWSMSARRIVE");
    applySkinTo(Label4, "SETSOUND.LABEL_NEWCALL");
}

void TSet_soundform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

// Overwrites the controls from settings_, so unapplied edits are dropped whenever the page is
// shown again.
void TSet_soundform::FormShow()
{
    if (setCaption_)
        setCaption_(langText("SET_BTN_STR_ALERTSETING"));
    for (int i = 0; i < 4; ++i) {
        rows_[i].mute->setChecked(settings_.soundMuted(RowKinds[i]));
        rows_[i].edit->setText(settings_.soundPath(RowKinds[i]));
    }
    // Must come after the setText calls, which fire textChanged and would otherwise leave Apply
    // enabled.
    ApplyButton->setEnabled(false);
}

// The hook answers directly when set; otherwise the dialog opens in the resource sound folder, and
// an empty result means it was cancelled.
QString TSet_soundform::chooseFile()
{
    if (chooseFile_)
        return chooseFile_();
    const QString start = DataPaths::current().resource(QStringLiteral("resource/sound"));
    return QFileDialog::getOpenFileName(this, QString(), start,
                                        QStringLiteral("(*.wav *.mid *.mp3 *.wma) (*.wav *.mid *.mp3 *.wma)"));
}

void TSet_soundform::BrowseClick(int row)
{
    // An index outside 0..3 is ignored.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    const QString chosen = chooseFile();
    // A cancelled dialog keeps the row's previous path.
    if (!chosen.isEmpty())
        rows_[row].edit->setText(chosen);
}

void TSet_soundform::ApplyButtonClick()
{
    // All four rows are written, including the hidden one, which keeps whatever value it was
    // loaded with.
    for (int i = 0; i < 4; ++i)
        settings_.setSound(RowKinds[i], rows_[i].mute->isChecked(), rows_[i].edit->text());
    // On a failed save Apply stays enabled, so the user can try again.
    if (!settings_.save()) {
        ShowMessage(this, langText("SET_MSG_STR_OPENALLCONFIGERROR"), MsgIcon::Warning);
        return;
    }
    ShowMessage(this, langText("SET_MSG_STR_SETINGSUCCESS"), MsgIcon::Information);
    ApplyButton->setEnabled(false);
}

void TSet_soundform::CancelButtonClick()
{
    hide();
    if (cancel_)
        cancel_();
}
