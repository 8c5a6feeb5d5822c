#include "widgets/PictureWidgets.h"

#include <QPainter>

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {}

void PictureWidget::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void PictureWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a picture the widget's own background (if any) shows.
    if (!picture_.isNull())
        p.drawImage(rect(), picture_);
}
