// Buttons, image controls and background pictures of the default skin.

#include "make_skin_looks.h"

#include <QHash>
#include <QPainter>

#include <array>

namespace skin {

// The fixed palette is checked first. Failing that, only a seven-character string starting with
// '#' goes to QColor::fromString. Anything else returns a default QColor, which is invalid, and
// picture() turns that into a null image.
QColor namedColor(const QString& name)
{
    // The table is built once, on the first call, and shared by all later calls.
    static const QHash<QString, QColor> palette{
        {QStringLiteral("accent"), color::Accent},
        {QStringLiteral("accent-hover"), color::AccentHover},
        {QStringLiteral("accent-pressed"), color::AccentPressed},
        {QStringLiteral("text"), color::Text},
        {QStringLiteral("muted"), color::Muted},
        {QStringLiteral("faint"), color::Faint},
        {QStringLiteral("bg"), color::Background},
        {QStringLiteral("border"), color::Border},
        {QStringLiteral("line"), color::Line},
        {QStringLiteral("white"), color::White},
        {QStringLiteral("side"), color::Side},
        {QStringLiteral("tint"), color::Tint},
        {QStringLiteral("danger"), color::Danger},
    };
    if (const auto it = palette.constFind(name); it != palette.constEnd())
        return *it;
    if (name.size() == 7 && name.startsWith(QLatin1Char('#')))
        return QColor::fromString(name);
    return {};
}

QImage blankImage(QSize size)
{
    // A premultiplied ARGB image cleared to transparent, so that any area a drawing leaves
    // unpainted stays see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

namespace {

// The corner radius of every button look except "key", which uses 6.
constexpr double kRadius = 4.0;

struct Face {
    // A face whose fill and border are both invalid leaves that frame fully transparent.
    QColor fill;   // invalid: nothing drawn
    QColor border; // invalid: no border
};

// Faces for the four button states, in frame order.
using Faces = std::array<Face, 4>;

// Each look maps to four faces indexed by state 0 to 3. For example, "nav" has no face in states 0
// and 3, so those frames show nothing, and "side" is drawn only through its marks in state 0.
const QHash<QString, Faces>& buttonFaces()
{
    using namespace color;
    static const QHash<QString, Faces> faces{
        {QStringLiteral("primary"),
         {{{Accent, {}}, {AccentHover, {}}, {AccentPressed, {}}, {Disabled, {}}}}},
        {QStringLiteral("danger"),
         {{{Danger, {}}, {DangerHover, {}}, {DangerPressed, {}}, {Disabled, {}}}}},
        {QStringLiteral("secondary"),
         {{{White, Line}, {Tint, AccentHover}, {Tint2, AccentPressed}, {DisabledFace, Border}}}},
        {QStringLiteral("key"),
         {{{White, Line}, {Tint, AccentHover}, {Tint2, AccentPressed}, {DisabledFace, Border}}}},
        {QStringLiteral("nav"), {{{{}, {}}, {Tint, {}}, {Tint2, {}}, {{}, {}}}}},
        // The disabled frame of a page button marks the page on show.
        {QStringLiteral("side"),
         {{{{}, {}}, {QColor(0xdd, 0xe6, 0xf3), {}}, {QColor(0xcd, 0xdc, 0xf1), {}}, {White, {}}}}},
        {QStringLiteral("selected"),
         {{{White, {}}, {QColor(0xf5, 0xf8, 0xfd), {}}, {Tint, {}}, {White, {}}}}},
        {QStringLiteral("tab"), {{{{}, {}}, {Tint, {}}, {Tint2, {}}, {White, {}}}}},
    };
    return faces;
}

void drawFace(QPainter& p, const QRectF& r, const Face& face, double radius)
{
    // Returning early leaves the painter's brush and pen untouched when there is nothing to draw.
    if (!face.fill.isValid() && !face.border.isValid())
        return;
    p.setBrush(face.fill.isValid() ? QBrush(face.fill) : QBrush(Qt::NoBrush));
    p.setPen(face.border.isValid() ? QPen(face.border, 1.0) : QPen(Qt::NoPen));
    // With a border, the rect is inset by half a pixel so the 1-pixel pen lies inside r. For a
    // 60-pixel frame at x 0, the outline runs from 0.5 to 59.5.
    const QRectF inner = face.border.isValid() ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r;
    p.drawRoundedRect(inner, radius, radius);
}

// The marks that set the page and tab buttons apart.
void drawMarks(QPainter& p, const QRectF& r, const QString& look, int state)
{
    // The marks are plain fills. "side" gets the 3-pixel accent bar only in state 3, while
    // "selected" gets it in every state. The bar is 2 pixels in from the left and 7 pixels in from
    // top and bottom, so a 32-pixel frame gives an 18-pixel bar.
    p.setPen(Qt::NoPen);
    const bool current = (look == QLatin1String("side") && state == 3) || look == QLatin1String("selected");
    if (current) {
        p.setBrush(color::Accent);
        p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 7, 3, r.height() - 14), 1.5, 1.5);
    }
    // A tab in state 3 gets a 2-pixel accent underline inset 6 pixels at each side. Its other
    // states get a 1-pixel border line across the full width. QRectF::bottom() is top plus height,
    // so a 24-pixel frame puts these lines at y 22 and y 23.
    if (look == QLatin1String("tab")) {
        if (state == 3) {
            p.setBrush(color::Accent);
            p.drawRect(QRectF(r.left() + 6, r.bottom() - 2, r.width() - 12, 2));
        } else {
            p.setBrush(color::Border);
            p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1));
        }
    }
}

} // namespace

