// Reading and matching the goods lines of a 1 000-line exchange file by their numbers
// among 20 000 goods (every line found by its number, its name and rate agreeing).
#include "programs/Import/matching.h"
#include "programs/Import/readers.h"

#include "bench/trade/bench_station.h"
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
