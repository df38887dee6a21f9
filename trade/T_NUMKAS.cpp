/*
 * Numbers cash documents, separately for the signs "+" and "-", and checks a document's date
 * against the last numbered one. A new number goes from the sign's scheme mask to a counter read
 * out of the stored documents, then to the formatted text. Branch and start number stay in file
 * variables between calls, so the mask must be read before the counter: Num_KasCounter uses the
 * start number the last Num_KasMask left. The caller must hold the cash section while numbering.
 */
#include "trade/T_NUMKAS.h"

#include "trade/T_NUMDOK.h"
#include "trade/kasfields.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <exception>

namespace {

constexpr int kFieldMask = 7; // TEXT2
constexpr int kFieldStart = 8; // TEXT3
// Upper end of the ranges here: a record dated later takes no part in the numbering.
const QString kLastDay = QStringLiteral("20991230");

// Stays set after a call, so a later Num_KasMask alone reads the scheme of the branch last
// numbered.
QString g_branch;
std::int32_t g_start = 1;

QString branchOf() { return g_branch.isEmpty() ? fl4.branchId : g_branch; }

QString schemeText(int slot, int field) { return num__SchemeText(branchOf(), slot, field); }

// Entry of the scheme in dictionary group 30; 0 leads to an empty mask and so to no number.
int entryOf(const QString& sign)
{
    if (sign == QLatin1String("+")) return 20;
    if (sign == QLatin1String("-")) return 21;
    return 0;
}

// Unlike entryOf, this has no "unknown" result: whatever is not "+" counts as "K-N".
QString kindOf(const QString& sign)
{
    return sign == QLatin1String("+") ? QStringLiteral("K+N") : QStringLiteral("K-N");
}

// Unlike num__Criterion, #4 does not count here: a mask "#N/#4" gives "N", and its counter runs on
// over the years.
QString criterionOf(const QString& mask)
{
    const QString tokens = num__Tokens(mask);
    if (tokens.contains(QLatin1Char('D'))) return QStringLiteral("D");
    if (tokens.contains(QLatin1Char('M'))) return QStringLiteral("M");
    if (tokens.contains(QLatin1Char('R'))) return QStringLiteral("R");
    return QStringLiteral("N");
}

// The cash documents of the sign's kind dated from `first` to `last` (all of them when
// empty) that have a number.
bool setNumberingRange(dbHndl h, const QString& sign, const QString& first = QString(), const QString& last = kLastDay)
{
    const QString kind = kindOf(sign);
    QString tag = QStringLiteral("KasTyp");
    // The range is set without a filter and the filter added afterwards. It is still on when this
    // returns true, so the caller has to clear it.
    z4setFilterExpr(h, QString());
    if (!num__SetRange(h, tag, dbf4keyKasTyp(branchOf(), kind, first), dbf4keyKasTyp(branchOf(), kind, last)))
        return false;
    z4setFilterExpr(h, QStringLiteral("NUMER>'!'"));
    return true;
}

} // namespace

QString Num_KasMask(const QString& sign)
{
    const int entry = entryOf(sign);
    if (entry == 0) {
        // Otherwise the start number of the sign read before would remain.
        g_start = 1;
        return QString();
    }
    g_start = num__StartNumber(schemeText(entry, kFieldStart));
    return schemeText(entry, kFieldMask);
}

bool Num_KasSamePeriod(const QString& criterion, const QString& date1, const QString& date2)
{
    return Num_SamePeriod(criterion, date1, date2);
}

