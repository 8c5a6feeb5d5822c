/*
 * Holds skin pictures, converted once to pixmaps on add, and hands them out by index, with a null
 * pixmap outside the range.
 */
#include "widgets/TImageList.h"

TImageList::TImageList(QObject* parent) : QObject(parent) {}

void TImageList::clear()
{
    pictures_.clear();
}

void TImageList::add(const QImage& picture)
{
    pictures_.push_back(QPixmap::fromImage(picture));
}

QPixmap TImageList::picture(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return pictures_[static_cast<std::size_t>(index)];
}
