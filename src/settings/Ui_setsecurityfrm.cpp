/*
 * The security page is both the view and the SecurityPrompts side of SecuritySettings. The
 * constructor gives the logic this page as its prompts, plus either the given device or a
 * MecSecurityDevice of its own. The logic drives the PIN, backup and restore flows and calls back
 * into askCode, confirm, chooseFile and showMessage. Those open non-modal dialogs and answer
 * through a callback when the dialog finishes, unless a replacement function is set, which answers
 * at once. The counter readEpoch_ ties each asynchronous PIN-state read to the show and card state
 * that started it, so a stale answer is dropped.
 */
#include "settings/Ui_setsecurityfrm.h"

#include "app/Ui_messagebox.h"
#include "app/Ui_passworddlg.h"
#include "business/CardState.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/MakeWidget.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QDir>
#include <QLabel>

#include <algorithm>

namespace {
constexpr int kLeft = 40;
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 10;

} // namespace

TSet_securityform::TSet_securityform(AllConfigFile& settings, const QString& databaseFile, QWidget* parent,
                                     SecurityDevice* device)
    : QWidget(parent)
{
    // A null device means the page makes and owns a MecSecurityDevice.
    if (!device) {
        ownDevice_ = std::make_unique<MecSecurityDevice>();
        device = ownDevice_.get();
    }
    SecurityPrompts& prompts = *this;
    logic_ = std::make_unique<SecuritySettings>(settings, *device, prompts, databaseFile);
    setObjectName(QStringLiteral("TSet_securityform"));
    setWindowTitle(langText("SET_BTN_STR_SECURITYSETING"));
    setGeometry(Left, Top, Width, Height);
    buildControls();
    applySkin();
    // The PIN controls start disabled until CardStateChanged reports Ready.
    setPinControlsEnabled(false);
}

TSet_securityform::~TSet_securityform()
{
    // A code or file dialog still open goes unanswered: the flow it would
    // go on with goes with the page.
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        dialog->disconnect(this);
        delete dialog;
    }
}

void TSet_securityform::buildControls()
{
    BkImage = makeWidget<TYbBackImage>(this, "BkImage", {0, 0, Width, Height});
    TitleImage = makeWidget<TYbBackImage>(this, "TitleImage", {0, 0, Width, 32});

    CheckBox_EnablePIN = makeWidget<QCheckBox>(this, "CheckBox_EnablePIN", {kLeft, 60, 300, kRowHeight});
    CheckBox_EnablePIN->setText(langText("SET_CKB_STR_USEPIN"));
    ImButton_ModPIN = makeWidget<TImButton>(this, "ImButton_ModPIN", {kLeft, 96, kButtonWidth, kButtonHeight});
    ImButton_ModPIN->setText(langText("SET_BTN_STR_REVISEPIN"));
    // Only carries the stored no-standby value.
    CheckBox_DisPwoer = makeWidget<QCheckBox>(this, "CheckBox_DisPwoer", {kLeft, 132, 400, kRowHeight});
    CheckBox_DisPwoer->setText(langText("SET_CKB_STR_FORBIDWINDOWSSUSPEND"));
    CheckBox_DisPwoer->hide();

    // Two lines where a language needs them.
    Label_BK_and_Restor = makeWidget<QLabel>(this, "Label_BK_and_Restor", {kLeft, 144, Width - 2 * kLeft, 2 * kRowHeight});
    Label_BK_and_Restor->setWordWrap(true);
    Label_BK_and_Restor->setText(langText("SET_CKB_STR_BACKUPRECORD"));
    ImButton_BK = makeWidget<TImButton>(this, "ImButton_BK", {kLeft, 184, kButtonWidth, kButtonHeight});
    ImButton_BK->setText(langText("SET_BTN_STR_BACKUP"));
    ImButton_Restore = makeWidget<TImButton>(this, "ImButton_Restore", {kLeft + kButtonWidth + 20, 184, kButtonWidth,
                                                                  kButtonHeight});
    ImButton_Restore->setText(langText("SET_BTN_STR_RESTORE"));

    ApplyButton = makeWidget<TImButton>(this, "ApplyButton", {220, 270, 80, kButtonHeight});
    ApplyButton->setText(langText("PUB_BTN_STR_APPLY"));
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {320, 270, 80, kButtonHeight});
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    // Widths depend on the translated text, so Restore and Cancel are moved after fitting to stay
    // 20 px right of their neighbours.
    for (TImButton* button : {ImButton_ModPIN, ImButton_BK, ImButton_Restore, ApplyButton, CancelButton})
        fitButtonToText(button, kButtonPadding);
    ImButton_Restore->move(ImButton_BK->geometry().right() + 20, ImButton_BK->y());
    CancelButton->move(ApplyButton->geometry().right() + 20, ApplyButton->y());

    // Only the user's clicks count as a change.
    const auto changed = [this] { ApplyButton->setEnabled(true); };
    connect(CheckBox_EnablePIN, &QCheckBox::clicked, this, changed);
    connect(CheckBox_DisPwoer, &QCheckBox::clicked, this, changed);
    connect(ApplyButton, &TImButton::clicked, this, &TSet_securityform::ApplyButtonClick);
    connect(CancelButton, &TImButton::clicked, this, &TSet_securityform::CancelButtonClick);
    connect(ImButton_ModPIN, &TImButton::clicked, this, &TSet_securityform::ImButton_ModPINClick);
    connect(ImButton_BK, &TImButton::clicked, this, &TSet_securityform::ImButton_BKClick);
    connect(ImButton_Restore, &TImButton::clicked, this, &TSet_securityform::ImButton_RestoreClick);
}

