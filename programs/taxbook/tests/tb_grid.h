#pragma once
// The ledger's grid worked as a person works it, for the tests and their peer workstation:
// a cell reached with a click and the arrow keys, typed into its editor, a new row with F4,
// the row left with an arrow key.

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"

#include "trade/T3_TAXBOOK.h"

#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/forms/testing/formtester.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tbtest {

// The settings file of a program folder naming the data folder (prog/DANE when empty), the
// index folder (the data folder when empty) and the local folder prog/TEMP, the data and
// the local folder made; then the program folder is the program's.
inline bool writeSettings(const QString& prog, QString data = QString(), QString indexes = QString())
{
    if (data.isEmpty()) data = prog + QStringLiteral("/DANE");
    if (indexes.isEmpty()) indexes = data;
    QDir().mkpath(data);
    QDir().mkpath(prog + QStringLiteral("/TEMP"));
    QFile f(prog + QStringLiteral("/Solvshell.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%3\\\r\n"
                                               "KatalogLokalny=%2\\TEMP\\\r\n")
                                    .arg(data, prog, indexes)));
    f.close();
    fl4setProgramFolder(prog);
    return true;
}

inline forms::Grid& grid() { return *tbWindow()->DTable1; }

// The grid row that shows the record (0 none).
inline int rowOfRec(std::int32_t rec)
{
    for (int row = grid().fixedRows(); row < grid().rows(); ++row)
        if (g4rowRecNo(tb4MainTable, row) == rec) return row;
    return 0;
}

// The record of the current month's book entry numbered nr (0 none).
inline std::int32_t recOfNr(int nr)
{
    db4KeepState keep(hKpir);
    z4setFilterExpr(hKpir, QStringLiteral("TYP='XX'"));
    z4hideDeleted(hKpir, 1);
    QString tag = QStringLiteral("TaxbookNR");
    const QString key = dbf4keyTaxbookNR(fl4.branchId, tb4Month, nr);
    return z4seek(hKpir, tag, key) == 0 ? z4recNo(hKpir) : 0;
}

inline QString text(int row, int field)
{
    const int col = g4fieldCol(tb4MainTable, field);
    return col > 0 ? grid().cellText(row, col).trimmed() : QStringLiteral("?");
}

// A cell made current: a click on the row's first column in view, then the arrow keys to
// the field's column (the grid scrolls sideways with them). False when it did not get there.
inline bool click(int row, int field)
{
    forms::Grid& g = grid();
    forms::testing::FormDriver d(*tbWindow());
    const int col = g4fieldCol(tb4MainTable, field);
    const int first = std::max(g.leftCol(), g.fixedCols());
    const QPoint at(forms::Screen::toPixelsX(g.colPos(first)) + 4,
                    forms::Screen::toPixelsY(g.rowPos(row) + g.rowHeight(row) / 2));
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, at));
    forms::testing::settle();
    for (int i = 0; i < 60 && g.col() < col; ++i) d.key(QStringLiteral("DTable"), 1, Qt::Key_Right);
    for (int i = 0; i < 60 && g.col() > col; ++i) d.key(QStringLiteral("DTable"), 1, Qt::Key_Left);
    forms::testing::settle();
    return g.row() == row && g.col() == col;
}

// The current cell typed: Delete opens its editor, the text, Enter.
inline void typeHere(const QString& t)
{
    forms::testing::FormDriver d(*tbWindow());
    d.key(Qt::Key_Delete);
    if (!t.isEmpty()) d.type(QStringLiteral("TEdit"), 1, t);
    d.key(Qt::Key_Return);
    forms::testing::settle();
}

// F4 on the book: a new row; its grid row.
inline int newRow()
{
    click(grid().fixedRows(), 13);
    forms::testing::FormDriver(*tbWindow()).key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    return grid().row();
}

// The row left with an arrow key to the row above (below from the first row).
inline void leave()
{
    forms::Grid& g = grid();
    forms::testing::FormDriver(*tbWindow())
        .key(QStringLiteral("DTable"), 1, g.row() > g.fixedRows() ? Qt::Key_Up : Qt::Key_Down);
    forms::testing::settle();
}

inline bool pending()
{
    const LiveTbl* l = g4tbl(tb4MainTable);
    return l && l->editState > 0;
}

} // namespace tbtest
