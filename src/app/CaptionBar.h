#pragma once

// The title bar of the program's own small boxes (message box, progress
// box): the accent colour until the skin gives it a picture, the small
// logo, and dragging it moves the box.

class QLabel;
class QWidget;
class TYbBackImage;

struct CaptionBar {
    TYbBackImage* image;  // "CaptionImage"
    QLabel* logo;         // "LogoImage"

    static constexpr int Height = 25;
    static CaptionBar make(QWidget* box, int width);
};
