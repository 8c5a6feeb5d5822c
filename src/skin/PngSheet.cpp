#include "PngSheet.h"

#include <QFile>

#include <png.h>

#include <cstring>

namespace PngSheet {

QImage decode(const QByteArray& bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), static_cast<size_t>(bytes.size())))
        return {};
    if (image.width == 0 || image.height == 0
        || static_cast<long long>(image.width) * image.height > MaxPixels) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A compressed sheet above this size could not decode within MaxPixels.
    if (file.size() > MaxPixels * 4)
        return {};
    return decode(file.readAll());
}

} // namespace PngSheet
