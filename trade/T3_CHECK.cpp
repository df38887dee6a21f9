#include "trade/T3_CHECK.h"

#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/dokkinds.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <set>

namespace {

// DOKUMENT
constexpr int F_DK_IDLAN = 1;
constexpr int F_DK_IDF = 2;
constexpr int F_DK_IDM = 7;
constexpr int F_DK_RDOK = 8;
constexpr int F_DK_TYP = 9;
constexpr int F_DK_FLAGS = 10;
// MAGAZYNY
constexpr int F_MG_IDLAN = 1;
constexpr int F_MG_IDM = 2;
// TOW_DOK
constexpr int F_TD_IDT = 4;
constexpr int F_TD_ILOSC = 8;

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
QString branchOr(const QString& b) { return b.trimmed().isEmpty() ? fl4.branchId : b; }

// The stock effect a saved document of the kind has on its lines: the triple of its own
// pair in the kind's pattern; none when its flags switch stock control off or mark it for
// a receipt.
QString savedEffect(const QString& kind, const QString& typ, const QString& flags)
{
    docFlags f;
    df4unpackFlags(flags, f);
    if (f.sw[3] != 0 || f.sw[4] != 0) return QStringLiteral("##");
    const QString pattern = dok__ModMagPattern(kind);
    QString state = typ.left(1).trimmed();
    if (state.isEmpty()) state = QStringLiteral("S");
    const int triple = dok__ModMagTriple((state + typ.mid(2, 1)).trimmed());
    if (pattern.isEmpty() || triple <= 0) return QStringLiteral("##");
    return pattern.mid((triple - 1) * 3, 2);
}

// The quantity of the goods item on the lines of a document.
Money lineQuantity(const QString& branch, std::int32_t idf, std::int32_t goods)
{
    Money sum;
    const QString key = dbf4keyTDokIdf(branch, idf, 0, QString());
    for (std::int16_t r = z4seek(hTowDok, QStringLiteral("TDokIdf"), key);
         r == 0 && z4keyValue(hTowDok).startsWith(key); r = z4skip(hTowDok, 1))
        if (z4readLong(hTowDok, F_TD_IDT) == goods) sum += toMoney(z4readDouble(hTowDok, F_TD_ILOSC));
    return sum;
}

} // namespace

std::int16_t chk4Rezerwacja(const QString& branchIn, std::int32_t warehouse, std::int32_t goods)
{
    if (hDokument == 0 || hTowDok == 0 || hTowMag == 0) return 0;
    const QString branch = branchOr(branchIn);
    Money reserved;
    {
        db4KeepState keepDocs(hDokument);
        db4KeepState keepLines(hTowDok);
        z4hideDeleted(hDokument, 1);
        z4hideDeleted(hTowDok, 1);
        // A document and its connected one share their lines: they are counted once.
        // Approved documents are looked at too: an approved invoice whose goods issue is
        // not approved yet still holds its goods reserved. The tag of the documents that
        // may still reserve holds them all; an index made before it had that tag walks
        // every document of the warehouse.
        std::set<std::int32_t> counted;
        const QString key = dbf4keyDokMTyp(branch, warehouse, QString(), QString());
        const QString tag
            = z4tagExists(hDokument, QStringLiteral("DokRez")) ? QStringLiteral("DokRez") : QStringLiteral("DokMTyp");
        for (std::int16_t r = z4seek(hDokument, tag, key); r == 0 && z4keyValue(hDokument).startsWith(key);
             r = z4skip(hDokument, 1)) {
            if (z4readChars(hDokument, F_DK_IDLAN).trimmed() != branch.trimmed()) continue;
            if (z4readLong(hDokument, F_DK_IDM) != warehouse) continue;
            const QString typ = z4readChars(hDokument, F_DK_TYP);
            // Reserved is what a save reserves: available stock lowered, physical stock not.
            const QString effect
                = savedEffect(z4readStr(hDokument, F_DK_RDOK), typ, z4readChars(hDokument, F_DK_FLAGS));
            if (effect != QLatin1String("-#")) continue;
            const std::int32_t idf = z4readLong(hDokument, F_DK_IDF);
            if (!counted.insert(idf).second) continue;
            reserved += lineQuantity(branch, idf, goods);
        }
    }
    Money available, physical;
    if (tm4Stan(branch, warehouse, goods, available, physical) != 0) return 0;
    // A kit's stock is its components': nothing of its own to put right.
    if (tm4Seek(branch, warehouse, goods) != 0 || (tm4Flag(1) & TM_KIT) != 0) return 0;
    if (physical - available == reserved) return 0;
    if (tm4ChangeStan(branch, warehouse, goods, Money(), physical - reserved - available) != 0) {
        suiteBeep();
        ib7msg(trtext::reservationNotWritten.arg(goods).arg(warehouse), 48);
        return 0;
    }
    return 1;
}

std::int16_t chk4Stan(const QString& branchIn, std::int32_t warehouse, std::int32_t goods)
{
    if (hMagazyny == 0 || hTowMag == 0) return 0;
    const QString branch = branchOr(branchIn);
    std::int16_t repairs = 0;
    Money historySum;
    {
        db4KeepState keep(hMagazyny);
        QString order; // record order
        z4setRange(hMagazyny, RANGE_NONE, order, QString(), QString());
        z4hideDeleted(hMagazyny, 1);
        for (std::int16_t r = z4top(hMagazyny); r == 0; r = z4skip(hMagazyny, 1)) {
            const std::int32_t idm = z4readLong(hMagazyny, F_MG_IDM);
            if (idm <= 0) continue;
            if (z4readChars(hMagazyny, F_MG_IDLAN).trimmed() != branch) continue;
            // A kit holds no stock of its own (its stock is its components'): nothing to
            // recount, and a write would go to a record nothing reads.
            if (tm4Seek(branch, idm, goods) == 0 && (tm4Flag(1) & TM_KIT)) continue;
            Money available, physical, value;
            // A stock that cannot be read stops the whole recount, the lots' step too.
            if (tm4Stan(branch, idm, goods, available, physical) != 0) return repairs;
            // The lots hold the item's stock of every warehouse: their sum counts them all,
            // also when only one warehouse is put right.
            const Money history = his4StateAct(branch, idm, goods, value);
            historySum += history;
            if ((warehouse != 0 && idm != warehouse) || history == physical) continue;
            // Both by the difference, so that the reservation stays.
            const Money diff = history - physical;
            if (tm4ChangeStan(branch, idm, goods, diff, diff) != 0) {
                suiteBeep();
                ib7msg(trtext::stockNotWritten.arg(goods).arg(idm), 48);
                continue;
            }
            ++repairs;
        }
    }
    if (hTowPz == 0) return repairs;
    const Money rest = roz4Rest(branch, goods);
    if (rest == historySum) return repairs;
    if (roz4_UpTowSprz(branch, goods, rest - historySum) != 0) {
        suiteBeep();
        ib7msg(trtext::lotsNotWritten.arg(goods), 48);
        return repairs;
    }
    z4flush(hTowPz);
    return ++repairs;
}
