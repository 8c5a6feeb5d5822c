// The call window's volume bars and mute box. A bar's new level goes to the
// card when the bar is let go, not at every step while it moves.

#include "calls/Ui_call_managerform.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QSlider>

bool TCall_managerform::volumeBarEvent(QSlider* bar, QEvent* event)
{
    const bool earphone = bar == EarphoneTrackBar;
    int& pressed = earphone ? earphonePressed_ : microphonePressed_;
    switch (event->type()) {
    case QEvent::Wheel: return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        [[fallthrough]];
    case QEvent::KeyPress:
        pressed = bar->value();
        if (earphone)
            volumes_.rememberEarphone(pressed);
        else
            volumes_.rememberMicrophone(pressed);
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        [[fallthrough]];
    case QEvent::KeyRelease:
        if (bar->value() != pressed) {
            pressed = bar->value();
            if (earphone)
                volumes_.earphoneMoved(bar->value());
            else
                volumes_.microphoneMoved(bar->value());
            showVolumes();
        }
        return false;
    default: return false;
    }
}

void TCall_managerform::showVolumes()
{
    EarphoneTrackBar->setValue(volumes_.earphoneBar());
    MicrophoneTrackBar->setValue(volumes_.microphoneBar());
}

void TCall_managerform::setMuteBox(std::optional<bool> muted)
{
    if (muted)
        MuteCheckBox->setChecked(*muted);
}

void TCall_managerform::MuteCheckBoxClick()
{
    // A box that says muted while the microphone is live would mislead:
    // when the card refuses, the box goes back.
    const bool mute = MuteCheckBox->isChecked();
    library_.setMicMute(mute, [this, mute](MecCode code) {
        if (code != 0) {
            MuteCheckBox->setChecked(!mute);
            warn("PUB_MSG_STR_Fail", 2);
        }
    });
}
