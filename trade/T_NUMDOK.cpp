#include "trade/T_NUMDOK.h"

#include "trade/T3_MAG.h"
#include "trade/dokfields.h"
#include "trade/dokkinds.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/forms/screen.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDate>

#include <algorithm>

namespace {

// Fields of DOKUMENT.
enum : int { F_IDF = 2, F_NUMER = 11, F_NUMWEW = 13, F_DATA = 14 };
constexpr int kGroup = 30;
constexpr int kFieldFlag = 5;
constexpr int kFieldMask = 7; // TEXT2
constexpr int kFieldStart = 8; // TEXT3
const QString kLastDay = QStringLiteral("20991229"); // the day before the unapproved documents' date

QString g_branch;
std::int32_t g_start = 1;

QString branchOf() { return g_branch.isEmpty() ? fl4.branchId : g_branch; }

QString schemeText(int slot, int field) { return num__SchemeText(branchOf(), slot, field); }

QString criterionOf(const QString& mask) { return num__Criterion(mask); }

int slotOf(const QString& kind)
{
    const DokKindInfo* info = dok__KindInfo(kind.left(1));
    return info ? info->numberingSlot : 0;
}

// The documents of the kind's numbering dated from `first` to `last` (all of them when
// empty), approved ones only, with a number, of the branch.
bool setNumberingRange(dbHndl h, const QString& kind, std::int32_t warehouse, const QString& first = QString(),
                       const QString& last = kLastDay)
{
    const QString branch = branchOf();
    const bool global = Num_DokPerKind(kind);
    QString tag = global ? QStringLiteral("DokTyp") : QStringLiteral("DokMTyp");
    const QString from = global ? dbf4keyDokTyp(branch, kind, first) : dbf4keyDokMTyp(branch, warehouse, kind, first);
    const QString to = global ? dbf4keyDokTyp(branch, kind, last) : dbf4keyDokMTyp(branch, warehouse, kind, last);
    z4setFilterExpr(h, QString());
    if (!num__SetRange(h, tag, from, to)) return false;
    z4setFilterExpr(h, QStringLiteral("NUMER>'!' .AND. IDLAN='") + branch + QLatin1Char('\''));
    return true;
}

// The counter of the document whose delete the documents section names as uncommitted, when
// it holds a number of this numbering (branch, kind, warehouse where the kind numbers per
// warehouse, criterion) in the date's period: 0 otherwise. Its date is the one the mark
// keeps (the delete moves the record's).
std::int32_t pendingDeleteCounter(dbHndl h, const QString& kind, std::int32_t warehouse, const QString& criterion,
                                  const QString& date, std::int32_t ownRecord)
{
    std::int32_t rec = 0;
    QString day;
    if (!b4_Pending(B4_DOK, rec, day) || rec == ownRecord || rec > z4recCount(h)) return 0;
    db4KeepState keep(h);
    const std::int16_t hidden = z4hideDeleted(h, 0);
    std::int32_t counter = 0;
    if (z4go(h, rec) == 0 && z4readStr(h, F_DK_IDLAN).trimmed() == branchOf().trimmed()
        && z4readStr(h, F_DK_RDOK).trimmed() == kind.trimmed()
        && (Num_DokPerKind(kind) || z4readLong(h, F_DK_IDM) == warehouse)) {
        const QString numwew = z4readChars(h, F_DK_NUMWEW);
        bool ok = false;
        const std::int32_t c = numwew.left(6).toInt(&ok);
        if (ok && numwew.mid(6, 1) == criterion && Num_SamePeriod(criterion, date, day)) counter = c;
    }
    z4hideDeleted(h, hidden);
    return counter;
}

} // namespace

bool num__SetRange(dbHndl h, const QString& tag, const QString& from, const QString& to)
{
    if (z4recCount(h) <= 0) return false;
    // The range stands whatever its first record says: one whose data moved without its keys
    // does not make the numbering look empty (the walk that follows tells it).
    QString t = tag;
    const std::int16_t r = z4setRange(h, RANGE_KEYS, t, from, to);
    return r >= 0 && r != 50;
}

QString num__Walk(const QString& mask, const std::function<QString(QChar)>& token)
{
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c != QLatin1Char('#')) {
            out += c;
            continue;
        }
        if (i + 1 >= mask.size()) break; // a "#" at the end
        out += token(mask.at(++i).toUpper());
    }
    return out;
}

