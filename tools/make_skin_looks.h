#pragma once

// The drawings of the default skin. Every function returns empty (a null
// image or an empty list) for a look it does not know, so that the table
// reader can name the offending line.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace skin {

// The palette of the skin: one accent colour, white and light greys.
namespace color {
inline const QColor Accent{0x1f, 0x6f, 0xd1};
inline const QColor AccentHover{0x3a, 0x86, 0xe3};
inline const QColor AccentPressed{0x17, 0x55, 0xa3};
inline const QColor Text{0x1b, 0x24, 0x30};
inline const QColor Muted{0x5b, 0x67, 0x76};
inline const QColor Faint{0x8a, 0x93, 0x9e};
inline const QColor Background{0xf4, 0xf6, 0xf9};
inline const QColor Border{0xdf, 0xe4, 0xea};
inline const QColor Line{0xc3, 0xcc, 0xd6};
inline const QColor White{0xff, 0xff, 0xff};
inline const QColor Side{0xea, 0xee, 0xf4};
inline const QColor Tint{0xe8, 0xf0, 0xfb};
inline const QColor Tint2{0xd6, 0xe4, 0xf7};
inline const QColor Disabled{0xc9, 0xcf, 0xd6};
inline const QColor DisabledFace{0xec, 0xef, 0xf3};
inline const QColor Danger{0xd6, 0x45, 0x45};
inline const QColor DangerHover{0xe2, 0x5c, 0x5c};
inline const QColor DangerPressed{0xb3, 0x36, 0x36};
} // namespace color

// A palette name ("accent", "muted", ...) or "#rrggbb"; invalid when neither.
QColor namedColor(const QString& name);

// A transparent image of the given size with a painter set up for smooth
// drawing; used by every drawing below.
QImage blankImage(QSize size);
void smooth(QPainter& p);

// Image button: four frames side by side (normal, hover, pressed, disabled).
QImage buttonStrip(const QString& look, QSize frame);

// Image control: normal, pushed and hot picture, in that order.
std::vector<QImage> imageStates(const QString& glyph, QSize size);

// One picture that the control stretches over itself.
QImage picture(const QString& look, QSize size);

// The pictures of a picture list, in index order.
std::vector<QImage> pictureList(const QString& look, QSize size);

// Glyphs drawn in a 16 x 16 box (scale the painter for other sizes).
namespace glyph {
void envelope(QPainter& p, const QColor& body);
void handset(QPainter& p, const QColor& colour);
void globe(QPainter& p, const QColor& colour, double turn, bool outline);
void cross(QPainter& p, const QColor& colour, double inset, double width);
void minimize(QPainter& p, const QColor& colour);
void signalCard(QPainter& p, const QColor& colour, const QColor& back);
} // namespace glyph

} // namespace skin
