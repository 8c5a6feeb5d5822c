/*
 * Builds and runs the toolkit's input dialog: a draggable title bar, the card's prompt, the two
 * length rows, and an edit and a yes/no combo box that share one place, only one of them visible
 * depending on the kind. ask stores the completion and presents the dialog, either opening it
 * without a loop of its own or handing it to the installed recorder. Typing is checked on every
 * change and rolled back to the last accepted text. OK turns the choice or the text into an
 * answer, or reports a too-short text and presents again. answer closes the dialog and delivers
 * the completion at most once.
 */
#include "services/Ui_getinput.h"

#include "app/Logo.h"
#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "services/StkInputRules.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TitleBarDrag.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

constexpr int kTitleHeight = 25;
constexpr int kLeft = 12;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;

// The recorder is a function-local static, so it exists before first use; setGetInputRecorder
// replaces it, and while it is empty dialogs really open.
GetInputRecorder& recorder()
{
    static GetInputRecorder r;
    return r;
}

QLabel* makeLabel(QWidget* parent, const char* name, QRect place, bool wrap = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

void setGetInputRecorder(GetInputRecorder r)
{
    recorder() = std::move(r);
}

TgetInput::TgetInput(int inputKind, const QString& prompt, int minLength, int maxLength, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), kind_(inputKind), minLength_(minLength),
      maxLength_(maxLength)
{
    setObjectName(QStringLiteral("TgetInput"));
    setFixedSize(Width, Height);
    design::fillBackground(*this);

    ImPanel_Title = new TImPanel(this);
    ImPanel_Title->setObjectName(QStringLiteral("ImPanel_Title"));
    ImPanel_Title->setGeometry(0, 0, Width, kTitleHeight);
    TitleBarDrag::install(ImPanel_Title);
    ImImage_Logo = new TImImage(ImPanel_Title);
    ImImage_Logo->setObjectName(QStringLiteral("ImImage_Logo"));
    ImImage_Logo->setGeometry(5, 4, 17, 17);
    ImImage_Logo->setPicture(loadLogo(LogoKind::Small).toImage());
    LblTitle = makeLabel(ImPanel_Title, "LblTitle", {28, 4, Width - 40, 17});
    LblTitle->setText(QStringLiteral("STK"));

    // inner is the width left between the two kLeft margins: 300 - 2 × 12 = 276.
    const int inner = Width - 2 * kLeft;
    Label_InputBoxCaption = makeLabel(this, "Label_InputBoxCaption", {kLeft, 32, inner, 48}, true);
    Label_InputBoxCaption->setText(prompt);
    MinLength = makeLabel(this, "MinLength", {kLeft, 84, 120, 18});
    MinLength->setText(langText("STK_LAB_STR_MinLength"));
    MinLengthValue = makeLabel(this, "MinLengthValue", {kLeft + 124, 84, 40, 18});
    MinLengthValue->setText(QString::number(minLength));
    MaxLength = makeLabel(this, "MaxLength", {kLeft, 104, 120, 18});
    MaxLength->setText(langText("STK_LAB_STR_MaxLength"));
    MaxLengthValue = makeLabel(this, "MaxLengthValue", {kLeft + 124, 104, 40, 18});
    MaxLengthValue->setText(QString::number(maxLength));

    Edit_InputBox = new QLineEdit(this);
    Edit_InputBox->setObjectName(QStringLiteral("Edit_InputBox"));
    Edit_InputBox->setGeometry(kLeft, 128, inner, 22);
    // The combo box takes the very same rectangle as the edit; the lines below make exactly one of
    // the two visible.
    ComboBoxYesOrNo = new QComboBox(this);
    ComboBoxYesOrNo->setObjectName(QStringLiteral("ComboBoxYesOrNo"));
    ComboBoxYesOrNo->setGeometry(kLeft, 128, inner, 22);
    // Yes is added first, at index 0, and ImButton_OKClick relies on that order.
    ComboBoxYesOrNo->addItem(langText("PUB_BTN_STR_YES_SHI"));
    ComboBoxYesOrNo->addItem(langText("PUB_BTN_STR_NO_FOU"));
    // A yes/no request is answered with the choice; lengths mean nothing.
    const bool yesNo = kind_ == StkInputRules::YesNo;
    ComboBoxYesOrNo->setVisible(yesNo);
    Edit_InputBox->setVisible(!yesNo);
    for (QLabel* l : {MinLength, MaxLength, MinLengthValue, MaxLengthValue})
        l->setVisible(!yesNo);

    // OK ends 8 pixels left of the middle and Cancel starts 8 pixels right of it: with Width 300,
    // OK spans 78 to 142 and Cancel 158 to 222, both with their top at 200 - 22 - 12 = 166.
    ImButton_OK = makeImButton(this, "ImButton_OK",
                               {Width / 2 - kButtonWidth - 8, Height - kButtonHeight - 12, kButtonWidth, kButtonHeight});
    ImButton_OK->setText(langText("PUB_CAP_STR_YES"));
    ImButton_Cancel = makeImButton(this, "ImButton_Cancel",
                                   {Width / 2 + 8, Height - kButtonHeight - 12, kButtonWidth, kButtonHeight});
    ImButton_Cancel->setText(langText("PUB_CAP_STR_CANCLE"));

    connect(Edit_InputBox, &QLineEdit::textChanged, this, &TgetInput::Edit_InputBoxChange);
    connect(Edit_InputBox, &QLineEdit::returnPressed, this, &TgetInput::ImButton_OKClick);
    connect(ImButton_OK, &TImButton::clicked, this, &TgetInput::ImButton_OKClick);
    connect(ImButton_Cancel, &TImButton::clicked, this, &TgetInput::ImButton_CancelClick);

    // The dialog is centred on the primary screen's free area; without a primary screen its
    // position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    applySkin();
}

void TgetInput::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ImButton_Cancel, "GETINPUT.BTCANCEL");
    applySkinTo(ImButton_OK, "GETINPUT.BTOK");
    applySkinTo(ImPanel_Title, "GETINPUT.TITLEIMAGE");
    applySkinTo(Label_InputBoxCaption, "GETINPUT.LBLINPUTBOXCAPTION");
    applySkinTo(LblTitle, "GETINPUT.LBLTITLE");
    applySkinTo(MaxLength, "GETINPUT.LBLMAXLENGTH");
    applySkinTo(MaxLengthValue, "GETINPUT.LBLMAXLENGTHVALUE");
    applySkinTo(MinLength, "GETINPUT.LBLMINLENGTH");
    applySkinTo(MinLengthValue, "GETINPUT.LBLMINLENGTHVALUE");
}

