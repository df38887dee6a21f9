/*
 * Answers small questions about goods and discounts from tables that are already open, and passes
 * a group's flag on to the stock records. The lookups build a key, seek it and read fields by
 * number, so they depend on the table's current filter and position; some restore these and others
 * leave them changed. Stock records are written through a registered function, which has to be set
 * before a group update can have any effect.
 */
#include "data/T3_DBUTL.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "platform/forms/screen.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QStringList>

namespace {

// Kept inside a function so that it is constructed on first use, whatever the order in which other
// static objects register a writer.
du4StockFlagsWriter& writer()
{
    static du4StockFlagsWriter w;
    return w;
}

// Field numbers of the tables these operations read.
constexpr int kRaRabat = 4;
constexpr int kThIdlan = 1, kThIdt = 2, kThNrt = 3, kThNazwa = 4;

const QString kTagRaTowOs = QStringLiteral("RaTowOs");
const QString kTagThIDT = QStringLiteral("ThIDT");
const QString kTagThNRT = QStringLiteral("ThNRT");
const QString kTagTDokH = QStringLiteral("TDokH");

// The items the group update could not write fully are named by number and name.
constexpr int kNamedItems = 30;

} // namespace

void du4setStockFlagsWriter(du4StockFlagsWriter w) { writer() = std::move(w); }

// Without a registered writer the answer is 0, the same as success, so the group update then
// reports no refused items.
std::int16_t du4stockFlags(const QString& branch, std::int32_t goods, const QString& flags)
{
    return writer() ? writer()(branch, goods, flags) : 0;
}

Money du4discountPct(const QString& branch, std::int32_t goodsGroup, std::int32_t contractorGroup)
{
    // A filter left on the table could hide the entry from the seek.
    z4setFilterExpr(hRabaty, QString());
    if (z4seek(hRabaty, kTagRaTowOs, dbf4keyRaTowOs(branch, goodsGroup, contractorGroup)) != 0) return Money();
    // A stored value that Money cannot represent also counts as no discount.
    return Money::fromDouble(z4readDouble(hRabaty, kRaRabat)).value_or(Money());
}

void du4updateGroupGoods(std::int16_t goodsGroup, bool flag)
{
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    const QString key = dbf4keyThGRUPA(fl4.branchId, goodsGroup);
    QString tag = QStringLiteral("ThGRUPA");
    // The same key at both ends limits the walk to one group. A result other than 0 skips the
    // loop, and the notice is still closed and the pointer restored.
    std::int16_t rc = z4setRange(hTowHurt, 1, tag, key, key);
    const QString notice = QString::fromUtf16(du4GroupNotice);
    ib7showWait(notice);
    const QString flags = flag ? QStringLiteral("1") : QStringLiteral("0");
    int count = 0;
    QStringList refused;
    int refusedCount = 0;
    while (rc == 0) {
        const QString branch = z4readStr(hTowHurt, kThIdlan);
        const std::int32_t goods = z4readStr(hTowHurt, kThIdt).toInt();
        // The number and name below are read after this call, so the writer must leave TOW_HURT on
        // the current record. Only -1 counts as refused.
        if (du4stockFlags(branch, goods, flags) == -1) {
            if (++refusedCount <= kNamedItems)
                refused << z4readStr(hTowHurt, kThNrt) + QStringLiteral(" ") + z4readStr(hTowHurt, kThNazwa);
        }
        if (++count % 20 == 0) ib7showWait(notice + QStringLiteral("\r\n\r\n") + ut7spinner());
        rc = z4skip(hTowHurt, 1);
    }
    ib7close();
    forms::Screen::setMousePointer(pointer);
    if (refusedCount > 0) {
        QString text
            = QStringLiteral("Nie udało się uaktualnić stanów magazynowych towarów (zapis zablokowany na innym "
                             "stanowisku):\r\n")
            + refused.join(QStringLiteral("\r\n"));
        // With 34 refused items the message names 30 and adds that there are 4 others.
        if (refusedCount > kNamedItems) text += QStringLiteral("\r\n… i %1 innych.").arg(refusedCount - kNamedItems);
        text += QStringLiteral("\r\nProszę powtórzyć zmianę grupy, gdy zapis będzie możliwy.");
        ib7msg(text, 48);
    }
}

