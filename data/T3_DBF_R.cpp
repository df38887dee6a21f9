#include "data/T3_DBF_R.h"

#include "data/BQ_FMT.h"
#include "ui/MV_UTILS.h"

namespace {

QString digits(int32 value, int width)
{
    if (value < 0) return QLatin1Char('-') + QString::number(-static_cast<qint64>(value)).rightJustified(width, '0');
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString dbf4keyRzIDR(const QString& branch, int32 settlement) { return branch + digits(settlement, 6); }

QString dbf4keyRzIDD(const QString& branch, int32 supplier, const QString& date)
{
    QString key = branch + digits(supplier, 7);
    if (date.isEmpty()) return key;
    return key + ((date.size() == 8 && ut7val(date) > 1000) ? date : fm4dateFromText(date));
}

QString dbf4keyTrIDR(const QString& branch, int32 settlement, int32 line)
{
    QString key = branch + digits(settlement, 6);
    if (line > 0) key += QString::number(line).rightJustified(5, QLatin1Char(' '));
    return key;
}

QString dbf4keyTrIDT(const QString& branch, int32 goods, const QString& date)
{
    QString key = branch + digits(goods, 7);
    if (date.isEmpty()) return key;
    return key + fm4dayNumber(ut7val(date) > 100 ? fm4dateValue(date) : fm4textDateValue(date));
}
