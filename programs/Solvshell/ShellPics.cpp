/*
 * Paints the suite manager's pictures at run time and hands the button pictures to kbfsetStrip as
 * strips. A strip is a grid with one row for each button and four columns for the looks 0 to 3, so
 * the column number serves directly as the look. The glyph painters work in fractions of a
 * rectangle and know nothing of the look; face() and barCell() add background, bevel, shift and
 * caption around them. sh4drawPictures also runs sh4drawBarPictures, and both keep their finished
 * pixmaps for later calls. Since QPixmap is used, the Qt GUI application must exist before any of
 * the drawing functions is called.
 */
#include "programs/Solvshell/ShellPics.h"

#include "ui/MV_CR_KB.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <vector>

namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kHigh(255, 236, 120);
const QColor kNavy(0, 0, 128);

// Cell size of the captioned buttons; four looks and five rows make a strip of 480 x 150 pixels.
constexpr int kButtonW = 120, kButtonH = 30;

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// Turns fractions of r into a point, with y growing downwards. For a rectangle with left 10 and
// width 20, fx = 0.5 gives x = 20. Values outside 0 to 1 are not clamped and would paint beyond
// the glyph's square.
QPointF at(const QRectF& r, double fx, double fy) { return {r.left() + r.width() * fx, r.top() + r.height() * fy}; }

// The size is in pixels, not points, so captions keep their size in the fixed cells whatever the
// screen resolution. Qt substitutes another font if this one is not installed.
QFont font(int px, bool bold = true)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Light falls from the top left: a raised face has light top and left edges and dark ones
// opposite, a sunk face the reverse. Bottom and right are drawn last and so own the corners they
// share with the other two lines. QRect's corners lie inside the rectangle, so no line leaves r.
void bevel(QPainter& p, const QRect& r, bool sunk)
{
    p.setPen(sunk ? kShadow : kLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunk ? kLight : kDark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// One face: 0 normal, 1 pressed by the mouse, 2 pressed by a key, 3 highlighted.
void face(QPainter& p, int x, int y, int look, const Glyph& glyph, const QString& text)
{
    const QRect r(x, y, kButtonW - 1, kButtonH - 1);
    p.fillRect(QRect(x, y, kButtonW, kButtonH), look == 3 ? kHigh : kFace);
    const bool sunk = look == 1 || look == 2;
    bevel(p, r, sunk);
    if (look == 2) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(3, 3, -3, -3));
    }
    // A pressed face moves its glyph and caption one pixel right and down, which makes it look
    // pushed in.
    const double d = sunk ? 1 : 0;
    // The inner area is 112 x 22. The glyph takes a square of 22 at its left and the caption the
    // remaining 88 pixels after a gap of 2.
    const QRectF inner(x + 4 + d, y + 4 + d, kButtonW - 8, kButtonH - 8);
    const double s = inner.height();
    // The glyph changes pen and brush and needs antialiasing; without the restore the smoothing
    // would carry over to the bevel lines of the next cell.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glyph(p, QRectF(inner.left(), inner.top(), s, s));
    p.restore();
    p.setFont(font(12));
    p.setPen(Qt::black);
    p.drawText(QRectF(inner.left() + s + 2, inner.top(), inner.width() - s - 2, inner.height()), Qt::AlignCenter, text);
}

// The head is a circle when r is square; the shoulders are two curves meeting at the middle,
// closed along the bottom. The caller's rectangle sets size and place, so figures can overlap.
void person(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(at(r, 0.32, 0.04), QSizeF(r.width() * 0.36, r.height() * 0.36)));
    QPainterPath body;
    body.moveTo(at(r, 0.1, 0.96));
    body.quadTo(at(r, 0.12, 0.44), at(r, 0.5, 0.44));
    body.quadTo(at(r, 0.88, 0.44), at(r, 0.9, 0.96));
    body.closeSubpath();
    p.drawPath(body);
}

void star(QPainter& p, const QPointF& c, double rad)
{
    // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it. The start at
    // -90 degrees puts the first tip straight up, at (c.x, c.y - rad), because y grows downwards.
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double k = i % 2 ? rad * 0.45 : rad;
        s << QPointF(c.x() + k * std::cos(a), c.y() + k * std::sin(a));
    }
    p.setPen(QPen(QColor(160, 110, 0), 1));
    p.setBrush(QColor(255, 200, 0));
    p.drawPolygon(s);
}

