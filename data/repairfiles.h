#pragma once
// The files a table's rebuild leaves in its folder when it is stopped between its steps,
// and how they are put right, without a word to anyone: the data layer says what was done
// in its boxes (fl4restoreInterruptedRepair), a program of its own (memolift) in its lines.
//
// The rebuild makes the new table as TMP_REP (with TMP_REP.<memo>), then exchanges: the
// table becomes <name>.BCK, its memo <name>.BCT, the new memo and the new table take the
// real names, the table last. A table missing beside its backup is the old one between
// those steps; it goes back under its name, with its own memo.
//
//   const repairfiles::Mended m = repairfiles::mend("/srv/dane/", "Faktury", "FPT");
//   if (m.restored) ...   // m.backup went back under the name

#include <QString>

namespace repairfiles {

struct Mended {
    bool restored = false; // the backup is the table again
    QString backup; // its path (name.BCK)
    bool removedUnfinished = false; // an unfinished new table was removed
    QString unfinished; // its path (TMP_REP.DBF)
};

// `folder` ends with a separator, Windows-style or not; names are found in any letter case
// (relative folders are taken from `baseDir`). The unfinished new table is removed only
// when nobody holds it open (a rebuild under way elsewhere keeps it).
Mended mend(const QString& folder, const QString& name, const QString& memoExtension,
            const QString& baseDir = QString());

// Puts a finished file in its place by a rename that never replaces: a file standing
// there already stays, and false comes back. Paths of this file system.
bool placeNew(const QString& from, const QString& to);

} // namespace repairfiles
