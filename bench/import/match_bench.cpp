// Reading and matching the goods lines of a 1 000-line exchange file by their numbers
// among 20 000 goods (every line found by its number, its name and rate agreeing); with
// SCALE_SET the import of a 50-line delivery file on a kept data set (below).
#include "programs/Import/matching.h"
#include "programs/Import/readers.h"

#include "programs/Import/AA_INIT.h"
#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"

#include "bench/scale/scale_set.h"
#include "bench/trade/bench_station.h"
#include "trade/AskPz.h"
#include "trade/T3_MAG.h"
#include "trade/tests/save_scenes.h"
#include "ui/formseam.h"
#include "trade/tests/trade_fixture.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "views/MV_LL7.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;
constexpr int kLines = 1000;

struct Folder {
    QTemporaryDir dir;
    QByteArray file;

    Folder()
    {
        benchtrade::startStation(dir.path());
        tradetest::openTables();
        tradetest::seedDictionary();
        vat4Load();
        for (int g = 1; g <= kGoods; ++g) benchtrade::addGoodsItem(g, g % 500 == 0);
        z4flush(hTowHurt);
        im_MatchInit();
        // The lines of the file: every twentieth goods item, by its number.
        QString text = QStringLiteral("|TGMX|2|5|01.01.2026|\r\n|N|01.01.2026|\r\n");
        for (int n = 1; n <= kLines; ++n) {
            const int g = n * (kGoods / kLines);
            text += QStringLiteral("|%1|T-%2|Towar %2||||%3|1|szt.|1,00|%4|x||1,50||||\r\n")
                        .arg(n)
                        .arg(g)
                        .arg(n % 7 + 1)
                        .arg(vat4RateText(false, 2));
        }
        text += QStringLiteral("------\r\n");
        file = cp1250::fromUnicode(text);
    }
};

void BM_MatchByNumber(benchmark::State& state)
{
    static Folder folder;
    for (auto _ : state) {
        im_OpenBytes(folder.file);
        im_ReadField();
        QString version, number, date;
        std::int16_t kind = 0;
        im_TgmxHeader(version, kind, number, date);
        if (!im_ReadItems(1, 0) || imLineCount != kLines) state.SkipWithError("not every line matched");
        im_CloseFile();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MatchByNumber)->Unit(benchmark::kMillisecond);

} // namespace

// --- The import of a delivery on a kept data set ------------------------------------------
// With SCALE_SET (bench/scale/scale_set.h): a supplier's VAT invoice of 50 lines, each a goods
// item of the set by its number, name and rate, imported as the import program's "Wczytaj
// dokument" does (the receipt of the kinds offered, the first warehouse, the receipt
// parameters as offered, no report): matched, saved unapproved through the document
// engine's save and recorded, in one operation of the journal. Each run another file number.
namespace {

constexpr int kDeliveryLines = 50;

struct Delivery {
    QTemporaryDir dir;
    QByteArray templ; // the file, its number "@ID@"
    bool ok = false;

