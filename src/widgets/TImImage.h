#pragma once

#include <QImage>
#include <QWidget>

// Image control: a clickable picture with a pressed and a hover picture
// (title-bar close and minimise images, status indicators). Without a
// picture it draws its text as a glyph.
class TImImage : public QWidget {
    Q_OBJECT
public:
    explicit TImImage(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void setPushedPicture(const QImage& picture);
    void setHotPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    const QImage& pushedPicture() const { return pushed_; }
    const QImage& hotPicture() const { return hot_; }
    void setText(const QString& text);
    QString text() const { return text_; }

    // Acts as a press and release of the mouse on it.
    void click() { emit clicked(); }

    // The picture shown now: pressed, hover or normal, whichever exists.
    const QImage& currentPicture() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage pushed_;
    QImage hot_;
    QString text_;
    bool hovered_ = false;
    bool pressed_ = false;
};