void TSet_securityform::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ApplyButton, "SETSECURITY.BTAPPLY");
    applySkinTo(CancelButton, "SETSECURITY.BTCANCEL");
    applySkinTo(BkImage, "SETSECURITY.BKIMAGE");
    applySkinTo(TitleImage, "SETSECURITY.TITLEIMAGE");
    applySkinTo(ImButton_BK, "SETSECURITY.BTBACKUP");
    applySkinTo(ImButton_ModPIN, "SETSECURITY.BTMODPIN");
    applySkinTo(ImButton_Restore, "SETSECURITY.BTRESTORE");
    applySkinTo(CheckBox_DisPwoer, "SETSECURITY.CHECKBOX_DISPOWER");
    applySkinTo(CheckBox_EnablePIN, "SETSECURITY.CHECKBOX_ENABLEPIN");
    applySkinTo(Label_BK_and_Restor, "SETSECURITY.LABEL_BK_AND_RESTOR");
}

// Bumping readEpoch_ makes any read in flight, started under the previous state, be dropped.
void TSet_securityform::CardStateChanged(int state)
{
    cardState_ = state;
    ++readEpoch_;
    setPinControlsEnabled(state == Ready);
}

void TSet_securityform::setPinControlsEnabled(bool enabled)
{
    CheckBox_EnablePIN->setEnabled(enabled);
    ImButton_ModPIN->setEnabled(enabled);
}

void TSet_securityform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

// The stored values show at once with Apply off. Only in Ready does a card read start, which may
// correct the box later. For example, shown at epoch 5: a click enables Apply, and the answer at
// epoch 5 is then ignored.
void TSet_securityform::FormShow()
{
    const std::uint64_t epoch = ++readEpoch_;
    if (cardState_ == Ready)
        // The card's answer shows unless the page was shown again, the card
        // state changed or the user has clicked since.
        logic_->readPinEnabled([this, epoch] {
            if (epoch == readEpoch_ && !ApplyButton->isEnabled() && !logic_->busy())
                CheckBox_EnablePIN->setChecked(logic_->storedPinEnabled());
        });
    if (setCaption_)
        setCaption_(langText("SET_BTN_STR_SECURITYSETING"));
    CheckBox_EnablePIN->setChecked(logic_->storedPinEnabled());
    CheckBox_DisPwoer->setChecked(logic_->storedNoStandby());
    ApplyButton->setEnabled(false);
}

