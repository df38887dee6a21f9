// The main conversion of a previous version's data set of 2 000 goods, 50 contractors,
// 20 000 documents (receipts and invoices in turn, all approved) and 100 000 lines, with the
// stock of every goods item, a delivery lot of every receipt line and a receivable of every
// invoice; the tables written straight through the engine in their old layouts. One run:
// the current tables emptied, every step, the indexes built once, the transfers, the lines
// completed, the receivables, the stock history and the two stock diagnostics.
#include "bench/trade/bench_station.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/kv2.h"

#include "data/BQ_FMT.h"

#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kGoods = 2000;
constexpr int kContractors = 50;
// Has to stay even: odd documents are receipts and even ones invoices, and the line tables, the
// lots and the receivables are sized from kDocuments / 2. With an odd count the last receipt would
// have no lines while the stock still counted them.
constexpr int kDocuments = 20000;
constexpr int kLinesEach = 5; // 100 000 lines

// A table of the previous version: its fields from "NAME T(len,dec); ..." and one call
// per record filling the texts of its fields by position (numbers and dates as text).
void writeTable(const QString& path, const char* layout, int records,
                const std::function<void(int, std::vector<QString>&)>& row)
{
    // The layout is parsed strictly: one space between name and type, none inside the brackets,
    // and no semicolon at the end, since an empty piece has no parts[1]. From "N(9,2)" mid(2, 3)
    // takes "9,2", so len is 9 and dec 2; "C(70)" gives 70 and 0, and a bare D keeps the default
    // 8.
    std::vector<QByteArray> names;
    std::vector<FIELD4INFO> fields;
    for (const QString& spec : QString::fromLatin1(layout).split(';')) {
        const QStringList parts = spec.trimmed().split(' ');
        names.push_back(parts[0].toLatin1());
        const QString type = parts[1];
        int len = 8, dec = 0;
        if (type.size() > 1) {
            const QStringList n = type.mid(2, type.size() - 3).split(',');
            len = n[0].toInt();
            dec = n.size() > 1 ? n[1].toInt() : 0;
        }
        if (type[0] == 'M') len = 10;
        fields.push_back({nullptr, char(type[0].unicode()), std::uint16_t(len), std::uint16_t(dec), 0});
    }
    // The descriptors only point at the texts held in names, so names has to live until d4create
    // has run. The empty descriptor added next ends the list, which is why values has one element
    // fewer than fields.
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].name = names[i].constData();
    fields.push_back({});
    CODE4* c = d4init_v();
    code4safety(c, 0);
    DATA4* d = d4create(c, QFile::encodeName(path).constData(), fields.data(), nullptr);
    std::vector<QString> values(fields.size() - 1);
    for (int r = 1; d && r <= records; ++r) {
        // The callbacks set only some of the fields, so the texts of the record before are cleared
        // first and cannot carry over.
        std::fill(values.begin(), values.end(), QString());
        row(r, values);
        d4appendStartVB(d, 0);
        d4blank(d);
        d4recall(d);
        for (std::size_t j = 0; j < values.size(); ++j) {
            FIELD4* f = d4fieldJVB(d, int(j) + 1);
            // In code page 1250 a Polish letter takes one byte, so the lengths in the layouts
            // count characters.
            const QByteArray v = cp1250::fromUnicode(values[j]);
            if (fields[j].type == 'N')
                f4assignDouble(f, v.toDouble());
            else if (fields[j].type == 'M')
                f4memoAssign(f, v.constData());
            else
                f4assign(f, v.constData());
        }
        d4append(d);
    }
    // Closes the table and releases the engine made for this one call, so nothing here still holds
    // the file when the conversion runs.
    code4initUndo(c);
}

// For dates kept as a day number in N(5,0) fields; D fields take the text made by the date lambda
// in writeDataSet.
QString day(int serial) { return QString::number(serial); }

