/*
 * Decodes a PNG picture sheet into an RGBA QImage, and refuses it before any pixels are decoded
 * when the file is too large, its header claims zero or too many pixels, the claimed size is out
 * of proportion to the file, or its compressed data inflates to more than the header needs. load
 * reads the file with a size cap and hands the bytes to decode. decode opens them with libpng's
 * simplified API, runs these checks, then has libpng write the rows straight into the QImage.
 * imageDataFitsHeader walks the chunks itself, using readHeader and expectedImageData to get the
 * byte count it compares against.
 */
#include "skin/PngSheet.h"

#include "platform/RegularFile.h"

#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>

namespace PngSheet {

namespace {

struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

constexpr int kSignatureBytes = 8;

// The IHDR fields start at byte 16: width and height as big-endian 32-bit values, then depth at
// +8, colour type at +9 and interlace at +12. Compression and filter at +10 and +11 are not read.
bool readHeader(const QByteArray& bytes, Header* header)
{
    // Signature, then the IHDR chunk: length 13, type, the fields, CRC.
    if (bytes.size() < kSignatureBytes + 8 + 13 || std::memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + 16;
    header->width = qFromBigEndian<quint32>(p);
    header->height = qFromBigEndian<quint32>(p + 4);
    header->bitDepth = p[8];
    header->colourType = p[9];
    header->interlaced = p[12] != 0;
    return true;
}

// Bytes of filtered image data the header calls for: each row of each pass
// with its filter byte.
qint64 expectedImageData(const Header& h)
{
    int channels = 0;
    switch (h.colourType) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: return -1;
    }
    // Each row is one filter byte plus its pixel bits rounded up to whole bytes. For example, RGB
    // at depth 8 is 24 bits per pixel, so a row 10 pixels wide takes 1 + (240 + 7) / 8 = 31 bytes,
    // and 5 such rows take 155.
    const qint64 bitsPerPixel = qint64(channels) * h.bitDepth;
    // An empty pass gives 0 rather than its filter bytes, because a small interlaced image leaves
    // some Adam7 passes with no pixels.
    const auto rows = [&](qint64 width, qint64 height) {
        return width > 0 && height > 0 ? height * (1 + (width * bitsPerPixel + 7) / 8) : 0;
    };
    if (!h.interlaced)
        return rows(h.width, h.height);
    // The seven passes of Adam7: first column, first row, steps.
    static constexpr std::array<std::array<int, 4>, 7> passes{{
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    qint64 total = 0;
    // A pass covers ceil((size - first) / step) columns and rows, computed in 64 bits. For a 1 by
    // 1 image, only the first pass has a pixel: the pass starting at column 4 gets (1 - 4 + 7) / 8
    // = 0 columns.
    for (const auto& [x0, y0, dx, dy] : passes)
        total += rows((qint64(h.width) - x0 + dx - 1) / dx, (qint64(h.height) - y0 + dy - 1) / dy);
    return total;
}

} // namespace

bool imageDataFitsHeader(const QByteArray& bytes)
{
    Header header;
    if (!readHeader(bytes, &header))
        return false;
    const qint64 expected = expectedImageData(header);
    if (expected <= 0)
        return false;

    z_stream zs;
    // Zeroing sets zalloc, zfree and opaque to null, so zlib uses its default allocator.
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    // The inflated bytes are thrown away and only counted, so 64 KiB of scratch covers any amount
    // of data.
    std::array<Bytef, 64 * 1024> scratch;
    qint64 produced = 0;
    bool ended = false;
    bool broken = false;
    // Each chunk carries 12 bytes beyond its data: length, type and CRC.
    qint64 pos = kSignatureBytes;
    while (!ended && !broken && pos + 12 <= bytes.size()) {
        const auto* chunk = reinterpret_cast<const uchar*>(bytes.constData()) + pos;
        const qint64 length = qFromBigEndian<quint32>(chunk);
        if (length > bytes.size() - pos - 12)
            break; // truncated: libpng says the rest
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) {
            zs.next_in = const_cast<Bytef*>(chunk + 8);
            zs.avail_in = static_cast<uInt>(length);
            // Counting stops at the first buffer that passes expected, so at most one scratch
            // buffer beyond the allowed size is ever inflated. Z_BUF_ERROR with no input left only
            // means this IDAT is used up and the stream goes on in the next one.
            while (zs.avail_in > 0 && !ended && !broken) {
                zs.next_out = scratch.data();
                zs.avail_out = static_cast<uInt>(scratch.size());
                const int rc = inflate(&zs, Z_NO_FLUSH);
                produced += static_cast<qint64>(scratch.size() - zs.avail_out);
                if (produced > expected)
                    broken = true;
                else if (rc == Z_STREAM_END)
                    ended = true;
                else if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_in == 0))
                    broken = true;
            }
        }
        pos += 12 + length;
    }
    inflateEnd(&zs);
    // Only an excess is refused: a stream that never ended, or no IDAT chunk at all, still passes
    // this test.
    return !broken && produced <= expected;
}

QImage decode(const QByteArray& bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified API needs the structure zeroed and its version set before it is used.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), static_cast<size_t>(bytes.size())))
        return {};
    // The product is taken in 64 bits so that two 32-bit sizes cannot overflow; exactly 4096 by
    // 4096 is still allowed. Under the ratio, a 1,000-byte file may claim at most 500,000 bytes,
    // which is 125,000 pixels.
    const long long pixels = static_cast<long long>(image.width) * image.height;
    // The header is checked before any image data is inflated: a small file
    // may claim a huge picture, or carry far more data than its rows need.
    if (image.width == 0 || image.height == 0 || pixels > MaxPixels
        || pixels * 4 > MaxBytesPerFileByte * bytes.size() || !imageDataFitsHeader(bytes)) {
        png_image_free(&image);
        return {};
    }
    // RGBA output has the same byte order as QImage::Format_RGBA8888.
    image.format = PNG_FORMAT_RGBA;
    QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888);
    // A null image here means the pixel buffer could not be allocated.
    if (out.isNull()) {
        png_image_free(&image);
        return {};
    }
    // Rows are read into the image's own buffer, with its own row stride.
    const bool ok = png_image_finish_read(&image, nullptr, out.bits(),
                                          static_cast<png_int_32>(out.bytesPerLine()), nullptr);
    png_image_free(&image);
    if (!ok)
        return {};
    return out;
}

QImage load(const QString& path)
{
    QByteArray bytes;
    // Any read status other than Ok gives an empty image without a warning; only a decoding
    // failure is logged, with its path.
    if (RegularFile::readAll(path, MaxFileBytes, &bytes) != RegularFile::Status::Ok)
        return {};
    QImage image = decode(bytes);
    if (image.isNull())
        qWarning("%s: not a usable picture sheet", qPrintable(path));
    return image;
}

} // namespace PngSheet
