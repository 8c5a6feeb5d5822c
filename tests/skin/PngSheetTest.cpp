#include "PngSheet.h"
#include "SkinFixture.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Rewrites the size in the header chunk (with a correct checksum), so the
// decoder sees a well-formed file that claims another size.
QByteArray withClaimedSize(QByteArray png, quint32 width, quint32 height)
{
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

TEST(PngSheet, DecodesAValidSheet)
{
    const QImage image = PngSheet::decode(SkinFixture::sheetPng());
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 60), QColor(Qt::white));
}

TEST(PngSheet, RefusesBadFilesWithoutACrash)
{
    const QByteArray good = SkinFixture::sheetPng();
    struct Case {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"empty", QByteArray()},
        {"not a PNG", QByteArray("GIF89a this is something else entirely")},
        {"signature only", good.left(8)},
        {"truncated in the data", good.left(good.size() / 2)},
        {"damaged data", [&] { QByteArray b = good; for (int i = 60; i < b.size() - 20; ++i) b[i] = char(b[i] ^ 0x5a); return b; }()},
        {"huge", withClaimedSize(good, 100000, 100000)},
        {"zero width", withClaimedSize(good, 0, 64)},
        {"larger than its data", withClaimedSize(good, 64, 4000)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PngSheet::decode(c.bytes).isNull()) << c.what;
}

TEST(PngSheet, MissingFileIsEmpty)
{
    TempFolder dir;
    EXPECT_TRUE(PngSheet::load(dir.file("none.png")).isNull());
}

} // namespace
