// Draws the framework's picture files into a folder (the pictures kept in ui/pictures/
// were made by it; run it again after changing a picture):
//
//   cmake --build --preset debug --target ui_draw_pictures && build/debug/bin/ui_draw_pictures ui/pictures
//
// One look for all of them: a light grey face with a white edge above and left and a dark
// edge below and right; pressed faces are sunk and their glyph moves one pixel; the face
// pressed by a key also shows a dotted frame; the highlighted face is yellow.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kHigh(255, 236, 120);
const QColor kNavy(0, 0, 128);

enum Look { Normal = 0, Mouse = 1, Key = 2, High = 3 };

using Glyph = std::function<void(QPainter&, const QRectF&)>;

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void bevel(QPainter& p, const QRect& r, bool sunk)
{
    p.setPen(sunk ? kShadow : kLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunk ? kLight : kDark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!sunk) {
        p.setPen(kShadow);
        p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
        p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
    }
}

// One button face of w x h pixels at (x, y) in the look, with the glyph drawn inside.
void face(QPainter& p, int x, int y, int w, int h, Look look, const Glyph& glyph)
{
    const QRect r(x, y, w - 1, h - 1);
    p.fillRect(QRect(x, y, w, h), look == High ? kHigh : kFace);
    const bool sunk = look == Mouse || look == Key;
    bevel(p, r, sunk);
    if (look == Key) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(3, 3, -3, -3));
    }
    const double d = sunk ? 1 : 0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glyph(p, QRectF(x + 4 + d, y + 4 + d, w - 8, h - 8));
    p.restore();
}

// A strip of rows x 4 faces, one row per glyph.
QImage buttonStrip(int w, int h, const std::vector<Glyph>& rows)
{
    QImage img = blank(w * 4, h * int(rows.size()));
    QPainter p(&img);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c) face(p, c * w, r * h, w, h, Look(c), rows[r]);
    return img;
}

QFont font(int px, bool bold = true)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QPointF at(const QRectF& r, double fx, double fy)
{
    return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy);
}

// --- glyphs ------------------------------------------------------------------------------

void magnifier(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kNavy, 2.2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(at(r, 0.08, 0.08), QSizeF(r.width() * 0.56, r.height() * 0.56)));
    p.setPen(QPen(QColor(110, 70, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.6, 0.6), at(r, 0.92, 0.92));
}

void sortAz(QPainter& p, const QRectF& r)
{
    p.setFont(font(int(r.height() * 0.42)));
    p.setPen(kNavy);
    p.drawText(QRectF(r.left(), r.top(), r.width() * 0.6, r.height() * 0.5), Qt::AlignCenter, QStringLiteral("A"));
    p.drawText(QRectF(r.left(), r.center().y(), r.width() * 0.6, r.height() * 0.5), Qt::AlignCenter,
               QStringLiteral("Z"));
    p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.8, 0.08), at(r, 0.8, 0.9));
    p.drawLine(at(r, 0.8, 0.9), at(r, 0.64, 0.7));
    p.drawLine(at(r, 0.8, 0.9), at(r, 0.96, 0.7));
}

void page(QPainter& p, const QRectF& r, double x0 = 0.16, double x1 = 0.78)
{
    QPolygonF sheet({at(r, x0, 0.04), at(r, x1 - 0.2, 0.04), at(r, x1, 0.24), at(r, x1, 0.96), at(r, x0, 0.96)});
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.setPen(QPen(kShadow, 1));
    for (double y = 0.38; y < 0.9; y += 0.16) p.drawLine(at(r, x0 + 0.1, y), at(r, x1 - 0.1, y));
}

void star(QPainter& p, const QPointF& c, double rad, const QColor& col)
{
    QPolygonF s;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double k = i % 2 ? rad * 0.45 : rad;
        s << QPointF(c.x() + k * std::cos(a), c.y() + k * std::sin(a));
    }
    p.setPen(QPen(col.darker(160), 1));
    p.setBrush(col);
    p.drawPolygon(s);
}

void newPage(QPainter& p, const QRectF& r)
{
    page(p, r);
    star(p, at(r, 0.78, 0.26), r.width() * 0.26, QColor(255, 200, 0));
}

void cross(QPainter& p, const QRectF& r, const QColor& c, double w)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.18, 0.18), at(r, 0.82, 0.82));
    p.drawLine(at(r, 0.82, 0.18), at(r, 0.18, 0.82));
}

void deleteRow(QPainter& p, const QRectF& r)
{
    page(p, r);
    cross(p, QRectF(at(r, 0.3, 0.3), QSizeF(r.width() * 0.7, r.height() * 0.7)), QColor(200, 0, 0), 3);
}

void columns(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    const QRectF t(at(r, 0.04, 0.12), QSizeF(r.width() * 0.92, r.height() * 0.76));
    p.drawRect(t);
    p.fillRect(QRectF(t.topLeft(), QSizeF(t.width(), t.height() * 0.25)), QColor(0, 0, 160));
    for (double x = 0.34; x < 0.9; x += 0.3) p.drawLine(at(r, x, 0.12), at(r, x, 0.88));
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawLine(at(r, 0.64, 0.5), at(r, 0.64, 0.8));
}

// A table with its middle column marked, and a sign: a column put in (plus) or taken out (minus).
void columnSign(QPainter& p, const QRectF& r, bool plus)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    const QRectF t(at(r, 0.02, 0.06), QSizeF(r.width() * 0.74, r.height() * 0.78));
    p.drawRect(t);
    p.fillRect(QRectF(t.topLeft(), QSizeF(t.width(), t.height() * 0.22)), QColor(0, 0, 160));
    p.fillRect(QRectF(at(r, 0.27, 0.24), QSizeF(r.width() * 0.24, r.height() * 0.6)), QColor(255, 230, 140));
    p.drawLine(at(r, 0.27, 0.06), at(r, 0.27, 0.84));
    p.drawLine(at(r, 0.51, 0.06), at(r, 0.51, 0.84));
    const QColor c = plus ? QColor(0, 140, 0) : QColor(200, 0, 0);
    const QPointF m = at(r, 0.74, 0.74);
    const double k = r.width() * 0.22;
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(m, k, k);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(m.x() - k * 0.6, m.y()), QPointF(m.x() + k * 0.6, m.y()));
    if (plus) p.drawLine(QPointF(m.x(), m.y() - k * 0.6), QPointF(m.x(), m.y() + k * 0.6));
}

