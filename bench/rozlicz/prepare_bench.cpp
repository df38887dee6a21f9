// Preparing a settlement for a supplier with 5 000 lots in one settlement group (F and P
// lots, every tenth of kind G), each receipt of 50 lines with its lines: the walk of the
// lots with the receipt and goods looked up per lot, the fill of the working list with its
// index closed, and the one rebuild of its index at the end.
// With SCALE_SET (bench/scale/scale_set.h) the same preparation on a copy of a data set of
// the demo builder, for the supplier and settlement group with the most lots in its years.
#include "bench/rozlicz/roz_bench.h"
#include "bench/scale/scale_set.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozPrep.h"

#include "data/T3_DBF_R.h"
#include "platform/text/cp1250.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLots = 5000;
using benchroz::kSupplier;
std::int32_t g_supplier = kSupplier, g_group = 1;
int g_lots = kLots;

struct DataSet {
    QTemporaryDir dir;

    DataSet()
    {
        const QString prog = dir.path();
        if (!benchscale::setFolder().isEmpty()) {
            fromSet(prog);
            return;
        }
        benchroz::startStation(prog);
        tradetest::openTables();
        dbHndl hr = 0, ht = 0;
        fl4closeAll();
        tradetest::openInPasses([&] { return dbf4openRozlicz(hr, 0); });
        fl4closeAll();
        tradetest::openInPasses([&] { return dbf4openTowRoz(ht, 0); });
        fl4closeAll();
        tradetest::openTables();
        tradetest::seedDictionary();
        using tradetest::append;
        const QString b = fl4.branchId;
        benchroz::addSupplier();
        for (int g = 0; g < 200; ++g)
            append(hTowHurt,
                   {{"IDLAN", b},
                    {"IDT", 100 + g},
                    {"NRT", QStringLiteral("T-%1").arg(g)},
                    {"NAZWA", QStringLiteral("Towar %1").arg(g, 3, 10, QLatin1Char('0'))},
                    {"JEDNOSTKA", 1},
                    {"VAT", 1}});
        for (int i = 0; i < kLots; ++i) {
            const std::int32_t idf = 1000 + i / 50, poz = 1 + i % 50, idt = 100 + i % 200;
            if (poz == 1)
                append(hDokument,
                       {{"IDLAN", b},
                        {"IDF", idf},
                        {"RDOK", QStringLiteral("P")},
                        {"IDDK", kSupplier},
                        {"NUMER", QStringLiteral("PZ/%1/2026").arg(idf)}});
            append(
                hTowDok,
                {{"IDLAN", b}, {"IDF", idf}, {"POZ", poz}, {"IDT", idt}, {"ILOSC", 10.0}, {"CENA", 2.5}, {"VAT", 1}});
            benchroz::addLot(i,
                             i % 10 == 9 ? QStringLiteral("G")
                                 : i % 2 ? QStringLiteral("P")
                                         : QStringLiteral("F"),
                             10.0, double(i % 7), double(i % 3));
        }
        startProgram(prog);
    }

    // A copy of the set, its settlement tables made, and the supplier and group of the most
    // F and P lots.
    void fromSet(const QString& prog)
    {
        forms::testing::app();
        if (!benchscale::startOnSet(prog) || !tradetest::openTables()) std::exit(1);
        dbHndl hr = 0, ht = 0;
        fl4closeAll();
        tradetest::openInPasses([&] { return dbf4openRozlicz(hr, 0); });
        fl4closeAll();
        tradetest::openInPasses([&] { return dbf4openTowRoz(ht, 0); });
        fl4closeAll();
        tradetest::openTables();
        std::map<std::pair<std::int32_t, std::int32_t>, int> lots;
        const int fIdd = z4fieldNumber(hTowPz, QStringLiteral("IDD"));
        const int fGrupa = z4fieldNumber(hTowPz, QStringLiteral("GRUPA"));
        const int fTyp = z4fieldNumber(hTowPz, QStringLiteral("TYP"));
        for (std::int32_t rec = 1, n = z4recCount(hTowPz); rec <= n; ++rec) {
            if (z4go(hTowPz, rec) != 0) continue;
            const QString kind = z4readChars(hTowPz, fTyp).trimmed();
            if (kind == QLatin1String("F") || kind == QLatin1String("P"))
                ++lots[{z4readLong(hTowPz, fIdd), z4readLong(hTowPz, fGrupa)}];
        }
        g_lots = 0;
        for (const auto& [key, count] : lots)
            if (count > g_lots) g_lots = count, g_supplier = key.first, g_group = key.second;
        startProgram(prog);
    }

    static void startProgram(const QString& prog)
    {
        tradetest::closeWorkstation();
        QFile f(prog + QStringLiteral("/Solvshell.ini"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(cp1250::fromUnicode(
            QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\DANE\\\r\nKatalogIndeksów=%1\\DANE\\\r\n"
                           "KatalogLokalny=%1\\TEMP\\\r\n")
                .arg(prog)));
        f.close();
        fl4setProgramFolder(prog);
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4setAllRights();
        rozInstall([] {
            if (!rozEndSteps()) appEndGoesOn();
        });
        rozStartAfterUser();
        forms::testing::settle();
    }
};

void BM_PrepareSupplierWith5000Lots(benchmark::State& state)
{
    static DataSet data;
    std::int32_t lines = 0;
    for (auto _ : state) {
        // A preparation of another group first would be a second walk: the group is
        // forgotten so that the same supplier prepares again.
        RozView.group = 0;
        roz__Prepare(g_supplier, g_group);
        lines = RozView.lineCount;
    }
    state.counters["lines"] = double(lines);
    state.counters["lots"] = double(g_lots);
    state.counters["supplier"] = double(g_supplier);
    state.counters["group"] = double(g_group);
}
BENCHMARK(BM_PrepareSupplierWith5000Lots)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
