#pragma once
// The kit window "Definiowanie kompletów towarów" (form 8) and "=KOMPLET": the components
// of the goods item of the grid's row as a tree (a component that is itself a kit with its
// own components indented below it), the kits that contain the item, and the buttons that
// add a component, remove one and change its quantity. The kit table is written at once by
// the kit services; the goods record stays held by a row edit while the window is open.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QSet>
#include <array>
#include <cstdint>

class KplForm : public forms::Form {
public:
    KplForm();

    forms::Panel3D* Panel0;
    forms::Label* Opis;
    forms::Grid* TowGrid;
    forms::Grid* KplGrid;
    std::array<forms::Image*, 4> msgFBut{};
    forms::Label* ActIdt;
    forms::Label* KeyCode;
    forms::Image* Logo;

    // The column counts, widths, alignments and headings of both grids.
    void InitKplGrids();
    // Both grids filled for the goods item (ids of 0 or less do nothing).
    void ReadTowGrid(std::int32_t goods);
    // The row of the kit record `rec` with its tree path, then its own components below it
    // unless the component is already on the path shown (a kit containing itself through
    // other kits stays finite).
    void TreeAddTow(std::int32_t rec, const QString& path, QSet<std::int32_t> onPath);
    void TreeAddTowRow(std::int32_t rec, const QString& path);
    // A row of the kits that contain the goods item, from the current kit record.
    void KplAddTow();
    // The window filled again for the goods item it shows.
    void reload();

private:
    int nextRow_ = 1;
    bool resizing_ = false;
};

// "=KOMPLET" on the goods grid's current row.
void tw_Kit();
// The kit window's buttons (commands of form 8).
void tw_KitCommand(const QString& command);
// The tree glyph cells (0, 1, 3, 4, 5, 6) of a path composed into one picture, 13 pixels
// per digit: the levels from the left and the component's own glyph last.
QPixmap tw_TreePicture(const QString& path, int height);