QString num__Criterion(const QString& mask)
{
    const QString tokens = num__Tokens(mask);
    if (tokens.contains(QLatin1Char('D'))) return QStringLiteral("D");
    if (tokens.contains(QLatin1Char('M'))) return QStringLiteral("M");
    if (tokens.contains(QLatin1Char('R')) || tokens.contains(QLatin1Char('4'))) return QStringLiteral("R");
    return QStringLiteral("N");
}

QString num__Tokens(const QString& mask)
{
    QString letters;
    num__Walk(mask, [&](QChar t) {
        letters += t;
        return QString();
    });
    return letters;
}

QString num__SchemeText(const QString& branch, int slot, int field)
{
    if (slow4seekNr(branch, kGroup, slot) != 0) return QString();
    return slow4getText(branch, kGroup, slot, field).trimmed();
}

std::int32_t num__StartNumber(const QString& text3)
{
    const QString digits = text3.mid(2).trimmed();
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || n <= 0) return 1;
    return n > 999999 ? 999999 : static_cast<std::int32_t>(n);
}

QString num__DatePart(QChar token, const QString& date)
{
    switch (token.unicode()) {
        case 'D': return date.mid(6, 2);
        case 'M': return date.mid(4, 2);
        case 'R': {
            const QString year = date.left(4);
            return year.toInt() > 1999 ? year : year.right(2);
        }
        case 'W':
        case '4': return date.left(4);
        default: return QString();
    }
}

void num__Period(const QString& criterion, const QString& date, const QString& lastDay, QString& first, QString& last)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    const QString c = criterion.left(1).toUpper();
    first.clear();
    last = lastDay;
    if (!d.isValid() || c == QLatin1String("N")) return;
    QDate from = d, to = d;
    if (c == QLatin1String("M")) {
        from = QDate(d.year(), d.month(), 1);
        to = QDate(d.year(), d.month(), d.daysInMonth());
    } else if (c == QLatin1String("R") || c == QLatin1String("4")) {
        from = QDate(d.year(), 1, 1);
        to = QDate(d.year(), 12, 31);
    }
    first = from.toString(QStringLiteral("yyyyMMdd"));
    last = std::min(to.toString(QStringLiteral("yyyyMMdd")), lastDay);
}

std::int32_t num__NextCounter(const NumLast& last, const QString& criterion, std::int32_t start,
                              const std::function<bool()>& continueChanged)
{
    if (!last.found) return start;
    if (last.criterion != criterion) {
        // Going on after a changed criterion never gives a counter already used.
        if (!continueChanged()) return 1;
        return std::max(last.counter, last.highest) + 1;
    }
    return last.inPeriod ? last.highest + 1 : 1;
}

NumSeek num__SeekHighest(dbHndl h, const QString& tag, const QString& prefix, const QString& criterion,
                         const QString& date, const QString& first, const QString& last, std::int32_t skipRecord,
                         int numwewField, std::int32_t& highest)
{
    if (!z4tagExists(h, tag)) return NumSeek::Walk;
    z4setFilterExpr(h, QString());
    // Numbers made under another criterion (before the scheme's was changed) and dated in
    // the period count too: their keys hold another letter, so the walk finds them.
    for (const QChar other : {QLatin1Char('D'), QLatin1Char('M'), QLatin1Char('R'), QLatin1Char('N')}) {
        if (other == criterion.left(1).toUpper().front() || z4seek(h, tag, prefix + other) != 0) continue;
        QString t = tag;
        const std::int16_t r = z4setRange(h, RANGE_KEYS, t, prefix + dbf4keyNumPeriod(QString(other), first),
                                          prefix + dbf4keyNumPeriod(QString(other), last));
        if (r != 3) return NumSeek::Walk;
    }
    // The last entry of the period holds its highest counter. An entry whose record does not
    // belong there (its own key lies outside the period) is one whose keys were moved without
    // its data.
    const QString key = prefix + dbf4keyNumPeriod(criterion, date);
    const auto periodHasEntries = [&] { return z4seek(h, tag, key) == 0; };
    QString t = tag;
    z4setRange(h, RANGE_KEYS, t, key, key);
    std::int16_t r = z4bottom(h);
    if (r == 0 && skipRecord > 0 && z4recNo(h) == skipRecord) {
        r = z4skip(h, -1);
        if (r != 0) {
            // Nothing before the skipped record, unless an entry between disagrees with its record.
            if (periodHasEntries() && z4recNo(h) == skipRecord) return NumSeek::None;
            return NumSeek::Undecided;
        }
    }
    if (r == 3 || r == 4) return periodHasEntries() ? NumSeek::Undecided : NumSeek::None;
    if (r != 0) return NumSeek::Walk;
    highest = z4readStr(h, numwewField).left(6).toInt();
    return NumSeek::Found;
}