void TgetInput::ask(Answered answered)
{
    answered_ = std::move(answered);
    present(false);
}

// With a recorder set, it is called on every presentation, including the one after a too-short
// answer. Without one, the dialog is opened only the first time, because after a too-short answer
// it has not been closed.
void TgetInput::present(bool again)
{
    if (recorder())
        recorder()(*this);
    else if (!again)
        open();
}

void TgetInput::Edit_InputBoxChange()
{
    const QString text = Edit_InputBox->text();
    // An empty field is always let through, so the user can clear it. Otherwise the rules judge
    // the whole text with the input kind and maxLength_.
    if (text.isEmpty() || StkInputRules::accepts(kind_, text, maxLength_)) {
        accepted_ = text;
        return;
    }
    // Refused: the last accepted text comes back, the caret at its end.
    const QSignalBlocker quiet(Edit_InputBox);
    // Blocking the edit's signals keeps setText from firing textChanged and re-entering this
    // method.
    Edit_InputBox->setText(accepted_);
    Edit_InputBox->setCursorPosition(static_cast<int>(accepted_.size()));
}

void TgetInput::ImButton_OKClick()
{
    QString text = Edit_InputBox->text();
    // For yes/no the typed text is ignored: index 0 (yes) gives "1", any other index gives "0",
    // and no length check applies.
    if (kind_ == StkInputRules::YesNo) {
        text = ComboBoxYesOrNo->currentIndex() == 0 ? QStringLiteral("1") : QStringLiteral("0");
    } else if (!StkInputRules::longEnough(kind_, text, minLength_)) {
        ShowMessage(this, langText("STK_MSG_STR_LengthTooShort"), MsgIcon::Information);
        // Still up, with what was typed, for a correction.
        present(true);
        return;
    }
    answer({false, text}, QDialog::Accepted);
}

void TgetInput::ImButton_CancelClick()
{
    answer({true, {}}, QDialog::Rejected);
}

void TgetInput::reject()
{
    // A reject that comes after an answer was already given finds no completion left, so nothing
    // is delivered twice.
    ImButton_CancelClick();
}

void TgetInput::answer(const Answer& given, int result)
{
    // Once: a second press before the dialog went changes nothing.
    Answered answered = std::move(answered_);
    answered_ = nullptr;
    // done() runs before the completion, so the dialog is already closed when the toolkit page
    // gets the answer.
    done(result);
    if (answered)
        answered(given);
}
