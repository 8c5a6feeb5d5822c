// Draws the default skin from the section table and writes its two picture
// sheets and two INI files, so that the shipped skin can be made again or
// changed. Usage:
//   make_skin <resources folder> [section table]
// Writes resource/image/Default/{Main,Others}_RIDE.{png,ini} below the
// resources folder. The table defaults to tools/skin_sections.txt.

#include "make_skin_looks.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

#ifndef MAKE_SKIN_TABLE
// Relative to the working folder unless the build defines another path.
#define MAKE_SKIN_TABLE "skin_sections.txt"
#endif

namespace {

// One line of the table.
struct Row {
    // The table line, kept for error messages.
    int line = 0;
    QString section;
    QString kind;
    QString look;
    // Empty for colour kinds; drawn kinds need a non-empty size.
    QSize size;
    // Colours stay invalid when not given, and then writeSkin writes no key for them.
    QColor color;
    QColor hot;
    QColor back;
};

// Kinds whose rows put pictures on the sheet and so need a size and a look.
bool drawnKind(const QString& kind)
{
    static const QStringList kinds{QStringLiteral("button"), QStringLiteral("image"),
                                   QStringLiteral("picture"), QStringLiteral("list")};
    return kinds.contains(kind);
}

// Kinds whose rows carry only colours.
bool colourKind(const QString& kind)
{
    static const QStringList kinds{QStringLiteral("label"), QStringLiteral("link"), QStringLiteral("memo"),
                                   QStringLiteral("edit"), QStringLiteral("check"), QStringLiteral("radio"),
                                   QStringLiteral("radiogroup"), QStringLiteral("window")};
    return kinds.contains(kind);
}

void complain(const QString& where, int line, const QString& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(where), line, qPrintable(what));
}

// After the section name, which must contain a dot, and the kind, the tokens come in any order.
// "WxH" is the size, "key=colour" is a colour and anything else is the look. A repeated token
// overrides the earlier one, so "a.b button x 8x8 y" ends with look "y".
std::optional<Row> parseRow(const QString& text, int line, const QString& where)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QStringList tokens = text.split(blanks, Qt::SkipEmptyParts);
    Row row;
    row.line = line;
    if (tokens.size() < 2 || !tokens[0].contains(QLatin1Char('.'))) {
        complain(where, line, QStringLiteral("expected a section name and a kind"));
        return std::nullopt;
    }
    row.section = tokens[0];
    row.kind = tokens[1];
    for (const QString& token : tokens.mid(2)) {
        if (const auto m = sizePattern.match(token); m.hasMatch()) {
            row.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (const int eq = token.indexOf(QLatin1Char('=')); eq > 0) {
            const QString key = token.left(eq);
            const QColor c = skin::namedColor(token.mid(eq + 1));
            QColor* slot = key == QLatin1String("color") ? &row.color
                           : key == QLatin1String("hot") ? &row.hot
                           : key == QLatin1String("back") ? &row.back
                                                          : nullptr;
            // Only color, hot and back are known keys, and the value must name a valid colour.
            if (!slot || !c.isValid()) {
                complain(where, line, QStringLiteral("bad colour \"%1\"").arg(token));
                return std::nullopt;
            }
            *slot = c;
        } else {
            row.look = token;
        }
    }
    const bool drawn = drawnKind(row.kind);
    if (!drawn && !colourKind(row.kind)) {
        complain(where, line, QStringLiteral("unknown kind \"%1\"").arg(row.kind));
        return std::nullopt;
    }
    // isEmpty is also true when one side is zero, so "0x16" counts as no size.
    if (drawn && (row.size.isEmpty() || row.look.isEmpty())) {
        complain(where, line, QStringLiteral("a %1 needs a size and a look").arg(row.kind));
        return std::nullopt;
    }
    if (!drawn && (!row.size.isEmpty() || !row.look.isEmpty())) {
        complain(where, line, QStringLiteral("a %1 takes colours only").arg(row.kind));
        return std::nullopt;
    }
    return row;
}

// Every line is checked before giving up, so one run reports all bad lines, and any error fails
// the whole table.
std::optional<std::vector<Row>> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    std::vector<Row> rows;
    QHash<QString, int> seen;
    bool ok = true;
    int line = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString text = in.readLine().trimmed();
        ++line;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        auto row = parseRow(text, line, path);
        if (!row) {
            ok = false;
            continue;
        }
        // The profile reader matches section names without regard to case.
        const QString key = row->section.toUpper();
        if (seen.contains(key)) {
            // The message names the first line that used the name.
            complain(path, line, QStringLiteral("%1 already on line %2").arg(row->section).arg(seen[key]));
            ok = false;
            continue;
        }
        seen.insert(key, line);
        rows.push_back(*row);
    }
    if (!ok)
        return std::nullopt;
    return rows;
}

