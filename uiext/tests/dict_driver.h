#pragma once
// A dictionary program built on the dictionary core, its grid worked as a person works it:
// a cell clicked where it stands, emptied, typed and left with Enter; the texts the grid
// shows and the records the table holds.

#include "uiext/MVTblFrm.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/dictionary.h"

#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>

namespace dctest {

// A program folder prog with its data in prog/DANE and a user KOWALSKI holding every right
// but those lacking; false when the settings file cannot be written.
inline bool prepare(const QString& prog, std::initializer_list<int> lacking)
{
    QDir().mkpath(prog + QStringLiteral("/DANE"));
    QFile f(prog + QStringLiteral("/Solvshell.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(cp1250::fromUnicode(
        QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\DANE\\\r\nKatalogIndeksów=%1\\DANE\\\r\n").arg(prog)));
    f.close();
    fl4setProgramFolder(prog);
    a4User.USERNAME = QStringLiteral("KOWALSKI");
    a4setAllRights();
    for (int r : lacking) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    return true;
}

inline MVTblFrm& window() { return *dc7Window(); }

// The place of a field's cell in a row, in the grid's pixels.
inline QPoint cellCentre(int row, int field)
{
    forms::Grid* g = window().DTable1;
    const int col = g4fieldCol(dc7Table, field);
    return QPoint(forms::Screen::toPixelsX(g->colPos(col) + g->colWidth(col) / 2),
                  forms::Screen::toPixelsY(g->rowPos(row) + g->rowHeight(row) / 2));
}

// A cell typed as a person types it: clicked, emptied, typed, Enter.
inline void typeInto(int row, int field, const QString& text)
{
    forms::testing::FormDriver d(window());
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, cellCentre(row, field)));
    forms::testing::settle();
    d.key(Qt::Key_Delete);
    if (!text.isEmpty()) d.type(QStringLiteral("TEdit"), 1, text);
    d.key(Qt::Key_Return);
    forms::testing::settle();
}

// The grid's text of a field in a row.
inline QString cellText(int row, int field)
{
    forms::Grid* g = window().DTable1;
    const int col = g4fieldCol(dc7Table, field);
    if (col <= 0 || row <= 0 || row >= g->rows()) return QString();
    return g->cellText(row, col).trimmed();
}

// The grid row that shows entry nr of the group shown (0 none).
inline int rowOf(int nr)
{
    const dbHndl h = slow4handle();
    forms::Grid* g = window().DTable1;
    db4KeepState keep(h);
    for (int row = 1; row < g->rows(); ++row) {
        const std::int32_t rec = g4rowRecNo(dc7Table, row);
        if (rec > 0 && z4go(h, rec) == 0 && z4readLong(h, 3) == nr) return row;
    }
    return 0;
}

// The stored field of entry nr of a group, read from the table.
inline QString stored(int group, int nr, int field)
{
    const dbHndl h = slow4handle();
    db4KeepState keep(h);
    if (slow4seekNr(fl4.branchId, group, nr) != 0) return QStringLiteral("?");
    return z4readStr(h, field);
}

} // namespace dctest
