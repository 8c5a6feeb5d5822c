/*
 * Builds the floating progress window and ties one copy or delete run to it. PbCopyProgress
 * creates a fresh TFrmCopyTips on construction, shows it application-modal, records it as the
 * current window and switches the busy mark on. Destruction fills the bar, hides the window,
 * clears the current window, switches the mark off and deletes the window. setProgress clamps the
 * bar and hands the window to the step observer, one function shared by every run. Cancel is
 * latched once in the window and read back through cancelled().
 */
#include "phonebook/Ui_pbcopytips.h"

#include "app/BoxParts.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "config/ResStringManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QProgressBar>

namespace {
// Function-local statics, so the observer and the current window exist before any run and are
// shared by every PbCopyProgress.
PbCopyProgress::StepObserver& stepObserver()
{
    static PbCopyProgress::StepObserver observer;
    return observer;
}

TFrmCopyTips*& currentWindow()
{
    static TFrmCopyTips* window = nullptr;
    return window;
}
} // namespace

TFrmCopyTips::TFrmCopyTips(QWidget* owner)
    // No parent: the window floats over the main window, centred on it.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFrmCopyTips"));
    setFixedSize(Width, Height);
    design::fillBackground(*this);

    CopyProgBKImage = new TYbBackImage(this);
    CopyProgBKImage->setObjectName(QStringLiteral("CopyProgBKImage"));
    CopyProgBKImage->setGeometry(0, 0, Width, Height);

    const CaptionBar caption = CaptionBar::make(this, Width);
    CaptionImage = caption.image;
    LogoImage = caption.logo;

    LbTips = new QLabel(this);
    LbTips->setObjectName(QStringLiteral("LbTips"));
    LbTips->setGeometry(14, CaptionBar::Height + 12, Width - 28, 22);

    PBCopy = new QProgressBar(this);
    PBCopy->setObjectName(QStringLiteral("PBCopy"));
    PBCopy->setGeometry(14, CaptionBar::Height + 44, Width - 28, 18);
    PBCopy->setRange(0, 100);
    PBCopy->setValue(0);

    BtCancel = makeImButton(this, "BtCancel", {(Width - 70) / 2, CaptionBar::Height + 76, 70, 24});
    BtCancel->setText(langText("STR_PB_STRING_NAME_CANCEL"));
    connect(BtCancel, &TImButton::clicked, this, &TFrmCopyTips::cancel);

    aniFile = new QLabel(this);
    aniFile->setObjectName(QStringLiteral("aniFile"));
    aniFile->hide();

    applySkin();
    // With no parent to place it, the window is centred on the owner's top-level window in screen
    // coordinates; an 800-wide owner puts it at x 250.
    if (owner) {
        const QWidget* top = owner->window();
        move(top->mapToGlobal(QPoint((top->width() - Width) / 2, (top->height() - Height) / 2)));
    }
}

void TFrmCopyTips::cancel()
{
    // Only the first press counts: the button is disabled and cancelled() is emitted once per
    // window.
    if (cancelled_)
        return;
    cancelled_ = true;
    BtCancel->setEnabled(false);
    emit cancelled();
}

void TFrmCopyTips::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(CaptionImage, "PBCOPYPROGRESS.CAPTIONIMAGE");
    applySkinTo(CopyProgBKImage, "PBCOPYPROGRESS.COPYPROGBKIMAGE");
    applySkinTo(LbTips, "PBCOPYPROGRESS.LBTIPS");
}

PbCopyProgress::PbCopyProgress(QWidget* owner, const QString& tip, BusySwitch busy)
    : window_(new TFrmCopyTips(owner)), busy_(std::move(busy))
{
    window_->LbTips->setText(tip);
    // Application-modal rather than disabled windows: the user stays out of
    // the others, while a message box the run opens is still answered.
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    currentWindow() = window_;
    if (busy_)
        busy_(true);
}

PbCopyProgress::~PbCopyProgress()
{
    window_->PBCopy->setValue(100);
    window_->hide();
    currentWindow() = nullptr;
    if (busy_)
        busy_(false);
    delete window_;
}

void PbCopyProgress::setProgress(int percent)
{
    // The bar is clamped to 0..100 while the observer gets the percent as given, so 120 shows 100
    // on the bar but reaches the observer as 120.
    window_->PBCopy->setValue(qBound(0, percent, 100));
    if (stepObserver())
        stepObserver()(*window_, percent);
}

bool PbCopyProgress::cancelled() const
{
    return window_->isCancelled();
}

void PbCopyProgress::setStepObserver(StepObserver observer)
{
    stepObserver() = std::move(observer);
}

TFrmCopyTips* PbCopyProgress::current()
{
    return currentWindow();
}