void funnel(QPainter& p, const QRectF& r)
{
    QPolygonF f(
        {at(r, 0.06, 0.1), at(r, 0.94, 0.1), at(r, 0.6, 0.52), at(r, 0.6, 0.92), at(r, 0.4, 0.8), at(r, 0.4, 0.52)});
    p.setPen(QPen(kNavy, 1.2));
    p.setBrush(QColor(90, 150, 230));
    p.drawPolygon(f);
}

void eye(QPainter& p, const QRectF& r)
{
    QPainterPath e;
    e.moveTo(at(r, 0.02, 0.5));
    e.quadTo(at(r, 0.5, 0.02), at(r, 0.98, 0.5));
    e.quadTo(at(r, 0.5, 0.98), at(r, 0.02, 0.5));
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(e);
    p.setBrush(QColor(40, 110, 60));
    p.drawEllipse(at(r, 0.5, 0.5), r.width() * 0.17, r.height() * 0.17);
    p.setBrush(Qt::black);
    p.drawEllipse(at(r, 0.5, 0.5), r.width() * 0.07, r.height() * 0.07);
}

void printer(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(r, 0.24, 0.04), QSizeF(r.width() * 0.52, r.height() * 0.36)));
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(at(r, 0.04, 0.36), QSizeF(r.width() * 0.92, r.height() * 0.38)), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(r, 0.24, 0.62), QSizeF(r.width() * 0.52, r.height() * 0.34)));
    p.setBrush(QColor(0, 170, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(at(r, 0.84, 0.46), 1.6, 1.6);
}

void door(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(150, 90, 40));
    p.drawRect(QRectF(at(r, 0.1, 0.04), QSizeF(r.width() * 0.5, r.height() * 0.92)));
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(at(r, 0.5, 0.52), 1.5, 1.5);
    p.setPen(QPen(QColor(200, 0, 0), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.62, 0.5), at(r, 0.96, 0.5));
    p.drawLine(at(r, 0.96, 0.5), at(r, 0.82, 0.34));
    p.drawLine(at(r, 0.96, 0.5), at(r, 0.82, 0.66));
}

// Two green arrows chasing each other round a circle: read again.
void refresh(QPainter& p, const QRectF& r)
{
    const QColor green(0, 140, 0);
    const QRectF ring(at(r, 0.16, 0.16), QSizeF(r.width() * 0.68, r.height() * 0.68));
    p.setPen(QPen(green, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 30 * 16, 130 * 16);
    p.drawArc(ring, 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    const double a = r.width() * 0.16;
    const QPointF left = at(r, 0.16, 0.5), right = at(r, 0.84, 0.5);
    p.drawPolygon(QPolygonF({left + QPointF(-a, -a * 0.2), left + QPointF(a, -a * 0.2), left + QPointF(0, a)}));
    p.drawPolygon(QPolygonF({right + QPointF(-a, a * 0.2), right + QPointF(a, a * 0.2), right + QPointF(0, -a)}));
}

void table(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    const QRectF t(at(r, 0.04, 0.1), QSizeF(r.width() * 0.92, r.height() * 0.8));
    p.drawRect(t);
    p.fillRect(QRectF(t.topLeft(), QSizeF(t.width(), t.height() * 0.22)), QColor(0, 128, 128));
    for (double y = 0.42; y < 0.9; y += 0.16) p.drawLine(at(r, 0.04, y), at(r, 0.96, y));
    p.drawLine(at(r, 0.36, 0.1), at(r, 0.36, 0.9));
}

void pencil(QPainter& p, const QRectF& r)
{
    page(p, r, 0.06, 0.66);
    QPolygonF pen({at(r, 0.86, 0.1), at(r, 0.98, 0.22), at(r, 0.5, 0.86), at(r, 0.36, 0.92), at(r, 0.4, 0.76)});
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(250, 180, 30));
    p.drawPolygon(pen);
}

void tick(QPainter& p, const QRectF& r, const QColor& c, double w)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({at(r, 0.12, 0.52), at(r, 0.4, 0.8), at(r, 0.9, 0.2)}));
}

void disk(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(40, 60, 160));
    p.drawRoundedRect(QRectF(at(r, 0.08, 0.08), QSizeF(r.width() * 0.84, r.height() * 0.84)), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(r, 0.24, 0.08), QSizeF(r.width() * 0.52, r.height() * 0.34)));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(at(r, 0.3, 0.6), QSizeF(r.width() * 0.4, r.height() * 0.32)));
}

void bin(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(at(r, 0.14, 0.12), QSizeF(r.width() * 0.72, r.height() * 0.12)));
    QPolygonF can({at(r, 0.2, 0.26), at(r, 0.8, 0.26), at(r, 0.72, 0.96), at(r, 0.28, 0.96)});
    p.drawPolygon(can);
    for (double x = 0.38; x < 0.7; x += 0.12) p.drawLine(at(r, x, 0.34), at(r, x, 0.88));
}

// A labelled face: the glyph in a square at the left, the text beside it.
Glyph labelled(Glyph g, QString text)
{
    return [g, text](QPainter& p, const QRectF& r) {
        const double s = r.height();
        g(p, QRectF(r.left(), r.top(), s, s));
        p.setFont(font(12));
        p.setPen(Qt::black);
        p.drawText(QRectF(r.left() + s + 2, r.top(), r.width() - s - 2, r.height()), Qt::AlignCenter, text);
    };
}

// A face with a word only, bold and centred (the filter builder's operators).
Glyph word(QString text, QColor c)
{
    return [text, c](QPainter& p, const QRectF& r) {
        QFont f = font(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, text);
    };
}

Glyph arrowTo(bool top)
{
    return [top](QPainter& p, const QRectF& r) {
        const double y0 = top ? 0.12 : 0.88, y1 = top ? 0.92 : 0.08;
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(at(r, 0.05, y0), at(r, 0.95, y0));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({at(r, 0.5, top ? 0.22 : 0.78), at(r, 0.95, y1), at(r, 0.05, y1)}));
    };
}

// --- the document window's pictures ------------------------------------------------------------

