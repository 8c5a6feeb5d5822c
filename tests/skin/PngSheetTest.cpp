/*
 * Tests the PNG sheet loader against bad bytes and its size and proportion limits. Helpers build
 * PNG files by hand with zlib, computing each chunk's CRC, so every colour type, bit depth and
 * interlacing can be made, and header sizes can be altered while the file stays well formed.
 * imageDataFitsHeader compares the inflated data with the rows the header implies. decode and load
 * return a null image for anything refused: damaged bytes, an oversized or ill-proportioned claim,
 * a file that is not regular, or one above MaxFileBytes.
 */
#include "skin/PngSheet.h"
#include "SkinFixture.h"
#include "SpecialFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A chunk is the data length as four big-endian bytes, the four-letter type, the data, and a
// CRC-32 over type and data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(static_cast<quint32>(data.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                            static_cast<uInt>(typed.size()))),
                 crc.data());
    return out + crc;
}

// A PNG written by hand, so every colour type, depth and the interlaced
// layout can be tried: rows of pattern bytes (or zeros when `flat`), each
// with filter byte 0, and `extra` inflated bytes after the last row inside
// the same stream.
QByteArray handMadePng(int width, int height, int bitDepth, int colourType, bool interlaced,
                       qint64 extra = 0, bool flat = false)
{
    // Samples per pixel by PNG colour type: 2 is RGB, 4 grey with alpha, 6 RGBA; grey and palette
    // take one.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Bits per row rounded up to whole bytes: 13 pixels at 1 bit in one channel need 2 bytes.
    const auto rowBytes = [&](int w) { return (qint64(w) * channels * bitDepth + 7) / 8; };
    QByteArray raw;
    const auto addRows = [&](int w, int h) {
        if (w <= 0 || h <= 0)
            return;
        for (int y = 0; y < h; ++y) {
            // Each row starts with filter type 0, so the pattern bytes are the pixel data
            // unchanged.
            raw.append('\0');
            for (qint64 i = 0; i < rowBytes(w); ++i)
                raw.append(flat ? '\0' : char((i * 7 + y) & (colourType == 3 ? 0x01 : 0xFF)));
        }
    };
    if (!interlaced) {
        addRows(width, height);
    } else {
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        // Each Adam7 pass is start column, start row, column step, row step; its size counts the
        // positions from the start, rounded up, and an empty pass is skipped: at width 1 the
        // second pass gets (1 - 4 + 7) / 8 = 0 columns.
        for (const auto& p : passes)
            addRows((width - p[0] + p[2] - 1) / p[2], (height - p[1] + p[3] - 1) / p[3]);
    }
    // The trailing bytes sit inside the compressed stream, so only a decoder counting inflated
    // bytes can see them.
    raw.append(QByteArray(static_cast<qsizetype>(extra), '\0'));
    QByteArray packed(static_cast<qsizetype>(compressBound(static_cast<uLong>(raw.size()))), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()), 9);
    packed.truncate(static_cast<qsizetype>(packedSize));

    // Width, height, bit depth and colour type, with compression and filter left 0; the last byte
    // marks Adam7 interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(width), header.data());
    qToBigEndian(static_cast<quint32>(height), header.data() + 4);
    header[8] = char(bitDepth);
    header[9] = char(colourType);
    header[12] = char(interlaced ? 1 : 0);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    // Palette images need a PLTE chunk; all 256 entries are given so every index is defined.
    if (colourType == 3)
        png += pngChunk("PLTE", QByteArray(3 * 256, '\x40'));
    png += pngChunk("IDAT", packed);
    png += pngChunk("IEND", {});
    return png;
}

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
    // The fixture sheet is 64 by 64, red near one corner and white near the opposite one.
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
    // The damaged case leaves the first 60 and last 20 bytes alone, so the header stays valid and
    // only compressed data is spoiled.
    for (const Case& c : cases)
        EXPECT_TRUE(PngSheet::decode(c.bytes).isNull()) << c.what;
}

TEST(PngSheet, MissingFileIsEmpty)
{
    TempFolder dir;
    EXPECT_TRUE(PngSheet::load(dir.file("none.png")).isNull());
}