// The arrow starts at 0.62, just right of the door leaf, which ends at 0.6. The knob's radius and
// the pen widths are in pixels and do not scale with r.
void door(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(QRectF(at(r, 0.1, 0.04), QSizeF(r.width() * 0.5, r.height() * 0.92)));
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(at(r, 0.5, 0.52), 1.5, 1.5);
    p.setPen(QPen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.62, 0.5), at(r, 0.96, 0.5));
    p.drawLine(at(r, 0.96, 0.5), at(r, 0.82, 0.34));
    p.drawLine(at(r, 0.96, 0.5), at(r, 0.82, 0.66));
}

void key(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(120, 90, 0), 1.2));
    p.setBrush(QColor(240, 200, 40));
    p.drawEllipse(QRectF(at(r, 0.04, 0.3), QSizeF(r.width() * 0.4, r.height() * 0.4)));
    // The white hole has to follow the yellow bow, which would otherwise cover it.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(at(r, 0.14, 0.42), QSizeF(r.width() * 0.14, r.height() * 0.16)));
    p.setBrush(QColor(240, 200, 40));
    p.drawRect(QRectF(at(r, 0.42, 0.44), QSizeF(r.width() * 0.54, r.height() * 0.12)));
    p.drawRect(QRectF(at(r, 0.76, 0.56), QSizeF(r.width() * 0.08, r.height() * 0.16)));
    p.drawRect(QRectF(at(r, 0.88, 0.56), QSizeF(r.width() * 0.08, r.height() * 0.2)));
}

void newUser(QPainter& p, const QRectF& r)
{
    person(p, QRectF(r.left(), r.top() + r.height() * 0.1, r.width() * 0.8, r.height() * 0.9), QColor(90, 150, 230));
    // Drawn after the figure so that the star lies on top of the shoulder side.
    star(p, at(r, 0.8, 0.24), r.width() * 0.24);
}

void newGroup(QPainter& p, const QRectF& r)
{
    // The rear figure comes first, so the front one, further left and lower, covers part of it.
    person(p, QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.14, r.width() * 0.66, r.height() * 0.86),
           QColor(150, 200, 150));
    person(p, QRectF(r.left(), r.top() + r.height() * 0.24, r.width() * 0.66, r.height() * 0.76), QColor(90, 150, 230));
    star(p, at(r, 0.82, 0.2), r.width() * 0.22);
}