void person(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(250, 210, 170));
    p.drawEllipse(QRectF(at(r, 0.32, 0.04), QSizeF(r.width() * 0.36, r.height() * 0.36)));
    QPainterPath body;
    body.moveTo(at(r, 0.1, 0.96));
    body.quadTo(at(r, 0.12, 0.44), at(r, 0.5, 0.44));
    body.quadTo(at(r, 0.88, 0.44), at(r, 0.9, 0.96));
    body.closeSubpath();
    p.setBrush(QColor(60, 110, 200));
    p.drawPath(body);
}

// A carton: the goods item.
void box(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(110, 70, 20), 1));
    p.setBrush(QColor(215, 170, 100));
    p.drawPolygon(QPolygonF({at(r, 0.08, 0.36), at(r, 0.62, 0.36), at(r, 0.62, 0.94), at(r, 0.08, 0.94)}));
    p.setBrush(QColor(240, 200, 130));
    p.drawPolygon(QPolygonF({at(r, 0.08, 0.36), at(r, 0.36, 0.14), at(r, 0.9, 0.14), at(r, 0.62, 0.36)}));
    p.setBrush(QColor(190, 145, 80));
    p.drawPolygon(QPolygonF({at(r, 0.62, 0.36), at(r, 0.9, 0.14), at(r, 0.9, 0.72), at(r, 0.62, 0.94)}));
}

// A white "i" in a blue disc.
void info(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(40, 90, 200));
    p.drawEllipse(r.adjusted(r.width() * 0.06, r.height() * 0.06, -r.width() * 0.06, -r.height() * 0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(at(r, 0.5, 0.28), r.width() * 0.08, r.height() * 0.08);
    p.drawRect(QRectF(at(r, 0.42, 0.42), QSizeF(r.width() * 0.16, r.height() * 0.38)));
}

void newGoods(QPainter& p, const QRectF& r)
{
    box(p, r);
    star(p, at(r, 0.76, 0.26), r.width() * 0.24, QColor(255, 200, 0));
}

void goodsInfo(QPainter& p, const QRectF& r)
{
    box(p, QRectF(r.left(), r.top(), r.width() * 0.9, r.height()));
    info(p, QRectF(at(r, 0.5, 0.48), QSizeF(r.width() * 0.5, r.height() * 0.5)));
}

// An arrow from left to right (or back) in the colour.
void arrow(QPainter& p, const QRectF& r, bool right, const QColor& c)
{
    const double a = right ? 0.08 : 0.92, b = right ? 0.92 : 0.08, h = right ? 0.58 : 0.42;
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({at(r, a, 0.38), at(r, h, 0.38), at(r, h, 0.18), at(r, b, 0.5), at(r, h, 0.82),
                             at(r, h, 0.62), at(r, a, 0.62)}));
}

// A job moved one place down or up the queue.
Glyph upDown(bool up)
{
    return [up](QPainter& p, const QRectF& r) {
        const double tip = up ? 0.1 : 0.9, base = up ? 0.55 : 0.45, end = up ? 0.9 : 0.1;
        const QColor c(0, 0, 160);
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(c);
        p.drawPolygon(QPolygonF({at(r, 0.5, tip), at(r, 0.9, base), at(r, 0.64, base), at(r, 0.64, end),
                                 at(r, 0.36, end), at(r, 0.36, base), at(r, 0.1, base)}));
    };
}

// A job stopped: the two bars of a pause.
void pauseBars(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(QRectF(at(r, 0.24, 0.16), QSizeF(r.width() * 0.18, r.height() * 0.68)));
    p.drawRect(QRectF(at(r, 0.58, 0.16), QSizeF(r.width() * 0.18, r.height() * 0.68)));
}

// Goods going out of the warehouse (issue, transfer out) or coming in (receipt).
Glyph moving(bool out)
{
    return [out](QPainter& p, const QRectF& r) {
        box(p, QRectF(at(r, out ? 0.0 : 0.42, 0.2), QSizeF(r.width() * 0.58, r.height() * 0.58)));
        arrow(p, QRectF(at(r, out ? 0.46 : 0.0, 0.5), QSizeF(r.width() * 0.54, r.height() * 0.46)), true,
              out ? QColor(220, 60, 40) : QColor(0, 160, 0));
    };
}

// A page with a mark written on it in the colour.
Glyph markedPage(QString mark, QColor c)
{
    return [mark, c](QPainter& p, const QRectF& r) {
        page(p, r);
        p.setFont(font(int(r.height() * 0.42)));
        p.setPen(c);
        p.drawText(QRectF(at(r, 0.1, 0.4), QSizeF(r.width() * 0.76, r.height() * 0.56)), Qt::AlignCenter, mark);
    };
}

void pageBack(QPainter& p, const QRectF& r)
{
    page(p, r);
    arrow(p, QRectF(at(r, 0.0, 0.5), QSizeF(r.width() * 0.6, r.height() * 0.46)), false, QColor(0, 130, 200));
}

void pagePencil(QPainter& p, const QRectF& r) { pencil(p, r); }

void shield(QPainter& p, const QRectF& r)
{
    QPainterPath s;
    s.moveTo(at(r, 0.5, 0.04));
    s.lineTo(at(r, 0.9, 0.18));
    s.quadTo(at(r, 0.9, 0.74), at(r, 0.5, 0.96));
    s.quadTo(at(r, 0.1, 0.74), at(r, 0.1, 0.18));
    s.closeSubpath();
    p.setPen(QPen(kNavy, 1));
    p.setBrush(QColor(90, 150, 230));
    p.drawPath(s);
    tick(p, r.adjusted(r.width() * 0.22, r.height() * 0.2, -r.width() * 0.22, -r.height() * 0.2), Qt::white, 2);
}

void cart(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(230, 230, 230));
    p.drawPolygon(QPolygonF({at(r, 0.2, 0.24), at(r, 0.94, 0.24), at(r, 0.84, 0.64), at(r, 0.28, 0.64)}));
    p.drawLine(at(r, 0.04, 0.1), at(r, 0.2, 0.24));
    p.setBrush(kDark);
    p.drawEllipse(at(r, 0.34, 0.84), 1.8, 1.8);
    p.drawEllipse(at(r, 0.78, 0.84), 1.8, 1.8);
}

// The scroll buttons of the status row: one row back, one row on, to the end.
Glyph scrollArrow(int kind)
{
    return [kind](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const bool down = kind != 0;
        const double tip = down ? 0.78 : 0.22, base = down ? 0.3 : 0.7;
        p.drawPolygon(QPolygonF({at(r, 0.5, tip), at(r, 0.12, base), at(r, 0.88, base)}));
        if (kind == 2) p.drawRect(QRectF(at(r, 0.12, 0.84), QSizeF(r.width() * 0.76, r.height() * 0.12)));
    };
}

