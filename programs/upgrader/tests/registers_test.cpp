// The registers of a previous version's folder written by an outside dBASE library
// (v2folder.py), their notes lifted by the real memolift and put back, converted by the
// six register steps into emptied current tables: every converted field read back from
// the files, record by record, and the warehouse map the documents' steps use.

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/Konwert.h"
#include "programs/upgrader/cm4.h"
#include "programs/upgrader/kv2.h"
#include "programs/upgrader/kv2reg.h"
#include "programs/upgrader/tests/v2tables.h"

#include "data/BQ_FMT.h"
#include "trade/tests/trade_fixture.h"

#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace tradetest;

namespace {

using Record = std::map<QString, QString>;

// The records of a current table that are not deleted, in their order: each field's text
// trimmed (a note its whole text).
std::vector<Record> records(const QString& folder, const QString& table)
{
    std::vector<Record> out = upgtest::rowsOf(folder + '/' + table + ".DBF");
    for (Record& rec : out)
        for (auto& field : rec) field.second = field.second.trimmed();
    return out;
}

class Registers : public TradeFixture {
protected:
    QString v2; // the previous version's folder, with a slash
    QJsonObject written; // what v2folder.py wrote

    void SetUp() override
    {
        upgResetForTests();
        TradeFixture::SetUp();
        ib7seam::setDefault(IB7_OK);
        const QString home = dir.filePath("home");
        QDir().mkpath(home + "/solvanta");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
        v2 = dir.filePath("v2") + '/';
        QProcess gen;
        gen.start("/usr/bin/python3", {QStringLiteral(UPGRADER_TESTS "/v2folder.py"), v2});
        ASSERT_TRUE(gen.waitForFinished(60000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        written = QJsonDocument::fromJson(gen.readAllStandardOutput()).object();
        // The notes as the first two stages leave them.
        ini::writeString(home + "/solvanta/MIRVA.INI", "Solvanta", "KatalogDanych", v2);
        QProcess lift;
        lift.start(MEMOLIFT_EXE, {});
        ASSERT_TRUE(lift.waitForFinished(60000));
        ASSERT_EQ(lift.exitCode(), 0);
        cm4ConvertMemos(v2);
        // The sequence's start: the goods' definition file copied, the tables emptied.
        fl4closeAll();
        kv2.source = v2;
        kv2CopyFile("tow_hurt.def", QString());
        logForm().ShowLog();
        ASSERT_TRUE(kv2PrepareTables());
    }
    void TearDown() override
    {
        upgResetForTests();
        qunsetenv("XDG_CONFIG_HOME");
        TradeFixture::TearDown();
    }
    QString noteOf(const char* table, int rec) const
    {
        return written["notes"].toObject()[table].toObject()[QString::number(rec)].toString();
    }
};

TEST_F(Registers, EveryFieldOfTheSixRegisters)
{
    // The emptied dictionary holds what its opening makes (its control record ...).
    const std::size_t made = records(dataPath, "SLOWNIK").size();
    for (const auto& step : {kv2Osoby, kv2TowHurt, kv2Magazyny, kv2Banki, kv2Rabaty, kv2Slownik}) step();

    // Per table the records written after those (a deleted record and one of id 0 are
    // not), and of each the fields it must hold; a field not named is not looked at.
    using Fields = std::vector<std::pair<const char*, QString>>;
    struct Table {
        const char* name;
        std::vector<Fields> records;
    };
    const QString sep(fm4decimalSep);
    const Table tables[] = {
        {"OSOBY",
         {
             {{"IDDK", "0000001"},
              {"NAZWA", "Kontrahent 1"},
              {"TYP", "--P"},
              {"FLAGS", ""},
              {"PLAT", "0"},
              {"MAXPLAT", ""},
              {"OPIS", noteOf("Osoby", 1)}},
             {{"IDDK", "0000002"}, {"OPIS", ""}},
             {{"IDDK", "0000003"}, {"OPIS", noteOf("Osoby", 3)}},
             // Days 30, no longest term; TYP's fifth character after "A"; an old one's
             // sales document from IDFPZ.
             {{"IDLAN", "B"},
              {"IDDK", "0000005"},
              {"NAZWA", "Hurtownia Pięć"},
              {"NAZWASK", "S5"},
              {"ULNR", "ul. Długa 5"},
              {"KODMIASTO", "30-001 Kraków"},
              {"TEL", "12 345 67"},
              {"FAX", "12 345 68"},
              {"NIP", "676-000-00-05"},
              {"BANK", "2"},
              {"GRUPA", "3"},
              {"INDEKS", "505"},
              {"TYP", "--P"},
              {"FLAGS", "1"},
              {"OLD", "X"},
              {"IDFPS", "7"},
              {"IDFPZ", ""},
              {"PLAT", "30"},
              {"MAXPLAT", "0"},
              {"KONTO", "11 2222 3333"},
              {"PODPIS", "Jan Nowak"},
              {"SEL", "*"},
              {"RABAT1", "2.50"},
              {"RABAT2", "1.25"},
              {"MARZA", "10.50"},
              {"OPIS", ""},
              {"KOD", ""}},
             {{"IDDK", "0000006"}, {"FLAGS", ""}, {"IDFPS", "9"}, {"PLAT", "14"}, {"MAXPLAT", "30"}},
             // TYP without a fifth character; no IDFPS without OLD.
             {{"IDDK", "0000007"},
              {"TYP", "--P"},
              {"FLAGS", ""},
              {"OLD", ""},
              {"IDFPS", ""},
              {"PLAT", "7"},
              {"MAXPLAT", ""}},
             {{"IDDK", "0000015"}, {"NAZWA", "(bez nazwy 15)"}},
         }},
        {"TOW_HURT",
         {
             {{"IDT", "0000001"},
              {"NAZWA", "Towar 1"},
              {"GRUPA", "2"},
              {"VAT", "22"},
              {"CENA", "10.00"},
              {"CENAB", "12.20"},
              {"NUM2", "N2-1"},
              {"MARZA", ""},
              {"FLAGS", ""},
              {"KSIEG", "1"}},
             {{"IDT", "0000002"}, {"OPIS", noteOf("Tow_hurt", 2)}},
             {{"IDT", "0000003"}, {"CENA", "30.00"}},
             {{"IDLAN", "B"},
              {"IDT", "0000004"},
              {"NRT", "T00004"},
              {"NAZWA", "Mąka pszenna"},
              {"JEDNOSTKA", "2"},
              {"GRUPA", "5"},
              {"VAT", "7"},
              {"SWW", "10.61.21"},
              {"CENA", "2.35"},
              {"CENAB", "2.51"},
              {"CENADET", "2.90"},
              {"CENADETB", "3.10"},
              {"CENAKATB", "2.20"},
              {"PROD", "0000002"},
              {"ROK", "2000"},
              {"SEL", "*"},
              {"FLAGS", "1"}, // BLOK "b"
              {"JMOP", "10"},
              {"MARZA", "12" + sep + "5%"},
              {"KODPAS", "5901234123457"},
              {"CURR", ""},
              {"OPIS", ""},
              {"OLD", ""},
              {"KSIEG", "1"},
              {"NUM2", "KAT-4"},
              {"NAZWA2", "x"},
              {"POLE1", "a"},
              {"POLE2", "b"},
              {"POLE3", "c"},
              {"POLE4", "d"},
              {"POLE5", "e"}},
             {{"IDT", "0000015"}, {"NAZWA", "(bez nazwy 15)"}, {"MARZA", ""}, {"FLAGS", ""}},
         }},
        {"MAGAZYNY",
         {
             {{"IDLAN", "B"},
              {"IDM", "001"},
              {"INDEKS", "1"},
              {"NAZWA", "Magazyn główny"},
              {"ULNR", "ul. Polna 1"},
              {"KODMIASTO", "00-950 Warszawa"},
              {"TEL", "22 111"},
              {"FAX", "22 112"},
              {"SEL", "*"},
              {"RABAT", "5%"},
              {"FLAGS", "13"},
              {"KONTO", "201"},
              {"RES", "3"}},
             // The deleted warehouse 2 leaves no gap.
             {{"IDM", "002"}, {"INDEKS", "3"}, {"NAZWA", "Sklep"}, {"FLAGS", "20"}, {"KONTO", "0"}, {"RES", ""}},
             // A number too wide for the index: the warehouse comes without it.
             {{"IDM", "003"}, {"INDEKS", ""}, {"NAZWA", "Hurtownia"}, {"FLAGS", "07"}, {"RES", "7"}},
         }},
        {"BANKI",
         {
             {{"IDLAN", "B"}, {"IDBK", "1"}, {"NAZWA", "PKO BP O/Kraków"}},
             {{"IDLAN", "B"}, {"IDBK", "3"}, {"NAZWA", "Bank Pekao"}},
         }},
        {"RABATY",
         {
             {{"IDLAN", "B"}, {"GTOW", "4"}, {"GOS", "3"}, {"RABAT", "5.00"}, {"INFO", "stali"}},
             {{"IDLAN", "B"}, {"GTOW", "1"}, {"GOS", "1"}, {"RABAT", "10.00"}, {"INFO", "hurt"}},
         }},
        {"SLOWNIK",
         {
             // Group 2 marks an entry without a third text; group 3 has no second text.
             {{"IDLAN", "B"},
              {"GRUPA", "2"},
              {"NR", "1"},
              {"TEXT1", "Gotówka"},
              {"TEXT2", "0"},
              {"DEF", "x"},
              {"FLAG", "x"},
              {"TEXT3", ""}},
             {{"GRUPA", "2"}, {"NR", "2"}, {"TEXT2", "14"}, {"DEF", ""}, {"FLAG", ""}, {"TEXT3", ""}},
             {{"GRUPA", "3"}, {"NR", "4"}, {"TEXT1", "kg"}, {"TEXT2", "0"}},
             {{"GRUPA", "5"}, {"NR", "5"}, {"TEXT1", "Kraków"}, {"TEXT2", "12"}, {"TEXT3", "x"}, {"FLAG", ""}},
             // Group 7 counts from 1; its entry 0 is marked.
             {{"GRUPA", "7"}, {"NR", "1"}, {"TEXT1", "Hurt"}, {"FLAG", "x"}, {"TEXT3", "H"}},
             {{"GRUPA", "7"}, {"NR", "4"}, {"TEXT1", "Detal"}, {"FLAG", ""}, {"TEXT3", "D"}},
             // Group 9 is gone. The masks: no name, the mask in TEXT2, the flag from the
             // second text; entry 19 without "#" gets the default mask.
             {{"IDLAN", "B"},
              {"GRUPA", "30"},
              {"NR", "1"},
              {"TEXT1", ""},
              {"TEXT2", "FV #N/#R/B"},
              {"TEXT3", ""},
              {"FLAG", "x"}},
             {{"IDLAN", "B"}, {"GRUPA", "30"}, {"NR", "19"}, {"TEXT1", ""}, {"TEXT2", "RO #N/#G/#R"}},
             {{"IDLAN", "C"}, {"GRUPA", "30"}, {"NR", "19"}, {"TEXT2", "R/#N"}},
         }},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        std::vector<Record> got = records(dataPath, t.name);
        if (qstrcmp(t.name, "SLOWNIK") == 0) got.erase(got.begin(), got.begin() + qsizetype(made));
        ASSERT_EQ(got.size(), t.records.size());
        for (std::size_t r = 0; r < got.size(); ++r)
            for (const auto& [name, value] : t.records[r]) {
                ASSERT_TRUE(got[r].count(name)) << name;
                EXPECT_EQ(got[r].at(name), value) << "record " << r + 1 << " " << name;
            }
    }

    // The map: any old number, a deleted warehouse's number none.
    for (const auto& [old, idm] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 2}, {1500, 3}, {4, 0}})
        EXPECT_EQ(kv2Warehouse(old), idm) << old;
    QStringList lines = logForm().Text1->text().split("\r\n", Qt::SkipEmptyParts);
    for (QString& l : lines) l = l.mid(6); // "HH:mm "
    EXPECT_EQ(lines.mid(1),
              QStringList({"Początek przenoszenia kontrahentów", "Początek przenoszenia towarów",
                           "Początek przenoszenia magazynów",
                           "Magazyn nr 1500 (Hurtownia): numer nie mieści się w kartotece "
                           "magazynów, magazyn przeniesiony bez indeksu",
                           "Początek przenoszenia banków kontrahentów", "Początek przenoszenia tabeli rabatów",
                           "Początek przenoszenia danych słownikowych"}));
}

} // namespace
