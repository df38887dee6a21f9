/*
 * Draws and shows pictures for two controls. One paints layers in a fixed order: the back colour,
 * a background pixmap, then a transparent image holding what print, line, pset and paintPicture
 * have drawn. Each of those changes the image and asks for a repaint, so painting never has to
 * replay old calls. The other control hands its pixmap to a label and sizes the label to fit. Both
 * load files through the same cached loader, and drawing coordinates arrive as twips and become
 * pixels through Screen.
 */
#include "platform/forms/picture.h"

#include "platform/forms/form.h"
#include "platform/forms/screen.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>

namespace forms {

// A failed read is not cached, so the same path is tried again at the next call.
QPixmap loadPixmap(const QString& path)
{
    const QFileInfo info(path);
    // A file rewritten with another time or size gets a new key, so its old pixmap is no longer
    // found.
    const QString key = QStringLiteral("forms_pixmap_") + info.absoluteFilePath() + QLatin1Char('_')
        + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('_') + QString::number(info.size());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    QImage image = QImageReader(path).read();
    if (image.isNull()) return QPixmap();
    pm = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pm);
    return pm;
}

// The widget of a picture box: paints background, picture and the kept drawing.
class PictureSurface : public QFrame {
public:
    explicit PictureSurface(PictureBox* box) : box_(box) { }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        const QRect inner = contentsRect();
        // Keeps a large picture, or a drawing made while the box was bigger, off the frame.
        p.setClipRect(inner);
        p.fillRect(inner, toQColor(box_->backColor()));
        if (!box_->picture_.isNull()) p.drawPixmap(inner.topLeft(), box_->picture_);
        if (!box_->drawing_.isNull()) p.drawImage(inner.topLeft(), box_->drawing_);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        box_->ensureSurface();
    }

private:
    PictureBox* box_;
};

PictureBox::PictureBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::PictureBox, name, index, container), surface_(new PictureSurface(this))
{
    surface_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    surface_->setLineWidth(1);
    // Qt no longer clears the widget before painting, so paintEvent must fill the whole inner area
    // itself.
    surface_->setAttribute(Qt::WA_OpaquePaintEvent, true);
    attachWidget(surface_, true);
    move(0, 0, 1215, 1215);
    setTabStop(true);
    // Qt holds back the resize event of a hidden widget until it is shown, so the image is made
    // here and the drawing methods check its size again.
    ensureSurface();
}

QWidget* PictureBox::childArea() const { return surface_; }

// Makes the image cover the inner area. It grows but never shrinks, so what a smaller box hides
// comes back later: a 100 x 50 image for an 80 x 90 area becomes 100 x 90.
void PictureBox::ensureSurface()
{
    // At least one pixel each way, because a painter cannot work on an empty image.
    const QSize want = surface_->contentsRect().size().expandedTo(QSize(1, 1));
    if (!drawing_.isNull() && drawing_.width() >= want.width() && drawing_.height() >= want.height()) return;
    // The drawing is kept when the box grows.
    QImage grown(want.expandedTo(drawing_.size()), QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are undefined; transparent ones let the picture below show
    // through.
    grown.fill(Qt::transparent);
    if (!drawing_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, drawing_);
    }
    drawing_ = grown;
}

// Keeps the fraction: 100 twips at 15 per pixel become 6.67 pixels.
QPointF PictureBox::toPx(double x, double y) const
{
    return QPointF(x / Screen::twipsPerPixelX(), y / Screen::twipsPerPixelY());
}

// The frame is not counted, so the border style affects the result. An inner width of 79 pixels at
// 15 twips each gives 1185.
int PictureBox::scaleWidth() const { return Screen::toTwipsX(surface_->contentsRect().width()); }
int PictureBox::scaleHeight() const { return Screen::toTwipsY(surface_->contentsRect().height()); }

void PictureBox::setPicture(const QPixmap& p)
{
    picture_ = p;
    surface_->update();
}

bool PictureBox::loadPicture(const QString& path)
{
    const QPixmap p = loadPixmap(path);
    if (p.isNull()) return false;
    setPicture(p);
    return true;
}

