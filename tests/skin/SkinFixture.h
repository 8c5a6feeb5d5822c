#pragma once

#include "skin/FaceManager.h"
#include "TempFolder.h"

#include <QBuffer>
#include <QImage>

// A skin folder of the test's own in a temporary working folder: a sheet
// whose quarters are red, green, blue and white (so every cut picture shows
// where it came from) and the INI text the test gives.
class SkinFixture {
public:
    static constexpr int SheetSize = 64;

    static QImage sheet()
    {
        QImage image(SheetSize, SheetSize, QImage::Format_RGBA8888);
        const int h = SheetSize / 2;
        for (int y = 0; y < SheetSize; ++y)
            for (int x = 0; x < SheetSize; ++x)
                image.setPixelColor(x, y, y < h ? (x < h ? Qt::red : Qt::green) : (x < h ? Qt::blue : Qt::white));
        return image;
    }

    static QByteArray sheetPng()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        sheet().save(&buffer, "PNG");
        return bytes;
    }

    void writeSkin(const char* sheetName, const QByteArray& ini, bool withPng = true)
    {
        const QString base = QStringLiteral("resource/image/Default/") + QString::fromLatin1(sheetName);
        dir.write(base + ".ini", ini);
        if (withPng)
            dir.write(base + ".png", sheetPng());
    }

    ~SkinFixture() { destroySkinManager(); }

    TempFolder dir;
};