void deleteUser(QPainter& p, const QRectF& r)
{
    person(p, QRectF(r.left(), r.top() + r.height() * 0.1, r.width() * 0.8, r.height() * 0.9), QColor(90, 150, 230));
    p.setPen(QPen(QColor(200, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.56, 0.5), at(r, 0.96, 0.9));
    p.drawLine(at(r, 0.96, 0.5), at(r, 0.56, 0.9));
}

// w is the pen width in pixels. The marks of sh4markStrip pass thinner pens for the smaller sizes.
void tick(QPainter& p, const QRectF& r, double w)
{
    p.setPen(QPen(QColor(0, 150, 0), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({at(r, 0.12, 0.52), at(r, 0.4, 0.8), at(r, 0.9, 0.2)}));
}

void cross(QPainter& p, const QRectF& r, double w)
{
    p.setPen(QPen(QColor(200, 0, 0), w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.22, 0.22), at(r, 0.78, 0.78));
    p.drawLine(at(r, 0.78, 0.22), at(r, 0.22, 0.78));
}

} // namespace

void sh4drawPictures()
{
    // The drawing happens once, but the strips are registered on every call, so calling again
    // after the registration was lost is enough to restore it.
    static bool drawn = false;
    static QPixmap strip;
    if (!drawn) {
        // The position here is the row number in the strip. A row put in between would shift the
        // pictures of the rows after it, and the count 5 given to kbfsetStrip must match the list.
        const std::vector<std::pair<Glyph, QString>> rows = {
            {door, QStringLiteral("Zamknij")},    {key, QStringLiteral("Hasło")},
            {newUser, QStringLiteral("Nowy")},    {newGroup, QStringLiteral("Grupa")},
            {deleteUser, QStringLiteral("Usuń")},
        };
        QImage img(kButtonW * 4, kButtonH * int(rows.size()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before painting.
        img.fill(Qt::transparent);
        QPainter p(&img);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 4; ++c)
                face(p, c * kButtonW, r * kButtonH, c, rows[size_t(r)].first, rows[size_t(r)].second);
        // The painter must be finished before the image is converted.
        p.end();
        strip = QPixmap::fromImage(img);
        drawn = true;
    }
    kbfsetStrip(SH4_BUTTONS, strip, 5, 4);
    sh4drawBarPictures();
}

// Six cells side by side, for each of three styles first the tick and then the cross. Callers must
// cut the strip by the cell number 2 * style + refused.
QPixmap sh4markStrip()
{
    // Cells of 24 x 16 pixels; the sub-rights' marks stand further right and are smaller.
    constexpr int w = 24, h = 16;
    QImage img(w * 6, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int style = 0; style < 3; ++style) {
        // The sizes are 14, 11 and 8 and the left offsets 2, 6 and 10. Style 1 refused is cell 3:
        // its box starts at x = 72 + 6 = 78 and y = 2.5. The rightmost box ends at 18, so each
        // stays within its 24 pixels.
        const double size = 14 - 3 * style;
        const double x0 = 2 + 4 * style;
        for (int refused = 0; refused < 2; ++refused) {
            const int cell = 2 * style + refused;
            const QRectF box(cell * w + x0, (h - size) / 2, size, size);
            if (refused)
                cross(p, box, style == 0 ? 2.4 : 1.8);
            else
                tick(p, box, style == 0 ? 2.6 : 2.0);
        }
    }
    p.end();
    return QPixmap::fromImage(img);
}

// An etched line: a shadow row with a light row right below it looks like a groove. Part 0 is 32
// pixels wide, any other value gives 600.
QPixmap sh4linePicture(int part)
{
    const int w = part == 0 ? 32 : 600;
    QImage img(w, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(kShadow);
    p.drawLine(0, 3, w - 1, 3);
    p.setPen(kLight);
    p.drawLine(0, 4, w - 1, 4);
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap sh4logo()
{
    QImage img(112, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(QRectF(2, 5, 20, 20));
    p.setBrush(QColor(255, 200, 0));
    p.drawEllipse(QRectF(8, 11, 8, 8));
    p.setFont(font(14));
    // The pen was switched off for the discs; without a new one the text would not appear.
    p.setPen(kNavy);
    p.drawText(QRectF(26, 0, 86, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("SOLVANTA"));
    p.end();
    return QPixmap::fromImage(img);
}

namespace {

// A cell of the bar's pictures: face, bevel by the look, the glyph in the upper part and an
// optional caption under it.
void barCell(QPainter& p, const QRect& cell, int look, const Glyph& glyph, const QString& text)
{
    p.fillRect(cell, look == 3 ? kHigh : kFace);
    const bool sunk = look == 1 || look == 2;
    bevel(p, cell.adjusted(0, 0, -1, -1), sunk);
    if (look == 2) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The 4 at the right and bottom gives the same frame as in face(), whose rectangle is
        // already one pixel smaller than its cell.
        p.drawRect(cell.adjusted(3, 3, -4, -4));
    }
    const double d = sunk ? 1 : 0;
    const int textH = text.isEmpty() ? 0 : 13;
    // The glyph stays square and takes what the caption leaves. A cell of 48 x 48 with a caption
    // gives min(40, 48 - 6 - 13) = 29, centred at 9.5 from the left; without a caption it gives
    // 40.
    const double side = std::min(cell.width() - 8.0, cell.height() - 6.0 - textH);
    const QRectF g(cell.left() + (cell.width() - side) / 2 + d, cell.top() + 3 + d, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glyph(p, g);
    p.restore();
    if (!text.isEmpty()) {
        p.setFont(font(10));
        p.setPen(Qt::black);
        p.drawText(QRectF(cell.left() + 1 + d, cell.bottom() - textH - 1 + d, cell.width() - 2, textH), Qt::AlignCenter,
                   text);
    }
}

// w and h are the size of one cell, not of the strip. The order of rows becomes the row number
// used in the buttons' Tags.
QPixmap barStrip(int w, int h, const std::vector<std::pair<Glyph, QString>>& rows)
{
    QImage img(w * 4, h * int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            barCell(p, QRect(c * w, r * h, w, h), c, rows[size_t(r)].first, rows[size_t(r)].second);
    p.end();
    return QPixmap::fromImage(img);
}

// The colour and letter are captured by value, because the returned painter runs after this call
// has ended; the other glyph makers below do the same.
Glyph sheet(const QColor& c, const QString& letter)
{
    return [c, letter](QPainter& p, const QRectF& r) {
        const QRectF page(at(r, 0.18, 0.06), QSizeF(r.width() * 0.64, r.height() * 0.88));
        p.setPen(QPen(kDark, 1));
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.setPen(QPen(kShadow, 1));
        for (int i = 1; i <= 4; ++i) {
            // The four text lines lie at 0.32, 0.49, 0.66 and 0.83 of the page height. The
            // coloured badge painted afterwards covers part of them.
            const double y = page.top() + page.height() * (0.15 + 0.17 * i);
            p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(at(r, 0.5, 0.42), QSizeF(r.width() * 0.48, r.height() * 0.48)));
        p.setFont(font(int(r.height() * 0.34)));
        p.setPen(Qt::white);
        p.drawText(QRectF(at(r, 0.5, 0.42), QSizeF(r.width() * 0.48, r.height() * 0.48)), Qt::AlignCenter, letter);
    };
}

Glyph boxGlyph(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        // The three faces share their corner points, so a moved corner must be changed in each
        // polygon that uses it. One colour gives all shades: lighter on top, darker at the side.
        QPolygonF front, top, side;
        front << at(r, 0.12, 0.38) << at(r, 0.62, 0.38) << at(r, 0.62, 0.92) << at(r, 0.12, 0.92);
        top << at(r, 0.12, 0.38) << at(r, 0.38, 0.12) << at(r, 0.88, 0.12) << at(r, 0.62, 0.38);
        side << at(r, 0.62, 0.38) << at(r, 0.88, 0.12) << at(r, 0.88, 0.66) << at(r, 0.62, 0.92);
        p.setPen(QPen(kDark, 1));
        p.setBrush(c);
        p.drawPolygon(front);
        p.setBrush(c.lighter(130));
        p.drawPolygon(top);
        p.setBrush(c.darker(130));
        p.drawPolygon(side);
    };
}

Glyph coins(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kDark, 1));
        // From i = 3 at 0.14 down to i = 0 at 0.5, so each disc overlaps the one above it. Odd and
        // even discs differ in shade to stay distinct.
        for (int i = 3; i >= 0; --i) {
            p.setBrush(i % 2 ? c : c.lighter(120));
            p.drawEllipse(QRectF(at(r, 0.14, 0.5 - 0.12 * i), QSizeF(r.width() * 0.72, r.height() * 0.34)));
        }
    };
}

Glyph people(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        // The darker figure is painted first and stands behind the other.
        person(p, QRectF(at(r, 0.3, 0.08), QSizeF(r.width() * 0.7, r.height() * 0.9)), c.darker(120));
        person(p, QRectF(at(r, 0.0, 0.14), QSizeF(r.width() * 0.7, r.height() * 0.86)), c);
    };
}

Glyph houses(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        QPolygonF roof;
        roof << at(r, 0.04, 0.42) << at(r, 0.5, 0.08) << at(r, 0.96, 0.42);
        p.setPen(QPen(kDark, 1));
        p.setBrush(c.darker(140));
        p.drawPolygon(roof);
        p.setBrush(c);
        // The wall starts at 0.42, where the roof ends, and the doorway ends at 0.92 together with
        // the wall.
        p.drawRect(QRectF(at(r, 0.14, 0.42), QSizeF(r.width() * 0.72, r.height() * 0.5)));
        p.setBrush(kDark);
        p.drawRect(QRectF(at(r, 0.4, 0.6), QSizeF(r.width() * 0.2, r.height() * 0.32)));
    };
}

Glyph bookGlyph(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(c);
        p.drawRect(QRectF(at(r, 0.16, 0.08), QSizeF(r.width() * 0.66, r.height() * 0.84)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(r, 0.76, 0.12), QSizeF(r.width() * 0.08, r.height() * 0.76)));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(at(r, 0.28, 0.3), at(r, 0.66, 0.3));
        p.drawLine(at(r, 0.28, 0.42), at(r, 0.58, 0.42));
    };
}

Glyph percent(const QColor& c)
{
    return [c](QPainter& p, const QRectF& r) {
        // The pen grows with the glyph, here a tenth of its width, and without a brush the two
        // circles remain rings.
        p.setPen(QPen(c, r.width() * 0.1));
        p.setBrush(Qt::NoBrush);
        p.drawLine(at(r, 0.2, 0.88), at(r, 0.8, 0.12));
        p.drawEllipse(QRectF(at(r, 0.1, 0.1), QSizeF(r.width() * 0.26, r.height() * 0.26)));
        p.drawEllipse(QRectF(at(r, 0.62, 0.62), QSizeF(r.width() * 0.26, r.height() * 0.26)));
    };
}

void magnifier(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, r.width() * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(at(r, 0.1, 0.1), QSizeF(r.width() * 0.55, r.height() * 0.55)));
    // The handle starts inside the lens circle's box, close to its rim, so that the two strokes
    // join without a gap.
    p.drawLine(at(r, 0.58, 0.58), at(r, 0.9, 0.9));
}

