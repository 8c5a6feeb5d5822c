#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

// Image button. Its picture is a strip of four frames of equal width side by
// side: normal, hover, pressed, disabled. The caption is drawn on top in the
// font colour, or the hover font colour while the mouse is over it. Without
// a picture it draws a plain flat button of its own.
class TImButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TImButton(QWidget* parent = nullptr);

    void setPicture(const QImage& strip);
    const QImage& picture() const { return picture_; }
    void setFontColor(const QColor& color);
    void setHotFontColor(const QColor& color);
    QColor fontColor() const { return fontColor_; }
    QColor hotFontColor() const { return hotFontColor_; }

    // Which frame of the strip the button shows now: 0 to 3.
    int currentFrame() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
    QColor fontColor_;
    QColor hotFontColor_;
    bool hovered_ = false;
};

// A button of a page, named and placed.
TImButton* makeImButton(QWidget* parent, const char* name, QRect place);

// A language's longer caption widens its button rather than being cut:
// at least the caption and padding on each side.
void fitButtonToText(TImButton* button, int padding);
