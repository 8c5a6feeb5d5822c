/*
 * Builds the message settings page and joins its controls to SmsSettings. The constructor lays out
 * the controls, fills their texts, applies the skin, connects the edits and greys the card fields
 * until CardStateChanged reports a ready card. Each showing clears the centre field, refills the
 * other controls from the stored values and disables Apply; any user edit enables it again. Apply
 * hands the current choice and whether the card is ready to SmsSettings, and shows the boxes it
 * names once it finishes.
 */
#include "sms/Ui_setmsgfrm.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TValidEdit.h"
#include "widgets/MakeWidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kLabelLeft = 40;
constexpr int kLabelWidth = 170;
constexpr int kFieldLeft = 220;
constexpr int kFieldWidth = 240;
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 10;
// A field the user cannot change now is painted silver.
const QColor kGreyed{0xc0, 0xc0, 0xc0};

// Items are added in the order given, so an item's index is the value SmsSettingsChoice keeps:
// validity 0 to 3, location 0 to 2.
void addItems(QComboBox* box, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        box->addItem(langText(key));
}

// Runs while logic_ is being built: the given device is used as it is, else a library device is
// made and held in own, so the page owns it for as long as logic_ refers to it.
SmsSettingsDevice& deviceOrNew(SmsSettingsDevice* given, std::unique_ptr<SmsSettingsDevice>& own)
{
    if (given)
        return *given;
    own = std::make_unique<MecSmsSettingsDevice>();
    return *own;
}

} // namespace

TSet_msgform::TSet_msgform(AllConfigFile& settings, QWidget* parent, SmsSettingsDevice* device)
    : QWidget(parent), logic_(settings, deviceOrNew(device, ownDevice_))
{
    setObjectName(QStringLiteral("TSet_msgform"));
    setGeometry(Left, Top, Width, Height);
    buildControls();
    setTexts();
    applySkin();
    connectEdits();
    // cardState_ starts at 0, so the card fields stay greyed until CardStateChanged says Ready.
    setCardFieldsEnabled(false);
}

void TSet_msgform::buildControls()
{
    ImageForm = makeWidget<TYbBackImage>(this, "ImageForm", {0, 0, Width, Height});
    ImageTitle = makeWidget<TYbBackImage>(this, "ImageTitle", {0, 0, Width, 32});

    Label_MSGCen = makeWidget<QLabel>(this, "Label_MSGCen", {kLabelLeft, 60, kLabelWidth, kRowHeight});
    Edit_MSGCen = makeWidget<TValidEdit>(this, "Edit_MSGCen", {kFieldLeft, 60, kFieldWidth, kRowHeight});
    // The field takes only the characters and length of a centre number; where a '+' stands is
    // checked by SmsSettings on Apply.
    Edit_MSGCen->setAllowedCharacters(QString::fromLatin1(SmsSettings::CentreCharacters));
    Edit_MSGCen->setMaxBytes(SmsSettings::CentreMaxLength);
    Edit_MSGCen->setMaxLength(SmsSettings::CentreMaxLength);

    Label_MSGTime = makeWidget<QLabel>(this, "Label_MSGTime", {kLabelLeft, 100, kLabelWidth, kRowHeight});
    ComboBox_MSGTime = makeWidget<QComboBox>(this, "ComboBox_MSGTime", {kFieldLeft, 100, kFieldWidth, kRowHeight});

    RadioGroup_MSGState = makeWidget<QGroupBox>(this, "RadioGroup_MSGState", {kLabelLeft, 140, 420, 56});
    reportButtons_ = new QButtonGroup(this);
    // The group ids 0 and 1 are the report values of SmsSettingsChoice: 0 on, 1 off. The items sit
    // at x 16 and 216.
    for (int index : {0, 1}) {
        auto* item = makeWidget<QRadioButton>(RadioGroup_MSGState, index == 0 ? "RadioGroup_MSGState_On"
                                                                        : "RadioGroup_MSGState_Off",
                                        {16 + index * 200, 24, 180, 22});
        reportButtons_->addButton(item, index);
    }

    Label_SMSStore = makeWidget<QLabel>(this, "Label_SMSStore", {kLabelLeft, 216, kLabelWidth, kRowHeight});
    Combo_SMSStore = makeWidget<QComboBox>(this, "Combo_SMSStore", {kFieldLeft, 216, kFieldWidth, kRowHeight});

    ApplyButton = makeWidget<TImButton>(this, "ApplyButton", {kFieldLeft, 270, kButtonWidth, kButtonHeight});
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {kFieldLeft + kButtonWidth + 20, 270, kButtonWidth,
                                                          kButtonHeight});
}

