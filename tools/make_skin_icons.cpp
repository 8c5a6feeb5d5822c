// Status pictures of the default skin: card, SIM, signal, battery, Internet,
// new message and incoming call, drawn on a 16 x 16 grid so that they stay
// crisp at their own size and can be scaled for larger lists.

#include "make_skin_looks.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace skin {

namespace {

QPen roundPen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A small red badge with a white cross: "missing" or "not working".
void badgeCross(QPainter& p)
{
    p.setPen(roundPen(color::White, 1.0));
    p.setBrush(color::Danger);
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    p.setPen(roundPen(color::White, 1.3));
    p.drawLine(QPointF(10.6, 10.6), QPointF(13.4, 13.4));
    p.drawLine(QPointF(13.4, 10.6), QPointF(10.6, 13.4));
}

// A small padlock badge: "locked, code needed".
void badgeLock(QPainter& p)
{
    p.setPen(roundPen(color::White, 1.0));
    p.setBrush(color::Text);
    p.drawRoundedRect(QRectF(8.5, 10.5, 7, 5), 1, 1);
    p.setPen(roundPen(color::Text, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(10, 7.2, 4, 5.5), 0, 180 * 16);
}

// The USB data card: a body with its plug on the left.
void card(QPainter& p, const QColor& colour, bool filled)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(1, 6, 3.5, 4));
    p.setPen(roundPen(colour, 1.2));
    p.setBrush(filled ? QBrush(colour) : QBrush(color::White));
    p.drawRoundedRect(QRectF(4.6, 4.1, 10.3, 7.8), 1.6, 1.6);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color::White);
        p.drawEllipse(QPointF(12.2, 8), 1.1, 1.1);
    }
}

// The SIM: a card with a cut corner and its contact plate.
void sim(QPainter& p, const QColor& colour, bool filled)
{
    QPainterPath body;
    body.moveTo(3.5, 1.5);
    body.lineTo(9.5, 1.5);
    body.lineTo(12.5, 4.5);
    body.lineTo(12.5, 14.5);
    body.lineTo(3.5, 14.5);
    body.closeSubpath();
    p.setPen(roundPen(colour, 1.2));
    p.setBrush(filled ? QBrush(colour) : QBrush(color::White));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(filled ? color::White : colour);
    p.drawRoundedRect(QRectF(5.5, 7.5, 5, 4.5), 0.8, 0.8);
    if (filled) {
        p.setBrush(colour);
        p.drawRect(QRectF(5.5, 9.4, 5, 0.8));
    }
}

// Signal bars: `level` of five lit.
void bars(QPainter& p, int level)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const double height = 3 + i * 2.75;
        p.setBrush(i < level ? color::Accent : color::Border);
        p.drawRoundedRect(QRectF(1 + i * 3, 15 - height, 2.2, height), 0.6, 0.6);
    }
}

// Battery with four steps of charge; the two lowest levels turn red.
void battery(QPainter& p, int level)
{
    const QColor outline = level == 0 ? color::Danger : color::Muted;
    p.setPen(roundPen(outline, 1.2));
    p.setBrush(color::White);
    p.drawRoundedRect(QRectF(1.1, 4.1, 12.3, 7.8), 1.6, 1.6);
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawRoundedRect(QRectF(13.6, 6.2, 1.8, 3.6), 0.6, 0.6);
    const QColor charge = level <= 1 ? color::Danger : color::Accent;
    p.setBrush(charge);
    for (int i = 0; i < level; ++i)
        p.drawRect(QRectF(2.7 + i * 2.5, 5.7, 2.0, 4.6));
}

// A dot of the connecting animation.
void dot(QPainter& p, QPointF at, bool lit)
{
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? color::Accent : color::Border);
    p.drawEllipse(at, 2.2, 2.2);
}

using Drawing = std::function<void(QPainter&, int)>;

struct ListLook {
    int count;
    Drawing draw;
};

