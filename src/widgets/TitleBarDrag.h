#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets a borderless window be moved by dragging one of its controls (its
// title bar or caption label); a maximised window stays where it is.
class TitleBarDrag : public QObject {
    Q_OBJECT
public:
    // Watches `handle`; the object is owned by it.
    static void install(QWidget* handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TitleBarDrag(QWidget* handle);
    QPoint offset_;
    bool dragging_ = false;
};
