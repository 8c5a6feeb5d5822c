/*
 * Colours the label through its palette's WindowText role, switching to the hover colour on enter
 * and back to the link colour on leave. A left-button release inside the label emits clicked() and
 * then opens the stored address, if there is one, with the desktop's handler.
 */
#include "widgets/TYbUrlLabel.h"

#include "widgets/DesignColors.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

TYbUrlLabel::TYbUrlLabel(QWidget* parent)
    : QLabel(parent), linkColor_(design::Accent), hotColor_(design::AccentHover)
{
    setCursor(Qt::PointingHandCursor);
    showColor(linkColor_);
}

void TYbUrlLabel::setLinkColor(const QColor& color)
{
    linkColor_ = color;
    showColor(color);
}

void TYbUrlLabel::setHotColor(const QColor& color)
{
    // Only stored here; the hover colour shows from the next enter event.
    hotColor_ = color;
}

void TYbUrlLabel::showColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TYbUrlLabel::enterEvent(QEnterEvent* event)
{
    showColor(hotColor_);
    QLabel::enterEvent(event);
}

void TYbUrlLabel::leaveEvent(QEvent* event)
{
    showColor(linkColor_);
    QLabel::leaveEvent(event);
}

void TYbUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label (pressed, then dragged off) is not a click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    emit clicked();
    if (!url_.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(url_));
}
