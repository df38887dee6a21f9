/*
 * Cuts one picture into a grid of equal cells and returns a chosen cell as its own pixmap.
 */
#include "platform/forms/picclip.h"

#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <algorithm>

namespace forms {

PictureClip::PictureClip(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
}

void PictureClip::setPicture(const QPixmap& p) { picture_ = p; }

bool PictureClip::loadPicture(const QString& path)
{
    const QPixmap p = loadPixmap(path);
    // A failed load keeps the previous picture.
    if (p.isNull()) return false;
    picture_ = p;
    return true;
}

// At least 1, because the cell sizes divide by these counts.
void PictureClip::setRows(int n) { rows_ = std::max(1, n); }
void PictureClip::setCols(int n) { cols_ = std::max(1, n); }

// Whole pixels: 50 across 4 columns gives 12, leaving the last 2 unused.
int PictureClip::cellWidth() const { return picture_.width() / cols_; }
int PictureClip::cellHeight() const { return picture_.height() / rows_; }

QPixmap PictureClip::graphicCell(int n) const
{
    if (picture_.isNull() || n < 0 || n >= cellCount()) return QPixmap();
    const int w = cellWidth(), h = cellHeight();
    if (w <= 0 || h <= 0) return QPixmap();
    // Cells count from 0 along each row: with 4 columns of 16 by 16 cells, cell 6 starts at (32,
    // 16).
    return picture_.copy((n % cols_) * w, (n / cols_) * h, w, h);
}

void PictureClip::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    const auto& o = static_cast<const PictureClip&>(other);
    picture_ = o.picture_;
    rows_ = o.rows_;
    cols_ = o.cols_;
}

} // namespace forms