// Returns 0 without the cash section, -1 when undecided. With 7 as the highest counter of the
// period the result is 8, with none in the period 1, with no numbered document at all the start
// number.
std::int32_t Num_KasCounter(const QString& sign, const QString& mask, const QString& date, QString& criterion)
{
    criterion = criterionOf(mask);
    // The numbers are read under the cash section only.
    if (b4_Counter(B4_KASA) == 0) return 0;
    const dbHndl h = hKasa;
    if (h == 0) return g_start;
    const QString kind = kindOf(sign);
    const NumLast last = num__Scan(
        h, [&](const QString& first, const QString& to) { return setNumberingRange(h, sign, first, to); }, criterion,
        date, kLastDay, F_KS_NUMWEW, F_KS_CDATA, 0,
        [&](const QString& c, const QString& day, const QString& first, const QString& to, std::int32_t skip,
            std::int32_t& highest) {
            const NumSeek seek
                = num__SeekHighest(h, QStringLiteral("KasTypNum"), dbf4keyKasTyp(QString(), kind, QString()), c, day,
                                   first, to, skip, F_KS_NUMWEW, highest);
            // Where the period's last entry and its record disagree the cash numbering
            // walks the period, as it did before the tag.
            return seek == NumSeek::Undecided ? NumSeek::Walk : seek;
        });
    // A record the walk met whose keys were moved without its data (a save stopped dead in
    // its commit on another workstation) leaves the last number unknown.
    if (last.undecided) return -1;
    // The question comes up only when the last number was made under another criterion. Yes goes
    // on above the counters found, any other answer starts at 1.
    return num__NextCounter(last, criterion, g_start, [] {
        ib7setNext(0, 0, QStringLiteral("NUMCHANGED"));
        return ib7ask(trtext::kasCriterionChanged, 36) == IB7_YES;
    });
}

// "KP #N/#S/#R" with counter 8, desk "A" and 20240315 gives "KP 8/A/2024"; #G is dropped.
QString Num_KasFormat(const QString& mask, std::int32_t counter, const QString& date, const QString& deskCode)
{
    return num__Walk(mask, [&](QChar t) -> QString {
        switch (t.unicode()) {
            case 'N': return QString::number(counter);
            case 'S': return deskCode;
            default: return num__DatePart(t, date);
        }
    });
}

QString Num_NewKasNumber(const QString& branch, const QString& sign, const QString& deskCode, const QString& date,
                         QString& numwew)
{
    g_branch = branch;
    numwew.clear();
    const QString mask = Num_KasMask(sign);
    if (mask.isEmpty()) {
        suiteBeep();
        return QStringLiteral("---");
    }
    // Tested here as well, because the 0 Num_KasCounter returns without the section would pass the
    // test for a negative counter below.
    if (b4_Counter(B4_KASA) == 0) {
        suiteBeep();
        ib7msg(trtext::numberingWithoutSection, 16);
        return QStringLiteral("---");
    }
    QString criterion;
    const std::int32_t counter = Num_KasCounter(sign, mask, date, criterion);
    if (counter < 0) {
        suiteBeep();
        ib7msg(trtext::numberingUndecided, 16);
        return QString();
    }
    // Counter 8 under "R" becomes "000008R". num__Scan reads back the first six characters and the
    // last one, so this layout must stay.
    numwew = QString::number(counter).rightJustified(6, QLatin1Char('0'), true) + criterion;
    return Num_KasFormat(mask, counter, date, deskCode);
}

// With the last document dated 20240315, a date of 20240310 is raised to 20240315 and the result
// is false. An empty date with false means that the date may not be changed at all.
bool Num_ChangeKasDate(const QString& branch, const QString& sign, QString& date, const QString& recNo)
{
    g_branch = branch;
    const dbHndl h = hKasa;
    if (h == 0) return true;
    // Read before the range moves the table, so the edited document must be the current record on
    // entry.
    const QString editedNumwew = z4readStr(h, F_KS_NUMWEW);
    db4KeepState keep(h);
    try {
        bool result = true;
        if (setNumberingRange(h, sign)) {
            std::int16_t r = z4bottom(h);
            const std::int32_t rec = recNo.trimmed().toInt();
            if (r == 0 && rec > 0) {
                // The last document is compared with the one before it, or its own stored date
                // would keep it from moving back.
                if (z4recNo(h) == rec) {
                    r = z4skip(h, -1);
                } else if (!editedNumwew.isEmpty()) {
                    // A numbered cash document that is not the last of its kind keeps its date.
                    date.clear();
                    z4setFilterExpr(h, QString());
                    return false;
                }
            }
            if (r == 0 && !z4readStr(h, F_KS_NUMWEW).isEmpty()) {
                const QString last = z4readDate(h, F_KS_CDATA);
                if (last > date) {
                    date = last;
                    result = false;
                }
            }
        }
        z4setFilterExpr(h, QString());
        return result;
    } catch (const std::exception& e) {
        // The filter must not outlive the call on this path either.
        z4setFilterExpr(h, QString());
        ib7msg(trtext::kasDateException + QString::fromLocal8Bit(e.what()), 16);
        return false;
    }
}

std::int32_t Num_KasStartNumber() { return g_start; }

void Num_KasResetForTests()
{
    g_branch.clear();
    g_start = 1;
}
