#pragma once
// PictureClip: a picture cut into Rows x Cols equal cells, read one cell at a
// time (cell n is row n / Cols, column n % Cols). It shows nothing itself.

#include "platform/forms/control.h"

#include <QPixmap>

namespace forms {

class PictureClip : public Control {
    Q_OBJECT
public:
    PictureClip(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& p);
    // Loads a picture file; false (and no change) when it cannot be read.
    bool loadPicture(const QString& path);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // At least 1 each.
    void setRows(int n);
    void setCols(int n);
    int cellCount() const { return rows_ * cols_; }
    // Size of a cell in pixels.
    int cellWidth() const;
    int cellHeight() const;
    // The picture of cell n; an empty picture when n is outside the cells or the
    // strip has no picture.
    QPixmap graphicCell(int n) const;

protected:
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new PictureClip(*form_, name(), index, container_); }

private:
    QPixmap picture_;
    int rows_ = 1;
    int cols_ = 1;
};

} // namespace forms
