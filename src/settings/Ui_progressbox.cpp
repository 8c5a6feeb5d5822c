/*
 * Builds the progress box and the ProgressRun that owns it for the length of a run. The form lays
 * out the caption, background, message text and a cancel button. The button and the caption's
 * close image both call cancel, which emits cancelled at most once. ProgressRun shows the box
 * application-modal and switches the busy callback on at its start and off at its end. It polls
 * for a cancel through nextStep, which also reports each step to an observer shared by the whole
 * process.
 */
#include "settings/Ui_progressbox.h"

#include "app/BoxParts.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"

#include <QLabel>
#include <QTextEdit>

namespace {
constexpr int kButtonWidth = 43;
constexpr int kButtonHeight = 19;

// A function-local static, so one observer is shared by every run and replaced by setStepObserver.
ProgressRun::StepObserver& stepObserver()
{
    static ProgressRun::StepObserver observer;
    return observer;
}
} // namespace

TProgressBoxForm::TProgressBoxForm(QWidget* owner, MsgButtonMode style)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      style_(style == MsgButtonMode::MSG_BUTTON_SINGLE ? style : MsgButtonMode::MSG_BUTTON_NO)
{
    setObjectName(QStringLiteral("TProgressBoxForm"));
    setFixedSize(Width, Height);
    design::fillBackground(*this);

    ProgressBoxBKImage = new TYbBackImage(this);
    ProgressBoxBKImage->setObjectName(QStringLiteral("ProgressBoxBKImage"));
    ProgressBoxBKImage->setGeometry(0, 0, Width, Height);

    const CaptionBar caption = CaptionBar::make(this, Width);
    CaptionImage = caption.image;
    LogoImage = caption.logo;

    BgImage = new TYbBackImage(this);
    BgImage->setObjectName(QStringLiteral("BgImage"));
    BgImage->setGeometry(4, 25, 234, 121);

    const bool cancellable = style_ == MsgButtonMode::MSG_BUTTON_SINGLE;
    // The label's top depends on whether the cancel button is present.
    const BoxText text = BoxText::make(this, {8, cancellable ? LabelTop : LabelTopNoButton, 225, 49}, {10, 64, 217, 49});
    MessageStrLabel = text.label;
    MessageMemo = text.memo;

    CancleImButton = new TImButton(this);
    CancleImButton->setObjectName(QStringLiteral("CancleImButton"));
    // Centred horizontally at (Width - 43) / 2, just above the box's lower edge.
    CancleImButton->setGeometry((Width - kButtonWidth) / 2, 121, kButtonWidth, kButtonHeight);
    CancleImButton->setText(langText("PUB_CAP_STR_CANCLE"));
    connect(CancleImButton, &TImButton::clicked, this, &TProgressBoxForm::cancel);

    ImImage_Close = new TImImage(CaptionImage);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    ImImage_Close->setGeometry(219, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));
    connect(ImImage_Close, &TImImage::clicked, this, &TProgressBoxForm::cancel);

    CancleImButton->setVisible(cancellable);
    ImImage_Close->setVisible(cancellable);
    applySkin();
    // Centred on the window it works for.
    if (owner) {
        const QWidget* top = owner->window();
        move(top->mapToGlobal(QPoint((top->width() - Width) / 2, (top->height() - Height) / 2)));
    }
}

void TProgressBoxForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BgImage, "PROGRESSBOX.BGIMAGE");
    applySkinTo(CancleImButton, "PROGRESSBOX.BTCANCEL");
    applySkinTo(CaptionImage, "PROGRESSBOX.CAPTIONIMAGE");
    applySkinTo(ProgressBoxBKImage, "PROGRESSBOX.BKIMAGE");
    applySkinTo(MessageStrLabel, "PROGRESSBOX.MESSAGESTRLABEL");
}

// Repeated clicks, from either the button or the close image, emit cancelled only once.
void TProgressBoxForm::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelled();
}

void TProgressBoxForm::setText(const QString& text)
{
    text_ = text;
    // The second argument is true when the UTF-8 byte count fits LabelLimitBytes. Bytes are
    // counted, not characters: ten characters of three bytes each count as 30.
    BoxText{MessageStrLabel, MessageMemo}.show(text, text.toUtf8().size() <= LabelLimitBytes);
}

ProgressRun::ProgressRun(QWidget* owner, MsgButtonMode style, const QString& text, BusySwitch busy)
    : box_(new TProgressBoxForm(owner, style)), busy_(std::move(busy))
{
    box_->setText(text);
    // The rest of the program takes no input while the run goes on; the
    // windows are not disabled, so that the box, and a message box the run
    // opens, stay usable.
    box_->setWindowModality(Qt::ApplicationModal);
    box_->show();
    if (busy_)
        busy_(true);
}

ProgressRun::~ProgressRun()
{
    if (busy_)
        busy_(false);
    // The run may end from the box's own cancel signal: the box goes once
    // that has returned.
    box_->hide();
    box_->deleteLater();
}

// The observer sees the current step_ before the increment. The result turns false once the box is
// cancelled, telling the caller to stop.
bool ProgressRun::nextStep()
{
    if (stepObserver())
        stepObserver()(*box_, step_);
    ++step_;
    return !box_->isCancelled();
}

void ProgressRun::onCancel(std::function<void()> react)
{
    // box_ is the connection's context, so the reaction is disconnected when the box is deleted.
    QObject::connect(box_, &TProgressBoxForm::cancelled, box_, std::move(react));
}

void ProgressRun::setText(const QString& text)
{
    box_->setText(text);
}

void ProgressRun::setStepObserver(StepObserver observer)
{
    stepObserver() = std::move(observer);
}
