// Draws the program's icon for the desktop's icon theme, one PNG per size:
//   make_icons <packaging folder>
// writes <folder>/icons/hicolor/<n>x<n>/apps/<id>.png. The icon is a data
// card seen from above: a blue body, its USB plug, and signal bars.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr const char* kIconName = "io.github.datacardcompanion.Datacard";
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything in a 64-unit square, scaled to the size.
    p.scale(size / 64.0, size / 64.0);

    // The USB plug at the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xbe, 0xc6));
    p.drawRoundedRect(QRectF(22, 2, 20, 14), 2, 2);
    p.setBrush(QColor(0x5a, 0x60, 0x6a));
    p.drawRect(QRectF(26, 6, 4, 4));
    p.drawRect(QRectF(34, 6, 4, 4));

    // The body.
    QLinearGradient body(0, 12, 0, 62);
    body.setColorAt(0, QColor(0x2f, 0x7d, 0xd1));
    body.setColorAt(1, QColor(0x17, 0x4a, 0x8c));
    p.setBrush(body);
    p.setPen(QPen(QColor(0x10, 0x35, 0x66), 1.5));
    p.drawRoundedRect(QRectF(12, 13, 40, 49), 7, 7);

    // Four signal bars, rising to the right.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int bar = 0; bar < 4; ++bar) {
        const double height = 7 + bar * 7;
        p.drawRoundedRect(QRectF(18 + bar * 7.5, 54 - height, 5, height), 1.2, 1.2);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <packaging folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QLatin1Char('/') + QLatin1String(kIconName) + ".png");
        if (!out.mkpath(folder) || !drawIcon(size).save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