void TSet_msgform::setTexts()
{
    Label_MSGCen->setText(langText("SET_LAB_STR_MSGCENTERNUM"));
    Label_MSGTime->setText(langText("SET_LAB_STR_MSGSAVETIME"));
    addItems(ComboBox_MSGTime, {"SET_LAB_STR_MSGSAVETIME_FIRST", "SET_LAB_STR_MSGSAVETIME_SECOND",
                                "SET_LAB_STR_MSGSAVETIME_THIRD", "SET_LAB_STR_MSGSAVETIME_FOURTH"});
    RadioGroup_MSGState->setTitle(langText("SET_RDG_STR_MSGREPORTSTATUS"));
    reportItem(0)->setText(langText("SET_RDG_STR_MSGREPORTSTATUS_TURNON"));
    reportItem(1)->setText(langText("SET_RDG_STR_MSGREPORTSTATUS_TURNOFF"));
    Label_SMSStore->setText(langText("SET_SMS_LOC"));
    addItems(Combo_SMSStore, {"SET_SMS_LOC_DEFAULT", "SET_SMS_LOC_SIM", "SET_SMS_LOC_PC"});
    ApplyButton->setText(langText("PUB_BTN_STR_APPLY"));
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    fitButtonToText(ApplyButton, kButtonPadding);
    fitButtonToText(CancelButton, kButtonPadding);
    // The button widths change with their texts, so Cancel is moved to 20 pixels right of Apply's
    // right edge, on Apply's row.
    CancelButton->move(ApplyButton->geometry().right() + 20, ApplyButton->y());
}

void TSet_msgform::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ApplyButton, "SETMSG.BTAPPLY");
    applySkinTo(CancelButton, "SETMSG.BTCANCEL");
    applySkinTo(ImageForm, "SETMSG.BKIMAGE");
    applySkinTo(ImageTitle, "SETMSG.TITLEIMAGE");
    applySkinTo(Label_MSGCen, "SETMENU.MSGCEN");
    applySkinTo(Label_SMSStore, "SETMENU.SMSSTORE");
    applySkinTo(Label_MSGTime, "SETMENU.MSGTIME");
    applySkinTo(RadioGroup_MSGState, "SETMENU.MSGSTATE");
}

void TSet_msgform::connectEdits()
{
    // Only what the user does counts as a change; filling the controls
    // on show does not.
    const auto changed = [this] { ApplyButton->setEnabled(true); };
    connect(Edit_MSGCen, &QLineEdit::textEdited, this, changed);
    connect(ComboBox_MSGTime, &QComboBox::activated, this, changed);
    connect(Combo_SMSStore, &QComboBox::activated, this, changed);
    connect(reportButtons_, &QButtonGroup::idClicked, this, changed);
    connect(ApplyButton, &TImButton::clicked, this, &TSet_msgform::ApplyButtonClick);
    connect(CancelButton, &TImButton::clicked, this, &TSet_msgform::CancelButtonClick);
}

void TSet_msgform::setCaptionSetter(std::function<void(const QString&)> setter)
{
    setCaption_ = std::move(setter);
}

void TSet_msgform::setCancelHandler(std::function<void()> handler)
{
    cancel_ = std::move(handler);
}

int TSet_msgform::reportIndex() const
{
    // checkedId() is -1 while no item is checked.
    return reportButtons_->checkedId();
}

QRadioButton* TSet_msgform::reportItem(int index) const
{
    return qobject_cast<QRadioButton*>(reportButtons_->button(index));
}

