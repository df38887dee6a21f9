/*
 * Keeps a table of ten VAT rates and ten running totals, and does the VAT arithmetic on them.
 * vat4Load fills the table from the dictionary through vat4SetRate, and vat4Calc reads the rate
 * from there, so the table has to be loaded before amounts are calculated. vat4Sum first collects
 * amounts per slot and then answers codes, deriving net, VAT or gross with vat4Calc according to
 * whether the last amount added was net or gross. The tables and flags are shared by all callers;
 * vat4ConvertCodes stands apart and rewrites stored codes in a table.
 */
#include "trade/T3_VAT.h"

#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"
#include "platform/text/cp1250.h"
#include "ui/MV_IBOX.h"

#include <array>

namespace {

// One slot of the table; both fractions are worked out once in vat4SetRate. For 23 percent the
// rate is 0.2300 and the share 1 - 0.8130 = 0.1870.
struct Rate {
    QString name;
    Money rate; // percent / 100
    Money share; // 1 - 100 / (100 + percent)
};

// Slot 0 exists so that slot numbers index directly; nothing is stored in it, so reading it gives
// zero.
std::array<Rate, vatSlots + 1> g_rates; // slots 1..10
std::int16_t g_default = 0; // 0: none set
std::array<Money, vatSlots + 1> g_totals;
// Set by each addition in vat4Sum: true when the totals hold gross amounts, false when net. One
// flag serves all slots, so net and gross additions cannot be mixed within a document.
bool g_gross = false;

const Money kOne = Money::fromWhole(1);

// a / b rounded to four decimals, an exact half to the even neighbour; 0 for b = 0.
Money quotient(Money a, Money b)
{
    if (b.isZero()) return Money();
    // The product is taken in 128 bits because 64 would overflow for amounts above some 92
    // billion.
    const __int128 units = money::divRoundHalfEven(static_cast<__int128>(a.units()) * Money::Scale, b.units());
    return money::fromWideUnits(units).value_or(Money());
}

// With no default set, slot 2 stands in for it.
std::int16_t defaultSlot() { return g_default > 0 ? g_default : std::int16_t(2); }

Money calcOf(std::int16_t mode, int slot) { return vat4Calc(mode, static_cast<std::int16_t>(slot), g_totals[slot]); }

// The sum over the ten totals of one answer per slot.
template <class F> Money sumOver(F&& each)
{
    // Each answer is rounded before it is added, so the sum agrees with the per-rate figures
    // rather than with a calculation on the grand total.
    Money sum;
    for (int s = 1; s <= vatSlots; ++s) sum += each(s);
    return sum;
}

// The slot of a per-slot answer (1, 2 or 5): its code is the slot plus 0, 16 or 32,
// and 1000 more for the other mode.
int rateSlot(int code)
{
    switch (code % 1000 % 16) {
        case 1: return 1;
        case 2: return 2;
        case 5: return 5;
        default: return 0;
    }
}

} // namespace

void vat4resetForTests()
{
    g_rates = {};
    g_default = 0;
    g_totals = {};
    g_gross = false;
}

void vat4Load()
{
    // Without the dictionary the rates already in the table stay as they are; clearing starts
    // after this check.
    if (slow4handle() == 0) return;
    g_rates = {};
    g_default = 0;
    const QString branch = fl4.branchId;
    const int def = slow4defaultNr(branch, vatGroup, 0);
    const int size = slow4groupSize(branch, vatGroup);
    for (int n = 1; n <= size && n <= vatSlots; ++n) {
        const QString name = slow4getText(branch, vatGroup, n, 7);
        // A percent text that is not a number counts as 0, and the slot still gets its name.
        const Money percent = fm4typedNumber(slow4getText(branch, vatGroup, n, 8)).value_or(Money());
        vat4SetRate(static_cast<std::int16_t>(n), name, percent, n == def);
    }
}

void vat4SetRate(std::int16_t slot, const QString& name, Money percent, bool isDefault)
{
    if (vat4BadSlot(slot)) return;
    const Money hundred = Money::fromWhole(100);
    Rate& r = g_rates[slot];
    r.name = name;
    r.rate = quotient(percent, hundred);
    r.share = kOne - quotient(hundred, hundred + percent);
    // Passing false does not take the default away from a slot that already has it.
    if (isDefault) g_default = slot;
}

bool vat4BadSlot(std::int16_t slot) { return slot < 1 || slot > vatSlots; }

Money vat4Rate(std::int16_t slot) { return vat4BadSlot(slot) ? Money() : g_rates[slot].rate; }
Money vat4Share(std::int16_t slot) { return vat4BadSlot(slot) ? Money() : g_rates[slot].share; }

Money vat4Round(Money amount)
{
    // Hundredths of the amount, an exact half away from zero.
    const __int128 cents = money::divRoundHalfUp(amount.units(), Money::Scale / 100);
    // Back from whole hundredths to Money units: 1.2350 is 12350 units, gives 124 hundredths, and
    // returns as 1.2400.
    return Money::fromUnits(static_cast<std::int64_t>(cents * (Money::Scale / 100)));
}