NumLast num__Scan(dbHndl h, const std::function<bool(const QString&, const QString&)>& setRange,
                  const QString& criterion, const QString& date, const QString& lastDay, int numwewField, int dateField,
                  std::int32_t skipRecord, const NumPeriodSeek& seekHighest)
{
    NumLast out;
    db4KeepState keep(h);
    // Every record counts, also where the program hides deleted ones: a stopped save's
    // appended document stands deleted until its commit or roll-back, with its number.
    const std::int16_t hidden = z4hideDeleted(h, 0);
    const auto numwewOf = [&]() -> QString {
        if (skipRecord > 0 && z4recNo(h) == skipRecord) return QString();
        return z4readStr(h, numwewField);
    };
    // The last numbered document of the numbering: the criterion its number was made under.
    // Walking down from the range's top end, a record whose own key lies above the range
    // can only be one whose keys were moved without its data.
    if (setRange(QString(), lastDay)) {
        std::int16_t r = z4bottom(h);
        while (r == 0 && numwewOf().isEmpty()) r = z4skip(h, -1);
        if (r == 3) out.undecided = true;
        if (r == 0) {
            const QString numwew = numwewOf();
            out.found = true;
            out.counter = numwew.left(6).toInt();
            out.criterion = numwew.right(1);
            out.date = z4readDate(h, dateField);
        }
    }
    // The highest counter of the date's period: documents may be stored in another order
    // than they were numbered (a cash document takes its document's date), so the last one
    // by date need not hold it.
    QString first, last;
    num__Period(criterion, date, lastDay, first, last);
    NumSeek seek = NumSeek::Walk;
    if (out.found && seekHighest) {
        std::int32_t highest = 0;
        seek = seekHighest(criterion, date, first, last, skipRecord, highest);
        if (seek == NumSeek::Found) {
            out.highest = std::max(out.highest, highest);
            out.inPeriod = true;
        } else if (seek == NumSeek::Undecided) {
            out.undecided = true;
        }
    }
    if (out.found && seek == NumSeek::Walk && setRange(first, last)) {
        std::int16_t r = z4bottom(h);
        for (; r == 0; r = z4skip(h, -1)) {
            const QString numwew = numwewOf();
            if (numwew.isEmpty()) continue;
            out.highest = std::max(out.highest, numwew.left(6).toInt());
            out.inPeriod = true;
        }
        if (r == 3) out.undecided = true;
    }
    z4setFilterExpr(h, QString());
    z4hideDeleted(h, hidden);
    return out;
}

QString Num_DokMask(const QString& kind)
{
    const int slot = slotOf(kind);
    if (slot <= 0) {
        g_start = 1;
        return QString();
    }
    g_start = num__StartNumber(schemeText(slot, kFieldStart));
    return schemeText(slot, kFieldMask);
}

bool Num_DokPerKind(const QString& kind)
{
    const QString k = kind.left(1).toUpper();
    if (k.isEmpty() || QStringLiteral("KMIDT").contains(k)) return false;
    const int slot = slotOf(k);
    return slot > 0 && !schemeText(slot, kFieldFlag).isEmpty();
}

bool Num_SamePeriod(const QString& criterion, const QString& date1, const QString& date2)
{
    const QString c = criterion.left(1).toUpper();
    if (c == QLatin1String("D")) return date1 == date2;
    if (c == QLatin1String("M")) return date1.left(6) == date2.left(6);
    if (c == QLatin1String("R") || c == QLatin1String("4")) return date1.left(4) == date2.left(4);
    return true;
}

