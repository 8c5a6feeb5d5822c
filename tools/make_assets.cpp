// Draws the logo pictures and synthesises the four factory sounds, so that
// the shipped assets can be made again or changed. Usage:
//   make_assets <resources folder>
// Writes resource/image/logo/*.bmp and resource/sound/wav/*.wav below it.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Fills the whole background and is painted again inside the card, so the inner rectangle shows as
// a hole of background colour.
const QColor kAccent(0x1f, 0x6f, 0xd1);

// Only the height sets the card's geometry, and a wider picture just gets more background. For 32
// x 32, s = 25.6, and the card is 18.432 x 25.6 at (4.8, 3.2) with corners of radius 2.56.
QImage drawLogo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kAccent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A card with a signal arc: the mark of the program.
    const qreal s = height * 0.8;
    const QRectF card(height * 0.15, height * 0.1, s * 0.72, s);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, s * 0.1, s * 0.1);
    p.setBrush(kAccent);
    // The rectangle spans the middle half of the card's width and runs from 45% to 80% of its
    // height.
    p.drawRect(QRectF(card.left() + card.width() * 0.25, card.top() + card.height() * 0.45,
                      card.width() * 0.5, card.height() * 0.35));
    return image;
}

struct Note {
    double frequency; // Hz; 0 is a rest
    double seconds;
};

// 16-bit mono PCM at 22050 Hz with a soft attack and decay per note.
bool writeWave(const QString& path, const std::vector<Note>& notes)
{
    constexpr int rate = 22050;
    std::vector<qint16> samples;
    for (const Note& n : notes) {
        // The sample count is truncated, so 0.25 s gives 5512 samples, not 5512.5; t restarts at
        // zero for each note.
        const int count = static_cast<int>(n.seconds * rate);
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The envelope rises linearly to 1 over the first 5 ms, then decays exponentially to
            // e^-3.5, about 0.03, by the note's end, whatever the note's length.
            const double envelope = std::min(1.0, t * 200.0) * std::exp(-3.5 * t / n.seconds);
            // The fundamental and its second harmonic are weighted 0.7 and 0.3, so the sum stays
            // within ±1. A rest still takes its samples, as silence.
            const double value = n.frequency > 0
                ? envelope * (0.7 * std::sin(2 * M_PI * n.frequency * t)
                              + 0.3 * std::sin(4 * M_PI * n.frequency * t))
                : 0.0;
            // Halving gives a peak of at most 16383, well inside the 16-bit range.
            samples.push_back(static_cast<qint16>(value * 0.5 * 32767));
        }
    }
    QByteArray data;
    auto put32 = [&data](quint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); };
    auto put16 = [&data](quint16 v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); };
    const quint32 bytes = static_cast<quint32>(samples.size() * 2);
    data.append("RIFF");
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data header, hence 36 plus the sample bytes.
    put32(36 + bytes);
    data.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    // Byte rate and block align both follow from one channel of two bytes per sample.
    put32(rate * 2);
    put16(2);
    put16(16);
    data.append("data");
    put32(bytes);
    for (qint16 s : samples)
        put16(static_cast<quint16>(s));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The application is built first because it takes Qt's own options out of argc and argv before
    // they are counted.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Failures here are not checked; they show up when the saves below fail.
    root.mkpath(QStringLiteral("resource/image/logo"));
    root.mkpath(QStringLiteral("resource/sound/wav"));

    // Each later step puts "&& ok" last, so it still runs after an earlier failure.
    bool ok = drawLogo(17, 17).save(root.filePath(QStringLiteral("resource/image/logo/lumoMinLogo.bmp")), "BMP");
    ok = drawLogo(32, 32).save(root.filePath(QStringLiteral("resource/image/logo/lumoMaxLogo.bmp")), "BMP") && ok;

    const QString wav = root.filePath(QStringLiteral("resource/sound/wav/"));
    ok = writeWave(wav + QStringLiteral("chimes.wav"), {{784, 0.25}, {988, 0.25}, {1175, 0.5}}) && ok;
    ok = writeWave(wav + QStringLiteral("tada.wav"), {{1175, 0.25}, {988, 0.25}, {784, 0.5}}) && ok;
    ok = writeWave(wav + QStringLiteral("bird.wav"), {{1568, 0.08}, {0, 0.04}, {1976, 0.08}, {0, 0.04}, {2349, 0.15}}) && ok;
    ok = writeWave(wav + QStringLiteral("stelephone.wav"),
                   {{880, 0.4}, {0, 0.1}, {880, 0.4}, {0, 0.6}}) && ok;
    // Exit code 2 means bad usage, and 1 means at least one file could not be written.
    return ok ? 0 : 1;
}