// A picture sheet: pictures are added once per distinct drawing, then packed
// on shelves, tallest first.
class Sheet {
public:
    // Returns the picture's index. A key seen before returns the first index and the new image is
    // dropped, so equal drawings share one place on the sheet.
    int add(const QString& key, const QImage& image)
    {
        if (const auto it = index_.constFind(key); it != index_.constEnd())
            return *it;
        pictures_.push_back({key, image, {}});
        index_.insert(key, static_cast<int>(pictures_.size()) - 1);
        return static_cast<int>(pictures_.size()) - 1;
    }

    void pack()
    {
        constexpr int gap = 1;
        std::vector<int> order(pictures_.size());
        std::iota(order.begin(), order.end(), 0);
        // Tallest first, then widest, then by key, so the same table always gives the same sheet.
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            const QImage& x = pictures_[a].image;
            const QImage& y = pictures_[b].image;
            if (x.height() != y.height())
                return x.height() > y.height();
            if (x.width() != y.width())
                return x.width() > y.width();
            return pictures_[a].key < pictures_[b].key;
        });
        // Aim at a roughly square sheet, never narrower than its widest picture.
        qint64 area = 0;
        // Starting at 1 keeps the width above zero when there are no pictures.
        int widest = 1;
        for (const Picture& pic : pictures_) {
            // Each picture counts with a one-pixel gap on its right and below.
            area += qint64(pic.image.width() + gap) * (pic.image.height() + gap);
            widest = std::max(widest, pic.image.width());
        }
        // The width is the square root of 1.15 times that area, rounded up to a multiple of 32,
        // unless a picture is wider. For example, an area of 10000 gives sqrt(11500) ≈ 107.2, so
        // 128.
        width_ = std::max(widest, int(std::ceil(std::sqrt(double(area) * 1.15) / 32.0)) * 32);
        int x = 0;
        int y = 0;
        int shelf = 0;
        for (int i : order) {
            const QSize size = pictures_[i].image.size();
            // A picture that does not fit starts a new shelf below the tallest picture of the
            // current shelf. Since the width is at least the widest picture, a picture at x = 0
            // always fits.
            if (x + size.width() > width_) {
                x = 0;
                y += shelf + gap;
                shelf = 0;
            }
            pictures_[i].place = QRect(QPoint(x, y), size);
            x += size.width() + gap;
            shelf = std::max(shelf, size.height());
        }
        // The last shelf needs no gap below it.
        height_ = y + shelf;
    }

    // Valid only after pack; before it, every place is an empty rectangle.
    QRect rect(int index) const { return pictures_[index].place; }

    QImage render() const
    {
        QImage sheet(width_, height_, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter p(&sheet);
        // Source mode copies each picture's alpha as it is instead of blending it onto the
        // transparent fill.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Picture& pic : pictures_)
            p.drawImage(pic.place.topLeft(), pic.image);
        return sheet;
    }

private:
    struct Picture {
        QString key;
        QImage image;
        QRect place;
    };
    std::vector<Picture> pictures_;
    QHash<QString, int> index_;
    int width_ = 0;
    int height_ = 0;
};

// The pictures of one row with the INI keys they go under.
struct Placed {
    QString key;
    int picture;
};

// The id names kind, look and size, so rows that agree on all three share pictures. Returns
// nullopt when a drawn kind yields no picture, as with an unknown look, and an empty list for
// colour kinds.
std::optional<std::vector<Placed>> drawRow(const Row& row, Sheet& sheet)
{
    const QString id = QStringLiteral("%1 %2 %3x%4").arg(row.kind, row.look).arg(row.size.width()).arg(row.size.height());
    std::vector<Placed> placed;
    if (row.kind == QLatin1String("button")) {
        const QImage strip = skin::buttonStrip(row.look, row.size);
        if (!strip.isNull())
            placed.push_back({QStringLiteral("Image"), sheet.add(id, strip)});
    } else if (row.kind == QLatin1String("picture")) {
        const QImage image = skin::picture(row.look, row.size);
        if (!image.isNull())
            placed.push_back({QStringLiteral("Image"), sheet.add(id, image)});
    } else if (row.kind == QLatin1String("image")) {
        const std::vector<QImage> states = skin::imageStates(row.look, row.size);
        // States go to the three keys in order: normal, pushed, hot.
        const QString keys[] = {QStringLiteral("Image"), QStringLiteral("Image Pushed"), QStringLiteral("Image Hot")};
        for (size_t i = 0; i < states.size(); ++i)
            placed.push_back({keys[i], sheet.add(id + QString::number(i), states[i])});
    } else if (row.kind == QLatin1String("list")) {
        const std::vector<QImage> pictures = skin::pictureList(row.look, row.size);
        for (size_t i = 0; i < pictures.size(); ++i)
            placed.push_back({QStringLiteral("Image%1").arg(i), sheet.add(id + QString::number(i), pictures[i])});
    } else {
        return placed;
    }
    if (placed.empty())
        return std::nullopt;
    return placed;
}

