#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The colours of the program's own look, used wherever a skin gives none.
namespace design {
inline const QColor Accent{0x1f, 0x6f, 0xd1};
inline const QColor AccentHover{0x3a, 0x86, 0xe3};
inline const QColor AccentPressed{0x17, 0x55, 0xa3};
inline const QColor Disabled{0xc9, 0xcf, 0xd6};
inline const QColor DisabledText{0x8a, 0x93, 0x9e};
inline const QColor Text{0x1b, 0x24, 0x30};
inline const QColor Background{0xf4, 0xf6, 0xf9};

// A page or window painted in the program's background colour.
inline void fillBackground(QWidget& widget)
{
    widget.setAutoFillBackground(true);
    QPalette back = widget.palette();
    back.setColor(QPalette::Window, Background);
    widget.setPalette(back);
}
} // namespace design