const QHash<QString, ListLook>& listLooks()
{
    static const QHash<QString, ListLook> looks{
        // 0 card not detected; 1 card online; 2 no signal; 3 signal, ready;
        // 4 no SIM; 5 SIM ready; 6 no Internet; 7 card detected or offline;
        // 8 SIM present; 9 SIM not validated.
        {QStringLiteral("tray"), {10, [](QPainter& p, int i) {
             switch (i) {
             case 0: card(p, color::Faint, false); badgeCross(p); break;
             case 1: card(p, color::Accent, true); break;
             case 2: bars(p, 0); badgeCross(p); break;
             case 3: bars(p, 5); break;
             case 4: sim(p, color::Faint, false); badgeCross(p); break;
             case 5: sim(p, color::Accent, true); break;
             case 6: glyph::globe(p, color::Faint, 0.5, true); badgeCross(p); break;
             case 7: card(p, color::Accent, false); break;
             case 8: sim(p, color::Accent, false); break;
             case 9: sim(p, color::Accent, false); badgeLock(p); break;
             }
         }}},
        {QStringLiteral("rssi"), {6, [](QPainter& p, int i) {
             bars(p, i);
             if (i == 0)
                 badgeCross(p);
         }}},
        {QStringLiteral("power"), {5, [](QPainter& p, int i) { battery(p, i); }}},
        // Flashing: full, fading, faint, fading.
        {QStringLiteral("newsms"), {4, [](QPainter& p, int i) {
             const double opacity[] = {1.0, 0.6, 0.25, 0.6};
             p.setOpacity(opacity[i]);
             glyph::envelope(p, color::Accent);
         }}},
        // Ringing: the handset with none, one, two and one sound waves.
        {QStringLiteral("incomingcall"), {4, [](QPainter& p, int i) {
             p.save();
             p.translate(0, 3.2);
             p.scale(0.8, 0.8);
             glyph::handset(p, color::Accent);
             p.restore();
             const int waves[] = {0, 1, 2, 1};
             p.setBrush(Qt::NoBrush);
             p.setPen(roundPen(color::Accent, 1.3));
             for (int w = 0; w < waves[i]; ++w) {
                 const double r = 2.6 + w * 2.6;
                 p.drawArc(QRectF(9.8 - r, 6.0 - r, 2 * r, 2 * r), 0, 90 * 16);
             }
         }}},
        // Connected: the globe turns.
        {QStringLiteral("internet"), {3, [](QPainter& p, int i) {
             glyph::globe(p, color::Accent, i / 2.0, false);
         }}},
        // Dial-up page: 0 disconnected, 1 connected.
        {QStringLiteral("datastate"), {2, [](QPainter& p, int i) {
             if (i == 0) {
                 glyph::globe(p, color::Faint, 0.5, true);
                 p.setPen(roundPen(color::Danger, 1.5));
                 p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
             } else {
                 glyph::globe(p, color::Accent, 0.5, false);
             }
         }}},
        // Dial-up page, connecting: card, three dots lighting up, globe.
        {QStringLiteral("dataconnect"), {5, [](QPainter& p, int i) {
             card(p, color::Accent, true);
             for (int d = 0; d < 3; ++d)
                 dot(p, QPointF(22 + d * 6, 8), d < i);
             p.translate(48, 0);
             glyph::globe(p, i == 4 ? color::Accent : color::Faint, 0.5, i != 4);
         }}},
        // Operator list: 0 unknown, 1 available, 2 current, 3 forbidden.
        {QStringLiteral("netstate"), {4, [](QPainter& p, int i) {
             p.setBrush(Qt::NoBrush);
             switch (i) {
             case 0:
                 p.setPen(QPen(color::Faint, 1.4, Qt::DotLine, Qt::RoundCap));
                 p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
                 break;
             case 1:
                 p.setPen(roundPen(color::Accent, 1.4));
                 p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
                 break;
             case 2:
                 p.setPen(Qt::NoPen);
                 p.setBrush(color::Accent);
                 p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
                 p.setPen(roundPen(color::White, 1.6));
                 p.drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11.2, 5.8)}));
                 break;
             case 3:
                 p.setPen(Qt::NoPen);
                 p.setBrush(color::Danger);
                 p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
                 p.setBrush(color::White);
                 p.drawRoundedRect(QRectF(4.2, 7, 7.6, 2), 0.8, 0.8);
                 break;
             }
         }}},
    };
    return looks;
}

} // namespace

