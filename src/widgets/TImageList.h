#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>

#include <vector>

// A list of pictures of one size (status pictures, tray animations), filled
// from the skin and drawn by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* parent = nullptr);

    void clear();
    void add(const QImage& picture);
    int count() const { return static_cast<int>(pictures_.size()); }
    // The picture at index; an empty picture when there is none.
    QPixmap picture(int index) const;

private:
    std::vector<QPixmap> pictures_;
};