// A goods item's picture and its sound, the marks of the goods panel.
void pictureMark(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(QColor(170, 215, 255));
    p.drawRect(r.adjusted(1, 2, -1, -2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 40));
    p.drawPolygon(
        QPolygonF({at(r, 0.1, 0.82), at(r, 0.4, 0.42), at(r, 0.62, 0.66), at(r, 0.74, 0.54), at(r, 0.9, 0.82)}));
    p.setBrush(QColor(255, 210, 0));
    p.drawEllipse(at(r, 0.72, 0.3), 1.6, 1.6);
}

void soundMark(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1.4));
    p.drawLine(at(r, 0.42, 0.76), at(r, 0.42, 0.12));
    p.drawLine(at(r, 0.42, 0.12), at(r, 0.82, 0.26));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(at(r, 0.3, 0.78), 3, 2.2);
}

// --- pockets ---------------------------------------------------------------------------------
// A pocket is a drawer front seen from the front. k 0 closed, 1 open (pulled out to the
// left, its inside showing), 2 closed with the open drawer's shadow on its lower edge,
// 3 and 4 the same as 0 and 2 highlighted.

void pocket(QPainter& p, int x, int y, int w, int h, int k, const QColor& plate)
{
    const bool open = k == 1;
    const bool above = k == 2 || k == 4;
    const bool high = k == 3 || k == 4;
    p.fillRect(QRect(x, y, w, h), kShadow); // the cabinet behind the drawer
    const int pull = open ? 6 : 0;
    const QRect front(x + 2 - pull + 6, y + 1, w - 10, h - 3);
    if (open) {
        // The drawer's inside between the cabinet's edge and its front.
        p.fillRect(QRect(front.right() - 2, y + 4, x + w - front.right(), h - 8), QColor(90, 70, 50));
    }
    p.fillRect(front, high ? kHigh : kFace);
    bevel(p, front, false);
    if (above) p.fillRect(QRect(front.left() + 1, front.bottom() - 2, front.width() - 2, 2), kDark);
    // The label plate and the handle.
    QRect lab(front.left() + 8, front.top() + 5, front.width() / 2, front.height() - 11);
    p.fillRect(lab, plate);
    p.setPen(kDark);
    p.setBrush(Qt::NoBrush);
    p.drawRect(lab);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDark, 2, Qt::SolidLine, Qt::RoundCap));
    const int hx = lab.right() + (front.right() - lab.right()) / 2;
    p.drawLine(QPoint(hx - 6, front.center().y()), QPoint(hx + 6, front.center().y()));
    p.restore();
}

QImage pocketStrip()
{
    const int w = 96, h = 28;
    static const QColor plates[6] = {QColor(255, 255, 255), QColor(170, 210, 255), QColor(190, 240, 190),
                                     QColor(255, 220, 170), QColor(240, 200, 240), QColor(255, 250, 180)};
    QImage img = blank(w * 5, h * 6);
    QPainter p(&img);
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 5; ++k) pocket(p, k * w, r * h, w, h, k, plates[r]);
    return img;
}

// --- selector tabs -----------------------------------------------------------------------------
// Cells 0 to 5: unselected tabs standing at six heights (the captions are printed lower on
// the lower ones), cell 6 the selected tab, cell 7 a tab without caption.

QImage tabStrip()
{
    const int w = 80, h = 32;
    QImage img = blank(w * 8, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < 8; ++c) {
        const int x = c * w;
        int top;
        QColor fill;
        if (c < 6) {
            top = 13 - 2 * c;
            fill = QColor(212, 208, 200);
        } else if (c == 6) {
            top = 2;
            fill = QColor(255, 255, 240);
        } else {
            top = 13;
            fill = QColor(170, 170, 170);
        }
        QPainterPath t;
        t.moveTo(x + 1.5, h);
        t.lineTo(x + 1.5, top + 5);
        t.quadTo(x + 1.5, top + 0.5, x + 6.5, top + 0.5);
        t.lineTo(x + w - 6.5, top + 0.5);
        t.quadTo(x + w - 1.5, top + 0.5, x + w - 1.5, top + 5);
        t.lineTo(x + w - 1.5, h);
        p.setPen(QPen(c == 6 ? kNavy : kDark, 1));
        p.setBrush(fill);
        p.drawPath(t);
        p.setPen(kLight);
        p.drawLine(QPointF(x + 2.5, top + 5), QPointF(x + 2.5, h - 1));
        if (c != 6) {
            p.setPen(kDark);
            p.drawLine(QPointF(x, h - 0.5), QPointF(x + w, h - 0.5));
        }
    }
    return img;
}

QImage delMark()
{
    QImage img = blank(11, 11);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    cross(p, QRectF(0, 0, 11, 11), QColor(200, 0, 0), 2);
    return img;
}

// The splash pictures: 0 the program starting (an hourglass), 1 the tables opening (a
// stack of disks), 100 ready (a tick).
QImage splash(int n)
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, 15, 15);
    if (n == 0) {
        p.setPen(QPen(QColor(90, 60, 20), 1.2));
        p.setBrush(QColor(250, 230, 160));
        p.drawPolygon(QPolygonF({at(r, 0.2, 0.06), at(r, 0.8, 0.06), at(r, 0.5, 0.5)}));
        p.drawPolygon(QPolygonF({at(r, 0.5, 0.5), at(r, 0.8, 0.94), at(r, 0.2, 0.94)}));
        p.drawLine(at(r, 0.1, 0.04), at(r, 0.9, 0.04));
        p.drawLine(at(r, 0.1, 0.96), at(r, 0.9, 0.96));
    } else if (n == 1) {
        p.setPen(QPen(QColor(0, 60, 90), 1));
        for (int i = 2; i >= 0; --i) {
            const QRectF d(r.left() + 2, r.top() + 1 + i * 4, r.width() - 4, 6);
            p.setBrush(QColor(60, 160, 200));
            p.drawRect(QRectF(d.left(), d.center().y(), d.width(), 3));
            p.setBrush(QColor(140, 210, 240));
            p.drawEllipse(d);
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 140, 0));
        p.drawEllipse(r);
        tick(p, r.adjusted(3, 3, -3, -3), Qt::white, 2.4);
    }
    return img;
}

