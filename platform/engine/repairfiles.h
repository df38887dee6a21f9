#pragma once
// The files a table's rebuild leaves in its folder when it is stopped between its steps,
// and how they are put right, without a word to anyone: the data layer says what was done
// in its boxes (fl4restoreInterruptedRepair), a program of its own (memolift) in its lines,
// and the report engine puts a table it is to read right before it looks for it.
//
// The rebuild makes the new table as TMP_REP (with TMP_REP.<memo>), then exchanges: the
// table becomes <name>.BCK, its memo <name>.BCT, the new memo and the new table take the
// real names, the table last. A table missing beside its backup is the old one between
// those steps; it goes back under its name, with its own memo.
//
//   const repairfiles::Mended m = repairfiles::mend("/srv/dane/", "Faktury", "FPT");
//   if (m.restored) ...   // m.backup went back under the name

#include <QString>

#include <cstdint>

namespace repairfiles {

// The byte of the new table's file (TMP_REP.DBF) a rebuild holds from the end of its copy
// to the end of its exchange: a table missing beside its backup while the byte is held is
// in the middle of a living rebuild's exchange, not left by a stopped one. It lies beside
// the markers of an open, so it keeps no open and no removal out.
constexpr std::int64_t kExchangeByte = 0x20000003;

struct Mended {
    bool restored = false; // the backup is the table again
    QString backup; // its path (name.BCK)
    bool removedUnfinished = false; // an unfinished new table was removed
    QString unfinished; // its path (TMP_REP.DBF)
};

// `folder` ends with a separator, Windows-style or not; names are found in any letter case
// (relative folders are taken from `baseDir`). The unfinished new table is removed only
// when nobody holds it open (a rebuild under way elsewhere keeps it). A rebuild of
// another workstation in the middle of its exchange (holding kExchangeByte) is waited for
// first: its table missing beside the backup is not a stopped rebuild's, and the files
// it is moving are left to it.
Mended mend(const QString& folder, const QString& name, const QString& memoExtension,
            const QString& baseDir = QString());

// The hold of kExchangeByte a rebuild takes on its new table's file (a path of this file
// system) before it closes it, and lets go once the file is in its place (or the rebuild
// is given up), before any box: waits while another program puts a stopped rebuild right.
class ExchangeHold {
public:
    explicit ExchangeHold(const QString& tmpPath);
    ~ExchangeHold() { release(); }
    ExchangeHold(const ExchangeHold&) = delete;
    ExchangeHold& operator=(const ExchangeHold&) = delete;
    void release();

private:
    int fd_ = -1;
};

// Puts a finished file in its place by a rename that never replaces: a file standing
// there already stays, and false comes back. Paths of this file system.
bool placeNew(const QString& from, const QString& to);

} // namespace repairfiles
