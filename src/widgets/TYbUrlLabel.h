#pragma once

#include <QColor>
#include <QLabel>

// Link label: shown in its link colour, in the hover colour while the mouse
// is over it; a click opens its address with the desktop's viewer.
class TYbUrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit TYbUrlLabel(QWidget* parent = nullptr);

    void setUrl(const QString& url) { url_ = url; }
    QString url() const { return url_; }
    void setLinkColor(const QColor& color);
    void setHotColor(const QColor& color);
    QColor linkColor() const { return linkColor_; }
    QColor hotColor() const { return hotColor_; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showColor(const QColor& color);

    QString url_;
    QColor linkColor_;
    QColor hotColor_;
};