// An unknown look returns a null image. State s occupies x from s times the frame width, so a
// 60x24 frame gives a 240x24 strip with the disabled frame at x 180 to 240.
QImage buttonStrip(const QString& look, QSize frame)
{
    const auto it = buttonFaces().constFind(look);
    if (it == buttonFaces().constEnd())
        return {};
    QImage strip = blankImage(QSize(frame.width() * 4, frame.height()));
    QPainter p(&strip);
    smooth(p);
    const double radius = look == QLatin1String("key") ? 6.0 : kRadius;
    for (int state = 0; state < 4; ++state) {
        const QRectF r(state * frame.width(), 0, frame.width(), frame.height());
        if (look == QLatin1String("tab")) {
            // A tab is rounded at its top only: the bottom edge meets the page.
            p.save();
            // The rect is stretched down by the radius and clipped back to r, so the lower rounded
            // corners fall outside the clip. restore() removes the clip before the next frame,
            // which lies outside r.
            p.setClipRect(r);
            drawFace(p, r.adjusted(0, 0, 0, radius), (*it)[state], radius);
            p.restore();
        } else {
            drawFace(p, r, (*it)[state], radius);
        }
        // The marks are drawn after the face so that they sit on top of it.
        drawMarks(p, r, look, state);
    }
    return strip;
}

// Only "close", "minimize", "sms" and "call" are known, and any other name gives an empty list. A
// known name always gives exactly three images.
std::vector<QImage> imageStates(const QString& glyphName, QSize size)
{
    // Title-bar glyphs are white on the accent bar; the pushed and hot
    // pictures put a soft square behind them.
    const bool titleGlyph = glyphName == QLatin1String("close") || glyphName == QLatin1String("minimize");
    const bool indicator = glyphName == QLatin1String("sms") || glyphName == QLatin1String("call");
    if (!titleGlyph && !indicator)
        return {};
    // Index s follows the normal, pushed, hot order: indicators use accent, pressed, then hover
    // colour, and title glyphs use transparent, dark, then light backs.
    const QColor indicatorColours[] = {color::Accent, color::AccentPressed, color::AccentHover};
    const QColor backs[] = {Qt::transparent, QColor(0, 0, 0, 50), QColor(255, 255, 255, 60)};
    std::vector<QImage> states;
    for (int s = 0; s < 3; ++s) {
        QImage image = blankImage(size);
        QPainter p(&image);
        smooth(p);
        // Glyphs draw in a 16x16 box, so this maps the box onto the image; for example, 24x24
        // scales by 1.5.
        p.scale(size.width() / 16.0, size.height() / 16.0);
        if (titleGlyph) {
            p.setPen(Qt::NoPen);
            p.setBrush(backs[s]);
            p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
            if (glyphName == QLatin1String("close"))
                glyph::cross(p, color::White, 4.5, 1.6);
            else
                glyph::minimize(p, color::White);
        } else if (glyphName == QLatin1String("sms")) {
            glyph::envelope(p, indicatorColours[s]);
        } else {
            glyph::handset(p, indicatorColours[s]);
        }
        states.push_back(image);
    }
    return states;
}

