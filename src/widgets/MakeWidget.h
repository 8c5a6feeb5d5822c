#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// A child control of a page with its layout name and its place.
template <class W>
W* makeWidget(QWidget* parent, const char* name, QRect place)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}
