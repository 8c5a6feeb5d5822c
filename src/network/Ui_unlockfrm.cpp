/*
 * Shows a frameless, stay-on-top dialog with its own drawn title bar (draggable, with a logo and a
 * close image) that asks for a network unlock code. The edit takes only the code's characters, up
 * to its length. Each change asks unlockOkEnabled whether OK may be pressed. Pressing OK, or
 * Enter, asks unlockCodeFailure, which either names a warning to show while the dialog stays open,
 * or lets the dialog end as Accepted. Every other way out goes through reject with CancelResult.
 * The IMEI is asked of the card asynchronously and filled in only on success.
 */
#include "network/Ui_unlockfrm.h"

#include "app/Logo.h"
#include "app/Ui_messagebox.h"
#include "business/CardRequest.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "network/UnlockCode.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"
#include "widgets/TitleBarDrag.h"

#include <QLabel>

#include <array>

namespace {
constexpr int kTitleHeight = 25;
constexpr int kLeft = 12;
// Fields span the dialog less both margins: 300 − 2 × 12 = 276.
constexpr int kInnerWidth = TUI_UnlockNetFrm::Width - 2 * kLeft;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;

QLabel* makeLabel(QWidget* parent, const char* name, QRect place, bool wrap = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
} // namespace

TUI_UnlockNetFrm::TUI_UnlockNetFrm(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TUI_UnlockNetFrm"));
    setFixedSize(Width, Height);
    design::fillBackground(*this);

    YbBackImage_Title = new TYbBackImage(this);
    YbBackImage_Title->setObjectName(QStringLiteral("YbBackImage_Title"));
    YbBackImage_Title->setGeometry(0, 0, Width, kTitleHeight);
    YbBackImage_Title->setAutoFillBackground(true);
    QPalette title = YbBackImage_Title->palette();
    title.setColor(QPalette::Window, design::Accent);
    title.setColor(QPalette::WindowText, Qt::white);
    YbBackImage_Title->setPalette(title);
    TitleBarDrag::install(YbBackImage_Title);
    ImImage_Logo = new TImImage(YbBackImage_Title);
    ImImage_Logo->setObjectName(QStringLiteral("ImImage_Logo"));
    ImImage_Logo->setGeometry(5, 4, 17, 17);
    ImImage_Logo->setPicture(loadLogo(LogoKind::Small).toImage());
    ImImage_Logo->setCursor(Qt::ArrowCursor);
    ImImage_Title_Close = new TImImage(YbBackImage_Title);
    ImImage_Title_Close->setObjectName(QStringLiteral("ImImage_Title_Close"));
    ImImage_Title_Close->setGeometry(Width - 19, 4, 16, 16);
    ImImage_Title_Close->setText(QStringLiteral("\u00D7"));

    lbl1 = makeLabel(this, "lbl1", {kLeft, 32, kInnerWidth, 50}, true);
    Label1 = makeLabel(this, "Label1", {kLeft, 86, 60, 18});
    lbl_IMEI = makeLabel(this, "lbl_IMEI", {kLeft + 64, 86, kInnerWidth - 64, 18});
    Label3 = makeLabel(this, "Label3", {kLeft, 108, kInnerWidth, 32}, true);
    Label4 = makeLabel(this, "Label4", {kLeft, 146, 90, 20});
    Edit_Password = new TValidEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setGeometry(kLeft + 92, 146, kInnerWidth - 92, 20);
    Edit_Password->setAllowedCharacters(QString::fromLatin1(unlock::CodeCharacters));
    Edit_Password->setMaxBytes(unlock::CodeLength);
    Edit_Password->setMaxLength(unlock::CodeLength);
    Label5 = makeLabel(this, "Label5", {kLeft, 172, kInnerWidth, 40}, true);
    QPalette warning = Label5->palette();
    // This label holds the warning text, drawn in red.
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x39, 0x2b));
    Label5->setPalette(warning);

    OkButton = new TImButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setText(langText("PUB_CAP_STR_YES"));
    // The buttons sit 8 px either side of the centre, 10 px above the bottom. For 300 × 250, OK is
    // at x = 150 − 64 − 8 = 78 and Cancel at x = 158, both at y = 250 − 22 − 10 = 218.
    OkButton->setGeometry(Width / 2 - kButtonWidth - 8, Height - kButtonHeight - 10, kButtonWidth, kButtonHeight);
    CancelButton = new TImButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    CancelButton->setGeometry(Width / 2 + 8, Height - kButtonHeight - 10, kButtonWidth, kButtonHeight);

    connect(Edit_Password, &QLineEdit::textChanged, this, &TUI_UnlockNetFrm::Edit_PasswordChange);
    // Enter presses OK, whose checks then explain a short code.
    connect(Edit_Password, &QLineEdit::returnPressed, this, &TUI_UnlockNetFrm::OkButtonClick);
    connect(OkButton, &TImButton::clicked, this, &TUI_UnlockNetFrm::OkButtonClick);
    connect(CancelButton, &TImButton::clicked, this, &TUI_UnlockNetFrm::reject);
    connect(ImImage_Title_Close, &TImImage::clicked, this, &TUI_UnlockNetFrm::reject);

    FormCreate();
}

void TUI_UnlockNetFrm::FormCreate()
{
    lbl1->setText(langText(" Main_Lock_lbl1"));
    Label1->setText(langText(" Main_Lock_Label1"));
    Label3->setText(langText(" Main_Lock_Label3"));
    Label4->setText(langText(" Main_Lock_Label4"));
    Label5->setText(langText(" Main_Lock_Label5"));
    // The IMEI shows when the card answered; a card that does not answer
    // leaves it empty. The code can be typed meanwhile.
    askCard(this, [] {
        // The buffer starts zeroed, and qstrnlen stops at its end, so an answer without a
        // terminator is read to at most MecImeiSize bytes.
        std::array<char, MecImeiSize> imei{};
        const MecCode code = MEC_QueryImei(imei.data());
        return std::tuple{code, QString::fromUtf8(imei.data(), static_cast<int>(qstrnlen(imei.data(), imei.size())))};
    }, CardDone<QString>([this](MecCode code, const QString& imei) {
        // Any nonzero code leaves the IMEI label empty.
        if (code == 0)
            lbl_IMEI->setText(imei);
    }));
    // The edit starts empty and textChanged fires only on a change, so OK must be rested here.
    OkButton->setEnabled(false);
    Edit_Password->setFocus();
}

QString TUI_UnlockNetFrm::unlockCode() const
{
    return Edit_Password->text();
}

void TUI_UnlockNetFrm::Edit_PasswordChange()
{
    OkButton->setEnabled(unlockOkEnabled(Edit_Password->text()));
}

void TUI_UnlockNetFrm::OkButtonClick()
{
    // A non-null result is the message key explaining why the code is not acceptable; the dialog
    // stays open for another try.
    if (const char* key = unlockCodeFailure(Edit_Password->text())) {
        ShowMessage(this, langText(key), MsgIcon::Warning);
        return;
    }
    // QDialog::Accepted is 1, the result the main window takes as a code to read.
    done(QDialog::Accepted);
}

void TUI_UnlockNetFrm::reject()
{
    // CancelResult (2) is distinct from QDialog::Rejected (0), so the caller tells a cancel apart
    // by that value alone.
    done(CancelResult);
}
