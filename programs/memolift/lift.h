#pragma once
// memolift's run over a previous version's data folder: the notes of its four tables with
// notes (Faktury, Rozlicz, Osoby, Tow_hurt) taken out of their dBASE III memo files into
// side tables (FAKTURYM, ROZLICZM, OSOBYM, TOW_HURM: REC and three pieces of 200), and
// each table left as a plain dBASE III table whose memo field is a blank character field,
// which the suite's engine reads by record number.
//
// The first time a table is lifted, its file is kept as "<name>.V2" beside it, written
// whole before the table is touched. A later run takes the table from that copy again, so
// a conversion stopped anywhere after memolift runs anew from the previous version's
// data: every record and note stays in the folder.
//
//   const memolift::Outcome r = memolift::liftFolder("/srv/v2/");
//   if (r.ok) ...   // r.lines: what was done, what was left out

#include <QString>
#include <QStringList>

namespace memolift {

struct Outcome {
    bool ok = false;
    QStringList lines;
};

// The hand-over file's name in the user's settings folder.
inline constexpr const char* kHandOverName = "MIRVA.INI";

// Lifts the notes of the folder's four tables. A folder that holds the current version's
// DOKUMENT.DBF is refused untouched (not ok); a table that is missing is passed over. A
// table (DOKUMENT.DBF too) whose rebuild by a later stage was stopped between its steps,
// waiting as its backup, is put back first (repairfiles::mend) and counts as there.
Outcome liftFolder(const QString& folder);

// The whole program: the folder from [Solvanta] KatalogDanych of the hand-over file, read
// first; [Konwerter] Status = "1" written only when the folder was lifted. The exit code:
// 0 lifted, 1 not.
int run(const QString& handOverFile);

} // namespace memolift
