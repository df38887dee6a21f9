// demodata: fills the empty data folder of an installation with the demo data set.
//
//   printf 'haslo-sprzedawcy\nhaslo-magazyniera\nhaslo-ksiegowej\n' | demodata <program folder>
//   demodata --check <program folder>     checks every index of the data set's tables
//   ... | demodata --size S --years Y <program folder>   a larger company: S times the demo's
//                                          goods, contractors and documents a month, and Y
//                                          years of documents before the demo's two months
//
// The program folder holds Solvshell.ini (which names the data, index and local folders)
// and targos.sys with the Administrator (Solvsetup). The passwords of the salesperson, the
// storekeeper and the bookkeeper come on the standard input, so that they never stand in a
// command line; without the third line the data set has no bookkeeper.
// Exit codes: 0 built, 1 a step failed, 2 bad input, 3 the data folder holds tables already.

#include "tools/demodata/demodata.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--check")) {
        const demo::Report r = demo::check(args[2]);
        for (const QString& m : r.messages) std::fprintf(stderr, "demodata: %s\n", qPrintable(m));
        if (r.result == demo::DEMO_BUILT) std::printf("demodata: indeksy zgodne z tabelami\n");
        return r.result;
    }
    demo::Settings s;
    QStringList rest = args.mid(1);
    bool numbersRight = true;
    while (rest.size() >= 2 && (rest[0] == QLatin1String("--size") || rest[0] == QLatin1String("--years"))) {
        bool ok = false;
        const int value = rest[1].toInt(&ok);
        numbersRight = numbersRight && ok;
        (rest[0] == QLatin1String("--size") ? s.size : s.years) = value;
        rest = rest.mid(2);
    }
    if (rest.size() != 1 || !numbersRight) {
        std::fprintf(stderr,
                     "usage: demodata [--check] [--size S] [--years Y] <program folder>  (two or three "
                     "passwords on standard input)\n");
        return demo::DEMO_BAD_INPUT;
    }
    QTextStream in(stdin);
    s.programFolder = rest[0];
    s.salesPassword = in.readLine();
    s.storePassword = in.readLine();
    s.bookPassword = in.readLine();
    const demo::Report r = demo::build(s);
    for (const QString& m : r.messages) std::fprintf(stderr, "demodata: %s\n", qPrintable(m));
    if (r.result == demo::DEMO_BUILT)
        std::printf("demodata: %d magazyny, %d towarów, %d usług, %d komplet, %d stanów magazynowych, "
                    "%d kontrahentów, %d użytkowników, %d dokumentów, %d wpisów w księdze\n",
                    r.warehouses, r.goods, r.services, r.kits, r.stockRecords, r.contractors, r.users, r.documents,
                    r.ledgerEntries);
    return r.result;
}
