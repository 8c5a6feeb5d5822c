/*
 * Paints a clickable picture that swaps to its pushed or hot variant while pressed or hovered, and
 * falls back to centred text when no picture applies. The mouse events keep the hovered and
 * pressed flags, which pick the picture, and a release emits clicked.
 */
#include "widgets/TImImage.h"

#include <QMouseEvent>
#include <QPainter>

TImImage::TImImage(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TImImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TImImage::setPushedPicture(const QImage& picture)
{
    pushed_ = picture;
    update();
}

void TImImage::setHotPicture(const QImage& picture)
{
    hot_ = picture;
    update();
}

void TImImage::setText(const QString& text)
{
    text_ = text;
    update();
}

const QImage& TImImage::currentPicture() const
{
    // A pressed or hot state without its own picture shows the normal one.
    if (pressed_ && !pushed_.isNull())
        return pushed_;
    if (hovered_ && !hot_.isNull())
        return hot_;
    return picture_;
}

void TImImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& picture = currentPicture();
    if (!picture.isNull()) {
        p.drawImage(rect(), picture);
        return;
    }
    p.setPen(palette().color(QPalette::WindowText));
    QFont glyph = font();
    glyph.setBold(hovered_);
    p.setFont(glyph);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void TImImage::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void TImImage::leaveEvent(QEvent* event)
{
    hovered_ = false;
    // Clearing pressed here means a release that follows leaving emits no click.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

void TImImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void TImImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left-button press on this control and the release inside it; other buttons
    // are ignored.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    if (click)
        emit clicked();
}