// --- the documents program's marks ----------------------------------------------------------
// Ten 16 x 16 cells a row, five rows. The payment state of a document (the document window
// and the payments program's receivables): 2 due and unpaid, 3 due and part paid, 4 paid in
// cash at once (also a cash correction), 5 not yet due; 8 a payment the documents program
// wrote; 10 a locked contractor; 13 a warehouse under stocktaking; the goods lists' rows (the second of each
// pair for the layout with the goods panel): 20 and 22 in stock, 23 and 25 a service,
// 28 and 32 blocked, 34 and 36 a kit; the goods panel's marks 38, 39 and 40.

void clockFace(QPainter& p, const QRectF& r, const QColor& rim, const QColor& fill)
{
    p.setPen(QPen(rim, 1.4));
    p.setBrush(fill);
    p.drawEllipse(r);
    p.setPen(QPen(rim, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.center(), at(r, 0.5, 0.2));
    p.drawLine(r.center(), at(r, 0.75, 0.5));
}

void stockBox(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.setBrush(QColor(230, 180, 100));
    p.drawRect(QRectF(at(r, 0.1, 0.3), at(r, 0.9, 0.92)));
    p.setBrush(QColor(245, 210, 140));
    p.drawPolygon(QPolygonF({at(r, 0.1, 0.3), at(r, 0.3, 0.08), at(r, 1.0, 0.08), at(r, 0.9, 0.3)}));
    p.setPen(QPen(QColor(0, 140, 0), 1.6));
    p.drawLine(at(r, 0.35, 0.6), at(r, 0.65, 0.6));
    p.drawLine(at(r, 0.5, 0.45), at(r, 0.5, 0.75));
}

void serviceMark(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 200));
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(font(int(r.height() * 0.75)));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("U"));
}

void padlock(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(120, 0, 0), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(at(r, 0.25, 0.02), at(r, 0.75, 0.6)), 0, 180 * 16);
    p.drawLine(at(r, 0.25, 0.31), at(r, 0.25, 0.45));
    p.drawLine(at(r, 0.75, 0.31), at(r, 0.75, 0.45));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 40, 40));
    p.drawRect(QRectF(at(r, 0.12, 0.45), at(r, 0.88, 0.98)));
}

void kitBoxes(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0, 70, 90), 1));
    p.setBrush(QColor(120, 200, 220));
    p.drawRect(QRectF(at(r, 0.05, 0.5), at(r, 0.5, 0.95)));
    p.drawRect(QRectF(at(r, 0.5, 0.5), at(r, 0.95, 0.95)));
    p.setBrush(QColor(170, 230, 240));
    p.drawRect(QRectF(at(r, 0.28, 0.05), at(r, 0.72, 0.5)));
}

// Cash paid at once: a banknote under a coin (a cash correction, a receivable paid in cash).
void cashMark(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0, 90, 30), 1));
    p.setBrush(QColor(150, 215, 150));
    p.drawRect(QRectF(at(r, 0.02, 0.22), at(r, 0.8, 0.72)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(at(r, 0.3, 0.34), QSizeF(r.width() * 0.2, r.height() * 0.26)));
    p.setPen(QPen(QColor(140, 100, 0), 1));
    p.setBrush(QColor(255, 205, 40));
    p.drawEllipse(QRectF(at(r, 0.5, 0.5), QSizeF(r.width() * 0.48, r.height() * 0.48)));
}

// A payment the documents program wrote with its document: a page with a small gear.
void generatedMark(QPainter& p, const QRectF& r)
{
    page(p, r, 0.06, 0.7);
    const QPointF c = at(r, 0.7, 0.7);
    const double rad = r.width() * 0.26;
    p.setPen(QPen(QColor(40, 60, 140), rad * 0.55, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 4; ++i) {
        const double a = i * 3.14159265 / 4;
        const QPointF d(std::cos(a) * rad, std::sin(a) * rad);
        p.drawLine(c - d, c + d);
    }
    p.setPen(QPen(QColor(40, 60, 140), 1));
    p.setBrush(QColor(120, 150, 230));
    p.drawEllipse(c, rad * 0.72, rad * 0.72);
    p.setBrush(Qt::white);
    p.drawEllipse(c, rad * 0.28, rad * 0.28);
}

// A warehouse under stocktaking: a clipboard with a ticked list.
void stocktakingMark(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.setBrush(QColor(200, 150, 80));
    p.drawRect(QRectF(at(r, 0.12, 0.08), at(r, 0.88, 0.98)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at(r, 0.22, 0.2), at(r, 0.78, 0.9)));
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(at(r, 0.36, 0.02), at(r, 0.64, 0.16)));
    for (int i = 0; i < 3; ++i) {
        const double y = 0.36 + i * 0.2;
        p.setPen(QPen(QColor(0, 140, 0), 1.3));
        p.drawLine(at(r, 0.27, y), at(r, 0.33, y + 0.06));
        p.drawLine(at(r, 0.33, y + 0.06), at(r, 0.42, y - 0.06));
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.drawLine(at(r, 0.48, y), at(r, 0.72, y));
    }
}

// A locked contractor: a person with a small padlock before him.
void lockedPerson(QPainter& p, const QRectF& r)
{
    person(p, QRectF(r.topLeft(), QSizeF(r.width() * 0.8, r.height())));
    padlock(p, QRectF(at(r, 0.5, 0.42), QSizeF(r.width() * 0.5, r.height() * 0.58)));
}

// The documents program's markers beside the two lines grids of a correction, 15 x 60
// pixels each, side by side: 0 the correction's own lines (a red bar, a page marked "K"),
// 1 the corrected document's lines (a blue bar, a plain page), 2 a return's lines (a
// green bar, a page with an arrow back).
QImage correctionStrip()
{
    const int w = 15, h = 60;
    QImage img = blank(w * 3, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bars[3] = {QColor(200, 40, 40), QColor(40, 80, 190), QColor(0, 140, 60)};
    const std::vector<Glyph> glyphs = {markedPage(QStringLiteral("K"), QColor(200, 0, 0)),
                                       [](QPainter& q, const QRectF& r) { page(q, r); }, pageBack};
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(i * w, 0, w, h);
        p.fillRect(cell.adjusted(4, 16, -4, -2), bars[i]);
        glyphs[size_t(i)](p, QRectF(cell.left(), 0, w, 15));
    }
    return img;
}