std::int32_t Num_DokCounter(const QString& kind, std::int32_t warehouse, const QString& mask, const QString& date,
                            QString& criterion, std::int32_t ownRecord)
{
    criterion = criterionOf(mask);
    // The numbers are read under the documents section only: no other station numbers
    // meanwhile.
    if (b4_Counter(B4_DOK) == 0) return 0;
    const dbHndl h = hDokument;
    if (h == 0) return g_start;
    const bool global = Num_DokPerKind(kind);
    const QString branch = branchOf();
    const NumLast last = num__Scan(
        h, [&](const QString& first, const QString& to) { return setNumberingRange(h, kind, warehouse, first, to); },
        criterion, date, kLastDay, F_NUMWEW, F_DATA, ownRecord,
        [&](const QString& c, const QString& day, const QString& first, const QString& to, std::int32_t skip,
            std::int32_t& highest) {
            const QString prefix
                = global ? dbf4keyDokTyp(branch, kind, QString()) : dbf4keyDokMTyp(branch, warehouse, kind, QString());
            return num__SeekHighest(h, global ? QStringLiteral("DokNum") : QStringLiteral("DokMNum"), prefix, c, day,
                                    first, to, skip, F_NUMWEW, highest);
        });
    if (last.undecided) return -1;
    const std::int32_t next
        = num__NextCounter(last, criterion, g_start, [] { return ib7ask(trtext::dokCriterionChanged, 36) == IB7_YES; });
    // A number whose delete lies uncommitted on a station stopped dead: given again, it would
    // be held twice once that delete is rolled back. The next one is given instead.
    const std::int32_t pending = pendingDeleteCounter(h, kind, warehouse, criterion, date, ownRecord);
    return pending >= next ? pending + 1 : next;
}

void Num_NoteDelete(std::int32_t rec)
{
    const dbHndl h = hDokument;
    if (h == 0 || rec <= 0) return;
    db4KeepState keep(h);
    if (z4go(h, rec) != 0) return;
    const QString numwew = z4readChars(h, F_DK_NUMWEW), date = z4readDate(h, F_DK_DATA);
    bool ok = false;
    const std::int32_t counter = numwew.left(6).toInt(&ok);
    if (z4readStr(h, F_DK_NUMER).trimmed().isEmpty() || !ok || counter <= 0 || date >= kLastDay) return;
    // One delete a section is named: a mark another stopped station left stays.
    b4_MarkPending(B4_DOK, rec, date);
}

QString Num_DokFormat(const QString& mask, std::int32_t counter, const QString& date, std::int32_t warehouse)
{
    return num__Walk(mask, [&](QChar t) -> QString {
        switch (t.unicode()) {
            case 'N': return QString::number(counter);
            case 'G': {
                std::int32_t idm = warehouse, number = 0;
                QString name;
                if (warehouse > 0 && mag4Find(branchOf(), idm, number, name) == 0) return QString::number(number);
                return QString::number(warehouse);
            }
            default: return num__DatePart(t, date);
        }
    });
}

QString Num_NewDokNumber(const QString& branch, std::int32_t warehouse, const QString& kind, const QString& date,
                         QString& numwew, std::int32_t ownRecord)
{
    forms::WaitCursor pointer;
    g_branch = branch;
    numwew.clear();
    const QString mask = Num_DokMask(kind);
    if (mask.isEmpty()) {
        suiteBeep();
        ib7msg(trtext::noDokMask, 16);
        return QString();
    }
    if (b4_Counter(B4_DOK) == 0) {
        suiteBeep();
        ib7msg(trtext::numberingWithoutSection, 16);
        return QString();
    }
    QString criterion;
    const std::int32_t counter = Num_DokCounter(kind, warehouse, mask, date, criterion, ownRecord);
    if (counter < 0) {
        suiteBeep();
        ib7msg(trtext::numberingUndecided, 16);
        return QString();
    }
    numwew = QString::number(counter).rightJustified(6, QLatin1Char('0'), true) + criterion;
    return Num_DokFormat(mask, counter, date, warehouse);
}

bool Num_ChangeDokDate(const QString& branch, std::int32_t warehouse, const QString& kind, QString& date,
                       const QString& ownId)
{
    forms::WaitCursor pointer;
    g_branch = branch;
    const dbHndl h = hDokument;
    if (h == 0) return true;
    bool result = true;
    db4KeepState keep(h);
    if (setNumberingRange(h, kind, warehouse)) {
        std::int16_t r = z4bottom(h);
        const std::int32_t own = ownId.trimmed().toInt();
        if (r == 0 && own > 0 && z4readLong(h, F_IDF) == own) r = z4skip(h, -1);
        while (r == 0 && z4readDate(h, F_DATA) > QLatin1String("2099")) r = z4skip(h, -1);
        if (r == 0 && !z4readStr(h, F_NUMWEW).isEmpty()) {
            const QString last = z4readDate(h, F_DATA);
            if (last > date) {
                date = last;
                result = false;
            }
        }
    }
    z4setFilterExpr(h, QString());
    return result;
}

std::int32_t Num_DokStartNumber() { return g_start; }

void Num_resetForTests()
{
    g_branch.clear();
    g_start = 1;
}
