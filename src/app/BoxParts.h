#pragma once

// The parts the program's own small boxes (message box, progress box)
// share.

#include <QRect>

class QLabel;
class QString;
class QTextEdit;
class QWidget;
class TYbBackImage;

// The title bar: the accent colour until the skin gives it a picture, the
// small logo, and dragging it moves the box.

struct CaptionBar {
    TYbBackImage* image;  // "CaptionImage"
    QLabel* logo;         // "LogoImage"

    static constexpr int Height = 25;
    static CaptionBar make(QWidget* box, int width);
};

// The box's text: a short one in the one-line label, a longer one in the
// scrolling memo; the other is hidden and emptied.
struct BoxText {
    QLabel* label;   // "MessageStrLabel", centred
    QTextEdit* memo; // "MessageMemo", read-only, no frame, no focus

    static BoxText make(QWidget* box, QRect labelPlace, QRect memoPlace);
    void show(const QString& text, bool inLabel) const;
};
