/*
 * Builds the next settlement number from a branch's mask, together with its NUMWEW text.
 * Num_NewRozNumber reads the mask, has Num_RozCounter find the counter and the reset letter from
 * the rows of ROZLICZ, then lets Num_RozFormat put counter and date into the mask. The counter is
 * read here, not reserved, so two calls made before the first settlement is stored can give the
 * same one.
 */
#include "programs/Rozlicz/T_NUMROZ.h"

#include "programs/Rozlicz/RozSave.h"

#include "trade/T_NUMDOK.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

namespace {

constexpr int kScheme = 22;
constexpr int kFieldMask = 7; // TEXT2
constexpr int kFieldStart = 8; // TEXT3
constexpr int kNumwew = 5, kData = 3; // ROZLICZ's NUMWEW and DATA
const QString kLastDay = QStringLiteral("99991231");

// The numbered settlements dated from `first` to `last` (all when `first` is empty).
bool setNumberedRange(const QString& first, const QString& last)
{
    QString tag = QStringLiteral("RzCZAS");
    z4setFilterExpr(hRozlicz, QString());
    if (!num__SetRange(hRozlicz, tag, first, last)) return false;
    // A space sorts below '!', so this leaves out rows whose NUMER is blank; when the range cannot
    // be set, the table stays without a filter.
    z4setFilterExpr(hRozlicz, QStringLiteral("NUMER>'!'"));
    return true;
}

} // namespace

QString Num_RozMask(const QString& branch, std::int32_t& start)
{
    start = num__StartNumber(num__SchemeText(branch, kScheme, kFieldStart));
    return num__SchemeText(branch, kScheme, kFieldMask);
}

bool Num_RozSamePeriod(const QString& letter, const QString& date1, const QString& date2)
{
    // Just the first character counts, in either case; an empty letter matches no branch and gives
    // false.
    const QString c = letter.left(1).toUpper();
    if (c == QLatin1String("N")) return true;
    if (c == QLatin1String("D") || c == QLatin1String("M") || c == QLatin1String("R") || c == QLatin1String("4"))
        return Num_SamePeriod(c == QLatin1String("4") ? QStringLiteral("R") : c, date1, date2);
    return false;
}

std::int32_t Num_RozCounter(const QString& mask, const QString& date, QString& letter)
{
    // Set before the handle is checked, so the caller gets the letter even when ROZLICZ is not
    // open and the start number comes back.
    letter = num__Criterion(mask);
    std::int32_t start = 1;
    Num_RozMask(fl4.branchId, start);
    if (hRozlicz == 0) return start;
    const NumLast last = num__Scan(hRozlicz, setNumberedRange, letter, date, kLastDay, kNumwew, kData, 0);
    return num__NextCounter(last, letter, start, [] {
        return ib7ask(QStringLiteral("Zmieniono kryterium zerowania numeracji bieżącej w schemacie numeracji "
                                     "dokumentu. Czy kontynuować numerację bieżącą ('Nie' oznacza rozpoczęcie "
                                     "numeracji od nowa) ?"),
                      36)
            == IB7_YES;
    });
}

QString Num_RozFormat(const QString& mask, std::int32_t counter, const QString& date)
{
    return num__Walk(mask, [&](QChar t) -> QString {
        if (t == QLatin1Char('N')) return QString::number(counter);
        return num__DatePart(t, date);
    });
}

QString Num_NewRozNumber(const QString& branch, const QString& date, QString& numwew)
{
    forms::WaitCursor wait;
    numwew.clear();
    std::int32_t start = 1;
    const QString mask = Num_RozMask(branch, start);
    if (mask.isEmpty()) {
        suiteBeep();
        return QStringLiteral("---");
    }
    QString letter;
    const std::int32_t counter = Num_RozCounter(mask, date, letter);
    // Counter 12 with letter M gives "000012M"; the leading zeros make texts of up to six digits
    // sort by counter.
    numwew = QString::number(counter).rightJustified(6, QLatin1Char('0'), true) + letter;
    return Num_RozFormat(mask, counter, date);
}