// v2 has to end with a slash, because the file names are appended to it directly. The tables agree
// only because they share the date, receipt and goodsOf rules and repeat the same contractor
// formula, so a change to one of these has to reach every table that uses it.
void writeDataSet(const QString& v2)
{
    QDir().mkpath(v2);
    const int first = fm4dateValue(u"20010102");
    // A hundred documents share a day: 1 to 99 fall on 2 January 2001, 100 to 199 on the next day,
    // and document 20 000 comes 200 days after the first.
    const auto date = [&](int doc) { return fm4dateToDbf(first + doc / 100); };
    writeTable(
        v2 + "Osoby.dbf",
        "IDDK N(7,0); NAZWA C(70); NAZWASK C(20); ULNR C(32); KODMIASTO C(30); TEL C(40); FAX C(20); BANK N(4,0); "
        "NIP C(20); TYP C(5); GRUPA N(3,0); IDFPS N(7,0); IDFPZ N(7,0); KOR C(1); OLD C(1); IDLAN C(1); "
        "NADZ N(9,2); NADS N(9,2); KONTO C(32); PODPIS C(35); INDEKS N(6,0); RABAT1 N(6,2); RABAT2 N(6,2); "
        "MARZA N(6,2); SEL C(1); OPIS M; RES C(1)",
        kContractors, [](int r, std::vector<QString>& v) {
            // Positions count from 0 in the order of the layout, so v[15] is IDLAN and v[20]
            // INDEKS. A field inserted into a layout shifts every position after it.
            v[0] = QString::number(r);
            v[1] = QStringLiteral("Kontrahent %1").arg(r);
            v[9] = QStringLiteral("--P--");
            v[15] = QStringLiteral("B");
            v[16] = QStringLiteral("14030");
            v[20] = QString::number(r);
        });
    writeTable(v2 + "Tow_hurt.dbf",
               "IDT N(7,0); NRT C(14); NAZWA C(60); JEDNOSTKA N(2,0); VAT N(2,0); SWW C(20); CENA N(8,2); "
               "CENAB N(8,2); GRUPA N(3,0); CURR C(1); CENADET N(8,2); CENADETB N(8,2); SZTUKI N(5,0); MARZA C(5); "
               "SEL C(1); SELOP N(2,0); BLOK C(3); IDLAN C(1); KODPAS C(20); PROD N(7,0); CENAKAT N(8,2); OPIS M; "
               "OLD C(1); NUM2 C(12); NAZWA2 C(1); ROK C(4); RES C(1); POLE1 C(1); POLE2 C(1); POLE3 C(1); "
               "POLE4 C(1); POLE5 C(1)",
               kGoods, [](int r, std::vector<QString>& v) {
                   v[0] = QString::number(r);
                   // Padding to five digits gives T00001 to T02000, codes of one width that sort
                   // in the order of IDT.
                   v[1] = QStringLiteral("T%1").arg(r, 5, 10, QLatin1Char('0'));
                   v[2] = QStringLiteral("Towar %1").arg(r);
                   v[3] = QStringLiteral("1");
                   v[4] = QStringLiteral("52");
                   v[6] = QStringLiteral("10.00");
                   v[7] = QStringLiteral("12.20");
                   v[8] = QStringLiteral("1");
                   v[17] = QStringLiteral("B");
               });
    writeTable(v2 + "Magazyny.dbf",
               "NR N(4,0); NAZWA C(40); ULNR C(40); KODMIASTO C(40); TEL C(40); FAX C(20); RABAT C(7); IDLAN C(1); "
               "TYP C(1); SEL C(1); KONTO N(3,0); RES C(10)",
               1, [](int, std::vector<QString>& v) {
                   // The only warehouse; IDM in Faktury and MAG in Tow_mag refer to this number.
                   v[0] = QStringLiteral("1");
                   v[1] = QStringLiteral("Magazyn główny");
                   v[7] = QStringLiteral("B");
                   v[8] = QStringLiteral("A");
               });
    // Odd documents are receipts, even ones invoices; each of five lines.
    const auto receipt = [](int doc) { return doc % 2 == 1; };
    writeTable(v2 + "Faktury.dbf",
               "IDF N(7,0); IDFP N(7,0); NUMER C(20); IDDK N(7,0); DATA D; SNETTO N(9,2); SBRUTTO N(9,2); "
               "PLATNOSC N(2,0); DATAP D; RAB_KOSZT C(9); TYP C(7); IDF2 N(7,0); NUMERDOK C(20); DATADOK D; "
               "CURR C(1); PARAM C(3); TRANS N(2,0); NUMWEW C(6); IDM N(3,0); DATAE N(5,0); KW C(7); KM C(7); "
               "IDLAN C(1); OPIS M; GRUPAROZ N(3,0); FK C(4); IDDK2 N(7,0)",
               kDocuments, [&](int r, std::vector<QString>& v) {
                   v[0] = QString::number(r);
                   v[2] = (receipt(r) ? QStringLiteral("PZ %1/01") : QStringLiteral("FV %1/01")).arg(r);
                   // Stays within 1 to 50, so each document finds its contractor in Osoby:
                   // document 49 gets 50 and document 50 gets 1. Tow_dst2 and Kasa repeat the
                   // formula.
                   v[3] = QString::number(r % kContractors + 1);
                   v[4] = v[8] = v[13] = date(r);
                   v[7] = QStringLiteral("14");
                   v[10] = receipt(r) ? QStringLiteral("PP Z") : QStringLiteral("FV Z");
                   v[15] = QStringLiteral("0");
                   v[17] = QString::number(r % 100000);
                   v[18] = QStringLiteral("1");
                   v[19] = day(fm4dateValue(date(r)));
                   v[22] = QStringLiteral("B");
                   v[26] = v[3];
               });
    // Gives an item from 1 to 2000. Document 1 has items 21, 34, 47, 60 and 73; the step of 13
    // keeps the five lines of a document on different items.
    const auto goodsOf = [](int doc, int line) { return (doc * 7 + line * 13) % kGoods + 1; };
    const auto lineRow = [&](bool receipts) {
        // receipts is copied into the returned lambda because the parameter is gone once lineRow
        // returns; goodsOf belongs to writeDataSet and lives through the writeTable call.
        return [&, receipts](int r, std::vector<QString>& v) {
            const int doc = ((r - 1) / kLinesEach) * 2 + (receipts ? 1 : 2), line = (r - 1) % kLinesEach + 1;
            v[0] = QString::number(doc);
            v[2] = QString::number(line);
            v[3] = QString::number(goodsOf(doc, line));
            v[4] = receipts ? QStringLiteral("10") : QStringLiteral("1");
            v[5] = QStringLiteral("52");
            // One lambda serves both tables because the positions it sets line up in the two
            // layouts; only this one differs in name, CENAZ for receipts and CENAS for invoices.
            v[6] = receipts ? QStringLiteral("10.00") : QStringLiteral("24.40");
            v[10] = QStringLiteral("B");
        };
    };
    const int half = kDocuments / 2 * kLinesEach;
    writeTable(v2 + "Tow_dost.dbf",
               "IDF N(7,0); IDFP N(7,0); POZ N(3,0); IDT N(7,0); ILOSC N(9,3); VAT N(2,0); CENAZ N(8,2); "
               "CENAZ2 N(8,2); KOREKTA C(1); DOKCLASS C(2); IDLAN C(1); DATAW C(1); CURR C(1); ILOSC2 N(8,3); "
               "STATUS C(3); RAB1 C(5); RAB2 C(5)",
               half, lineRow(true));
    writeTable(v2 + "Tow_sprz.dbf",
               "IDF N(7,0); IDFP N(7,0); POZ N(3,0); IDT N(7,0); ILOSC N(9,3); VAT N(2,0); CENAS N(8,2); "
               "CENAZ N(9,3); KOREKTA C(1); DOKCLASS C(2); IDLAN C(1); RABAT C(9); CURR C(1); IDT2 N(7,0)",
               half, lineRow(false));
    // The stock each goods item has after all the lines.
    std::map<int, int> stock;
    // Each item is met by 50 lines, ten for each line number. Odd items get 30 receipt and 20
    // invoice lines and end at 300 - 20 = 280; even items get 20 and 30 and end at 200 - 30 = 170.
    for (int doc = 1; doc <= kDocuments; ++doc)
        for (int line = 1; line <= kLinesEach; ++line) stock[goodsOf(doc, line)] += receipt(doc) ? 10 : -1;
    writeTable(v2 + "Tow_mag.dbf",
               "MAG N(4,0); IDT N(7,0); DYSP N(10,3); ILOSC N(10,3); IDLAN C(1); LOKAL C(7); BLOK C(2)", kGoods,
               [&](int r, std::vector<QString>& v) {
                   v[0] = QStringLiteral("1");
                   v[1] = QString::number(r);
                   v[2] = v[3] = QString::number(stock[r]);
                   v[4] = QStringLiteral("B");
               });
    writeTable(v2 + "Tow_dst2.dbf",
               "IDLAN C(1); IDF N(7,0); POZ N(3,0); DOKCLASS C(2); IDT N(7,0); IDD N(7,0); GRUPA N(3,0); ROZ C(1); "
               "ILE N(10,3); ILEFAK N(10,3); ILEROZ N(10,3); ILESPRZ N(10,3); DATA N(5,0)",
               half, [&](int r, std::vector<QString>& v) {
                   // The same arithmetic as lineRow(true), so record r here is the lot of record r
                   // in Tow_dost.
                   const int doc = ((r - 1) / kLinesEach) * 2 + 1, line = (r - 1) % kLinesEach + 1;
                   v[0] = QStringLiteral("B");
                   v[1] = QString::number(doc);
                   v[2] = QString::number(line);
                   v[3] = QStringLiteral("PP");
                   v[4] = QString::number(goodsOf(doc, line));
                   v[5] = QString::number(doc % kContractors + 1);
                   v[6] = QStringLiteral("1");
                   v[7] = QStringLiteral("F");
                   // ILEROZ and ILESPRZ stay at 0: the invoice lines lower the stock in Tow_mag
                   // but are not entered in the lots.
                   v[8] = v[9] = QStringLiteral("10");
                   v[12] = day(fm4dateValue(date(doc)));
               });
    writeTable(v2 + "Kasa.dbf",
               "IDF N(7,0); IDLAN C(1); IDDK N(7,0); NAL N(12,2); DATAP N(5,0); NUMER C(16); TYP C(3); NUMWEW C(7); "
               "PLATNOSC N(2,0); DATAW N(5,0); INFO C(25); REJ N(3,0); KONTO N(3,0); FK C(3); GOT C(1); KW C(15); "
               "IDKP N(7,0); DOK C(1); RES C(3)",
               kDocuments / 2, [&](int r, std::vector<QString>& v) {
                   // Even documents only, the invoices: record 1 is document 2 and record 10 000
                   // document 20 000.
                   const int doc = r * 2;
                   v[0] = QString::number(doc);
                   v[1] = QStringLiteral("B");
                   v[2] = QString::number(doc % kContractors + 1);
                   // Five lines of one piece at 24.40 make 122.00, so this has to change together
                   // with kLinesEach or the invoice price in lineRow.
                   v[3] = QStringLiteral("122.00");
                   v[4] = day(fm4dateValue(date(doc)) + 14);
                   v[5] = QStringLiteral("0");
                   v[6] = QStringLiteral("N+");
                   v[9] = day(fm4dateValue(date(doc)));
               });
}

// The old tables are written before the loop, so only kv2Run is timed; the counters then show how
// many records four of the current tables ended up with.
void BM_ConvertVersion2(benchmark::State& state)
{
    QTemporaryDir dir;
    benchtrade::startStation(dir.path());
    const QString v2 = dir.filePath("v2") + '/';
    writeDataSet(v2);
    fl4closeAll();
    ib7seam::setDefault(IB7_YES);
    for (auto _ : state) kv2Run(v2);
    const QString folder = winpath::resolve(fl4.dataFolder, fl4programFolder());
    for (const char* t : {"DOKUMENT", "TOW_DOK", "TOW_PZ", "TOW_MAG"}) {
        CODE4* c = d4init_v();
        code4autoOpen(c, 0);
        DATA4* d = d4open(c, QFile::encodeName(folder + t + ".DBF").constData());
        // -1 marks a table that could not be opened, to tell it from an empty one, which gives 0.
        state.counters[t] = d ? double(d4recCountDo(d)) : -1;
        code4initUndo(c);
    }
}
// One pass only: a second kv2Run would start from the tables the first had filled, not from a
// fresh station.
BENCHMARK(BM_ConvertVersion2)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