// The three clocks of a receivable's state: 2 overdue and unpaid, 3 overdue and paid in
// part, 5 due later.
template <class Cell> void dueClocks(QPainter& p, const Cell& cell)
{
    clockFace(p, cell(2), QColor(150, 0, 0), QColor(255, 120, 120));
    clockFace(p, cell(3), QColor(150, 80, 0), QColor(255, 200, 100));
    clockFace(p, cell(5), QColor(0, 110, 0), QColor(170, 235, 170));
}

QImage markStrip()
{
    const int w = 16, h = 16, cols = 10, rows = 5;
    QImage img = blank(w * cols, h * rows);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto cell = [&](int n) { return QRectF((n % cols) * w + 1.5, (n / cols) * h + 1.5, w - 3, h - 3); };
    dueClocks(p, cell);
    cashMark(p, cell(4));
    generatedMark(p, cell(8));
    lockedPerson(p, cell(10));
    stocktakingMark(p, cell(13)); // a warehouse under stocktaking (32: an inactive one)
    for (int n : {20, 22}) stockBox(p, cell(n));
    for (int n : {23, 25}) serviceMark(p, cell(n));
    for (int n : {28, 32}) padlock(p, cell(n));
    for (int n : {34, 36}) kitBoxes(p, cell(n));
    soundMark(p, cell(38)); // a sound
    const QRectF both = cell(39); // a picture and a sound
    pictureMark(p, QRectF(both.topLeft(), QSizeF(both.width() * 0.7, both.height() * 0.7)));
    soundMark(p,
              QRectF(both.left() + both.width() * 0.35, both.top() + both.height() * 0.3, both.width() * 0.65,
                     both.height() * 0.7));
    pictureMark(p, cell(40)); // a picture
    return img;
}

// The goods program's status marks of a goods row, ten 16 x 16 cells a row, five rows:
// 10 blocked in a warehouse, 23 a group with a flag, 33 inactive, 34 a kit, 35 a kit's
// component, 36 a sound, 37 a picture and a sound, 38 a picture.
QImage goodsStatusStrip()
{
    const int w = 16, h = 16, cols = 10, rows = 5;
    QImage img = blank(w * cols, h * rows);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto cell = [&](int n) { return QRectF((n % cols) * w + 1.5, (n / cols) * h + 1.5, w - 3, h - 3); };
    padlock(p, cell(10));
    {
        const QRectF r = cell(23); // a pennant on its pole
        p.setPen(QPen(QColor(60, 60, 60), 1.4));
        p.drawLine(at(r, 0.2, 0.05), at(r, 0.2, 0.98));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 120, 0));
        p.drawPolygon(QPolygonF({at(r, 0.24, 0.08), at(r, 0.95, 0.3), at(r, 0.24, 0.55)}));
    }
    {
        const QRectF r = cell(33); // a grey box, struck through
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(at(r, 0.1, 0.25), at(r, 0.9, 0.92)));
        cross(p, r.adjusted(1, 1, -1, -1), QColor(170, 0, 0), 2.0);
    }
    kitBoxes(p, cell(34));
    {
        const QRectF r = cell(35); // one box of a kit, the others outlined
        p.setPen(QPen(QColor(0, 70, 90), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at(r, 0.5, 0.5), at(r, 0.95, 0.95)));
        p.drawRect(QRectF(at(r, 0.28, 0.05), at(r, 0.72, 0.5)));
        p.setPen(QPen(QColor(0, 70, 90), 1));
        p.setBrush(QColor(120, 200, 220));
        p.drawRect(QRectF(at(r, 0.05, 0.5), at(r, 0.5, 0.95)));
    }
    soundMark(p, cell(36));
    const QRectF both = cell(37);
    pictureMark(p, QRectF(both.topLeft(), QSizeF(both.width() * 0.7, both.height() * 0.7)));
    soundMark(p,
              QRectF(both.left() + both.width() * 0.35, both.top() + both.height() * 0.3, both.width() * 0.65,
                     both.height() * 0.7));
    pictureMark(p, cell(38));
    return img;
}

// --- the settlements program's marks ----------------------------------------------------------
// One row of ten 16 x 16 cells: 4 a line of kind P, 8 a line of kind F, 9 a warning.

QImage settlementMarkStrip()
{
    const int w = 16, h = 16, cols = 10;
    QImage img = blank(w * cols, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto cell = [&](int n) { return QRectF(n * w + 1.5, 1.5, w - 3, h - 3); };
    const auto letter = [&](int n, const QString& text, const QColor& fill) {
        const QRectF r = cell(n);
        p.setPen(QPen(fill.darker(160), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 2, 2);
        p.setPen(Qt::white);
        p.setFont(font(int(r.height() * 0.8)));
        p.drawText(r, Qt::AlignCenter, text);
    };
    letter(4, QStringLiteral("P"), QColor(0, 120, 60));
    letter(8, QStringLiteral("F"), QColor(30, 70, 190));
    const QRectF r = cell(9);
    p.setPen(QPen(QColor(150, 90, 0), 1));
    p.setBrush(QColor(255, 210, 40));
    p.drawPolygon(QPolygonF({at(r, 0.5, 0.0), at(r, 1.0, 1.0), at(r, 0.0, 1.0)}));
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(r, 0.5, 0.35), at(r, 0.5, 0.7));
    p.drawPoint(at(r, 0.5, 0.86));
    return img;
}

// --- the receivables program's marks ---------------------------------------------------------
// Ten 16 x 16 cells a row, four rows: 2 overdue and unpaid, 3 overdue and partly paid, 5 due
// later, 13 a receivable entered by hand, 39 a receivable in the selection.

QImage duesMarkStrip()
{
    const int w = 16, h = 16, cols = 10, rows = 4;
    QImage img = blank(w * cols, h * rows);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto cell = [&](int n) { return QRectF((n % cols) * w + 1.5, (n / cols) * h + 1.5, w - 3, h - 3); };
    dueClocks(p, cell);
    pencil(p, cell(13));
    const QRectF r = cell(39);
    p.setPen(QPen(QColor(0, 60, 150), 1));
    p.setBrush(QColor(200, 225, 255));
    p.drawRoundedRect(r, 2, 2);
    tick(p, r, QColor(0, 90, 200), 2.2);
    return img;
}

// --- the contractors program's row states -----------------------------------------------------
// Ten 16 x 16 cells a row, four rows: 10 a blocked contractor (the person with a padlock of
// the shared marks), 14 a contractor with a successor link (a person and a chain link), 16
// overdue receivables (the overdue clock), 15 both (the clock and the link), 31 a
// superseded version (a grey person struck through).

void chainLink(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0, 90, 160), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(at(r, 0.05, 0.35), at(r, 0.6, 0.7)), 3, 3);
    p.drawRoundedRect(QRectF(at(r, 0.4, 0.3), at(r, 0.95, 0.65)), 3, 3);
}