QString du4nextGoodsNr(const QString& branch, std::int32_t goodsKind)
{
    const dbHndl h = hTowHurt;
    QString prefix;
    if (goodsKind > 0) prefix = slow4getText(branch, 7, goodsKind, 8).trimmed();
    const QString upper = prefix.toUpper();
    // Every goods number counts, deleted ones and those the user's filter hides too.
    // The proposal is the prefix and four digits in the goods number field: a longer
    // prefix would be stored cut, so that the number shown is not the one stored.
    const int room = dbFldLen(h, kThNrt) - 4;
    if (prefix.size() > room) {
        ib7show(48, QStringLiteral("Przedrostek numeru towaru '") + prefix + QStringLiteral("' jest za długi."),
                QStringLiteral("Numer towaru ma najwyżej %1 znaków: przedrostek rodzaju towaru może mieć najwyżej %2, "
                               "aby zmieściły się cztery cyfry numeru. Popraw przedrostek w słowniku rodzajów towarów.")
                    .arg(room + 4)
                    .arg(room));
        return QString();
    }
    QString result;
    db4SeeAll every(h, true);
    if (!prefix.isEmpty()) {
        QString q = upper;
        // Raising the last character gives a key just past every number with this prefix: for "AB"
        // the seek goes to "AC", and one step back lands on the last "AB" number, if there is one.
        // The seek's own result does not matter.
        q[q.size() - 1] = QChar(q.at(q.size() - 1).unicode() + 1);
        z4seek(h, kTagThNRT, q);
        if (z4skip(h, -1) != 0) {
            result = prefix + QStringLiteral("0001");
        } else {
            const QString nrt = z4readStr(h, kThNrt).toUpper();
            // The step back may land on a number of a lower prefix, which means this prefix has
            // none yet.
            if (!nrt.startsWith(upper)) {
                result = prefix + QStringLiteral("0001");
            } else {
                // The number after the prefix is its leading digits ("12" of "12X").
                const QString tail = nrt.mid(upper.size()).trimmed();
                // At most 12 digits are taken, so the conversion to 64 bits cannot overflow. A
                // tail without leading digits counts as 0, and the search starts at "0001".
                qsizetype digits = 0;
                while (digits < tail.size() && digits < 12 && tail.at(digits) >= QLatin1Char('0')
                       && tail.at(digits) <= QLatin1Char('9'))
                    ++digits;
                const qint64 rest = tail.left(digits).toLongLong();
                // The last number in text order need not be the largest: with "AB0500" and "AB12X"
                // the walk finds "AB12X", so the first candidate is "AB0013". Each candidate is
                // therefore sought until one is free.
                for (qint64 b = 1;; ++b) {
                    const QString candidate = prefix + QStringLiteral("%1").arg(rest + b, 4, 10, QLatin1Char('0'));
                    if (z4seek(h, kTagThNRT, candidate.toUpper()) != 0) {
                        result = candidate;
                        break;
                    }
                }
            }
        }
    } else {
        QString tag = kTagThIDT;
        z4setRange(h, 0, tag, QString(), QString());
        z4bottom(h);
        const qint64 n = z4readStr(h, kThIdt).toLongLong();
        // Starts at the highest id itself, since ids and goods numbers are separate fields: for id
        // "0000120" it tries "120" first, then "121".
        for (qint64 c = n;; ++c) {
            if (z4seek(h, kTagThNRT, QString::number(c)) != 0) {
                result = QString::number(c);
                break;
            }
        }
    }
    return result;
}

QString du4goodsName(const QString& branch, std::int32_t goods)
{
    // The filter is lifted so that a hidden item is still found, and put back whether or not the
    // seek succeeds.
    const QString filter = z4getFilterExpr(hTowHurt);
    z4setFilterExpr(hTowHurt, QString());
    QString name;
    if (z4seek(hTowHurt, kTagThIDT, dbf4keyThIDT(branch, goods)) == 0) name = z4readStr(hTowHurt, kThNazwa);
    z4setFilterExpr(hTowHurt, filter);
    return name;
}

bool du4goodsHasMoves(const QString& branch, std::int32_t goods)
{
    const std::int16_t cell = db4StateSave(hTowDok);
    // Day number 0 leaves the day out of the key, so a line of any day matches. The result is kept
    // before the saved state is loaded back.
    const bool found = z4seek(hTowDok, kTagTDokH, dbf4keyTDokH(branch, goods, 0)) == 0;
    db4StateLoad(cell);
    return found;
}
