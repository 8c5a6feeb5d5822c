/*
 * Draws a skinnable push button: a four-frame picture strip sliced by the current state, or a
 * rounded flat face in the design colours when no usable strip is set. Hover is tracked in the
 * enter and leave events, while pressed and disabled come from the button's own state, and every
 * setter repaints. The two free helpers create a named, placed button and widen a button to fit
 * its caption.
 */
#include "widgets/TImButton.h"

#include "widgets/DesignColors.h"

#include <QPainter>

#include <algorithm>

TImButton::TImButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TImButton::setPicture(const QImage& strip)
{
    picture_ = strip;
    update();
}

void TImButton::setFontColor(const QColor& color)
{
    fontColor_ = color;
    update();
}

void TImButton::setHotFontColor(const QColor& color)
{
    hotFontColor_ = color;
    update();
}

// Disabled wins over pressed, and pressed over hover, so a disabled button under the mouse still
// shows frame 3.
int TImButton::currentFrame() const
{
    if (!isEnabled())
        return 3;
    if (isDown())
        return 2;
    return hovered_ ? 1 : 0;
}

QSize TImButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // At least 64 by 24; a caption 50 pixels wide gives a width of 74.
    return {std::max(64, text.width() + 24), std::max(24, text.height() + 10)};
}

void TImButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TImButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TImButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int frame = currentFrame();
    // A strip 320 pixels wide gives 80-pixel frames, so the hover frame is cut from x 80. A strip
    // under 4 pixels wide, or no strip, gives 0 and the flat face.
    const int frameWidth = picture_.width() / 4;
    QColor textColor;
    if (frameWidth > 0) {
        p.drawImage(rect(), picture_, QRect(frame * frameWidth, 0, frameWidth, picture_.height()));
        textColor = frame == 1 && hotFontColor_.isValid() ? hotFontColor_ : fontColor_;
        if (!textColor.isValid())
            textColor = design::Text;
    } else {
        const QColor faces[] = {design::Accent, design::AccentHover, design::AccentPressed,
                                design::Disabled};
        p.setPen(Qt::NoPen);
        p.setBrush(faces[frame]);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // On the flat face a disabled caption is always grey, and white is the default when no
        // font colour is set.
        textColor = !isEnabled()                           ? design::DisabledText
                    : frame == 1 && hotFontColor_.isValid() ? hotFontColor_
                    : fontColor_.isValid()                 ? fontColor_
                                                           : QColor(Qt::white);
    }
    // With a picture the disabled frame carries the look (some skins use it
    // to mark the current page), so the caption keeps the skin's colour.
    p.setPen(textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}

TImButton* makeImButton(QWidget* parent, const char* name, QRect place)
{
    auto* button = new TImButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

void fitButtonToText(TImButton* button, int padding)
{
    // Only widens: a caption of 60 with padding 8 gives 76, so a 90-wide button stays 90.
    const int fitting = button->fontMetrics().horizontalAdvance(button->text()) + 2 * padding;
    button->resize(std::max(button->width(), fitting), button->height());
}