void disk(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kNavy);
    p.drawRect(QRectF(at(r, 0.1, 0.1), QSizeF(r.width() * 0.8, r.height() * 0.8)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(r, 0.26, 0.1), QSizeF(r.width() * 0.48, r.height() * 0.3)));
    p.setBrush(kShadow);
    p.drawRect(QRectF(at(r, 0.22, 0.56), QSizeF(r.width() * 0.56, r.height() * 0.34)));
}

void plus(QPainter& p, const QRectF& r)
{
    // This pen has Qt's default square caps, which add half its width at both ends: the arms reach
    // from 0.02 to 0.98 and still stay within r.
    p.setPen(QPen(QColor(0, 128, 0), r.width() * 0.2));
    p.drawLine(at(r, 0.5, 0.12), at(r, 0.5, 0.88));
    p.drawLine(at(r, 0.12, 0.5), at(r, 0.88, 0.5));
}

void gear(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow.darker(130));
    const QPointF c = at(r, 0.5, 0.5);
    for (int i = 0; i < 8; ++i) {
        // Each tooth is drawn upright around the centre and turned by 45 degrees times i. The
        // restore undoes the turn, as otherwise the angles would add up.
        p.save();
        p.translate(c);
        p.rotate(45.0 * i);
        p.drawRect(QRectF(-r.width() * 0.08, -r.height() * 0.46, r.width() * 0.16, r.height() * 0.2));
        p.restore();
    }
    // The disc's radius of 0.32 covers the inner ends of the teeth, which reach in to 0.26.
    p.drawEllipse(c, r.width() * 0.32, r.height() * 0.32);
    p.setBrush(kFace);
    p.drawEllipse(c, r.width() * 0.12, r.height() * 0.12);
}