void TSet_msgform::setCardFieldsEnabled(bool enabled)
{
    Edit_MSGCen->setEnabled(enabled);
    Combo_SMSStore->setEnabled(enabled);
    // An enabled field gets the style's standard colours back, undoing the grey of a disabled one.
    const QPalette standard = style()->standardPalette();
    QPalette edit = Edit_MSGCen->palette();
    edit.setColor(QPalette::Base, enabled ? standard.color(QPalette::Active, QPalette::Base) : kGreyed);
    Edit_MSGCen->setPalette(edit);
    QPalette box = Combo_SMSStore->palette();
    box.setColor(QPalette::Button, enabled ? standard.color(QPalette::Active, QPalette::Button) : kGreyed);
    box.setColor(QPalette::Base, enabled ? standard.color(QPalette::Active, QPalette::Base) : kGreyed);
    Combo_SMSStore->setPalette(box);
}

void TSet_msgform::CardStateChanged(int state)
{
    // Kept before anything else, since FormShow and ApplyButtonClick decide by it whether the card
    // is used.
    cardState_ = state;
    // What the card was asked under another state is not shown any more.
    logic_.dropReadings();
    if (state != Ready) {
        setCardFieldsEnabled(false);
        return;
    }
    setCardFieldsEnabled(true);
    // The stored centre replaces whatever is in the field, even text the user has typed.
    logic_.readFromCard([this] { Edit_MSGCen->setText(logic_.storedCentre()); });
}

void TSet_msgform::SetTabStops(bool on)
{
    const Qt::FocusPolicy policy = on ? Qt::StrongFocus : Qt::ClickFocus;
    // Together with the report items these are the four input controls; the buttons keep their own
    // focus policy.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit_MSGCen, ComboBox_MSGTime, Combo_SMSStore})
        control->setFocusPolicy(policy);
    for (QAbstractButton* item : reportButtons_->buttons())
        item->setFocusPolicy(policy);
}

void TSet_msgform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs after the base class has handled the show.
    FormShow();
}

void TSet_msgform::FormShow()
{
    if (setCaption_)
        setCaption_(langText("SET_BTN_STR_MSGSETING"));
    // Cleared so that a centre from an earlier showing or another card is not shown while the card
    // is asked again.
    Edit_MSGCen->clear();
    if (cardState_ == Ready) {
        // The card's centre comes into the field when it answers, unless the
        // user began typing meanwhile.
        logic_.dropReadings();
        logic_.refreshCentre([this](const QString& centre) {
            if (Edit_MSGCen->text().isEmpty())
                Edit_MSGCen->setText(centre);
        });
    }
    const SmsSettingsChoice stored = logic_.stored();
    // stored() maps a damaged record to valid items, so these indexes are always in range.
    Combo_SMSStore->setCurrentIndex(stored.location);
    ComboBox_MSGTime->setCurrentIndex(stored.validity);
    reportItem(stored.report)->setChecked(true);
    ApplyButton->setEnabled(false);
}

SmsSettingsChoice TSet_msgform::choice() const
{
    SmsSettingsChoice chosen;
    chosen.centre = Edit_MSGCen->text();
    chosen.validity = ComboBox_MSGTime->currentIndex();
    // -1, with no item checked, counts as off.
    chosen.report = reportIndex() == 0 ? 0 : 1;
    chosen.location = Combo_SMSStore->currentIndex();
    return chosen;
}

void TSet_msgform::ApplyButtonClick()
{
    // SmsSettings gives the language keys as QStrings; langText takes them as Latin-1 bytes.
    const bool started = logic_.apply(choice(), cardState_ == Ready, [this](const QStringList& keys) {
        for (const QString& key : keys)
            ShowMessage(this, langText(key.toLatin1().constData()), MsgIcon::Information);
    });
    // Apply is disabled only when one started. While an earlier one runs, apply returns false, and
    // the button and the user's edits stay as they are.
    if (started)
        ApplyButton->setEnabled(false);
}

void TSet_msgform::CancelButtonClick()
{
    // The page hides itself before the main window's handler shows the profile page.
    hide();
    if (cancel_)
        cancel_();
}
