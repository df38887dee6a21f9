// A second workstation that spoils an installed data set the way a crashed or faulty
// program leaves it, writing through the data layer so that the index files stay in step
// with the tables (what the diagnostics must find is in the records, not in the indexes):
//
//   checkup_damage <program folder> <stock record> <contractor id>
//
// - the stock record (TOW_MAG, by its number) appended once more, a duplicate of its
//   warehouse and goods item;
// - the contractor (OSOBY, by its IDDK) superseded: a newer version of it appended (its
//   own IDDK from the counter) and the old one marked OLD with IDFPS naming the new one;
// - a supplier settlement of that contractor with an F line of 2 x 10.00 and a P line of
//   1 x 5.00 at the default VAT rate, whose three sums are stored wrong.
// It prints "damaged <duplicate's record> <new version's IDDK> <settlement's record>".
//
//   checkup_damage <program folder> --rewrite <table> <record>
//
// A workstation's save of a record as it stands (DOKUMENT, TOW_MAG or TOW_SYS): the record
// locked (three rounds), written back and unlocked; it prints "rewritten".
//
// It ends with 0; 1 when a step failed (its reason on standard error).
#define TRADE_PEER
#include "trade/tests/trade_fixture.h"

#include "programs/checkup/AA_EVNT.h"

#include "data/T3_DBF_R.h"
#include "trade/AP_UTILS.h"

#include <QApplication>

#include <cstdio>
#include <tuple>
#include <vector>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "checkup_damage: %s\n", what);
    return 1;
}

std::int16_t fieldOf(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

QString id7(std::int64_t v) { return QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')); }

int rewrite(const QString& table, std::int32_t rec)
{
    const dbHndl h = table == QLatin1String("DOKUMENT") ? hDokument
        : table == QLatin1String("TOW_MAG")             ? hTowMag
        : table == QLatin1String("TOW_SYS")             ? sys4Handle()
                                                        : dbHndl(0);
    if (h == 0 || z4go(h, rec) != 0) return fail("no such record");
    std::int32_t locked = rec;
    if (z4lockWait(h, locked, 3) != 0) return fail("the record stays locked");
    const QString first = z4readChars(h, 1);
    z4writeChars(first, h, 1);
    z4flushRec(h);
    z4flush(h);
    z4unlockAll();
    std::printf("rewritten\n");
    return 0;
}

int damage(std::int32_t stock, std::int32_t oldId)
{
    // A new contractor's id from the counter, as the programs that add contractors declare it.
    u4setCounter(hOsoby, 2, QStringLiteral("DkIDDK"));
    const QString branch = fl4.branchId;

    // The stock record once more, field by field.
    if (z4go(hTowMag, stock) != 0) return fail("no such stock record");
    QStringList values;
    for (std::int16_t f = 1; f <= z4numFields(hTowMag); ++f) values << z4readChars(hTowMag, f);
    if (z4appendStart(hTowMag, 0) != 0) return fail("TOW_MAG takes no record");
    for (std::int16_t f = 1; f <= z4numFields(hTowMag); ++f) z4writeChars(values[f - 1], hTowMag, f);
    const std::int32_t duplicate = z4append(hTowMag);
    z4flush(hTowMag);

    // The contractor's newer version, then the old one marked as replaced by it.
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), branch + id7(oldId)) != 0) return fail("no such contractor");
    const std::int32_t oldRec = z4recNo(hOsoby);
    std::vector<std::pair<const char*, QString>> copied;
    for (const char* name : {"NAZWA", "NAZWASK", "ULNR", "KODMIASTO", "TEL", "NIP", "GRUPA", "KONTO", "PLAT", "TYP"})
        copied.emplace_back(name, z4readChars(hOsoby, fieldOf(hOsoby, name)));
    // The next index number is sought in OSOBY itself: before the new record is begun.
    const std::int32_t indeks = ut4NextOsobaIndeks();
    if (z4appendStart(hOsoby, 0) != 0) return fail("OSOBY takes no record");
    z4writeStr(branch, hOsoby, fieldOf(hOsoby, "IDLAN"));
    z4writeLong(indeks, hOsoby, fieldOf(hOsoby, "INDEKS"));
    for (const auto& [name, value] : copied) z4writeChars(value, hOsoby, fieldOf(hOsoby, name));
    if (z4append(hOsoby) <= 0) return fail("the new version was not written");
    const std::int64_t newId = z4readLong(hOsoby, fieldOf(hOsoby, "IDDK"));
    if (newId <= 0) return fail("the new version got no id");
    z4go(hOsoby, oldRec);
    std::int32_t locked = oldRec;
    if (z4lockWait(hOsoby, locked, 3) != 0) return fail("the old version is locked");
    z4writeStr(QStringLiteral("*"), hOsoby, fieldOf(hOsoby, "OLD"));
    z4writeLong(static_cast<std::int32_t>(newId), hOsoby, fieldOf(hOsoby, "IDFPS"));
    z4flushRec(hOsoby);
    z4flush(hOsoby);

    // The settlement with its two counted lines, its sums stored wrong (an id above the
    // demo's own settlements, whose lines are counted by id too).
    const std::int32_t settlement = tradetest::append(hRozlicz,
                                                      {{"IDLAN", branch},
                                                       {"IDR", QStringLiteral("000901")},
                                                       {"IDD", oldId},
                                                       {"SUMBF", 1.0},
                                                       {"SUMNF", 2.0},
                                                       {"SUMBKW", 3.0}});
    if (settlement <= 0) return fail("the settlement was not written");
    z4go(hRozlicz, settlement);
    const QString idr = z4readChars(hRozlicz, fieldOf(hRozlicz, "IDR"));
    const int slot = vat4Find(QString());
    for (const auto& [lp, status, qty, price] :
         std::initializer_list<std::tuple<int, const char*, double, double>>{{1, "F", 2.0, 10.0}, {2, "P", 1.0, 5.0}})
        if (tradetest::append(hTowRoz,
                              {{"IDLAN", branch},
                               {"IDR", idr},
                               {"LP", lp},
                               {"STATUS", QString::fromLatin1(status)},
                               {"ILOSC", qty},
                               {"CENA", price},
                               {"VAT", slot}})
            <= 0)
            return fail("a settlement line was not written");
    z4flush(0);
    z4unlockAll();
    fl4closeAll();
    std::printf("damaged %d %lld %d\n", duplicate, static_cast<long long>(newId), settlement);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool rewriting = argc == 5 && qstrcmp(argv[2], "--rewrite") == 0;
    if (argc != 4 && !rewriting)
        return fail(
            "usage: checkup_damage <program folder> <stock record> <contractor id> | --rewrite <table> <record>");
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] { std::_Exit(1); });
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    a4setAllRights();
    fl4setProgramFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    fl4readIni();
    fileOptions = FL4_NOBOX | FL4_QUIET;
    z4initEngine();
    if (!tradetest::openTablesWith({[] { return sys4Open(0); }, [] { return dbf4openRozlicz(hRozlicz, 0); },
                                    [] { return dbf4openTowRoz(hTowRoz, 0); }}))
        return fail("the tables do not open");
    vat4Load();
    return rewriting ? rewrite(QString::fromLatin1(argv[3]), std::atoi(argv[4]))
                     : damage(std::atoi(argv[2]), std::atoi(argv[3]));
}