// Windows colour number: 0x00BBGGRR.
QString windowsColour(const QColor& c)
{
    // Red goes in the low byte and blue in the third, so pure blue (0, 0, 255) gives 16711680 and
    // pure red gives 255.
    return QString::number(qint64(c.red()) | qint64(c.green()) << 8 | qint64(c.blue()) << 16);
}

QString rectText(const QRect& r)
{
    // Left, top, width and height, as in "0,0,16,16".
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// All rows are drawn before the sheet is packed, because positions exist only after pack. The INI
// is then built from those positions and written before the picture.
bool writeSkin(const QString& folder, const QString& name, const std::vector<Row>& rows, const QString& table)
{
    Sheet sheet;
    std::vector<std::vector<Placed>> placed;
    bool ok = true;
    for (const Row& row : rows) {
        auto pictures = drawRow(row, sheet);
        if (!pictures) {
            complain(table, row.line, QStringLiteral("unknown look \"%1\" for a %2").arg(row.look, row.kind));
            ok = false;
            // An empty entry keeps placed in step with rows while the remaining rows are still
            // checked.
            pictures.emplace();
        }
        placed.push_back(*pictures);
    }
    if (!ok)
        return false;
    sheet.pack();

    QString ini;
    QTextStream out(&ini);
    out << "; Default skin, " << name << ": written by tools/make_skin from tools/skin_sections.txt.\n"
        << "; Change the table or the drawings and run the tool again rather than editing this file.\n";
    // Sections appear in table order, each with its picture rectangles and then any colours.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        out << "\n[" << row.section << "]\n";
        for (const Placed& p : placed[i])
            out << p.key << '=' << rectText(sheet.rect(p.picture)) << '\n';
        if (row.color.isValid())
            out << "Color=" << windowsColour(row.color) << '\n';
        if (row.hot.isValid())
            out << "Hot Color=" << windowsColour(row.hot) << '\n';
        if (row.back.isValid())
            out << "Back Color=" << windowsColour(row.back) << '\n';
    }
    // Flushes the stream into ini before the string is written out.
    out.flush();

    const QString base = QDir(folder).filePath(name);
    QFile iniFile(base + QStringLiteral(".ini"));
    // If writing the picture fails after this, the INI stays written.
    if (!iniFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || iniFile.write(ini.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s.ini\n", qPrintable(base));
        return false;
    }
    const QImage rendered = sheet.render();
    QImageWriter writer(base + QStringLiteral(".png"), "png");
    writer.setQuality(0); // the strongest compression; the pixels are the same
    if (!writer.write(rendered)) {
        std::fprintf(stderr, "cannot write %s.png: %s\n", qPrintable(base), qPrintable(writer.errorString()));
        return false;
    }
    // Reports the section count and sheet size on standard output.
    std::printf("%s: %zu sections, sheet %d x %d\n", qPrintable(name), rows.size(), rendered.width(),
                rendered.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Built before the argument check so Qt's own options are removed from argc and argv.
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_skin <resources folder> [section table]\n");
        return 2;
    }
    // A second argument replaces the default table.
    const QString table = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(MAKE_SKIN_TABLE);
    const auto rows = readTable(table);
    if (!rows)
        return 1;

    // The main window has a sheet of its own; every other window shares one.
    std::vector<Row> mainRows;
    std::vector<Row> otherRows;
    for (const Row& row : *rows)
        (row.section.startsWith(QLatin1String("MAIN.")) ? mainRows : otherRows).push_back(row);

    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("resource/image/Default"));
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // The second sheet is written even if the first fails, and either failure gives exit code 1.
    bool ok = writeSkin(folder, QStringLiteral("Main_RIDE"), mainRows, table);
    ok = writeSkin(folder, QStringLiteral("Others_RIDE"), otherRows, table) && ok;
    return ok ? 0 : 1;
}