void PictureBox::setBorderStyle(int s)
{
    borderStyle_ = s ? 1 : 0;
    surface_->setFrameStyle(borderStyle_ ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    // Removing the frame enlarges the inner area, which the image must still cover.
    ensureSurface();
}

void PictureBox::cls()
{
    ensureSurface();
    drawing_.fill(Qt::transparent);
    curX_ = curY_ = 0;
    surface_->update();
}

void PictureBox::print(const QString& text, bool newLine)
{
    ensureSurface();
    const QFont f = toQFont(font());
    const QFontMetrics fm(f);
    const QString shown = displayText(font(), text);
    {
        QPainter p(&drawing_);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        p.setPen(toQColor(foreColor()));
        const QPointF at = toPx(curX_, curY_);
        // drawText expects the baseline while curY_ is the top of the line, so the ascent is
        // added.
        p.drawText(QPointF(at.x(), at.y() + fm.ascent()), shown);
    }
    if (newLine) {
        curX_ = 0;
        // A font 16 pixels high at 15 twips per pixel moves the position down by 240.
        curY_ += Screen::toTwipsY(fm.height());
    } else {
        curX_ += Screen::toTwipsX(fm.horizontalAdvance(shown));
    }
    surface_->update();
}

int PictureBox::textWidth(const QString& text) const
{
    const QFontMetrics fm(toQFont(font()));
    return Screen::toTwipsX(fm.horizontalAdvance(displayText(font(), text)));
}

int PictureBox::textHeight(const QString& text) const
{
    const QFontMetrics fm(toQFont(font()));
    // One line more than there are line feeds, so an empty text still has the height of one line.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return Screen::toTwipsY(fm.height() * lines);
}

// An outlined box uses the draw width and leaves its inside untouched; a filled box is drawn
// without a pen, so the width has no effect on it.
void PictureBox::line(double x1, double y1, double x2, double y2, Color color, LineKind kind)
{
    ensureSurface();
    {
        QPainter p(&drawing_);
        const QColor c = toQColor(color);
        p.setPen(QPen(c, drawWidth_));
        const QPointF a = toPx(x1, y1), b = toPx(x2, y2);
        if (kind == LineKind::Line) {
            p.drawLine(a, b);
        } else {
            // The two corners may come in any order; normalizing makes width and height positive.
            const QRectF r = QRectF(a, b).normalized();
            if (kind == LineKind::FilledBox)
                p.fillRect(r, c);
            else
                p.drawRect(r);
        }
    }
    curX_ = x2;
    curY_ = y2;
    surface_->update();
}

void PictureBox::pset(double x, double y, Color color)
{
    ensureSurface();
    const QPointF a = toPx(x, y);
    const int px = int(a.x()), py = int(a.y());
    // A point outside the image is skipped, but the current position still moves there.
    if (px >= 0 && py >= 0 && px < drawing_.width() && py < drawing_.height())
        drawing_.setPixelColor(px, py, toQColor(color));
    curX_ = x;
    curY_ = y;
    surface_->update();
}

void PictureBox::paintPicture(const QPixmap& pic, double x, double y, double w, double h)
{
    if (pic.isNull()) return;
    ensureSurface();
    {
        QPainter p(&drawing_);
        const QPointF at = toPx(x, y);
        // Both sizes must be positive; with only one given the picture keeps its own size.
        if (w > 0 && h > 0) {
            const QPointF size = toPx(w, h);
            p.drawPixmap(QRectF(at, QSizeF(size.x(), size.y())), pic, QRectF(pic.rect()));
        } else {
            p.drawPixmap(at, pic);
        }
    }
    surface_->update();
}

// Repeats the layers of paintEvent without the frame, so a change to the layers belongs in both
// places.
QImage PictureBox::image() const
{
    const QSize s = surface_->contentsRect().size().expandedTo(QSize(1, 1));
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(toQColor(backColor()));
    QPainter p(&img);
    if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
    if (!drawing_.isNull()) p.drawImage(0, 0, drawing_);
    return img;
}

void PictureBox::applyLook()
{
    Control::applyLook();
    // The back colour is read while painting, so a repaint is enough. Text and lines already drawn
    // keep their old colours and font.
    if (surface_) surface_->update();
}

void PictureBox::copyFrom(const Control& other)
{
    // The cast is unchecked, so other must be a PictureBox. The drawing and the current position
    // are not copied.
    const auto& o = static_cast<const PictureBox&>(other);
    picture_ = o.picture_;
    setBorderStyle(o.borderStyle_);
    drawWidth_ = o.drawWidth_;
    Control::copyFrom(other);
}

// --- Image ------------------------------------------------------------------------

Image::Image(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Image, name, index, container), label_(new QLabel)
{
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    attachWidget(label_, false);
    move(0, 0, 1215, 1215);
}

void Image::show()
{
    label_->setScaledContents(stretch_);
    label_->setPixmap(picture_);
    // The label takes the picture's size plus the frame on both sides: 32 x 32 with a one-pixel
    // frame becomes 34 x 34. Without a picture the size stays as it is.
    if (!stretch_ && !picture_.isNull())
        label_->resize(picture_.size() + QSize(2 * label_->frameWidth(), 2 * label_->frameWidth()));
}

void Image::setPicture(const QPixmap& p)
{
    picture_ = p;
    show();
}

bool Image::loadPicture(const QString& path)
{
    const QPixmap p = loadPixmap(path);
    if (p.isNull()) return false;
    setPicture(p);
    return true;
}

void Image::setStretch(bool s)
{
    stretch_ = s;
    show();
}

void Image::setBorderStyle(int s)
{
    borderStyle_ = s ? 1 : 0;
    label_->setFrameStyle(borderStyle_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    // The frame width may have changed, and with it the size of an unstretched label.
    show();
}

void Image::copyFrom(const Control& other)
{
    const auto& o = static_cast<const Image&>(other);
    picture_ = o.picture_;
    stretch_ = o.stretch_;
    setBorderStyle(o.borderStyle_);
    Control::copyFrom(other);
    // Comes after the base copy so that the picture decides the size of an unstretched label.
    show();
}

} // namespace forms
