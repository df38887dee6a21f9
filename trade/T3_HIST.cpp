#include "trade/T3_HIST.h"

#include "trade/texts.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"

#include <algorithm>
#include <cmath>

dbFieldList sysFields;
dbTagList sysTags;

namespace {

enum : int { F_IDLAN = 1, F_IDM = 2, F_IDT = 3, F_DC = 4, F_ST = 5, F_C = 6 };
// TOW_DOK
enum : int { F_TD_IDT = 4, F_TD_IDM = 5, F_TD_CDATA = 6, F_TD_ILOSC = 8, F_TD_PM = 14 };

const QString kName = QStringLiteral("TOW_SYS");
const QString kTag = QStringLiteral("SysMTD");
constexpr std::int32_t kLastDay = 99990;
constexpr int kLinesPerCheckpoint = 20;

dbHndl g_sys = 0;

QString pad(std::int32_t v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }
QString branchOr(const QString& b) { return b.isEmpty() ? fl4.branchId : b; }
QString itemKey(const QString& branch, std::int32_t idm, std::int32_t idt)
{
    return branch + pad(idm, 3) + pad(idt, 7);
}
QString dayKey(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day)
{
    return day > 0 ? itemKey(branch, idm, idt) + pad(day, 5) : itemKey(branch, idm, idt);
}
Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

bool ofItem(const QString& key) { return z4eof(g_sys) == 0 && z4recNo(g_sys) > 0 && z4keyValue(g_sys).startsWith(key); }
Money stOf() { return toMoney(z4readDouble(g_sys, F_ST)); }
std::int32_t dcOf() { return static_cast<std::int32_t>(z4readStr(g_sys, F_DC).toInt()); }

void writeSt(Money st)
{
    z4writeDouble(st.toDouble(), g_sys, F_ST);
    z4flushRec(g_sys);
}

// Appends a checkpoint: 0, or 50 after the message.
std::int16_t appendCheckpoint(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money st,
                              std::int32_t count)
{
    std::int32_t rec = 0;
    if (z4appendStart(g_sys, 0) == 0) {
        z4blank(g_sys);
        z4writeStr(branch, g_sys, F_IDLAN);
        z4writeStr(pad(idm, 3), g_sys, F_IDM);
        z4writeStr(pad(idt, 7), g_sys, F_IDT);
        z4writeStr(pad(day, 5), g_sys, F_DC);
        z4writeDouble(st.toDouble(), g_sys, F_ST);
        z4writeLong(count, g_sys, F_C);
        rec = z4append(g_sys);
    }
    if (rec <= 0) {
        ib7msg(trtext::sysAppendFailed, 0);
        return 50;
    }
    return 0;
}

} // namespace

void sys4Define()
{
    sysFields.assign(6, dbFieldDef{});
    fl4defField(sysFields[0], QStringLiteral("IDLAN"), QStringLiteral("C"), 1, 0);
    fl4defField(sysFields[1], QStringLiteral("IDM"), QStringLiteral("C"), 3, 0);
    fl4defField(sysFields[2], QStringLiteral("IDT"), QStringLiteral("C"), 7, 0);
    fl4defField(sysFields[3], QStringLiteral("DC"), QStringLiteral("C"), 5, 0);
    fl4defField(sysFields[4], QStringLiteral("ST"), QStringLiteral("N"), 12, 3);
    fl4defField(sysFields[5], QStringLiteral("C"), QStringLiteral("N"), 4, 0);
    sysTags.assign(1, dbTagDef{});
    fl4defTag(sysTags[0], kTag, QStringLiteral("IDLAN+IDM+IDT+DC"), QString());
}

dbHndl sys4Open(int options)
{
    sys4Define();
    g_sys = fl4open(kName, fl4.dataFolder, fl4.indexFolder, sysFields, sysTags, options);
    if (g_sys != 0) z4hideDeleted(g_sys, -1);
    return g_sys;
}

dbHndl sys4Handle() { return g_sys; }

std::int16_t sys4Create(const QString& tableName)
{
    if (tableName.compare(kName, Qt::CaseInsensitive) != 0) return -1;
    sys4Define();
    if (g_sys != 0) {
        fl4closeIndexes(g_sys, nullptr, true);
        return static_cast<std::int16_t>(fl4rebuildOpenIndex(g_sys, kName, fl4.indexFolder, sysTags, 1, 1));
    }
    return static_cast<std::int16_t>(fl4rebuildIndex(kName, fl4.dataFolder, kName, fl4.indexFolder, sysTags, 1, 1));
}

std::int16_t sys4_CreatePack(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day, Money stock)
{
    return appendCheckpoint(branchOr(branch), idm, idt, day, stock, 1);
}

