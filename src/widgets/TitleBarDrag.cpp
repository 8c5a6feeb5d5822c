/*
 * Event filter that moves the handle's top-level window with the mouse. A left press records the
 * cursor's offset from the window's position, each move then places the window so that the offset
 * is kept, and a release ends the drag.
 */
#include "widgets/TitleBarDrag.h"

#include <QMouseEvent>
#include <QWidget>

TitleBarDrag::TitleBarDrag(QWidget* handle) : QObject(handle) {}

void TitleBarDrag::install(QWidget* handle)
{
    // The filter is parented to the handle, so it is deleted with it.
    handle->installEventFilter(new TitleBarDrag(handle));
}

bool TitleBarDrag::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = static_cast<QWidget*>(watched)->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || window->isMaximized())
            break;
        dragging_ = true;
        // Press at global (500,300) with the window at (400,250): offset (100,50), so a move to
        // (520,310) puts the window at (420,260).
        offset_ = mouse->globalPosition().toPoint() - window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - offset_);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