Money vat4Calc(std::int16_t mode, std::int16_t slot, Money amount)
{
    if (vat4BadSlot(slot)) return Money();
    const Money r = g_rates[slot].rate;
    switch (mode) {
        case 1: return vat4Round(amount * r);
        // Multiplies before dividing, which loses less than using the four-decimal share: 123.00
        // at 23 percent gives 28.29 / 1.23 = 23.00.
        case 2: return vat4Round(quotient(amount * r, kOne + r));
        case 3: return vat4Round(quotient(amount, kOne + r));
        case 4: return vat4Round(amount * (kOne + r));
        default: return Money();
    }
}

std::int16_t vat4Find(const QString& text)
{
    const QString t = cp1250::upperText(text.trimmed());
    if (t.isEmpty()) return defaultSlot();
    const auto first = [&](auto&& match) -> std::int16_t {
        for (std::int16_t s = 1; s <= vatSlots; ++s)
            if (match(cp1250::upperText(g_rates[s].name))) return s;
        return 0;
    };
    // Three passes from strict to loose, the lowest slot winning in each: the first two
    // characters, then the first one, then the whole text anywhere in the name. "25" without a
    // rate of that name thus finds "23%" in the second pass.
    if (std::int16_t s = first([&](const QString& n) { return n.startsWith(t.left(2)); })) return s;
    if (std::int16_t s = first([&](const QString& n) { return n.startsWith(t.left(1)); })) return s;
    if (std::int16_t s = first([&](const QString& n) { return n.contains(t); })) return s;
    return defaultSlot();
}

QString vat4DefaultName()
{
    // Unlike defaultSlot, this stores slot 2 as the default when there was none.
    if (g_default <= 0) g_default = 2;
    return g_rates[g_default].name;
}

QString vat4RateText(bool, std::int16_t slot) { return vat4BadSlot(slot) ? QString() : g_rates[slot].name; }

Money vat4Sum(std::int16_t code, std::int16_t slot, Money amount)
{
    // Slots may come with 50 added: 51 is slot 1.
    if (slot >= 50) slot = static_cast<std::int16_t>(slot - 50);
    switch (code) {
        case 1002:
            g_totals = {};
            g_gross = false;
            return Money();
        case 1003:
        case 1004:
            if (slot >= 1 && slot <= vatSlots) g_totals[slot] += vat4Round(amount);
            g_gross = code == 1004;
            return Money();
        default: break;
    }
    // In gross mode 1000 is added to the code, so the same question picks another formula: code 1
    // reads the total in net mode and becomes 1001, net from gross, in gross mode. Keys 1002 to
    // 1004 below therefore come from codes 2 to 4, as the codes 1002 to 1004 have already returned
    // above.
    const int key = g_gross ? code + 1000 : code;
    switch (key) {
        case 1:
        case 2:
        case 5: return g_totals[rateSlot(key)];
        case 3:
        case 19:
        case 1003:
        // Slots 3 and 4 answer the bare total for net and gross alike, without consulting the
        // rate.
        case 1019: return g_totals[3];
        case 4:
        case 20:
        case 1004:
        case 1020: return g_totals[4];
        case 17:
        case 18:
        case 21: return calcOf(4, rateSlot(key));
        case 33:
        case 34:
        case 37: return calcOf(1, rateSlot(key));
        case 1001:
        case 1002:
        case 1005: return calcOf(3, rateSlot(key));
        case 1017:
        case 1018:
        case 1021: return g_totals[rateSlot(key)];
        case 1033:
        case 1034:
        case 1037: return calcOf(2, rateSlot(key));
        case 1011: return sumOver([](int s) { return calcOf(4, s); });
        case 1012:
        case 2011: return sumOver([](int s) { return vat4Round(g_totals[s]); });
        case 1013: return sumOver([](int s) { return calcOf(1, s); });
        case 2012: return sumOver([](int s) { return calcOf(3, s); });
        case 2013: return sumOver([](int s) { return calcOf(2, s); });
        default: return Money(); // 35, 36, 1035, 1036 and every code without an answer
    }
}

std::int32_t vat4ConvertCodes(dbHndl h, int field)
{
    ib7close();
    ib7progress(112, trtext::vatConversion, QString(), 0);
    const std::int32_t count = z4recCount(h);
    // About fifty progress steps: 1000 records give a step of 20. The lower limit of 1 keeps the
    // modulo below from dividing by zero on small tables.
    const std::int32_t step = std::max<std::int32_t>(1, (count + 25) / 50);
    std::int32_t changed = 0;
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (z4go(h, rec) != 0) continue;
        // Marks a code that needs no change. The new codes 1 to 4 are not among the old ones, so a
        // second run leaves converted records alone.
        std::int32_t to = -1000;
        switch (z4readLong(h, field)) {
            case 0:
            case 50: to = 4; break;
            case 49:
            case -1: to = 3; break;
            case 51: to = 1; break;
            case 52: to = 2; break;
            case 53: to = 3; break;
            default: break;
        }
        if (to != -1000) {
            z4writeLong(to, h, field);
            // A record whose flush fails is not counted, but the run goes on.
            if (z4flushRec(h) == 0) ++changed;
        }
        if (rec % step == 0) ib7progress(112, trtext::vatConversion, QString(), static_cast<int>(rec * 100LL / count));
    }
    z4flush(h);
    ib7close();
    return changed;
}
