#include "trade/T3_SERVICE.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"

#include <QString>
#include <algorithm>

namespace {

// TOW_MAG
enum : int { F_TM_IDM = 2, F_TM_IDT = 3, F_TM_ILOSC = 4 };

constexpr std::int16_t kLockRounds = 3;

// The progress box: shown first, then updated every hundredth of the records walked.
class Progress {
public:
    Progress(const QString& title, std::int32_t total) : total_(std::max<std::int32_t>(total, 1))
    {
        step_ = std::max<std::int32_t>(total_ / 100, 1);
        ib7progress(0, title, QStringLiteral("..."), 0);
    }
    void walked(std::int32_t n, const QString& description)
    {
        if (n % step_ == 0) ib7progress(0, QString(), description, static_cast<int>(qint64(n) * 100 / total_));
    }

private:
    std::int32_t total_;
    std::int32_t step_;
};

} // namespace

std::int32_t srv4Duplicates(bool repair)
{
    if (hTowMag == 0 || z4recCount(hTowMag) <= 0) return 0;
    Progress progress(repair ? QStringLiteral("Trwa korygowanie powieleń w informacjach o stanach towarów.")
                             : QStringLiteral("Trwa sprawdzanie powieleń w informacjach o stanach towarów."),
                      z4recCount(hTowMag));
    const auto described = [](std::int32_t n) { return QStringLiteral("Wykrytych powieleń: ") + QString::number(n); };
    const std::int16_t hidden = z4hideDeleted(hTowMag, 1);
    QString tag = QStringLiteral("TmIDT");
    std::int32_t count = 0, walked = 0;
    QString keptIdt, keptIdm;
    bool kept = false;
    for (std::int16_t rc = z4setRange(hTowMag, RANGE_NONE, tag, QString(), QString()); rc == 0;) {
        const std::int32_t rec = z4recNo(hTowMag);
        // The next record is fixed first: a repaired record's new keys move it in the order.
        const std::int32_t next = z4skip(hTowMag, 1) == 0 ? z4recNo(hTowMag) : 0;
        z4go(hTowMag, rec);
        const QString idt = z4readChars(hTowMag, F_TM_IDT);
        const QString idm = z4readChars(hTowMag, F_TM_IDM);
        if (kept && idt == keptIdt && idm == keptIdm) {
            ++count;
            std::int32_t locked = rec;
            if (repair && z4lockWait(hTowMag, locked, kLockRounds) == 0) {
                z4writeDouble(idt.trimmed().toDouble(), hTowMag, F_TM_ILOSC);
                z4writeStr(QString(idm.size(), QLatin1Char('0')), hTowMag, F_TM_IDM);
                z4writeStr(QString(idt.size(), QLatin1Char('0')), hTowMag, F_TM_IDT);
                z4delete(hTowMag);
                z4flush(hTowMag);
            }
        } else {
            keptIdt = idt;
            keptIdm = idm;
            kept = true;
        }
        progress.walked(++walked, described(count));
        if (next == 0) break;
        rc = z4go(hTowMag, next);
    }
    z4flush(hTowMag);
    z4hideDeleted(hTowMag, hidden);
    ib7progress(0, QString(), described(count), 100);
    ib7close();
    return count;
}