    Delivery()
    {
        forms::testing::app();
        resetProgramForTests();
        if (benchscale::setFolder().isEmpty() || !benchscale::startOnSet(dir.path())) return;
        if (!tradetest::openInPasses([] { return dbf4openImport(hImport, 0); })) return;
        fl4closeAll();
        if (!savescene::openTablesWithCheckpoints() || dbf4openImport(hImport, 0) == 0) return;
        vat4Load();
        im_ResetForTests();
        ll7resetForTests();
        im_MatchInit();
        registerProgram(imHook, [] {});
        if (savescene::startSaving() == 0) return;
        savescene::linkCounters();
        mag4Reload(true);
        if (mag4Entries().empty()) return;
        dokSettings.paramProgramu = 0;
        dokProgram.curMag = mag4Entries().front().IDM;
        mag4InitTable();
        AskPz_ResetForTests();
        im_ResetCreatingForTests();
        im_CreatingInit();
        // The supplier: the first firm with a tax number.
        QString nip;
        const int fNip = z4fieldNumber(hOsoby, QStringLiteral("NIP"));
        for (std::int16_t r = z4top(hOsoby); r == 0 && nip.isEmpty(); r = z4skip(hOsoby, 1))
            nip = z4readChars(hOsoby, fNip).trimmed();
        if (nip.isEmpty()) return;
        // The goods: stocked items (with a bar code), spread over the table.
        const int fNrt = z4fieldNumber(hTowHurt, QStringLiteral("NRT"));
        const int fName = z4fieldNumber(hTowHurt, QStringLiteral("NAZWA"));
        const int fVat = z4fieldNumber(hTowHurt, QStringLiteral("VAT"));
        const int fKod = z4fieldNumber(hTowHurt, QStringLiteral("KODPAS"));
        struct Item {
            QString nrt, name, rate;
        };
        std::vector<Item> items;
        for (std::int16_t r = z4top(hTowHurt); r == 0; r = z4skip(hTowHurt, 1))
            if (!z4readChars(hTowHurt, fKod).trimmed().isEmpty())
                items.push_back({z4readChars(hTowHurt, fNrt).trimmed(), z4readChars(hTowHurt, fName).trimmed(),
                                 vat4RateText(false, std::int16_t(z4readLong(hTowHurt, fVat)))});
        if (items.size() < size_t(kDeliveryLines)) return;
        QFile golden(QStringLiteral(IMPORT_EXCHANGE_DIR "/doc_v.txp"));
        if (!golden.open(QIODevice::ReadOnly)) return;
        QString text = cp1250::toUnicode(golden.readAll());
        text.replace(QStringLiteral("|NIP|000-000-00-00       |"),
                     QStringLiteral("|NIP|%1|").arg(nip.leftJustified(20)));
        text.replace(QStringLiteral("|VV|101|"), QStringLiteral("|VV|@ID@|"));
        QStringList all = text.split(QLatin1Char('\n'));
        int first = -1;
        QStringList lineFields;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].startsWith(QStringLiteral("|  1|"))) first = i, lineFields = all[i].split(QLatin1Char('|'));
        if (first < 0 || lineFields.size() < 16) return;
        all.erase(all.begin() + first, all.begin() + first + 2);
        const auto width = [&](int f) { return int(lineFields[f].size()); };
        for (int n = 0; n < kDeliveryLines; ++n) {
            const Item& it = items[size_t(n) * items.size() / kDeliveryLines];
            QStringList f = lineFields;
            f[1] = QString::number(n + 1).rightJustified(width(1));
            f[2] = it.nrt.leftJustified(width(2), QLatin1Char(' '), true);
            f[3] = it.name.leftJustified(width(3), QLatin1Char(' '), true);
            f[6] = QString(width(6), QLatin1Char(' '));
            f[7] = QString(width(7), QLatin1Char(' '));
            f[8] = QStringLiteral("2").rightJustified(width(8));
            f[10] = QStringLiteral("1,50").rightJustified(width(10));
            f[11] = it.rate.leftJustified(width(11));
            f[12] = QStringLiteral("3,00").rightJustified(width(12));
            f[13] = QString(width(13), QLatin1Char(' '));
            f[15] = QString(width(15), QLatin1Char(' '));
            all.insert(first + n, f.join(QLatin1Char('|')));
        }
        templ = cp1250::fromUnicode(all.join(QLatin1Char('\n')));
        QDir().mkpath(dir.path() + QStringLiteral("/import"));
        ib7seam::setDefault(IB7_OK);
        fr7seam::enable();
        fr7seam::onShown([](forms::Form& f) {
            forms::testing::FormDriver d(f);
            if (f.name() == QLatin1String("AskPz")) {
                d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
                return;
            }
            // The kind offered second (the receipt), then the first warehouse.
            const bool kind = f.caption().contains(QStringLiteral("typu"));
            if (kind) d.key(QStringLiteral("magazyny"), -1, Qt::Key_Down);
            d.key(QStringLiteral("magazyny"), -1, Qt::Key_Return);
        });
        ok = true;
    }
};

void BM_ImportDelivery50(benchmark::State& state)
{
    static Delivery d;
    if (!d.ok) return state.SkipWithError("no data set (SCALE_SET) or no delivery");
    const QString path = d.dir.path() + QStringLiteral("\\import\\dostawa.txp");
    int id = 500;
    std::int32_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(d.dir.path() + QStringLiteral("/import/dostawa.txp"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray(d.templ).replace("@ID@", QByteArray::number(++id)));
        f.close();
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_NO); // no report
        const std::int32_t before = z4recCount(hTowDok);
        state.ResumeTiming();
        if (!im_ImportFile(path)) {
            static std::string why;
            why = "not imported: "
                + (ib7seam::boxes().empty() ? std::string() : ib7seam::boxes().back().title.toStdString());
            state.SkipWithError(why.c_str());
            break;
        }
        state.PauseTiming();
        lines = z4recCount(hTowDok) - before;
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    state.counters["documents"] = z4recCount(hDokument);
}
BENCHMARK(BM_ImportDelivery50)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
