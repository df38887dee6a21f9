#include "programs/Osoby/OS_VERSION.h"

#include "uiext/MV_START.h"

#include "trade/T_TRANS.h"
#include "trade/dokconn.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "data/killpoint.h"

#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include <QString>
#include <vector>

namespace {

const St7Seam kSeam{"SUITE_OSOBY_FAULT", "SUITE_OSOBY_TRACE"};

enum : int {
    OS_IDLAN = 1,
    OS_IDDK = 2,
    OS_INDEKS = 3,
    OS_GRUPA = 11,
    OS_BANK = 13,
    OS_PLAT = 15,
    OS_OLD = 19,
    OS_OPIS = 21,
    OS_IDFPS = 22,
    OS_IDFPZ = 23,
    OS_RABAT1 = 24,
    OS_RABAT2 = 25,
    OS_MARZA = 26
};

bool numeric(int f)
{
    return f == OS_INDEKS || f == OS_GRUPA || f == OS_BANK || f == OS_PLAT || f == OS_IDFPS || f == OS_IDFPZ
        || f == OS_RABAT1 || f == OS_RABAT2 || f == OS_MARZA;
}

// The tables whose records name a contractor by id, with the tag over the key of branch
// and id and the field that holds it.
struct MoveStep {
    dbHndl* table;
    const char* tag;
    const char* field;
    bool handOnly; // DOKUMENT's own contractor field: only the receivables entered by hand
};

// One table's records of the old id moved to the new one. False when a record could not
// be locked (the wait cancelled) or written.
bool moveTable(const MoveStep& step, const QString& branch, std::int32_t oldId, std::int32_t newId, int& moved)
{
    const dbHndl h = *step.table;
    if (h == 0) return true;
    db4KeepState keep(h);
    const QString key = dbf4keyDkIDDK(branch, oldId);
    QString tag = QString::fromLatin1(step.tag);
    const int field = z4fieldNumber(h, QString::fromLatin1(step.field));
    if (field <= 0 || z4setRange(h, RANGE_KEYS, tag, key, key) < 0) return false;
    std::int16_t r = z4top(h);
    while (r == 0) {
        std::int32_t rec = z4recNo(h);
        // Writing the key moves the record out of the range: the next one is noted first.
        const std::int16_t n = z4skip(h, 1);
        const std::int32_t next = n == 0 ? z4recNo(h) : 0;
        if (z4lock(h, rec) != 0 || z4go(h, rec) != 0 || tr4LogRec(h, rec) != 0 || z4go(h, rec) != 0) return false;
        ++moved;
        if (moved == 2 && kSeam.fault("move-write")) return false;
        if (step.handOnly) {
            z4writeLong(newId, h, F_DK_IDDK2);
            if (z4readStr(h, F_DK_RDOK) == QLatin1String("$")) z4writeLong(newId, h, F_DK_IDDK);
            // A copy of the document loaded before the move is not saved over it (it would
            // put the old contractor back).
            dbf4raiseDokVersion(h);
        } else {
            z4writeLong(newId, h, field);
        }
        if (z4flushRec(h) < 0) return false;
        // A document's own cash record is the document's: so is its version.
        if (h == hKasa && z4readLong(h, F_KS_IDKP) <= 0 && z4readLong(h, F_KS_IDF) > 0
            && !dok__RaiseVersions(z4readStr(h, F_KS_IDLAN), z4readLong(h, F_KS_IDF)))
            return false;
        killpoint::reached("os-move", moved);
        if (next == 0) break;
        r = z4go(h, next);
    }
    return z4flush(h) >= 0;
}

std::int16_t failed()
{
    tr4RollBack();
    if (tr4InJournal()) tr4Commit();
    z4flush(0);
    return -2;
}

} // namespace

std::int16_t os_NewVersion(std::int32_t oldRec, OsVersion& out)
{
    const dbHndl h = hOsoby;
    out = OsVersion();
    if (z4go(h, oldRec) != 0) return -1;
    const QString branch = z4readChars(h, OS_IDLAN).left(1);
    const std::int32_t oldId = z4readLong(h, OS_IDDK);
    out.oldId = oldId;
    // 1. Every stored field from the number on, as the old record holds it.
    const std::int16_t fields = z4numFields(h);
    std::vector<QString> chars(size_t(fields) + 1);
    std::vector<double> numbers(size_t(fields) + 1);
    for (int f = OS_INDEKS; f <= fields; ++f) {
        if (f == OS_OPIS) continue;
        if (numeric(f))
            numbers[size_t(f)] = z4readDouble(h, f);
        else
            chars[size_t(f)] = z4readChars(h, f);
    }
    const QString note = z4readText(h, OS_OPIS);
    if (tr4Begin(32, QStringLiteral("Nowa wersja kontrahenta ") + z4readStr(h, 4).left(60)) != 0) return -1;
    // The successor is appended marked deleted until the commit: reads go to it all the same.
    const std::int16_t hidden = z4hideDeleted(h, 0);
    struct Shown {
        dbHndl h;
        std::int16_t v;
        ~Shown() { z4hideDeleted(h, v); }
    } shown{h, hidden};
    killpoint::reached("os-begin");
    // 2. The successor: a new id from the counter, the old data, the old branch.
    if (z4appendStart(h, 0) != 0) return failed();
    for (int f = OS_INDEKS; f <= fields; ++f) {
        if (f == OS_OPIS || f == OS_OLD || f == OS_IDFPS || f == OS_IDFPZ) continue;
        if (numeric(f))
            z4writeDouble(numbers[size_t(f)], h, f);
        else
            z4writeChars(chars[size_t(f)], h, f);
    }
    z4writeChars(branch, h, OS_IDLAN);
    const std::int32_t newRec = tr4Append(h);
    if (newRec <= 0 || z4go(h, newRec) != 0) return failed();
    const std::int32_t newId = z4readLong(h, OS_IDDK);
    if (newId <= 0 || newId == oldId) return failed();
    if (!note.isEmpty()) z4writeText(note, h, OS_OPIS);
    if (z4flushRec(h) < 0) return failed();
    killpoint::reached("os-new");
    // 3. The old record superseded.
    if (z4lock(h, oldRec) != 0 || tr4LogRec(h, oldRec) != 0 || z4go(h, oldRec) != 0) return failed();
    z4writeLong(newId, h, OS_IDFPS);
    z4writeLong(newId, h, OS_IDFPZ);
    z4writeChars(QStringLiteral("X"), h, OS_OLD);
    if (z4flushRec(h) < 0) return failed();
    killpoint::reached("os-old");
    // 4. - 5. The links moved, table by table.
    for (dbHndl t : {hKasa, hDokument, hTowHurt})
        if (t) z4setFilterExpr(t, QString());
    static const MoveStep steps[] = {
        {&hTowPz, "TPzIDDT", "IDD", false}, {&hDokument, "DokIddk", "IDDK2", true}, {&hKasa, "KasIddk", "IDDK", false},
        {&hRozlicz, "RzIDD", "IDD", false}, {&hTowHurt, "ThPROD", "PROD", false},
    };
    int moved = 0;
    for (const MoveStep& s : steps) {
        if (!moveTable(s, branch, oldId, newId, moved)) return failed();
        killpoint::reached("os-table");
    }
    killpoint::reached("os-commit");
    if (tr4Commit() != 0) return failed();
    z4flush(0);
    z4go(h, newRec);
    out.newRec = newRec;
    out.newId = newId;
    return 0;
}
