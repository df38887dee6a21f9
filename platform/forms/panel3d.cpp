/*
 * Draws a bevelled panel that shows either a caption or a progress gauge. The setters of Panel3D
 * limit their values, store them and ask for a repaint; PanelWidget then reads those fields when
 * it paints. Painting works from the outside in, shrinking one rectangle past each bevel, and what
 * is left holds the gauge or the caption.
 */
#include "platform/forms/panel3d.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace forms {

// Keeps no drawing state of its own: as a friend of Panel3D it reads the private fields afresh at
// each paint.
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(Panel3D* p) : panel_(p) { }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Panel3D* panel_;
};

namespace {
// Draws width nested one-pixel frames, light at the top left for kind 2 and dark there for kind 1.
// The rectangle is a copy, so the caller must shrink its own afterwards.
void bevel(QPainter& p, QRect r, int kind, int width)
{
    if (kind == 0 || width <= 0) return;
    const QColor light = toQColor(0x80000014u); // 3-D highlight
    const QColor dark = toQColor(sysColor::ButtonShadow);
    const QColor topLeft = kind == 2 ? light : dark;
    const QColor bottomRight = kind == 2 ? dark : light;
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        // The top and left lines stop one pixel short, leaving the shared corners to the bottom
        // and right colour.
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}
} // namespace

void PanelWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Panel3D& s = *panel_;
    QRect r = rect();
    p.fillRect(r, toQColor(s.backColor()));
    bevel(p, r, s.bevelOuter_, s.bevelWidth_);
    // The width keeps its value when the bevel is off, so the kind decides whether room is taken.
    if (s.bevelOuter_) r.adjust(s.bevelWidth_, s.bevelWidth_, -s.bevelWidth_, -s.bevelWidth_);
    // The border gap counts only with an inner bevel. A panel 100 pixels wide with bevel width 1
    // and border 3 narrows to 98, 92 and then 90.
    if (s.bevelInner_) {
        r.adjust(s.borderWidth_, s.borderWidth_, -s.borderWidth_, -s.borderWidth_);
        bevel(p, r, s.bevelInner_, s.bevelWidth_);
        r.adjust(s.bevelWidth_, s.bevelWidth_, -s.bevelWidth_, -s.bevelWidth_);
    }
    p.setFont(font());
    // A gauge takes the place of the caption, since this branch returns before the caption is
    // drawn.
    if (s.floodType_ > 0) {
        QRect fill = r;
        const int pct = s.floodPercent_;
        switch (s.floodType_) {
            case 1: fill.setWidth(r.width() * pct / 100); break;
            // QRect's right() is the last pixel inside, hence the + 1. With r from 5 to 94 (90
            // wide) and 40 percent, the fill is 36 wide and starts at 59; at 0 percent it is
            // empty.
            case 2: fill.setLeft(r.right() + 1 - r.width() * pct / 100); break;
            case 3: fill.setHeight(r.height() * pct / 100); break;
            default: fill.setTop(r.bottom() + 1 - r.height() * pct / 100); break;
        }
        const QColor fc = toQColor(s.floodColor_);
        p.fillRect(fill, fc);
        if (s.floodShowPct_) {
            // The figure is drawn in the text colour over the empty part and in the
            // panel's colour over the filled part.
            const QString t = QStringLiteral("%1%").arg(pct);
            p.setPen(toQColor(s.foreColor()));
            p.setClipRect(r);
            p.drawText(r, Qt::AlignCenter, t);
            p.setClipRect(fill.intersected(r));
            p.setPen(toQColor(s.backColor()));
            p.drawText(r, Qt::AlignCenter, t);
            p.setClipping(false);
        }
        return;
    }
    if (s.caption_.isEmpty()) return;
    // Indexed by alignment_, so the order must match the numbers listed for it in the header.
    static const Qt::Alignment kAlign[9] = {Qt::AlignLeft | Qt::AlignTop,      Qt::AlignLeft | Qt::AlignVCenter,
                                            Qt::AlignLeft | Qt::AlignBottom,   Qt::AlignRight | Qt::AlignTop,
                                            Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom,
                                            Qt::AlignHCenter | Qt::AlignTop,   Qt::AlignCenter,
                                            Qt::AlignHCenter | Qt::AlignBottom};
    p.setPen(toQColor(s.foreColor()));
    p.drawText(r.adjusted(2, 1, -2, -1), kAlign[std::clamp(s.alignment_, 0, 8)] | Qt::TextSingleLine,
               displayText(s.font(), captionDisplayText(s.caption_)));
}

Panel3D::Panel3D(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container), panel_(new PanelWidget(this))
{
    attachWidget(panel_, false);
    move(0, 0, 1815, 495);
}

void Panel3D::update()
{
    // QWidget::update() queues the repaint, so several setters called in a row can share one.
    if (panel_) panel_->update();
}

void Panel3D::setCaption(const QString& c)
{
    caption_ = c;
    update();
}
void Panel3D::setAlignment(int a)
{
    alignment_ = std::clamp(a, 0, 8);
    update();
}
void Panel3D::setBevelOuter(int b)
{
    bevelOuter_ = std::clamp(b, 0, 2);
    update();
}
void Panel3D::setBevelInner(int b)
{
    bevelInner_ = std::clamp(b, 0, 2);
    update();
}
void Panel3D::setBevelWidth(int w)
{
    bevelWidth_ = std::clamp(w, 0, 30);
    update();
}
void Panel3D::setBorderWidth(int w)
{
    borderWidth_ = std::clamp(w, 0, 30);
    update();
}
void Panel3D::setFloodType(int t)
{
    floodType_ = std::clamp(t, 0, 4);
    update();
}
void Panel3D::setFloodPercent(int p)
{
    // Keeps the fill within the gauge and the figure in step with it: 140 is stored and shown as
    // 100.
    floodPercent_ = std::clamp(p, 0, 100);
    update();
}
void Panel3D::setFloodColor(Color c)
{
    floodColor_ = c;
    update();
}
void Panel3D::setFloodShowPct(bool s)
{
    floodShowPct_ = s;
    update();
}

void Panel3D::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    // The cast relies on other being a Panel3D. Its values are already limited, so the fields are
    // copied directly and one repaint at the end serves them all.
    const auto& o = static_cast<const Panel3D&>(other);
    caption_ = o.caption_;
    alignment_ = o.alignment_;
    bevelOuter_ = o.bevelOuter_;
    bevelInner_ = o.bevelInner_;
    bevelWidth_ = o.bevelWidth_;
    borderWidth_ = o.borderWidth_;
    floodType_ = o.floodType_;
    floodPercent_ = o.floodPercent_;
    floodColor_ = o.floodColor_;
    floodShowPct_ = o.floodShowPct_;
    update();
}

} // namespace forms