TEST(PngSheet, DecodesEveryLayoutItsHeaderAllows)
{
    // The check of the image data against the header must accept every
    // colour type and depth, interlaced or not, at sizes that leave partial
    // bytes and empty passes.
    struct Layout {
        int colourType;
        std::initializer_list<int> depths;
    } const layouts[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    // Widths not a multiple of 8 leave partial bytes at low depths, and 1 by 1 or 3 by 2 leave
    // most interlace passes empty.
    const QSize sizes[] = {{1, 1}, {3, 2}, {13, 7}, {64, 33}};
    for (const Layout& layout : layouts)
        for (int depth : layout.depths)
            for (bool interlaced : {false, true})
                for (const QSize& size : sizes) {
                    const QByteArray png =
                        handMadePng(size.width(), size.height(), depth, layout.colourType, interlaced);
                    EXPECT_TRUE(PngSheet::imageDataFitsHeader(png))
                        << "type " << layout.colourType << " depth " << depth << " interlaced " << interlaced
                        << " " << size.width() << "x" << size.height();
                    EXPECT_EQ(PngSheet::decode(png).size(), size)
                        << "type " << layout.colourType << " depth " << depth << " interlaced " << interlaced
                        << " " << size.width() << "x" << size.height();
                }
}

TEST(PngSheet, RefusesImageDataOutOfProportionToTheHeader)
{
    // Data after the last row: a few kilobytes that inflate to a gigabyte
    // would cost seconds of work on every load.
    const QByteArray control = handMadePng(16, 16, 8, 6, false);
    const QByteArray trailing = handMadePng(16, 16, 8, 6, false, 16LL * 1024 * 1024);
    ASSERT_FALSE(PngSheet::decode(control).isNull());
    EXPECT_FALSE(PngSheet::imageDataFitsHeader(trailing));
    EXPECT_TRUE(PngSheet::decode(trailing).isNull()) << trailing.size() << " bytes";
    // One extra inflated byte is refused, so the check demands an exact match rather than allowing
    // a margin.
    const QByteArray oneMore = handMadePng(16, 16, 8, 6, true, 1);
    EXPECT_TRUE(PngSheet::decode(oneMore).isNull()) << "one byte too many";

    // A small file that claims a huge (though allowed) picture.
    const QByteArray flat = handMadePng(2048, 2048, 8, 6, false, 0, true);
    // Zero rows compress to little, so 2048 by 2048 RGBA, 16 MiB decoded, must exceed
    // MaxBytesPerFileByte times the file size; the assertion keeps the case meaningful.
    ASSERT_GT(2048LL * 2048 * 4, PngSheet::MaxBytesPerFileByte * flat.size()) << "the case claims enough";
    EXPECT_TRUE(PngSheet::decode(flat).isNull()) << flat.size() << " bytes for 2048x2048";
}

TEST(PngSheet, ShippedSheetsLoadWellWithinTheLimits)
{
    for (const char* name : {"Main_RIDE.png", "Others_RIDE.png"}) {
        const QString path = QStringLiteral(DATACARD_SOURCE_DIR "/resources/resource/image/Default/") + name;
        const QImage sheet = PngSheet::load(path);
        ASSERT_FALSE(sheet.isNull()) << name;
        const qint64 fileSize = QFileInfo(path).size();
        // The shipped sheets must pass with room to spare: under a twentieth of MaxFileBytes, and
        // a ratio under a third of MaxBytesPerFileByte.
        EXPECT_LT(fileSize * 20, PngSheet::MaxFileBytes) << name;
        // Decoded size counts four bytes per pixel.
        const double bytesPerFileByte = 4.0 * sheet.width() * sheet.height() / double(fileSize);
        EXPECT_LT(bytesPerFileByte * 3, PngSheet::MaxBytesPerFileByte) << name << ": " << bytesPerFileByte;
    }
}

TEST(PngSheet, LoadsOnlyRegularFilesWithinTheCap)
{
    TempFolder dir;
    // The FIFO and the special link are files that are not regular and must be refused.
    ASSERT_TRUE(special::makeFifo(dir.file("fifo.png")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("zero.png")));
    // A good sheet padded after its end to above the cap.
    dir.write("padded.png", SkinFixture::sheetPng() + QByteArray(PngSheet::MaxFileBytes, '\0'));
    dir.write("good.png", SkinFixture::sheetPng());
    for (const char* name : {"fifo.png", "zero.png", "padded.png", "good.png"}) {
        QImage image;
        // Each load runs under finishesInTime, which is given the FIFO's path, so a blocking open
        // fails the test instead of hanging it.
        ASSERT_TRUE(special::finishesInTime([&] { image = PngSheet::load(dir.file(name)); }, {dir.file("fifo.png")}))
            << name << ": loading blocked";
        // Only good.png loads; the padded file holds an intact image but exceeds the cap.
        EXPECT_EQ(image.isNull(), QByteArray(name) != "good.png") << name;
    }
}

} // namespace
