#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

// Widgets that show one picture stretched over themselves, or their
// background colour when they have none. They differ only in their class
// names, by which the skin tells them apart.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Background image of a window or a part of it.
class TYbBackImage : public PictureWidget {
    Q_OBJECT
public:
    using PictureWidget::PictureWidget;
};

// Plain picture.
class TImage : public PictureWidget {
    Q_OBJECT
public:
    using PictureWidget::PictureWidget;
};

// Panels: containers that paint a picture behind their children.
class TImPanel : public PictureWidget {
    Q_OBJECT
public:
    using PictureWidget::PictureWidget;
};

class TVictorPanel : public PictureWidget {
    Q_OBJECT
public:
    using PictureWidget::PictureWidget;
};