namespace glyph {

void envelope(QPainter& p, const QColor& body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1, 3, 14, 10), 1.6, 1.6);
    p.setPen(roundPen(color::White, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(2.8, 4.9), QPointF(8, 9), QPointF(13.2, 4.9)}));
}

void handset(QPainter& p, const QColor& colour)
{
    // A quarter ring for the grip, bowed towards the bottom left, with the
    // earpiece at its top end and the mouthpiece at its right end.
    const QPointF c(11.5, 5.3);
    const double inner = 5.2;
    const double outer = 8.3;
    const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    QPainterPath grip;
    grip.arcMoveTo(outerBox, 180);
    grip.arcTo(outerBox, 180, 90);
    grip.arcTo(innerBox, 270, -90);
    grip.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(grip);
    const double mid = (inner + outer) / 2;
    p.drawRoundedRect(QRectF(c.x() - mid - 2.5, c.y() - 3.0, 5.0, 3.6), 1.3, 1.3);
    p.drawRoundedRect(QRectF(c.x() - 0.6, c.y() + mid - 2.5, 3.6, 5.0), 1.3, 1.3);
}

void globe(QPainter& p, const QColor& colour, double turn, bool outline)
{
    const QPointF c(8, 8);
    const double r = 6.5;
    const QColor lines = outline ? colour : color::White;
    p.setPen(outline ? roundPen(colour, 1.2) : QPen(Qt::NoPen));
    p.setBrush(outline ? QBrush(color::White) : QBrush(colour));
    p.drawEllipse(c, r, r);
    p.setPen(roundPen(lines, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    // One meridian seen as an ellipse; `turn` from 0 to 1 widens it, so that
    // the frames of an animation show the globe turning.
    const double rx = r * (0.2 + 0.55 * turn);
    p.drawEllipse(c, rx, r);
}

void cross(QPainter& p, const QColor& colour, double inset, double width)
{
    p.setPen(roundPen(colour, width));
    p.drawLine(QPointF(inset, inset), QPointF(16 - inset, 16 - inset));
    p.drawLine(QPointF(16 - inset, inset), QPointF(inset, 16 - inset));
}

void minimize(QPainter& p, const QColor& colour)
{
    p.setPen(roundPen(colour, 1.6));
    p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
}

void signalCard(QPainter& p, const QColor& colour, const QColor& back)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 6, 7, 9), 1.2, 1.2);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(3.3, 9.6, 3.4, 3.2), 0.5, 0.5);
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const double r = i * 2.4;
        p.drawArc(QRectF(9 - r, 6 - r, 2 * r, 2 * r), 0, 90 * 16);
    }
}

} // namespace glyph

std::vector<QImage> pictureList(const QString& look, QSize size)
{
    const auto it = listLooks().constFind(look);
    if (it == listLooks().constEnd())
        return {};
    std::vector<QImage> pictures;
    for (int i = 0; i < it->count; ++i) {
        QImage image = blankImage(size);
        QPainter p(&image);
        smooth(p);
        // Square pictures scale the 16 grid; wide ones keep it and draw
        // across (the connecting animation is three grids wide).
        const double scale = size.height() / 16.0;
        p.scale(scale, scale);
        it->draw(p, i);
        pictures.push_back(image);
    }
    return pictures;
}

} // namespace skin