void question(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 200));
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setFont(font(int(r.height() * 0.7)));
    p.setPen(kNavy);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

// The bar inside the frame fills 0.8 of the width for the full layout and 0.35 for the compact
// one.
Glyph layoutGlyph(bool full)
{
    return [full](QPainter& p, const QRectF& r) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(r, 0.05, 0.3), QSizeF(r.width() * 0.9, r.height() * 0.4)));
        p.setBrush(kNavy);
        const double w = full ? 0.8 : 0.35;
        p.drawRect(QRectF(at(r, 0.1, 0.38), QSizeF(r.width() * w, r.height() * 0.24)));
    };
}

} // namespace

void sh4drawBarPictures()
{
    static bool drawn = false;
    static QPixmap tools, exitPic, icons, help, layout;
    if (!drawn) {
        tools = barStrip(SH4_TOOL_W, SH4_TOOL_H,
                         {{magnifier, QString()}, {disk, QString()}, {plus, QString()}, {gear, QString()}});
        exitPic = barStrip(SH4_EXIT_W, SH4_BAR_H, {{door, QStringLiteral("Koniec")}});
        const QColor blue(30, 80, 180), green(20, 130, 60), red(180, 40, 40), brown(150, 90, 30);
        // The rows follow the second number of the icons' M sections, not the order of
        // kSh4IconTags: OSOBY is sixth there as well, but TAXBOOK at index 7 has M 3,9 and takes
        // the last row.
        icons = barStrip(SH4_ICON_W, SH4_BAR_H,
                         {{sheet(blue, QStringLiteral("D")), QStringLiteral("Dokumenty")},
                          {boxGlyph(brown), QStringLiteral("Towary")},
                          {percent(red), QStringLiteral("Rabaty")},
                          {sheet(green, QStringLiteral("R")), QStringLiteral("Rozliczenia")},
                          {coins(QColor(220, 180, 30)), QStringLiteral("Płatności")},
                          {people(QColor(70, 140, 210)), QStringLiteral("Kontrahenci")},
                          {houses(QColor(200, 120, 60)), QStringLiteral("Magazyny")},
                          {bookGlyph(green), QStringLiteral("Słownik")},
                          {sheet(red, QStringLiteral("N")), QStringLiteral("Należności")},
                          {bookGlyph(blue), QStringLiteral("Księga P-R")}});
        help = barStrip(SH4_SIDE_W, SH4_BAR_H, {{question, QString()}});
        // Row 0 is the compact and row 1 the full-width picture, matching the M 6,0 and M 6,1 that
        // sh4Icons writes.
        layout = barStrip(SH4_SIDE_W, SH4_BAR_H, {{layoutGlyph(false), QString()}, {layoutGlyph(true), QString()}});
        drawn = true;
    }
    // The first argument is the strip number of the M sections, followed after the pixmap by rows
    // and columns. A row added above needs its count raised here too.
    kbfsetStrip(0, tools, 4, 4);
    kbfsetStrip(2, exitPic, 1, 4);
    kbfsetStrip(3, icons, 10, 4);
    kbfsetStrip(5, help, 1, 4);
    kbfsetStrip(6, layout, 2, 4);
}