void TSet_securityform::ApplyButtonClick()
{
    const bool started = logic_->apply(CheckBox_EnablePIN->isChecked(), CheckBox_DisPwoer->isChecked(),
                                       [this](bool shown) { CheckBox_EnablePIN->setChecked(shown); });
    // When apply starts no flow, Apply stays enabled so the user can try again.
    if (started)
        ApplyButton->setEnabled(false);
}

void TSet_securityform::CancelButtonClick()
{
    // Hidden before the callback runs, so the callback sees the page already out of view.
    hide();
    if (cancel_)
        cancel_();
}

void TSet_securityform::ImButton_ModPINClick()
{
    logic_->changePin();
}

void TSet_securityform::ImButton_BKClick()
{
    logic_->backup();
}

void TSet_securityform::ImButton_RestoreClick()
{
    logic_->restore();
}

void TSet_securityform::askCode(const QString& title, const QString& caption, Answer answer)
{
    if (askCode_) {
        answer(askCode_(title, caption));
        return;
    }
    // The PUK mode is chosen by comparing the caption with the translated PUK prompt.
    const bool puk = caption == langText("SET_MSG_STR_INPUTPUK");
    auto* dialog = new TPasswordDlg(puk ? PasswordMode::SecurityPuk : PasswordMode::SecurityPin, nullptr, this);
    dialog->setWindowTitle(title);
    dialog->Label_Password1Caption->setText(caption);
    // A page that goes takes its open dialog along, unanswered; a dialog
    // answers once.
    connect(
        dialog, &QDialog::finished, this,
        [dialog, answer = std::move(answer)](int result) {
            // A cancelled dialog answers with an empty code. The single-shot connection with
            // deleteLater makes each dialog answer at most once; with the page as context, the
            // handler no longer runs once the page is gone.
            const QString code = result == QDialog::Accepted ? dialog->firstCode() : QString();
            dialog->deleteLater();
            answer(code);
        },
        Qt::SingleShotConnection);
    dialog->open();
}

void TSet_securityform::showMessage(const char* key, int icon)
{
    ShowMessage(this, langText(key), icon);
}

void TSet_securityform::confirm(const char* key, int icon, std::function<void(bool)> answered)
{
    // The page owns the flows: a question that outlives it is not answered.
    Ask(this, langText(key), icon, std::move(answered));
}

void TSet_securityform::chooseFile(FileDialog dialog, Answer answer)
{
    if (chooseFile_) {
        answer(chooseFile_(dialog));
        return;
    }
    // A backup is the user's own file: it starts in the documents folder,
    // not in the hidden folder the program works in.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is not an existing folder.
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    auto* files = new QFileDialog(this, QString(), start, QStringLiteral("*.dat"));
    if (dialog == FileDialog::Save) {
        files->setAcceptMode(QFileDialog::AcceptSave);
        files->setFileMode(QFileDialog::AnyFile);
        // The flow asks before it overwrites, in the program's own words.
        files->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        files->setAcceptMode(QFileDialog::AcceptOpen);
        files->setFileMode(QFileDialog::ExistingFile);
    }
    connect(
        files, &QDialog::finished, this,
        [files, answer = std::move(answer)](int result) {
            // A cancelled dialog, or one with no selection, answers with an empty path, because
            // value(0) on an empty list gives an empty string.
            const QString chosen = result == QDialog::Accepted ? files->selectedFiles().value(0) : QString();
            files->deleteLater();
            answer(chosen);
        },
        Qt::SingleShotConnection);
    files->open();
}

// Only forwarded when a callback was set; otherwise nothing happens.
void TSet_securityform::pinCancelled()
{
    if (pinCancelled_)
        pinCancelled_();
}

void TSet_securityform::dataRestored()
{
    if (restored_)
        restored_();
}
