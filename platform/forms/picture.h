#pragma once
// PictureBox: a container and a drawing surface (text, lines, boxes and pictures in
// the box's font and colours) whose drawing persists until Cls; Image: a picture
// shown as it is or stretched.

#include "platform/forms/control.h"
#include "platform/forms/controls.h"

#include <QImage>
#include <QPixmap>

namespace forms {

// The picture file as a pixmap (null when it cannot be read). The decoded image becomes the
// pixmap in place, without the copy QPixmap::load makes of it; a file read once is kept in
// QPixmapCache (under its path, time and size) as QPixmap::load keeps it.
QPixmap loadPixmap(const QString& path);

class PictureSurface;

class PictureBox : public Control {
    Q_OBJECT
public:
    PictureBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    // The background picture (drawn under the drawing; Cls keeps it).
    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& p);
    // Loads a picture file; false (and no change) when it cannot be read.
    bool loadPicture(const QString& path);
    // 0 none, 1 fixed single (sunken).
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);

    // The inner drawing area in twips.
    int scaleWidth() const;
    int scaleHeight() const;
    // Drawing position in twips.
    double currentX() const { return curX_; }
    double currentY() const { return curY_; }
    void setCurrentX(double x) { curX_ = x; }
    void setCurrentY(double y) { curY_ = y; }
    // Line width in pixels.
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int w) { drawWidth_ = qMax(1, w); }

    // Clears the drawing; CurrentX and CurrentY become 0.
    void cls();
    // Draws text at CurrentX/CurrentY in the box's font and ForeColor. With newLine,
    // CurrentX returns to 0 and CurrentY moves one line down; without, CurrentX moves
    // behind the text.
    void print(const QString& text, bool newLine = true);
    // The size of a text in the box's font, in twips.
    int textWidth(const QString& text) const;
    int textHeight(const QString& text = QStringLiteral("Ag")) const;
    // A line, a box or a filled box (twips); the end becomes CurrentX/CurrentY.
    enum class LineKind { Line, Box, FilledBox };
    void line(double x1, double y1, double x2, double y2, Color color, LineKind kind = LineKind::Line);
    void pset(double x, double y, Color color);
    // Draws a picture at x, y (twips), scaled to w x h when given (> 0).
    void paintPicture(const QPixmap& p, double x, double y, double w = -1, double h = -1);
    // What the box shows: background, picture and drawing.
    QImage image() const;

protected:
    QWidget* childArea() const override;
    bool clickOnRelease() const override { return true; }
    void copyFrom(const Control& other) override;
    void applyLook() override;
    FORMS_CONTROL_SIBLING(PictureBox)

private:
    friend class PictureSurface;
    void ensureSurface();
    QPointF toPx(double x, double y) const;
    PictureSurface* surface_;
    QPixmap picture_;
    QImage drawing_;
    int borderStyle_ = 1;
    double curX_ = 0, curY_ = 0;
    int drawWidth_ = 1;
};

class Image : public Control {
    Q_OBJECT
public:
    Image(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& p);
    bool loadPicture(const QString& path);
    // Stretch: the picture fills the control; otherwise the control takes the
    // picture's size.
    bool stretch() const { return stretch_; }
    void setStretch(bool s);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);

protected:
    bool clickOnRelease() const override { return true; }
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(Image)

private:
    void show();
    QLabel* label_;
    QPixmap picture_;
    bool stretch_ = false;
    int borderStyle_ = 0;
};

} // namespace forms