QImage contractorStateStrip()
{
    const int w = 16, h = 16, cols = 10, rows = 4;
    QImage img = blank(w * cols, h * rows);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const auto cell = [&](int n) { return QRectF((n % cols) * w + 1.5, (n / cols) * h + 1.5, w - 3, h - 3); };
    lockedPerson(p, cell(10));
    {
        const QRectF r = cell(14);
        person(p, QRectF(r.topLeft(), QSizeF(r.width() * 0.75, r.height())));
        chainLink(p, QRectF(at(r, 0.35, 0.5), QSizeF(r.width() * 0.65, r.height() * 0.5)));
    }
    clockFace(p, cell(16), QColor(150, 0, 0), QColor(255, 120, 120));
    {
        const QRectF r = cell(15);
        clockFace(p, QRectF(r.topLeft(), QSizeF(r.width() * 0.8, r.height() * 0.8)), QColor(150, 0, 0),
                  QColor(255, 120, 120));
        chainLink(p, QRectF(at(r, 0.35, 0.5), QSizeF(r.width() * 0.65, r.height() * 0.5)));
    }
    {
        const QRectF r = cell(31);
        p.setOpacity(0.45);
        person(p, r);
        p.setOpacity(1.0);
        cross(p, r.adjusted(1, 1, -1, -1), QColor(120, 120, 120), 1.6);
    }
    return img;
}

bool save(const QImage& img, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(QLatin1String(name));
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// --- the report preview's pictures ------------------------------------------------------------

// A page turned forward or back: an arrow over a page, or to the page's edge (the bar) for
// the first and the last page.
Glyph pageTurn(bool forward, bool toEnd)
{
    return [forward, toEnd](QPainter& p, const QRectF& r) {
        page(p, r, 0.2, 0.8);
        const QColor c(0, 0, 160);
        const QRectF a(at(r, forward ? 0.1 : 0.14, 0.28), QSizeF(r.width() * 0.76, r.height() * 0.46));
        arrow(p, a, forward, c);
        if (!toEnd) return;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(at(r, forward ? 0.86 : 0.04, 0.22), QSizeF(r.width() * 0.1, r.height() * 0.58)));
    };
}

// Going to a page by its number: a page with a number sign.
void pageNumber(QPainter& p, const QRectF& r)
{
    page(p, r, 0.16, 0.84);
    p.setFont(font(int(r.height() * 0.5)));
    p.setPen(QColor(0, 0, 160));
    p.drawText(QRectF(at(r, 0.1, 0.2), QSizeF(r.width() * 0.8, r.height() * 0.7)), Qt::AlignCenter,
               QStringLiteral("#"));
}