namespace {

// Crisp one-pixel lines along the edges of a picture.
enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, AllEdges = 15 };

// Bits of which select edges, and width grows each line inward. fillRect is used with no smooth()
// call, so the lines stay unblended, and where two edges meet they overlap in the corner.
void edges(QImage& image, const QColor& colour, int which, int width = 1)
{
    QPainter p(&image);
    const int w = image.width();
    const int h = image.height();
    if (which & Left)
        p.fillRect(0, 0, width, h, colour);
    if (which & Top)
        p.fillRect(0, 0, w, width, colour);
    if (which & Right)
        p.fillRect(w - width, 0, width, h, colour);
    if (which & Bottom)
        p.fillRect(0, h - width, w, width, colour);
}

QImage filled(QSize size, const QColor& colour)
{
    // fill() replaces the transparent start with the colour, including its alpha.
    QImage image = blankImage(size);
    image.fill(colour);
    return image;
}

// The program's mark, large and pale, in a corner of the start screen and
// the about box.
void decorate(QImage& image, QPointF at, double scale)
{
    // After the translate and scale, the 16-unit glyph box covers 16 times scale pixels. At 5.0 it
    // spans 80 pixels, so placing it at width minus 92 leaves a 12-pixel right margin; "about"
    // uses 4.5 for 72 pixels and leaves 12 pixels right and bottom.
    QPainter p(&image);
    smooth(p);
    p.translate(at);
    p.scale(scale, scale);
    glyph::signalCard(p, color::Tint2, color::White);
}

} // namespace

QImage picture(const QString& look, QSize size)
{
    // The text after "fill:" goes through namedColor, so "fill:muted" works but "fill:#123" gives
    // a null image.
    if (look.startsWith(QLatin1String("fill:"))) {
        const QColor c = namedColor(look.mid(5));
        return c.isValid() ? filled(size, c) : QImage();
    }
    if (look == QLatin1String("title"))
        return filled(size, color::Accent);
    // For a look not matched below, the image stays null, which is the empty result the header
    // promises.
    QImage image;
    if (look == QLatin1String("header")) {
        image = filled(size, color::White);
        edges(image, color::Border, Bottom);
    } else if (look == QLatin1String("status")) {
        image = filled(size, color::White);
        edges(image, color::Border, Top);
    } else if (look == QLatin1String("frame")) {
        image = filled(size, color::White);
        edges(image, color::Accent, AllEdges);
    } else if (look == QLatin1String("frame-right")) {
        image = filled(size, color::White);
        edges(image, color::Accent, Right);
    } else if (look == QLatin1String("popup-body")) {
        image = filled(size, color::White);
        edges(image, color::Accent, Left | Right | Bottom);
    } else if (look == QLatin1String("start-top")) {
        image = filled(size, color::White);
        // The mark is painted before the edges so the lines cover it. The 4-pixel top then
        // overwrites the top rows of the side lines.
        decorate(image, QPointF(size.width() - 92, 14), 5.0);
        edges(image, color::Line, Left | Right);
        edges(image, color::Accent, Top, 4);
    } else if (look == QLatin1String("start-mid")) {
        image = filled(size, color::White);
        edges(image, color::Line, Left | Right);
    } else if (look == QLatin1String("start-down")) {
        image = filled(size, color::Background);
        edges(image, color::Border, Top);
        edges(image, color::Line, Left | Right | Bottom);
    } else if (look == QLatin1String("about")) {
        image = filled(size, color::White);
        decorate(image, QPointF(size.width() - 84, size.height() - 84), 4.5);
        // A 1-pixel accent frame is drawn first, then the top edge is thickened to 4 pixels.
        edges(image, color::Accent, AllEdges);
        edges(image, color::Accent, Top, 4);
    }
    return image;
}

} // namespace skin