Money sys4StateBefore(const QString& branchIn, std::int32_t idm, std::int32_t idt, std::int32_t day,
                      std::int32_t& atDay)
{
    atDay = 0;
    if (g_sys == 0 || day <= 0) return Money();
    const QString branch = branchOr(branchIn);
    const QString item = itemKey(branch, idm, idt);
    if (z4seek(g_sys, kTag, dayKey(branch, idm, idt, day)) != 0) {
        if (z4skip(g_sys, -1) != 0 || !ofItem(item)) return Money();
    }
    atDay = dcOf();
    return stOf();
}

QString sys4LastDate(const QString& branchIn, std::int32_t idm, std::int32_t idt)
{
    if (g_sys == 0) return QString();
    const QString branch = branchOr(branchIn);
    z4seek(g_sys, kTag, dayKey(branch, idm, idt, kLastDay));
    if (z4skip(g_sys, -1) != 0 || !ofItem(itemKey(branch, idm, idt))) return QString();
    return fm4dateToDbf(dcOf());
}

std::int16_t sys4ApplyChange(const QString& branchIn, std::int32_t idm, std::int32_t idt, std::int32_t day, Money delta)
{
    if (g_sys == 0) return 0;
    const QString branch = branchOr(branchIn);
    const QString item = itemKey(branch, idm, idt);
    z4seek(g_sys, kTag, dayKey(branch, idm, idt, day));
    if (!ofItem(item)) {
        // No checkpoint on or after the day: the item's last one before it, if any.
        if (z4skip(g_sys, -1) != 0 || !ofItem(item)) {
            appendCheckpoint(branch, idm, idt, day, delta, 1);
            z4flush(g_sys);
            return 0;
        }
    }
    const std::int32_t start = z4recNo(g_sys);
    bool later = false;
    while (z4skip(g_sys, 1) == 0 && ofItem(item)) {
        later = true;
        writeSt(stOf() + delta);
    }
    z4go(g_sys, start);
    const std::int32_t n = z4readLong(g_sys, F_C) + 1;
    const std::int32_t startDay = dcOf();
    if (startDay >= day || later || n <= kLinesPerCheckpoint) {
        z4writeLong(n, g_sys, F_C);
        if (startDay < day) z4writeStr(pad(day, 5), g_sys, F_DC);
        writeSt(stOf() + delta);
    } else {
        appendCheckpoint(branch, idm, idt, day, stOf() + delta, 1);
    }
    z4flush(g_sys);
    return 0;
}

std::int16_t sys4RebuildAll()
{
    if (g_sys == 0 || hTowDok == 0) return 0;
    if (z4recCount(g_sys) > 0) {
        ib7msg(trtext::sysNotEmpty, 0);
        return 0;
    }
    const std::int32_t total = z4recCount(hTowDok);
    if (total == 0) return -1;
    fl4closeIndexes(g_sys, nullptr, true);
    ib7progress(112, trtext::sysRebuilding, QString(), 0);
    const std::int32_t step = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(total / 100.0)));
    const QString branch = fl4.branchId;
    std::int32_t curIdm = 0, curIdt = 0, count = 0, walked = 0;
    Money running;
    QString prevDay;
    bool first = true;
    const auto dayOf = [](const QString& text) { return static_cast<std::int32_t>(text.toInt()); };
    const auto checkpoint = [&] { return appendCheckpoint(branch, curIdm, curIdt, dayOf(prevDay), running, count); };
    z4seek(hTowDok, QStringLiteral("TDokHIdm"), QString());
    for (std::int16_t rc = z4top(hTowDok); rc == 0; rc = z4skip(hTowDok, 1)) {
        const std::int32_t idm = z4readLong(hTowDok, F_TD_IDM);
        const std::int32_t idt = z4readLong(hTowDok, F_TD_IDT);
        const QString day = z4readStr(hTowDok, F_TD_CDATA);
        if (first) {
            curIdm = idm;
            curIdt = idt;
            first = false;
        }
        ++count;
        if (idm != curIdm || idt != curIdt) {
            if (checkpoint() == 0) {
                running = Money();
                count = 1;
            }
            curIdm = idm;
            curIdt = idt;
        }
        if (count > kLinesPerCheckpoint && dayOf(day) > dayOf(prevDay) && checkpoint() == 0) count = 0;
        const QString pm = z4readChars(hTowDok, F_TD_PM);
        const Money qty = toMoney(z4readDouble(hTowDok, F_TD_ILOSC));
        if (pm == QLatin1String("+H"))
            running += qty;
        else if (pm == QLatin1String("-H"))
            running -= qty;
        prevDay = day;
        if (++walked % step == 0)
            ib7progress(112, trtext::sysRebuilding, QString(), static_cast<int>(walked * 100LL / total));
    }
    if (!running.isZero()) checkpoint();
    z4flush(g_sys);
    ib7close();
    return -1;
}

void sys4resetForTests() { g_sys = 0; }