// The printer's set-up: a printer with a pencil over it.
void printerSetup(QPainter& p, const QRectF& r)
{
    printer(p, QRectF(r.left(), r.top() + r.height() * 0.2, r.width() * 0.8, r.height() * 0.8));
    pencil(p, QRectF(at(r, 0.4, 0.0), QSizeF(r.width() * 0.6, r.height() * 0.6)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) return 1;

    const QColor red(200, 0, 0), green(0, 140, 0);
    const std::vector<Glyph> icons = {
        magnifier,
        sortAz,
        newPage,
        deleteRow,
        columns,
        funnel,
        eye,
        printer,
        door,
        table,
        pencil,
        [](QPainter& p, const QRectF& r) {
            page(p, r);
            star(p, at(r, 0.3, 0.7), r.width() * 0.28, QColor(0, 200, 120));
        },
        [](QPainter& p, const QRectF& r) { columnSign(p, r, true); },
        [](QPainter& p, const QRectF& r) { columnSign(p, r, false); },
    };
    const std::vector<Glyph> buttons = {
        labelled([green](QPainter& p, const QRectF& r) { tick(p, r, green, 3); }, QStringLiteral("OK")),
        labelled([red](QPainter& p, const QRectF& r) { cross(p, r, red, 3); }, QStringLiteral("Anuluj")),
        labelled(printer, QStringLiteral("Drukuj")),
        labelled(newPage, QStringLiteral("Nowy")),
        labelled(disk, QStringLiteral("Zapisz")),
        labelled(bin, QStringLiteral("Skasuj")),
    };
    bool ok = save(buttonStrip(30, 30, icons), dir, "icons.png");
    ok = save(buttonStrip(96, 30, buttons), dir, "buttons.png") && ok;
    ok = save(buttonStrip(17, 17, {arrowTo(true), arrowTo(false)}), dir, "records.png") && ok;
    ok = save(pocketStrip(), dir, "pockets.png") && ok;
    ok = save(tabStrip(), dir, "tabs.png") && ok;
    ok = save(delMark(), dir, "delmark.png") && ok;
    ok = save(splash(0), dir, "splash0.png") && ok;
    ok = save(splash(1), dir, "splash1.png") && ok;
    ok = save(splash(100), dir, "splash100.png") && ok;

    // The documents program's own strips: its fast icons, its command buttons (two
    // strips), the edit button of the goods panel and the buttons of the status row.
    const std::vector<Glyph> dokIcons = {
        magnifier, sortAz, deleteRow, eye, printer, door, person, newGoods, goodsInfo, table,
    };
    const QColor blue(0, 0, 160);
    const std::vector<Glyph> dokButtons = {
        labelled(disk, QStringLiteral("Zapisz")),
        labelled([green](QPainter& p, const QRectF& r) { tick(p, r, green, 3); }, QStringLiteral("OK")),
        labelled(markedPage(QStringLiteral("K"), red), QStringLiteral("Korekta")),
        labelled(printer, QStringLiteral("Drukuj")),
        labelled(shield, QStringLiteral("Zatwierdź")),
        labelled(newPage, QStringLiteral("Nowy")),
        labelled(moving(true), QStringLiteral("MR")),
        labelled(moving(false), QStringLiteral("MP")),
        labelled(moving(false), QStringLiteral("PZ")),
        labelled(moving(true), QStringLiteral("WZ")),
        labelled(markedPage(QStringLiteral("W"), blue), QStringLiteral("Wydanie")),
        labelled(markedPage(QStringLiteral("P"), blue), QStringLiteral("Przyjęcie")),
        labelled(bin, QStringLiteral("Skasuj")),
        labelled(pageBack, QStringLiteral("Dok. gł.")),
    };
    const Glyph empty = [](QPainter&, const QRectF&) {};
    std::vector<Glyph> dokButtons2(13, empty);
    dokButtons2[1] = labelled(markedPage(QStringLiteral("K"), blue), QStringLiteral("Korygow."));
    dokButtons2[3] = labelled(pageBack, QStringLiteral("Zwrot"));
    dokButtons2[4] = labelled(markedPage(QStringLiteral("F"), blue), QStringLiteral("Faktura"));
    dokButtons2[5] = labelled(markedPage(QStringLiteral("?"), red), QStringLiteral("Korekty"));
    dokButtons2[10] = labelled(cart, QStringLiteral("Zamów."));
    dokButtons2[11] = labelled(shield, QStringLiteral("Gwarancja"));
    dokButtons2[12] = labelled(markedPage(QStringLiteral("Z"), red), QStringLiteral("Do kor."));
    ok = save(buttonStrip(30, 30, dokIcons), dir, "dok_icons.png") && ok;
    ok = save(buttonStrip(96, 30, dokButtons), dir, "dok_buttons.png") && ok;
    ok = save(buttonStrip(96, 30, dokButtons2), dir, "dok_buttons2.png") && ok;
    ok = save(buttonStrip(24, 24, {empty, pagePencil}), dir, "dok_goods.png") && ok;
    ok = save(buttonStrip(17, 17, {scrollArrow(0), scrollArrow(1), scrollArrow(2), info, pagePencil}), dir,
              "dok_status.png")
        && ok;
    ok = save(markStrip(), dir, "marks.png") && ok;
    ok = save(goodsStatusStrip(), dir, "tw_status.png") && ok;
    ok = save(settlementMarkStrip(), dir, "roz_marks.png") && ok;
    ok = save(duesMarkStrip(), dir, "dues_marks.png") && ok;
    ok = save(contractorStateStrip(), dir, "os_marks.png") && ok;
    // The payments program's own buttons (its strip 2): save, cancel, the three kinds of a
    // new document, the contractor's balances.
    const std::vector<Glyph> kasButtons = {
        labelled(disk, QStringLiteral("Zapisz")),
        labelled([red](QPainter& p, const QRectF& r) { cross(p, r, red, 3); }, QStringLiteral("Anuluj")),
        labelled(markedPage(QStringLiteral("B"), green), QStringLiteral("BP")),
        labelled(markedPage(QStringLiteral("B"), red), QStringLiteral("BW")),
        labelled(markedPage(QStringLiteral("K"), blue), QStringLiteral("KP / KW")),
        labelled(table, QStringLiteral("Salda")),
    };
    ok = save(buttonStrip(96, 30, kasButtons), dir, "kas_buttons.png") && ok;
    // The settlement window's buttons (strip 7 of the documents program): hide, read again.
    ok = save(buttonStrip(36, 36, {door, refresh}), dir, "dok_settle.png") && ok;

    // The filter builder's buttons: the operators, undo and clear (strip 7), and the
    // button that stores the filter under a name (strip 9).
    const QColor navy(0, 0, 128);
    const std::vector<Glyph> filterOps = {
        word(QStringLiteral("OR"), navy),         word(QStringLiteral("AND"), navy),
        word(QStringLiteral("NOT"), navy),        word(QStringLiteral("("), navy),
        word(QStringLiteral(")"), navy),          labelled(pageBack, QStringLiteral("Cofnij")),
        labelled(bin, QStringLiteral("Wyczyść")),
    };
    ok = save(buttonStrip(96, 30, filterOps), dir, "filter_ops.png") && ok;
    // Strip 9 also holds, in its third row, the goods picking's button that takes the
    // previous list again.
    ok = save(buttonStrip(
                  96, 30,
                  {labelled(funnel, QStringLiteral("Dodaj")), empty, labelled(pageBack, QStringLiteral("Poprzednie"))}),
              dir, "filter_add.png")
        && ok;
    // The goods program's small windows take strip 9 from their own file: the rows of the
    // filter builder's strip, OK in row 1, and the kit window's add, remove and quantity
    // buttons in rows 3 to 5.
    ok = save(buttonStrip(
                  96, 30,
                  {labelled(funnel, QStringLiteral("Dodaj")),
                   labelled([green](QPainter& p, const QRectF& r) { tick(p, r, green, 3); }, QStringLiteral("OK")),
                   labelled(pageBack, QStringLiteral("Poprzednie")), labelled(newPage, QStringLiteral("Dodaj")),
                   labelled(bin, QStringLiteral("Usuń")), labelled(pencil, QStringLiteral("Ilość"))}),
              dir, "tw_buttons.png")
        && ok;
    ok = save(correctionStrip(), dir, "dok_koryg.png") && ok;
    // The report manager: the job icons of its main window (strip 2: down, up, stop,
    // delete) and the status strip's two pictures, a report prepared and one printed.
    ok = save(buttonStrip(30, 30, {upDown(false), upDown(true), pauseBars, bin}), dir, "rd_jobs.png") && ok;
    // The preview's icons (its strip 0): to file, again, next page, set-up, close, print,
    // previous page, last page, first page, go to page; rows 1 and 11 are not used.
    {
        std::vector<Glyph> preview(12, empty);
        preview[0] = disk;
        preview[2] = refresh;
        preview[3] = pageTurn(true, false);
        preview[4] = printerSetup;
        preview[5] = door;
        preview[6] = printer;
        preview[7] = pageTurn(false, false);
        preview[8] = pageTurn(true, true);
        preview[9] = pageTurn(false, true);
        preview[10] = pageNumber;
        ok = save(buttonStrip(30, 30, preview), dir, "rd_preview.png") && ok;
    }
    {
        QImage img = blank(32, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        pencil(p, QRectF(1, 1, 14, 14));
        printer(p, QRectF(17, 1, 14, 14));
        p.end();
        ok = save(img, dir, "rd_status.png") && ok;
    }
    return ok ? 0 : 1;
}
