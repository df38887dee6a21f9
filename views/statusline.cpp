/*
 * Shows up to six texts in a single control whose class is found once, when st7init takes it, and
 * remembered beside the pointer. st7setText and st7getText turn a field into a column and then act
 * by that class. For a grid they go through gridAt, which makes the cell current first; a text box
 * or a label holds one text, shared by the fields that are shown. The state is global, so st7init
 * comes first: until then the columns are -1 and texts are dropped.
 */
#include "views/statusline.h"

#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "ui/MV_FRM.h"

#include <QPointer>
#include <algorithm>
#include <array>

namespace {

enum class Kind { None, Grid, TextBox, Label };

QPointer<forms::Control> g_control;
Kind g_kind = Kind::None;
std::array<int, 6> g_col = {-1, -1, -1, -1, -1, -1};

Kind kindOf(forms::Control* c)
{
    if (!c) return Kind::None;
    if (dynamic_cast<forms::Grid*>(c)) return Kind::Grid;
    if (dynamic_cast<forms::TextBox*>(c)) return Kind::TextBox;
    if (dynamic_cast<forms::Label*>(c)) return Kind::Label;
    return Kind::None;
}

// The status control when it is still there.
Kind current()
{
    // The pointer empties itself when the control is destroyed; the remembered class is then
    // dropped too, so that no cast is used on a null pointer.
    if (!g_control) g_kind = Kind::None;
    return g_kind;
}

int columnOf(int field) { return field >= 0 && field < 6 ? g_col[field] : -1; }

// Makes the grid column current without letting the grid handlers react.
forms::Grid* gridAt(int col)
{
    auto* g = static_cast<forms::Grid*>(g_control.data());
    if (col >= g->cols()) {
        g->setCols(col + 1);
        int l = -1, t = -1, w = -1, h = -1;
        // Four times -1 moves nothing, but makes st7move spread the widths over the added columns.
        st7move(l, t, w, h);
    }
    const int16 saved = evntSuppress;
    evntSuppress = 1;
    g->setRow(0);
    g->setCol(col);
    evntSuppress = saved;
    return g;
}

} // namespace

void st7init(forms::Control* control, int col0, int col1, int col2, int col3, int col4, int col5)
{
    g_control = control;
    g_kind = kindOf(control);
    if (g_kind == Kind::None) g_control = nullptr;
    g_col = {col0, col1, col2, col3, col4, col5};
    if (g_kind == Kind::Grid) {
        auto* g = static_cast<forms::Grid*>(control);
        // With columns 0, 2 and 1 and the rest -1 the grid gets 3 columns; with all six -1 the 0
        // still leaves it one.
        const int most = std::max(0, *std::max_element(g_col.begin(), g_col.end()));
        g->setCols(most + 1);
    }
}

void st7setText(const QString& text, int field)
{
    const int col = columnOf(field);
    if (col < 0) return;
    switch (current()) {
        case Kind::Grid: gridAt(col)->setText(text); break;
        case Kind::TextBox: static_cast<forms::TextBox*>(g_control.data())->setText(text); break;
        case Kind::Label: static_cast<forms::Label*>(g_control.data())->setCaption(text); break;
        case Kind::None: break;
    }
}

QString st7getText(int field)
{
    const int col = columnOf(field);
    if (col < 0) return QString();
    switch (current()) {
        case Kind::Grid: return gridAt(col)->text();
        case Kind::TextBox: return static_cast<forms::TextBox*>(g_control.data())->text();
        case Kind::Label: return static_cast<forms::Label*>(g_control.data())->caption();
        case Kind::None: break;
    }
    return QString();
}

void st7move(int& left, int& top, int& width, int& height)
{
    if (current() == Kind::None) return;
    forms::Control* c = g_control;
    if (width >= 0) c->setWidth(width);
    if (height >= 0) c->setHeight(height);
    if (left >= 0) c->setLeft(left);
    if (top >= 0) c->setTop(top);
    left = c->left();
    top = c->top();
    width = c->width();
    height = c->height();
    if (g_kind == Kind::Grid) {
        auto* g = static_cast<forms::Grid*>(c);
        const int n = g->cols();
        // Whole division: a width of 1000 over 3 columns gives 333 each and leaves 1 over.
        for (int i = 0; i < n; ++i) g->setColWidth(i, width / n);
    }
}

forms::Control* st7control() { return current() == Kind::None ? nullptr : g_control.data(); }
