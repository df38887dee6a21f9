#pragma once
// The ledger's dictionary program started in this process on a program folder, as a test
// and its peer workstation both start it, and the grid worked as a person works it.

#include "programs/taxwords/AP_TAXBOOK.h"

#include "uiext/MVTblFrm.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/dictionary.h"

#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>

namespace twtest {

// The program started on the folder prog (its data in prog/DANE) by KOWALSKI with every
// right but those lacking; false when it ended on the way.
inline bool start(const QString& prog, std::initializer_list<int> lacking = {})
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
    twseam::giveUser(true);
    twInstall([] {
        if (!dc7EndSteps()) appEndGoesOn();
    });
    const bool up = twStart(false);
    forms::testing::settle();
    return up;
}

inline MVTblFrm& window() { return *dc7Window(); }

// A cell typed as a person types it: clicked, emptied, typed, Enter.
inline void typeInto(int row, int field, const QString& text)
{
    forms::Grid* g = window().DTable1;
    forms::testing::FormDriver d(window());
    const int col = g4fieldCol(dc7Table, field);
    const QPoint centre(forms::Screen::toPixelsX(g->colPos(col) + g->colWidth(col) / 2),
                        forms::Screen::toPixelsY(g->rowPos(row) + g->rowHeight(row) / 2));
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, centre));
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

} // namespace twtest
