/*
 * Builds the TaxbookTYP key of a control row, seeks it and, where allowed, appends the row,
 * handing back the record number. The sums and year functions give kp4findOrMake a key and a
 * lambda that writes the same branch, date and kind the key was built from, so that a later seek
 * finds the new row. Both take the branch from the shared fl4.branchId.
 */
#include "data/kpirrows.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

namespace {

const QString kTypTag = QStringLiteral("TaxbookTYP");
const QString kSums = QStringLiteral("-S");

// Any day stands for its month: "20260504" gives "20260501".
QString monthOf(const QString& date) { return date.left(6) + QStringLiteral("01"); }

} // namespace

QString kp4monthRowKey(const QString& branch, const QString& month)
{
    return dbf4keyTaxbookTYP(branch, monthOf(month), kSums + QStringLiteral(" "), 0) + QStringLiteral("   ");
}

std::int32_t kp4findOrMake(dbHndl h, const QString& key, bool create, const std::function<void()>& fill,
                           const kp4AppendFn& append, bool* made)
{
    if (made) *made = false;
    if (h == 0) return 0;
    z4setFilterExpr(h, QString());
    if (z4seek(h, kTypTag, key) == 0) return z4recNo(h);
    // A refused lock also answers 0, so the caller cannot tell it from a missing row.
    if (!create || z4lockAppend(h) != 0) return 0;
    std::int32_t rec = 0;
    if (z4seek(h, kTypTag, key) == 0) {
        rec = z4recNo(h);
    } else if (z4appendStart(h, 0) == 0) {
        // The blanking comes before fill(), so a field that fill() leaves out stays blank. The
        // month's sums row relies on this for its REJ.
        z4blank(h);
        fill();
        rec = append ? append(h) : z4append(h);
        if (rec <= 0 || z4go(h, rec) != 0) rec = 0;
        if (rec > 0 && made) *made = true;
    }
    // Every outcome after the lock was taken falls through to here; a return added above would
    // leave the append bytes held.
    z4unlockAppend(h);
    return rec;
}

std::int32_t kp4sumsRow(dbHndl h, std::int32_t company, const QString& month, std::int32_t registerNo, bool create,
                        const kp4AppendFn& append)
{
    const QString branch = fl4.branchId;
    const QString m = monthOf(month);
    const QString key = registerNo > 0 ? dbf4keyTaxbookTYP(branch, m, kSums, registerNo) : kp4monthRowKey(branch, m);
    return kp4findOrMake(
        h, key, create,
        [&] {
            z4writeStr(branch, h, 1); // IDLAN
            z4writeLong(company, h, 2); // FIRMA
            z4writeDate(m, h, 8); // DATA
            z4writeStr(registerNo > 0 ? QStringLiteral("(sumy rejestru)") : QStringLiteral("(sumy miesiąca)"), h,
                       13); // OPIS
            if (registerNo > 0) z4writeLong(registerNo, h, 24); // REJ
            z4writeStr(kSums, h, 11); // TYP
        },
        append);
}

std::int32_t kp4yearRow(dbHndl h, std::int32_t company, const QString& year, bool create, const kp4AppendFn& append,
                        const std::function<void()>& more, bool* made)
{
    const QString branch = fl4.branchId;
    // A full date works as well as a year: "20260504" gives "2026", and the row is dated
    // "20260101".
    const QString y = year.left(4);
    const QString date = y + QStringLiteral("0101");
    const QString kind = company == 0 ? QStringLiteral("-P") : QStringLiteral("--");
    return kp4findOrMake(
        h, dbf4keyTaxbookTYP(branch, date, kind, 0), create,
        [&] {
            z4writeStr(branch, h, 1);
            z4writeLong(company, h, 2);
            z4writeDate(date, h, 8);
            z4writeStr(company == 0 ? QStringLiteral("(progi podatkowe ") + y + QStringLiteral(")")
                                    : QStringLiteral("(ustawienia roku ") + y + QStringLiteral(")"),
                       h, 13);
            z4writeLong(0, h, 10); // GRUPA
            if (more) more();
            z4writeStr(kind, h, 11);
        },
        append, made);
}
