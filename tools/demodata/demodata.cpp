#include "tools/demodata/demodata.h"

#include "programs/Rozlicz/RozSave.h"

#include "tools/demodata/documents.h"

#include "programs/Firma/firmcomments.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/T3_USER.h"
#include "programs/Kasa/KAS_SAVE.h"

#include "trade/AP_UTILS.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "trade/T3_CHECK.h"
#include "trade/T_EXPORT.h"
#include "trade/T_TRANS.h"
#include "trade/T_NUMKAS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_FIRMY.h"
#include "trade/T3_MAG.h"
#include "trade/T3_Podatki.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"

#include "programs/Osoby/OS_VERSION.h"
#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/AutoKsieguj.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/DB_TEXT.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T3_DBUTL.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// The settlement tables, in the handles the settlements save writes through; the banks in
// the handle the contractors' new version reads.
dbHndl hRozlicz = 0, hTowRoz = 0, hBanki = 0;

namespace demo {

// --- Check digits ---------------------------------------------------------------------------

namespace {

bool allDigits(const QString& s, int n)
{
    if (s.size() != n) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString digitsOnly(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

int weighted(const QString& digits, std::initializer_list<int> weights)
{
    int sum = 0, i = 0;
    for (int w : weights) sum += w * digits.at(i++).digitValue();
    return sum;
}

// The remainder of a long decimal number by 97, digit by digit.
int mod97(const QString& digits)
{
    int r = 0;
    for (QChar c : digits) r = (r * 10 + c.digitValue()) % 97;
    return r;
}

} // namespace

QString nipWithCheck(const QString& nineDigits)
{
    if (!allDigits(nineDigits, 9)) return QString();
    const int check = weighted(nineDigits, {6, 5, 7, 2, 3, 4, 5, 6, 7}) % 11;
    if (check == 10) return QString();
    const QString d = nineDigits + QString::number(check);
    return d.mid(0, 3) + '-' + d.mid(3, 3) + '-' + d.mid(6, 2) + '-' + d.mid(8, 2);
}

bool nipValid(const QString& nip)
{
    const QString d = digitsOnly(nip);
    return allDigits(d, 10) && nipWithCheck(d.left(9)) == nip;
}

QString ean13(const QString& twelveDigits)
{
    if (!allDigits(twelveDigits, 12)) return QString();
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += twelveDigits.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelveDigits + QString::number((10 - sum % 10) % 10);
}

QString nrb(const QString& sortCode7, const QString& account16)
{
    if (!allDigits(sortCode7, 7) || !allDigits(account16, 16)) return QString();
    const int sortCheck = (10 - weighted(sortCode7, {3, 9, 7, 1, 3, 9, 7}) % 10) % 10;
    const QString bban = sortCode7 + QString::number(sortCheck) + account16;
    // "PL" is 25 21; the check digits make the whole number 1 modulo 97.
    const int check = 98 - mod97(bban + QStringLiteral("252100"));
    const QString d = QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0')) + bban;
    QString out = d.left(2);
    for (int i = 2; i < 26; i += 4) out += ' ' + d.mid(i, 4);
    return out;
}

bool nrbValid(const QString& number)
{
    const QString d = digitsOnly(number);
    if (!allDigits(d, 26)) return false;
    if (mod97(d.mid(2) + QStringLiteral("2521") + d.left(2)) != 1) return false;
    const QString sort = d.mid(2, 8);
    return (weighted(sort, {3, 9, 7, 1, 3, 9, 7}) + sort.at(7).digitValue()) % 10 == 0;
}

QString regonWithCheck(const QString& eightDigits)
{
    if (!allDigits(eightDigits, 8)) return QString();
    const int check = weighted(eightDigits, {8, 9, 2, 3, 4, 5, 6, 7}) % 11 % 10;
    return eightDigits + QString::number(check);
}

// --- The data set ---------------------------------------------------------------------------

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

struct Builder {
    Report report;
    QString branch;
    int size = 1; // times the demo's goods, contractors and documents a month
    int years = 0; // of documents before the two months
    Numbers numbers; // a larger company's document and cash numbers

    void fail(const QString& what) { report.messages << what; }

    bool put(dbHndl h, const char* name, const QVariant& value)
    {
        const std::int16_t n = z4fieldNumber(h, QString::fromLatin1(name));
        if (n <= 0) {
            fail(QStringLiteral("Brak pola %1 w tabeli %2.").arg(QLatin1String(name), dbTableName(h)));
            return false;
        }
        if (value.typeId() == QMetaType::QString)
            z4writeStr(value.toString(), h, n);
        else if (value.typeId() == QMetaType::Double)
            z4writeDouble(value.toDouble(), h, n);
        else
            z4writeLong(value.toInt(), h, n);
        return true;
    }

    // A new record with the values (ids of counted tables come from their counters): its
    // record number, 0 on failure.
    std::int32_t append(dbHndl h, Values values)
    {
        if (z4appendStart(h, 0) != 0) {
            fail(QStringLiteral("Nie można dopisać rekordu do tabeli %1.").arg(dbTableName(h)));
            return 0;
        }
        for (const auto& [name, value] : values) put(h, name, value);
        const std::int32_t rec = z4append(h);
        if (rec <= 0) fail(QStringLiteral("Nie można zapisać rekordu w tabeli %1.").arg(dbTableName(h)));
        z4flush(h);
        return rec > 0 ? rec : 0;
    }

    int dictionaryEntry(int group, const QString& text1, const QString& text2, const QString& text3,
                        const QString& flag)
    {
        const int n = slow4addEntry(branch, group, text1, text2, text3, flag, false, QString(), QString());
        if (n <= 0)
            fail(QStringLiteral("Nie można dopisać pozycji \"%1\" do grupy %2 słownika.").arg(text1).arg(group));
        return n;
    }

    bool openTables();
    void dictionary();
    void company();
    void warehouses();
    void goods();
    void banks();
    void contractors();
    void newVersion();
    void documents();
    void importFolder();
    bool addressToCompany(const QString& path);
    void blockGoods();
    void locations();
    void cashOpenings();
    void cashDocuments();
    void handDues();
    void settlements();
    bool settleMonth(const QString& date);
    void discounts();
    void ledger(const Settings& s);
    bool postYears(const QDate& today);
    void users(const Settings& s);
    void checkIndexes();
    void checkStock();
    void checkLedger();
};

// Opens a table through its open procedure in passes: a table or index that the open had
// to create or rebuild closes every table and answers 0, and the next pass opens it.
dbHndl openInPasses(const std::function<dbHndl()>& open)
{
    for (int pass = 1; pass <= 5; ++pass) {
        if (dbHndl h = open()) return h;
        if (appEndCalled()) return 0;
    }
    return 0;
}

struct TableOpen {
    dbHndl (*open)(dbHndl&, int);
    dbHndl* handle;
};

// The settlement tables have no handles of the trading layer's own; the goods program
// opens them at its start, so the demo makes them empty.
const TableOpen kTables[] = {
    {dbf4openMagazyny, &hMagazyny}, {dbf4openOsoby, &hOsoby},       {dbf4openTowHurt, &hTowHurt},
    {dbf4openTowMag, &hTowMag},     {dbf4openTowKpl, &hTowKpl},     {dbf4openDokument, &hDokument},
    {dbf4openTowDok, &hTowDok},     {dbf4openTowPz, &hTowPz},       {dbf4openKasa, &hKasa},
    {dbf4openRabaty, &hRabaty},     {dbf4openNadplaty, &hNadplaty}, {dbf4openFirmy, &hFirmy},
    {dbf4openRozlicz, &hRozlicz},   {dbf4openTowRoz, &hTowRoz},     {dbf4openKpir, &hKpir},
};
// Tables made here but opened only for their own step (the open-table list has no room
// for them beside the others while the documents are saved).
const TableOpen kMadeTables[] = {{dbf4openBanki, &hBanki}};

bool Builder::openTables()
{
    // Each table is made ready alone first (a new table closes every other one), then one
    // pass opens them all.
    // The stock history and the broadcast counters as the documents program opens them.
    b4_Enable(1);
    const std::function<dbHndl()> more[]
        = {[] { return slow4open(0); }, [] { return sys4Open(0); }, [] { return b4_Open(); }};
    for (const auto& open : more) {
        fl4closeAll();
        if (!openInPasses(open)) {
            fail(QStringLiteral("Nie można otworzyć tabel w folderze danych."));
            return false;
        }
    }
    for (const TableOpen& t : kMadeTables) {
        fl4closeAll();
        if (!openInPasses([&] { return t.open(*t.handle, 0); })) {
            fail(QStringLiteral("Nie można otworzyć tabel w folderze danych."));
            return false;
        }
        *t.handle = 0;
    }
    for (const TableOpen& t : kTables) {
        fl4closeAll();
        if (!openInPasses([&] { return t.open(*t.handle, 0); })) {
            fail(QStringLiteral("Nie można otworzyć tabel w folderze danych."));
            return false;
        }
    }
    fl4closeAll();
    for (int pass = 1; pass <= 3 && !appEndCalled(); ++pass) {
        bool ok = true;
        for (const TableOpen& t : kTables) ok = ok && t.open(*t.handle, 0) != 0;
        for (const auto& open : more) ok = ok && open() != 0;
        if (ok) {
            // New ids from the counters, as the goods and documents programs declare them.
            u4setCounter(hTowHurt, 2, QStringLiteral("ThIDT"));
            u4setCounter(hOsoby, 2, QStringLiteral("DkIDDK"));
            u4setCounter(hDokument, 2, QStringLiteral("DokIDF"));
            return true;
        }
    }
    fail(QStringLiteral("Nie można otworzyć tabel w folderze danych."));
    return false;
}

// Dictionary entries the demo adds to the default content: its goods groups (name, default
// margin, numbering prefix, and the short name of the supplier who makes most of its goods),
// two units and a contractor group for the suppliers.
struct GoodsGroup {
    const char* name;
    const char* margin;
    const char* prefix;
    const char* producer;
};
const GoodsGroup kGoodsGroups[] = {
    {"Papier i koperty", "25", "PAP", "Celuloza"},        {"Artykuły piśmienne", "35", "PIS", "Stalówka"},
    {"Segregatory i teczki", "30", "SEG", "Grzbiet"},     {"Akcesoria biurowe", "30", "AKC", "Kontor"},
    {"Materiały eksploatacyjne", "20", "EKS", "Proszek"}, {"Artykuły szkolne", "35", "SZK", "Tornister"},
};
int g_groupNumber[std::size(kGoodsGroups)] = {};
int g_unitRyza = 0, g_unitUsl = 0, g_unitSzt = 1, g_unitOpak = 4, g_supplierGroup = 0;
int g_officeDesk = 0; // the Administrator's cash station
// A larger company's wholesale customers in groups of their own: "hurt" and, for every size
// above the demo's, one more ("hurt 2", "hurt 3", ...), each with its discounts.
std::vector<int> g_wholesaleGroups;

void Builder::dictionary()
{
    slow4fillDefaults();
    for (size_t i = 0; i < std::size(kGoodsGroups); ++i)
        g_groupNumber[i]
            = dictionaryEntry(7, QString::fromUtf8(kGoodsGroups[i].name), QString::fromLatin1(kGoodsGroups[i].margin),
                              QString::fromLatin1(kGoodsGroups[i].prefix), QString());
    g_unitRyza = dictionaryEntry(3, QStringLiteral("ryza"), QStringLiteral("0"), QString(), QString());
    g_unitUsl = dictionaryEntry(3, QStringLiteral("usł."), QStringLiteral("0"), QString(), QString());
    g_unitSzt = std::max(1, slow4findNr(branch, 3, QStringLiteral("szt."), 6));
    g_unitOpak = std::max(1, slow4findNr(branch, 3, QStringLiteral("opak."), 6));
    g_supplierGroup = dictionaryEntry(6, QStringLiteral("dostawcy"), QStringLiteral("0.10%"), QString(), QString());
    // The customers' groups with penalty rates of their own.
    for (const auto& [name, rate] : {std::pair<const char*, const char*>{"detal", "0.05%"}, {"hurt", "0.15%"}})
        if (const int n = slow4findNr(branch, 6, QString::fromLatin1(name), 6); n > 0)
            slow4setText(QString::fromLatin1(rate), branch, 6, n, 7);
    g_wholesaleGroups = {std::max(1, slow4findNr(branch, 6, QStringLiteral("hurt"), 6))};
    for (int k = 2; k <= size; ++k)
        g_wholesaleGroups.push_back(
            dictionaryEntry(6, QStringLiteral("hurt %1").arg(k), QStringLiteral("0.15%"), QString(), QString()));
    // Two receivables accounts beside the default ones, for the warehouses to choose from.
    dictionaryEntry(8, QStringLiteral("Należności krajowe"), QString(), QString(), QString());
    dictionaryEntry(8, QStringLiteral("Należności sklepu"), QString(), QString(), QString());
    // The cash stations (the login, a symbol, the station's name): the default one is the
    // salesperson's at the shop, where her cash sales write their KP; the Administrator's
    // is the office's.
    if (slow4setText(QString::fromLatin1(salesUser), branch, 12, 1, 6) != 0
        || slow4setText(QStringLiteral("Kasa sklepu"), branch, 12, 1, 8) != 0)
        fail(QStringLiteral("Nie można przypisać kasy sprzedawcy."));
    g_officeDesk = dictionaryEntry(12, a4AdminId.trimmed().toUpper(), QStringLiteral("B"), QStringLiteral("Kasa biura"),
                                   QString());
    vat4Load();
}

// The company: the control record naming company 1, and the company.
void Builder::company()
{
    const QString town = QStringLiteral("Toruń");
    append(hFirmy,
           {{"IDLAN", QStringLiteral("@")},
            {"IDFI", 0},
            {"NAZWA", QStringLiteral("(Dane kontrolne)")},
            {"NAZWASK", QStringLiteral("1")}});
    const QString name = QStringLiteral("Hurtownia Papiernicza „Skryba” Sp. z o.o.");
    const QString heading = QStringLiteral("Hurtownia Papiernicza „Skryba”\r\nul. Szeroka 12, 87-100 Toruń");
    append(hFirmy,
           {{"IDLAN", branch},
            {"IDFI", 1},
            {"NAZWA", name},
            {"NAZWASK", QStringLiteral("Skryba")},
            {"KRAJ", QStringLiteral("Polska")},
            {"WOJEW", QStringLiteral("kujawsko-pomorskie")},
            {"POWIAT", town},
            {"GMINA", town},
            {"ULICA", QStringLiteral("Szeroka")},
            {"NRDOMU", QStringLiteral("12")},
            {"MIASTO", town},
            {"KOD", QStringLiteral("87-100")},
            {"POCZTA", town},
            {"ULICA_F", QStringLiteral("Szeroka 12")},
            {"KOD_F", QStringLiteral("87-100")},
            {"MIASTO_F", town},
            {"TEL", QStringLiteral("56 622 14 30")},
            {"TEL_F", QStringLiteral("56 622 14 30")},
            {"FAX", QStringLiteral("56 622 14 31")},
            {"EMAIL", QStringLiteral("biuro@skryba.example")},
            {"USKARB", QStringLiteral("Urząd Skarbowy w Toruniu")},
            {"REGON", regonWithCheck(QStringLiteral("34052718"))},
            {"NIP", nipWithCheck(QStringLiteral("879102346"))},
            {"BANK", QStringLiteral("Bank Spółdzielczy w Toruniu")},
            {"KONTO", nrb(QStringLiteral("1020503"), QStringLiteral("0000940200123456")).remove(QLatin1Char(' '))},
            {"PODPIS", QStringLiteral("Tomasz Lewandowski")},
            {"NAGDOK", heading},
            {"NAGRAP", heading},
            {"FLAGS", QStringLiteral("3")}});
}

// Discounts of six pairs of a goods group and a contractor group ("detal" 2, "hurt" 3), and
// the print comments file as the company data program writes it. They come after the
// documents, which keep the prices they were made with.
void Builder::discounts()
{
    struct Pair {
        int goods; // index into kGoodsGroups
        int party;
        double pct;
    };
    const Pair pairs[] = {{0, 3, 5}, {1, 3, 8}, {2, 3, 6}, {0, 2, 2}, {3, 2, 2.5}, {5, 2, 3}};
    auto add = [this](int goods, int party, double pct) {
        append(
            hRabaty,
            {{"IDLAN", branch}, {"GTOW", g_groupNumber[goods]}, {"GOS", party}, {"RABAT", pct}, {"INFO", QString()}});
    };
    for (const Pair& p : pairs) add(p.goods, p.party, p.pct);
    // A larger company's further wholesale groups have the wholesale discounts, a little
    // higher in every second group.
    for (size_t k = 1; k < g_wholesaleGroups.size(); ++k)
        for (const Pair& p : pairs)
            if (p.party == 3) add(p.goods, g_wholesaleGroups[k], p.pct + double(k % 2));
    std::array<QString, fc4kindCount> texts = fc4load(QByteArray());
    texts[0] = QStringLiteral("Dziękujemy za zakupy w Hurtowni Papierniczej „Skryba”.\r\nTowar pozostaje własnością "
                              "sprzedawcy do chwili zapłaty.");
    texts[2] = QStringLiteral("Towar wydano zgodnie z zamówieniem.");
    texts[9] = QStringLiteral("Gwarancja producenta: 12 miesięcy od daty sprzedaży.");
    const QString path = winpath::resolve(fl4.dataFolder + QStringLiteral("RAP_TXT.ZNT"), fl4programFolder());
    if (!fc4writeFile(path, fc4mergeAll(QByteArray(), texts)))
        fail(QStringLiteral("Nie można zapisać pliku %1.").arg(path));
}

// The main warehouse (made by the warehouse list's first-run step), the shop, the
// outside store and a closed store kept as inactive.
void Builder::warehouses()
{
    if (mag4InitTable() != 0) fail(QStringLiteral("Nie można założyć magazynu głównego."));
    // The main warehouse gets the company's address.
    if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, 1)) == 0 && z4lockCurrent(hMagazyny) == 0) {
        put(hMagazyny, "NAZWA", QStringLiteral("Magazyn główny"));
        put(hMagazyny, "ULNR", QStringLiteral("Szeroka 12"));
        put(hMagazyny, "KODMIASTO", QStringLiteral("87-100 Toruń"));
        put(hMagazyny, "TEL", QStringLiteral("56 622 14 32"));
        z4flush(hMagazyny);
    }
    append(hMagazyny,
           {{"IDLAN", branch},
            {"IDM", 2},
            {"INDEKS", 2},
            {"NAZWA", QStringLiteral("Sklep firmowy")},
            {"ULNR", QStringLiteral("Chełmińska 8")},
            {"KODMIASTO", QStringLiteral("87-100 Toruń")},
            {"TEL", QStringLiteral("56 622 18 00")},
            {"FLAGS", QStringLiteral("00")},
            {"KONTO", 2}});
    append(hMagazyny,
           {{"IDLAN", branch},
            {"IDM", 3},
            {"INDEKS", 3},
            {"NAZWA", QStringLiteral("Magazyn Bydgoszcz")},
            {"ULNR", QStringLiteral("Fordońska 120")},
            {"KODMIASTO", QStringLiteral("85-001 Bydgoszcz")},
            {"TEL", QStringLiteral("52 340 77 10")},
            {"FLAGS", QStringLiteral("00")},
            {"KONTO", 2}});
    append(hMagazyny,
           {{"IDLAN", branch},
            {"IDM", 4},
            {"INDEKS", 4},
            {"NAZWA", QStringLiteral("Magazyn Grudziądz (zamknięty)")},
            {"ULNR", QStringLiteral("Toruńska 3")},
            {"KODMIASTO", QStringLiteral("86-300 Grudziądz")},
            {"FLAGS", QStringLiteral("20")},
            {"KONTO", 2}});
    mag4Touch();
    mag4Reload(true);
    report.warehouses = int(mag4Entries().size());
}

// Goods families: a name, its variants, the group (index into kGoodsGroups), the unit,
// the purchase price of the first variant and the step between variants (grosze).
enum Unit { SZT, OPAK, RYZA };
struct Family {
    const char* name;
    std::vector<const char*> variants;
    int group;
    Unit unit;
    int price; // grosze
    int step; // grosze
    int vatSlot = 0; // 0: the dictionary's default rate
};

const std::vector<Family>& families()
{
    static const std::vector<Family> f = {
        {"Papier ksero A4 80 g",
         {"biały standard", "biały premium", "ekologiczny", "żółty", "niebieski", "zielony", "różowy", "pomarańczowy"},
         0,
         RYZA,
         1290,
         110},
        {"Papier ksero A3 80 g", {"biały standard", "biały premium", "ekologiczny"}, 0, RYZA, 2590, 300},
        {"Karton wizytówkowy A4",
         {"biały 250 g", "kremowy 250 g", "perłowy 250 g", "lniany 230 g"},
         0,
         OPAK,
         1850,
         150},
        {"Koperta",
         {"C6 biała SK", "C5 biała HK", "C4 biała HK", "DL z okienkiem", "B4 rozszerzana", "bąbelkowa D14",
          "bąbelkowa F16"},
         0,
         SZT,
         12,
         9},
        {"Blok",
         {"biurowy A4 w kratkę", "biurowy A5 w kratkę", "techniczny A4", "rysunkowy A4", "listowy A4",
          "karteczki samoprzylepne 76x76"},
         0,
         SZT,
         240,
         45},
        {"Długopis",
         {"automatyczny niebieski", "automatyczny czarny", "automatyczny czerwony", "żelowy niebieski", "żelowy czarny",
          "żelowy zielony", "olejowy niebieski", "olejowy czarny"},
         1,
         SZT,
         95,
         25},
        {"Ołówek", {"HB", "2B", "B", "H", "z gumką HB", "automatyczny 0,5 mm", "automatyczny 0,7 mm"}, 1, SZT, 45, 40},
        {"Marker",
         {"permanentny czarny", "permanentny czerwony", "permanentny niebieski", "do tablic czarny",
          "do tablic niebieski", "do tablic zielony", "do tablic czerwony", "do płyt CD"},
         1,
         SZT,
         320,
         20},
        {"Zakreślacz", {"żółty", "zielony", "różowy", "pomarańczowy", "niebieski", "zestaw 4 kolory"}, 1, SZT, 210, 30},
        {"Pióro kulkowe", {"niebieskie", "czarne", "czerwone"}, 1, SZT, 540, 0},
        {"Cienkopis", {"czarny", "niebieski", "czerwony", "zielony", "fioletowy"}, 1, SZT, 230, 0},
        {"Segregator A4",
         {"50 mm czarny", "50 mm niebieski", "50 mm czerwony", "50 mm zielony", "75 mm czarny", "75 mm niebieski",
          "75 mm czerwony", "75 mm zielony"},
         2,
         SZT,
         560,
         20},
        {"Teczka",
         {"z gumką A4 czerwona", "z gumką A4 niebieska", "z gumką A4 zielona", "wiązana biała", "kopertowa na zatrzask",
          "skrzydłowa z rzepem", "harmonijkowa 12 przegródek"},
         2,
         SZT,
         150,
         95},
        {"Skoroszyt", {"PCV A4 biały", "PCV A4 niebieski", "PCV A4 żółty", "zawieszany", "kartonowy"}, 2, SZT, 65, 15},
        {"Koszulki groszkowe A4",
         {"100 szt.", "50 szt.", "krystaliczne 100 szt.", "z klapką 10 szt."},
         2,
         OPAK,
         690,
         120},
        {"Przekładki", {"kartonowe 1/3 A4", "PP 10 kolorów", "numeryczne 1-12", "alfabetyczne A-Z"}, 2, OPAK, 240, 110},
        {"Zszywacz",
         {"biurowy do 20 kartek", "biurowy do 30 kartek", "długoramienny", "tapicerski"},
         3,
         SZT,
         1450,
         1200},
        {"Zszywki", {"24/6 1000 szt.", "26/6 1000 szt.", "23/10 1000 szt.", "23/13 1000 szt."}, 3, OPAK, 190, 260},
        {"Dziurkacz", {"do 10 kartek", "do 25 kartek", "do 40 kartek"}, 3, SZT, 1190, 1100},
        {"Spinacze",
         {"okrągłe 28 mm", "okrągłe 50 mm", "kolorowe 32 mm", "klipy 19 mm", "klipy 32 mm", "klipy 51 mm"},
         3,
         OPAK,
         160,
         70},
        {"Taśma klejąca",
         {"przezroczysta 18 mm", "przezroczysta 24 mm", "pakowa brązowa 48 mm", "pakowa przezroczysta 48 mm",
          "dwustronna 38 mm", "maskująca 25 mm"},
         3,
         SZT,
         180,
         90},
        {"Nożyczki biurowe", {"13 cm", "17 cm", "21 cm"}, 3, SZT, 590, 250},
        {"Klej", {"w sztyfcie 8 g", "w sztyfcie 21 g", "w płynie 50 ml", "uniwersalny 45 g"}, 3, SZT, 190, 120},
        {"Korektor", {"w taśmie 5 mm", "w piórze 7 ml", "w płynie z pędzelkiem"}, 3, SZT, 390, 60},
        {"Toner",
         {"HP 85A", "HP 12A", "Brother TN-2421", "Samsung MLT-D111S", "Canon CRG-737", "Kyocera TK-1150"},
         4,
         SZT,
         14900,
         1500},
        {"Tusz",
         {"HP 302 czarny", "HP 302 kolor", "Canon PG-545", "Canon CL-546", "Epson T0711 czarny", "Epson T0712 błękitny",
          "Brother LC-223 czarny"},
         4,
         SZT,
         4900,
         450},
        {"Płyta", {"CD-R 700 MB", "DVD-R 4,7 GB", "DVD+R 4,7 GB"}, 4, SZT, 90, 40},
        {"Etykiety samoprzylepne A4", {"1 na arkuszu", "24 na arkuszu", "65 na arkuszu"}, 4, OPAK, 2890, 0},
        {"Zeszyt A5",
         {"16 kartek w kratkę", "32 kartki w kratkę", "60 kartek w kratkę", "96 kartek w kratkę", "16 kartek w linię",
          "32 kartki w linię", "60 kartek w linię"},
         5,
         SZT,
         95,
         80},
        {"Kredki",
         {"ołówkowe 12 kolorów", "ołówkowe 24 kolory", "świecowe 12 kolorów", "akwarelowe 12 kolorów"},
         5,
         OPAK,
         590,
         350},
        {"Farby plakatowe", {"6 kolorów", "12 kolorów"}, 5, OPAK, 790, 500},
        {"Piórnik", {"jednokomorowy", "dwukomorowy", "tuba"}, 5, SZT, 1290, 700},
        {"Gumka do mazania", {"biała", "chlebowa"}, 5, SZT, 60, 30},
        {"Temperówka", {"metalowa", "z pojemnikiem"}, 5, SZT, 80, 150},
        {"Linijka", {"20 cm", "30 cm", "50 cm"}, 5, SZT, 120, 110},
        {"Druk",
         {"KP blok A6", "KW blok A6", "WZ blok A5", "PZ blok A5", "raport kasowy A4", "polecenie przelewu A6"},
         3,
         SZT,
         290,
         40},
        {"Kalendarz",
         {"książkowy A5 dzienny", "książkowy B5 tygodniowy", "biurkowy stojący", "ścienny trójdzielny"},
         3,
         SZT,
         1490,
         600},
        {"Tablica",
         {"korkowa 60x40 cm", "korkowa 90x60 cm", "suchościeralna 60x40 cm", "suchościeralna 90x60 cm"},
         3,
         SZT,
         3900,
         2500},
        {"Pinezki", {"kolorowe 50 szt.", "beczułki 100 szt."}, 3, OPAK, 190, 60},
        {"Gumki recepturki", {"50 g"}, 3, OPAK, 290, 0},
        {"Pojemnik na dokumenty", {"PCV A4 czarny", "PCV A4 niebieski", "kartonowy"}, 2, SZT, 490, 120},
        {"Notes", {"A6 w kratkę", "A5 w linię", "A6 z gumką"}, 0, SZT, 190, 150},
        {"Atlas szkolny", {"geograficzny", "historyczny"}, 5, SZT, 1890, 300, 1},
        {"Słownik ortograficzny", {"szkolny", "kieszonkowy"}, 5, SZT, 1490, -400, 1},
    };
    return f;
}

// Money rounded to grosze, from grosze.
Money grosze(std::int64_t g) { return Money::fromUnits(g * (Money::Scale / 100)); }
double toGrosze(Money m) { return double(std::int64_t(money::divRoundHalfUp(m.units(), Money::Scale / 100))) / 100.0; }

// Prices of a goods item from its purchase price and margin: wholesale net and gross,
// retail net and gross (retail 18 % above wholesale).
struct Prices {
    double net, gross, retailNet, retailGross;
};
Prices pricesOf(std::int64_t purchase, int marginPct, std::int16_t slot)
{
    const std::int64_t net = std::int64_t(money::divRoundHalfUp(purchase * (100 + marginPct), 100));
    const std::int64_t retail = std::int64_t(money::divRoundHalfUp(net * 118, 100));
    const Money n = grosze(net), r = grosze(retail);
    return Prices{toGrosze(n), toGrosze(vat4Round(vat4Calc(4, slot, n))), toGrosze(r),
                  toGrosze(vat4Round(vat4Calc(4, slot, r)))};
}

std::vector<MadeGoods> g_goods;
std::vector<MadeContractor> g_contractors;

// The id of the supplier with that short name among the contractors made, 0 when none.
std::int32_t supplierId(const char* shortName);

// The goods item the demo blocks for sales in the shop, once the documents are made.
const char* const kBlockedGoods = "Papier ksero A3 80 g ekologiczny";
// The goods item no longer sold: inactive from the start, so it has no stock and no
// document; it shows only among the inactive goods.
const char* const kInactiveGoods = "Pióro kulkowe czerwone";

// The media the goods information window shows: a picture of a notebook (JPEG) and a short
// signal (WAV, 8 kHz, 8 bits, mono).
QByteArray notebookPicture()
{
    QImage img(240, 170, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF1, 0xE8));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x20, 0x40, 0x90), 2));
    g.setBrush(QColor(0x38, 0x6C, 0xC8));
    g.drawRoundedRect(QRectF(40, 15, 160, 140), 6, 6);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(70, 45, 100, 34));
    g.setPen(QPen(QColor(0x90, 0xA0, 0xC0), 1));
    for (int y = 52; y < 78; y += 6) g.drawLine(76, y, 164, y);
    g.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}
QByteArray signalSound()
{
    constexpr int rate = 8000, samples = 3200;
    QByteArray data;
    for (int i = 0; i < samples; ++i) data.append(char(128 + ((i / 8) % 2 ? 60 : -60)));
    auto le = [](QByteArray& b, quint32 v, int n) {
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray wav("RIFF");
    le(wav, quint32(36 + data.size()), 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2); // PCM
    le(wav, 1, 2); // mono
    le(wav, rate, 4);
    le(wav, rate, 4);
    le(wav, 1, 2);
    le(wav, 8, 2);
    wav += "data";
    le(wav, quint32(data.size()), 4);
    return wav + data;
}
// Stores a medium of the kind (1 picture, 2 sound) in the goods record, as the window's
// add does: the bytes in PICTURE, the kind in character 2 of FLAGS.
bool storeMedia(const QString& branch, std::int32_t goods, int kind, const QByteArray& bytes)
{
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, goods)) != 0) return false;
    const QString file = winpath::resolve(fl4.localFolder + QStringLiteral("demomedia"), fl4programFolder());
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
    }
    std::int32_t rec = z4recNo(hTowHurt);
    if (z4lockWait(hTowHurt, rec, 2) != 0) return false;
    const int fFlags = z4fieldNumber(hTowHurt, QStringLiteral("FLAGS"));
    const bool ok = z4fileToMemo(file, hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("PICTURE"))) == 0;
    if (ok) {
        QString flags = z4readStr(hTowHurt, fFlags).trimmed();
        if (flags.isEmpty()) flags = QStringLiteral("0");
        z4writeStr(flags.left(1) + QString::number(kind) + flags.mid(2), hTowHurt, fFlags);
    }
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    QFile::remove(file);
    return ok;
}

void Builder::goods()
{
    const std::int16_t defaultSlot = vat4Find(QString());
    int serial = 0;
    auto unitOf = [](Unit u) { return u == RYZA ? g_unitRyza : u == OPAK ? g_unitOpak : g_unitSzt; };
    // Most goods carry their maker (one in eight does not), some a selection letter. FLAGS
    // begins with the digit of the kit and block bits and the kind of the stored medium
    // ("0": none), as the diagnostics' check of kits and blocks keeps them.
    auto make = [&](const QString& name, int groupNumber, int unit, std::int64_t purchase, const Prices& p,
                    const QString& margin, std::int16_t slot, const QString& flags, bool barcode, std::int32_t producer,
                    int ksieg = 1) -> std::int32_t {
        const QString nrt = du4nextGoodsNr(branch, groupNumber);
        ++serial;
        if (serial % 8 == 5) producer = 0;
        const QString sel = serial % 9 == 4 ? QStringLiteral("S") : serial % 25 == 7 ? QStringLiteral("A") : QString();
        const bool inactive = name == QString::fromUtf8(kInactiveGoods);
        const std::int32_t rec = append(
            hTowHurt,
            {{"IDLAN", branch},
             {"NRT", nrt},
             {"NAZWA", name},
             {"JEDNOSTKA", unit},
             {"GRUPA", groupNumber},
             {"VAT", int(slot)},
             {"CENA", p.net},
             {"CENAB", p.gross},
             {"CENADET", p.retailNet},
             {"CENADETB", p.retailGross},
             {"JMOP", 1},
             {"MARZA", margin},
             {"KODPAS", barcode ? ean13(QStringLiteral("5901234%1").arg(serial, 5, 10, QLatin1Char('0'))) : QString()},
             {"PROD", producer > 0 ? QStringLiteral("%1").arg(producer, 7, 10, QLatin1Char('0')) : QString()},
             {"SEL", sel},
             {"KSIEG", ksieg},
             {"NAZWA2", serial % 3 == 0 ? QStringLiteral("Seria ") + QChar(u'A' + serial % 5) : QString()},
             {"POLE1", serial % 3 == 0 ? QStringLiteral("R%1-P%2").arg(1 + serial % 6).arg(1 + serial % 4) : QString()},
             {"FLAGS", flags}});
        if (rec == 0) return 0;
        const std::int32_t id = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("IDT")));
        report.stockRecords += tm4AddToAllMag(branch, id);
        g_goods.push_back({id, name, nrt, purchase, !barcode, false, inactive});
        return id;
    };

    // 195 goods of the families, in turn one variant of each family, so that every group
    // fills up alike.
    std::vector<std::pair<const Family*, int>> order;
    size_t longest = 0;
    for (const Family& f : families()) longest = std::max(longest, f.variants.size());
    for (size_t v = 0; v < longest; ++v)
        for (const Family& f : families())
            if (v < f.variants.size()) order.emplace_back(&f, int(v));
    if (order.size() > 195) order.resize(195);
    // A larger company holds the goods again, as further series of the families.
    const size_t once = order.size();
    for (int copy = 1; copy < size; ++copy)
        for (size_t i = 0; i < once; ++i) order.push_back(order[i]);
    std::int32_t kitParts[3] = {};
    for (size_t at = 0; at < order.size(); ++at) {
        const auto& [f, v] = order[at];
        const int copy = int(at / once);
        const QString name = QString::fromUtf8(f->name) + ' ' + QString::fromUtf8(f->variants[size_t(v)])
            + (copy > 0 ? QStringLiteral(" s.%1").arg(copy + 1) : QString());
        const int margin = QString::fromLatin1(kGoodsGroups[f->group].margin).toInt();
        const std::int16_t slot = f->vatSlot ? std::int16_t(f->vatSlot) : defaultSlot;
        const std::int64_t purchase = std::max<std::int64_t>(10, f->price + std::int64_t(v) * f->step);
        // Envelopes come from their own maker, the rest of a group from the group's.
        const char* producer = qstrncmp(f->name, "Koperta", 7) == 0 ? "Klapka" : kGoodsGroups[f->group].producer;
        const std::int32_t id
            = make(name, g_groupNumber[f->group], unitOf(f->unit), purchase, pricesOf(purchase, margin, slot),
                   QString::number(margin), slot, QStringLiteral("00"), true, supplierId(producer));
        if (id) ++report.goods;
        if (name == QStringLiteral("Zeszyt A5 16 kartek w kratkę")) kitParts[0] = id;
        if (name == QStringLiteral("Piórnik jednokomorowy")) kitParts[1] = id;
        if (name == QStringLiteral("Długopis automatyczny niebieski")) kitParts[2] = id;
    }

    // Two goods with media for the goods information window.
    if (!kitParts[0] || !storeMedia(branch, kitParts[0], 1, notebookPicture()))
        fail(QStringLiteral("Nie można zapisać obrazu towaru."));
    if (!kitParts[2] || !storeMedia(branch, kitParts[2], 2, signalSound()))
        fail(QStringLiteral("Nie można zapisać dźwięku towaru."));

    // Services: the dictionary's service group, no stock, no bar code.
    const int serviceGroup = std::max(1, slow4findNr(branch, 7, QStringLiteral("usługa"), 6));
    // The booking way of the ledger (dictionary group 16): the delivery a cost of
    // purchase, the company stamp advertising, the rest purchases.
    struct Service {
        const char* name;
        int price;
        int ksieg;
    };
    const Service services[] = {{"Dostawa towaru na terenie miasta", 1500, 2},
                                {"Bindowanie dokumentu", 400, 1},
                                {"Laminowanie arkusza A4", 250, 1},
                                {"Wykonanie pieczątki firmowej", 4500, 3}};
    for (const Service& s : services) {
        const std::int64_t net = s.price;
        const Money n = grosze(net);
        const Prices p{toGrosze(n), toGrosze(vat4Round(vat4Calc(4, defaultSlot, n))), toGrosze(n),
                       toGrosze(vat4Round(vat4Calc(4, defaultSlot, n)))};
        if (make(QString::fromUtf8(s.name), serviceGroup, g_unitUsl, net, p, QString(), defaultSlot,
                 QStringLiteral("00"), false, 0, s.ksieg))
            ++report.services;
    }

    // The kit: two notebooks, a pencil case and three pens, at the sum of their prices.
    if (kitParts[0] && kitParts[1] && kitParts[2]) {
        const int school = g_groupNumber[5];
        const std::int64_t purchase = 2 * 95 + 1290 + 3 * 95;
        const std::int32_t kit = make(QStringLiteral("Zestaw szkolny (2 zeszyty, piórnik, 3 długopisy)"), school,
                                      g_unitSzt, purchase, pricesOf(purchase, 30, defaultSlot), QStringLiteral("30"),
                                      defaultSlot, QStringLiteral("00"), true, supplierId(kGoodsGroups[5].producer));
        const int perKit[3] = {2, 1, 3};
        bool ok = kit != 0;
        for (int i = 0; i < 3 && ok; ++i) ok = Kpl_ItemAdd(branch, kitParts[i], kit, Money::fromWhole(perKit[i])) == 0;
        if (ok) g_goods.back().kit = true;
        if (ok)
            ++report.kits;
        else
            fail(QStringLiteral("Nie można złożyć kompletu."));
    } else {
        fail(QStringLiteral("Brak składników kompletu."));
    }
    // The goods of the two suppliers paid after sale, in the office accessories.
    struct AfterSale {
        const char* name;
        const char* supplier;
        int price; // grosze
    };
    const AfterSale afterSale[] = {{"Kubek ceramiczny z nadrukiem", "Glina", 1200},
                                   {"Przybornik ceramiczny na biurko", "Glina", 1850},
                                   {"Notes w oprawie skórzanej szyty ręcznie", "Warsztat", 4200}};
    for (const AfterSale& a : afterSale) {
        const int margin = QString::fromLatin1(kGoodsGroups[3].margin).toInt();
        const std::int32_t supplier = supplierId(a.supplier);
        if (make(QString::fromUtf8(a.name), g_groupNumber[3], g_unitSzt, a.price,
                 pricesOf(a.price, margin, defaultSlot), QString::number(margin), defaultSlot, QStringLiteral("00"),
                 true, supplier)) {
            ++report.goods;
            const auto c = std::find_if(g_contractors.begin(), g_contractors.end(),
                                        [supplier](const MadeContractor& m) { return m.id == supplier; });
            g_goods.back().afterSale = c == g_contractors.end() ? 0 : c->afterSale;
        }
    }
    // The inactive item leaves the tags of the active goods once every goods item has its
    // number: the numbering looks at the active ones only.
    const auto old = std::find_if(g_goods.begin(), g_goods.end(), [](const MadeGoods& g) { return g.inactive; });
    if (old == g_goods.end() || z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, old->id)) != 0
        || z4lockCurrent(hTowHurt) != 0) {
        fail(QStringLiteral("Brak towaru nieaktywnego."));
    } else {
        z4writeStr(QStringLiteral("x"), hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("OLD")));
        z4flush(hTowHurt);
        z4unlock(hTowHurt);
    }
    z4flush(hTowHurt);
    z4flush(hTowMag);
}

// Contractors: firms and persons, customers and suppliers.
struct Town {
    const char* postcode;
    const char* name;
    const char* phone;
};
const Town kTowns[] = {
    {"87-100", "Toruń", "56"},      {"85-001", "Bydgoszcz", "52"}, {"00-950", "Warszawa", "22"},
    {"30-001", "Kraków", "12"},     {"90-001", "Łódź", "42"},      {"50-001", "Wrocław", "71"},
    {"60-001", "Poznań", "61"},     {"80-001", "Gdańsk", "58"},    {"70-001", "Szczecin", "91"},
    {"20-001", "Lublin", "81"},     {"40-001", "Katowice", "32"},  {"15-001", "Białystok", "85"},
    {"35-001", "Rzeszów", "17"},    {"25-001", "Kielce", "41"},    {"10-001", "Olsztyn", "89"},
    {"45-001", "Opole", "77"},      {"86-300", "Grudziądz", "56"}, {"87-800", "Włocławek", "54"},
    {"88-100", "Inowrocław", "52"}, {"09-400", "Płock", "24"},
};
const char* const kStreets[]
    = {"Polna",    "Ogrodowa", "Lipowa",   "Szkolna",  "Kościuszki", "Mickiewicza", "Długa",   "Krótka",  "Słoneczna",
       "Kwiatowa", "Leśna",    "Dworcowa", "Kolejowa", "Spacerowa",  "Zielona",     "Parkowa", "Wiejska", "Rynek"};

struct Contractor {
    const char* name;
    const char* shortName;
    bool supplier;
    bool person;
    char afterSale = 0; // 'F' paid for what was sold, 'P' on commission
};
const Contractor kContractors[] = {
    {"Biuro Rachunkowe „Bilans” Sp. z o.o.", "Bilans", false, false},
    {"Szkoła Podstawowa nr 7 im. Marii Konopnickiej", "SP nr 7", false, false},
    {"Urząd Gminy Lubicz", "UG Lubicz", false, false},
    {"Kancelaria Notarialna Jadwiga Mazur", "Notariusz Mazur", false, true},
    {"Przedsiębiorstwo Budowlane „Fundament” S.A.", "Fundament", false, false},
    {"Księgarnia „Pod Globusem” Ewa Kaczmarek", "Pod Globusem", false, true},
    {"Zespół Szkół Technicznych w Chełmnie", "ZST Chełmno", false, false},
    {"Apteka „Pod Lipami” s.c.", "Apteka Pod Lipami", false, false},
    {"Hotel „Nad Wisłą” Sp. z o.o.", "Hotel Nad Wisłą", false, false},
    {"Kowalczyk Jan — Usługi Transportowe", "Kowalczyk", false, true},
    {"Przychodnia Lekarska „Zdrowie” Sp. z o.o.", "Przychodnia Zdrowie", false, false},
    {"Sklep Papierniczy „Kredka” Anna Wróbel", "Kredka", false, true},
    {"Ośrodek Kultury w Golubiu-Dobrzyniu", "OK Golub", false, false},
    {"Agencja Reklamowa „Pixel” Sp. z o.o.", "Pixel", false, false},
    {"Kancelaria Adwokacka Piotr Jankowski", "Adw. Jankowski", false, true},
    {"Przedszkole Miejskie nr 3", "Przedszkole nr 3", false, false},
    {"Spółdzielnia Mieszkaniowa „Jar”", "SM Jar", false, false},
    {"Biuro Podróży „Horyzont” Marta Zając", "Horyzont", false, true},
    {"Drukarnia „Czcionka” Sp. j.", "Czcionka", false, false},
    {"Zakład Energetyczny Pomorze S.A.", "ZE Pomorze", false, false},
    {"Hurtownia Spożywcza „Smak” Sp. z o.o.", "Smak", false, false},
    {"Liceum Ogólnokształcące nr 2", "LO nr 2", false, false},
    {"Gabinet Stomatologiczny Karolina Pawlak", "Stomatolog Pawlak", false, true},
    {"Fabryka Mebli „Dąb” Sp. z o.o.", "Meble Dąb", false, false},
    {"Centrum Szkoleniowe „Wiedza” Sp. z o.o.", "Wiedza", false, false},
    {"Sklep „Wszystko dla Biura” Tomasz Krawczyk", "Wszystko dla Biura", false, true},
    {"Urząd Miasta Chełmża", "UM Chełmża", false, false},
    {"Komenda Powiatowa Państwowej Straży Pożarnej", "KP PSP", false, false},
    {"Pracownia Architektoniczna „Forma” Michał Dudek", "Forma", false, true},
    {"Muzeum Regionalne w Brodnicy", "Muzeum Brodnica", false, false},
    {"Salon Fryzjerski „Loki” Beata Sikora", "Loki", false, true},
    {"Biuro Tłumaczeń „Lingwa” s.c.", "Lingwa", false, false},
    {"Firma Handlowa „Nowak i Syn” Sp. j.", "Nowak i Syn", false, false},
    {"Stowarzyszenie Miłośników Ziemi Chełmińskiej", "Stowarzyszenie SMZC", false, false},
    {"Warsztat Samochodowy Krzysztof Baran", "Baran", false, true},
    {"Bank Żywności w Toruniu", "Bank Żywności", false, false},
    {"Technikum Ekonomiczne w Grudziądzu", "TE Grudziądz", false, false},
    {"Kwiaciarnia „Storczyk” Zofia Urbańska", "Storczyk", false, true},
    {"Dom Pomocy Społecznej w Chełmnie", "DPS Chełmno", false, false},
    {"Pensjonat „Leśny Zakątek” Sp. z o.o.", "Leśny Zakątek", false, false},
    {"Zakłady Papiernicze „Celuloza” S.A.", "Celuloza", true, false},
    {"Fabryka Długopisów „Stalówka” Sp. z o.o.", "Stalówka", true, false},
    {"Introligatornia „Grzbiet” Sp. j.", "Grzbiet", true, false},
    {"Importer Materiałów Biurowych „Kontor” Sp. z o.o.", "Kontor", true, false},
    {"Hurtownia Tonerów „Proszek” Sp. z o.o.", "Proszek", true, false},
    {"Wytwórnia Kopert „Klapka” s.c.", "Klapka", true, false},
    {"Zakład Tworzyw Sztucznych „Folia” Sp. z o.o.", "Folia", true, false},
    {"Hurtownia Szkolna „Tornister” Grażyna Lis", "Tornister", true, true},
    {"Wydawnictwo Kartograficzne „Mapa” Sp. z o.o.", "Mapa", true, false},
    {"Dystrybucja Artykułów Biurowych „Segment” S.A.", "Segment", true, false},
    // Two suppliers paid after sale: the company settles with them what it has sold of
    // their goods.
    {"Pracownia Ceramiki „Glina” Sp. j.", "Glina", true, false, 'F'},
    {"Galeria Rękodzieła „Warsztat” s.c.", "Warsztat", true, false, 'P'},
};
// The dictionary's group of the settlement groups.
constexpr int kSettlementGroups = 11;
// The customer whom the demo blocks (a debtor).
constexpr int kBlockedContractor = 19; // "Drukarnia „Czcionka” Sp. j."

std::int32_t supplierId(const char* shortName)
{
    for (size_t i = 0; i < std::size(kContractors) && i < g_contractors.size(); ++i)
        if (kContractors[i].supplier && qstrcmp(kContractors[i].shortName, shortName) == 0) return g_contractors[i].id;
    return 0;
}

// The banks of the contractors' accounts.
std::vector<std::int32_t> g_banks;

void Builder::banks()
{
    if (dbf4openBanki(hBanki, 0) == 0) {
        fail(QStringLiteral("Nie można otworzyć tabeli banków."));
        return;
    }
    u4setCounter(hBanki, 2, QStringLiteral("BKIDBK"));
    for (const char* name : {"PKO Bank Polski", "Bank Pekao", "mBank", "Santander Bank Polska"}) {
        append(hBanki, {{"IDLAN", branch}, {"NAZWA", QString::fromUtf8(name)}});
        g_banks.push_back(z4readLong(hBanki, 2));
    }
    z4flush(hBanki);
    fl4close(hBanki);
    hBanki = 0;
}

// An e-mail address from the short name: its letters and digits in lower case.
QString mailOf(const char* shortName)
{
    QString local;
    for (QChar ch : QString::fromUtf8(shortName).toLower())
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch.isDigit()) local += ch;
    return QStringLiteral("biuro@") + local + QStringLiteral(".example");
}

void Builder::contractors()
{
    int n = 0;
    // A larger company has more customers and suppliers of the same kinds: the after-sale
    // suppliers and the blocked customer stay one each.
    std::vector<Contractor> all(std::begin(kContractors), std::end(kContractors));
    std::vector<int> copyOf(all.size(), 0);
    for (int copy = 1; copy < size; ++copy)
        for (const Contractor& c : kContractors) {
            if (c.afterSale) continue;
            all.push_back(c);
            copyOf.push_back(copy + 1);
        }
    std::vector<QByteArray> names;
    names.reserve(all.size() * 2);
    for (size_t i = 0; i < all.size(); ++i) {
        if (copyOf[i] == 0) continue;
        // The copy's full and short names carry its number.
        names.push_back(QByteArray(all[i].name) + " (" + QByteArray::number(copyOf[i]) + ")");
        all[i].name = names.back().constData();
        names.push_back(QByteArray(all[i].shortName).left(15) + " " + QByteArray::number(copyOf[i]));
        all[i].shortName = names.back().constData();
    }
    for (const Contractor& c : all) {
        ++n;
        const Town& town = kTowns[size_t(n * 7) % std::size(kTowns)];
        // NIP: nine digits from the contractor's number, moved on until a check digit exists.
        QString nip;
        for (int k = 0; nip.isEmpty(); ++k)
            nip = nipWithCheck(QStringLiteral("%1").arg(531000000 + n * 7919 + k * 13, 9, 10, QLatin1Char('0')));
        const QString street
            = QString::fromUtf8(kStreets[size_t(n) % std::size(kStreets)]) + ' ' + QString::number(1 + (n * 13) % 87);
        const QString phone = QString::fromLatin1(town.phone)
            + QStringLiteral(" %1 %2 %3")
                  .arg(600 + n * 7)
                  .arg(10 + n % 80, 2, 10, QLatin1Char('0'))
                  .arg(20 + n % 70, 2, 10, QLatin1Char('0'));
        // (The wholesale customers spread over the wholesale groups.)
        const int group = c.supplier ? g_supplierGroup
            : n % 3 == 2             ? g_wholesaleGroups[size_t(n / 3) % g_wholesaleGroups.size()]
                                     : 1 + n % 3;
        const int payment = c.person && !c.supplier ? 1 : 2 + n % 2;
        const bool blocked = n == kBlockedContractor && size_t(n) <= std::size(kContractors);
        append(hOsoby,
               {{"IDLAN", branch},
                {"INDEKS", int(ut4NextOsobaIndeks())},
                {"NAZWA", QString::fromUtf8(c.name)},
                {"NAZWASK", QString::fromUtf8(c.shortName)},
                {"ULNR", street},
                {"KODMIASTO", QString::fromLatin1(town.postcode) + ' ' + QString::fromUtf8(town.name)},
                {"TEL", phone},
                {"NIP", nip},
                {"GRUPA", group},
                {"KONTO",
                 c.person ? QString()
                          : nrb(QStringLiteral("%1").arg(1020000 + n * 37, 7, 10, QLatin1Char('0')),
                                QStringLiteral("%1").arg(qint64(1000000000) + n * 104729, 16, 10, QLatin1Char('0')))},
                {"BANK", c.person || g_banks.empty() ? 0 : int(g_banks[size_t(n) % g_banks.size()])},
                {"EMAIL", c.person ? QString() : mailOf(c.shortName)},
                {"PLAT", payment},
                {"MAXPLAT", payment == 1 ? QString() : QStringLiteral("30")},
                {"TYP", c.supplier ? QStringLiteral("--P") : QString()},
                {"FLAGS", blocked ? QStringLiteral("1") : QStringLiteral("0")}});
        // The after-sale suppliers' receipts go to the settlement groups of the dictionary's
        // default content: "Rozliczenie podst." for the one paid for what was sold, "Komis"
        // for the one on commission.
        const int settlementGroup = !c.afterSale
            ? 0
            : slow4findNr(branch, kSettlementGroups,
                          QString::fromUtf8(c.afterSale == 'F' ? "Rozliczenie podst." : "Komis"), 6);
        g_contractors.push_back({z4readLong(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("IDDK"))), c.supplier,
                                 c.person, blocked, c.afterSale, settlementGroup});
        ++report.contractors;
    }
    z4flush(hOsoby);
}

// The documents of the demo, issued by the salesperson and the storekeeper.
void Builder::documents()
{
    DocumentsInput in;
    in.goods = g_goods;
    in.contractors = g_contractors;
    for (const MagEntry& m : mag4Entries()) in.warehouses.push_back(m.IDM);
    in.today = sysclock::today();
    in.salesUser = QString::fromLatin1(salesUser);
    in.salesName = QString::fromUtf8(salesName);
    in.storeUser = QString::fromLatin1(storeUser);
    in.storeName = QString::fromUtf8(storeName);
    if (years > 0) {
        u4setCounter(hRozlicz, 2, QStringLiteral("RzIDR"));
        in.settleMonth = [this](const QString& date) { return settleMonth(date); };
    }
    report.documents = addHistory(in, size, years, report.messages, &numbers);
    if (report.messages.isEmpty())
        report.documents += addOpeningStockAndDocuments(in, report.messages, years > 0, size, &numbers);
    a4User.USERNAME.clear();
    a4User.USERFULLNAME.clear();
}

// The import folder (the main folder's "import", where the import program looks first): an
// invoice and a transfer as the supplier "Kontor" would have sent them, written by the
// documents program's export in that supplier's name from a sale invoice and the transfer
// of the demo. Their goods carry the demo's numbers and their issuer the supplier's NIP, so
// a new user has something to import.
void Builder::importFolder()
{
    const std::int32_t supplier = supplierId("Kontor");
    if (exp4LoadFirmaOf(branch, supplier) != 0) {
        fail(QStringLiteral("Brak dostawcy dla plików folderu importu."));
        return;
    }
    const QString folder = fl4.mainFolder + QStringLiteral("import");
    // The folder by its own name first: names are matched without case, and the import
    // program ("Import") lies in the main folder.
    QDir(winpath::toPosix(ut7cutSlash(fl4.mainFolder), fl4programFolder())).mkdir(QStringLiteral("import"));
    fm4initFormats(); // the amounts' texts, as every program has them from its start
    const QDir files(winpath::toPosix(folder, fl4programFolder()));
    for (const char* kind : {"V", "O"}) {
        std::int32_t rec = 0;
        for (std::int32_t r = 1; r <= z4recCount(hDokument) && rec == 0; ++r)
            if (z4go(hDokument, r) == 0 && z4readStr(hDokument, F_DK_RDOK) == QLatin1String(kind)) rec = r;
        const QStringList before = files.entryList(QDir::Files);
        ib7seam::answer(IB7_OK, folder);
        if (rec == 0 || exp4Dok(rec) != 0) {
            fail(QStringLiteral("Nie można zapisać dokumentu %1 w folderze importu.").arg(QLatin1String(kind)));
            continue;
        }
        // The supplier's invoice is addressed to the demo company, its buyer.
        if (QLatin1String(kind) != QLatin1String("V")) continue;
        for (const QString& name : files.entryList(QDir::Files))
            if (!before.contains(name) && !addressToCompany(files.filePath(name)))
                fail(QStringLiteral("Nie można zaadresować faktury dostawcy %1 do firmy.").arg(name));
    }
}

// The recipient block of an exported document file (the caption line and its three lines
// of name, NIP and address) rewritten with the demo company's data.
bool Builder::addressToCompany(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QStringList lines = cp1250::toUnicode(f.readAll()).split(QStringLiteral("\r\n"));
    f.close();
    const qsizetype at = lines.indexOf(QStringLiteral(" Dokument wystawiony dla:"));
    if (at < 0 || at + 3 >= lines.size()) return false;
    const QStringList first = lines[at + 1].split(QLatin1Char('|'));
    const int indexWidth = first.size() > 3 ? int(first[3].size()) : 10;
    lines[at + 1] = QStringLiteral("|Hurtownia Papiernicza „Skryba” Sp. z o.o.|Skryba|")
        + exp4Pad(QStringLiteral("1"), indexWidth) + QLatin1Char('|');
    const QStringList nip = lines[at + 2].split(QLatin1Char('|'));
    const int nipWidth = nip.size() > 2 ? int(nip[2].size()) : 20;
    lines[at + 2]
        = QStringLiteral("|NIP|") + exp4Pad(nipWithCheck(QStringLiteral("879102346")), nipWidth) + QLatin1Char('|');
    lines[at + 3] = QStringLiteral("|87-100 Toruń|Szeroka 12|56 622 14 30|56 622 14 31|");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = cp1250::fromUnicode(lines.join(QStringLiteral("\r\n")));
    return f.write(bytes) == bytes.size();
}

// The opening cash of each station, as a cash correction "G+" on the day of the opening
// stock, written in the name of the station's user.
void Builder::cashOpenings()
{
    // (Before the years of a larger company.)
    const QString date = sysclock::today()
                             .addDays(-61 - (years > 0 ? historyDays(years) + 1 : 0))
                             .toString(QStringLiteral("yyyyMMdd"));
    const QString day = fm4dayNumber(fm4dateValue(date));
    const struct {
        int desk;
        QString login;
        double amount;
    } openings[] = {{1, QString::fromLatin1(salesUser), 800.0}, {g_officeDesk, a4AdminId.trimmed().toUpper(), 2500.0}};
    for (const auto& o : openings) {
        if (o.desk <= 0) continue;
        append(hKasa,
               {{"IDLAN", branch},
                {"CDATA", day},
                {"TYP", QStringLiteral("G+")},
                {"STKAS", o.desk},
                {"KWOTA", o.amount},
                {"OPIS", QStringLiteral("Stan początkowy kasy")},
                {"FLAGS", QStringLiteral("0")},
                {"KW", a4scrambleName(o.login)},
                {"CDATAW", day}});
    }
    z4flush(hKasa);
}

// Payments of the open documents on payment terms, in the order of their dates, saved as the
// payments program saves them (in the salesperson's name, at her cash station): of every four
// one is paid in cash (KP, or KW for a liability), one through the bank (BP, BW), one half in
// cash, and one is left open.
void Builder::cashDocuments()
{
    u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
    a4User.USERNAME = QString::fromLatin1(salesUser);
    a4User.USERFULLNAME = QString::fromUtf8(salesName);
    const std::int32_t desk = dok__CashDesk(a4User.USERNAME);
    struct Due {
        QString date;
        std::int32_t idf, contractor, account;
        QString rdok, opis;
        Money unpaid;
    };
    std::vector<Due> dues;
    const QString today = fm4today();
    for (std::int16_t r = z4top(hDokument); r == 0; r = z4skip(hDokument, 1)) {
        const QString naltyp = z4readChars(hDokument, F_DK_NALTYP);
        if (!naltyp.startsWith(QLatin1Char('N')) || naltyp.startsWith(QLatin1String("NG"))) continue;
        const Money unpaid = nal4Kwota() - nal4Splata();
        if (unpaid == Money() || z4readLong(hDokument, F_DK_IDDK2) <= 0) continue;
        const QString paidOn = fm4dateToDbf(fm4dateValue(z4readStr(hDokument, F_DK_DATA)) + 7);
        dues.push_back({std::min(paidOn, today), z4readLong(hDokument, F_DK_IDF), z4readLong(hDokument, F_DK_IDDK2),
                        z4readLong(hDokument, F_DK_KONTO), z4readChars(hDokument, F_DK_RDOK),
                        z4readStr(hDokument, F_DK_NUMER), unpaid});
    }
    std::stable_sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) { return a.date < b.date; });
    numbers.forgetCash();
    // A larger company's payments are saved without the undo journal, as its years are.
    const std::int16_t journal = years > 0 ? tr4Disable(1) : tr4Disable(-1000);
    int n = 0, bank = 0;
    for (const Due& d : dues) {
        const int way = n++ % 4;
        if (way == 3) continue;
        KasSave s;
        s.branch = branch;
        s.contractor = d.contractor;
        s.account = d.account;
        s.station = desk;
        s.date = d.date;
        const bool in = !d.unpaid.isNegative();
        s.kind = way == 1 ? (in ? QStringLiteral("K+ ") : QStringLiteral("K- ")) : QString();
        if (way == 1) s.number = QStringLiteral("WB/%1/2026").arg(++bank);
        const Money pay = way == 2 ? Money::fromUnits(d.unpaid.units() / 200 * 100) : d.unpaid;
        if (pay == Money()) continue;
        s.sum = pay;
        // A larger company's cash documents take their numbers from the builder's own
        // counters, for the date the cash numbering allows.
        if (years > 0 && way != 1) {
            const QString sign = pay.isNegative() ? QStringLiteral("-") : QStringLiteral("+");
            QString date = s.date;
            if (!Num_ChangeKasDate(branch, sign, date, QStringLiteral("0")) && !date.isEmpty()) s.date = date;
            s.number = numbers.cash(sign, branch, desk, s.date, s.numwew);
        }
        s.lines.push_back({0, d.idf, d.rdok, d.opis, pay, Money()});
        if (kas__Save(s) != KAS_SAVED) report.messages << QStringLiteral("cash payment of %1 not saved").arg(d.idf);
    }
    z4flush(0);
    tr4Disable(journal);
    a4User.USERNAME.clear();
    a4User.USERFULLNAME.clear();
}

// Receivables and liabilities entered by hand in the receivables program ("$"), in the
// salesperson's name: descriptions longer than the 20 characters of NUMER, some overdue,
// one paid in part by a KP.
// A customer on documents who moved: his new version made as the contractors program
// makes it (the successor with his links), then given the new address.
void Builder::newVersion()
{
    const MadeContractor* chosen = nullptr;
    for (const MadeContractor& c : g_contractors) {
        if (c.blocked || c.person || c.supplier) continue;
        db4KeepState keep(hDokument);
        const QString key = dbf4keyDkIDDK(branch, c.id);
        QString tag = QStringLiteral("DokIddk");
        if (z4setRange(hDokument, RANGE_KEYS, tag, key, key) >= 0 && z4top(hDokument) == 0) chosen = &c;
    }
    if (!chosen) return;
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, chosen->id)) != 0) return;
    OsVersion v;
    if (os_NewVersion(z4recNo(hOsoby), v) != 0 || z4go(hOsoby, v.newRec) != 0 || z4lock(hOsoby, v.newRec) != 0) {
        fail(QStringLiteral("Nie można utworzyć nowej wersji kontrahenta."));
        return;
    }
    z4writeStr(QStringLiteral("ul. Nowa 5"), hOsoby, z4fieldNumber(hOsoby, QStringLiteral("ULNR")));
    z4flush(hOsoby);
    for (MadeContractor& c : g_contractors)
        if (c.id == chosen->id) c.id = v.newId;
}

void Builder::handDues()
{
    u4setCounter(hDokument, F_DK_IDF, QStringLiteral("DokIDF"));
    std::vector<std::int32_t> customers, suppliers;
    for (const MadeContractor& c : g_contractors) {
        if (c.blocked || c.person) continue;
        (c.supplier ? suppliers : customers).push_back(c.id);
    }
    if (customers.size() < 3 || suppliers.size() < 2) return;
    struct Hand {
        std::int32_t contractor;
        const char* text;
        std::int64_t grosze; // below 0: a liability
        int dueDays; // from today, below 0 overdue
        int paidGrosze;
    };
    const Hand hands[] = {
        {customers[0], "Opłata za przechowanie towaru w magazynie", 35000, -20, 0},
        {customers[1], "Zwrot kosztów transportu palet", 12000, 10, 0},
        {customers[2], "Kaucja za pojemniki zwrotne, marzec", 20000, -6, 8000},
        {suppliers[0], "Czynsz za wynajem powierzchni biurowej", -48000, -3, 0},
        {suppliers[1], "Usługa serwisowa wózka widłowego", -9550, 5, 0},
    };
    const QString signature = a4scrambleName(QString::fromLatin1(salesUser));
    const std::int32_t today = fm4dateValue(fm4today());
    const int receivables = slow4findNr(branch, 8, QStringLiteral("Sprzedaż"), 6);
    const int liabilities = slow4findNr(branch, 8, QStringLiteral("Zakupy"), 6);
    struct Paid {
        std::int32_t idf, contractor, account;
        Money pay;
        QString text;
    };
    std::vector<Paid> paid;
    for (const Hand& h : hands) {
        const QString text = QString::fromUtf8(h.text);
        const Money amount = grosze(h.grosze);
        const int account = h.grosze < 0 ? liabilities : receivables;
        if (z4appendStart(hDokument, 0) != 0) {
            fail(QStringLiteral("Nie można dopisać należności."));
            return;
        }
        z4writeStr(branch, hDokument, F_DK_IDLAN);
        z4writeLong(h.contractor, hDokument, F_DK_IDDK);
        z4writeLong(h.contractor, hDokument, F_DK_IDDK2);
        z4writeStr(QStringLiteral("$"), hDokument, F_DK_RDOK);
        z4writeStr(text.left(20), hDokument, F_DK_NUMER);
        z4writeStr(text.mid(20), hDokument, F_DK_NUMER2);
        z4writeDate(fm4dateToDbf(today + h.dueDays - 14), hDokument, F_DK_DATA);
        z4writeDouble(amount.toDouble(), hDokument, F_DK_SBRUTTO);
        z4writeLong(2, hDokument, F_DK_PLATNOSC);
        z4writeDate(fm4dateToDbf(today + h.dueDays), hDokument, F_DK_CDATAP);
        z4writeLong(account, hDokument, F_DK_KONTO);
        z4writeStr(h.grosze < 0 ? QStringLiteral("N_-") : QStringLiteral("N_+"), hDokument, F_DK_NALTYP);
        z4writeDate(fm4dateToDbf(today + h.dueDays - 14), hDokument, F_DK_CDE);
        z4writeStr(signature, hDokument, F_DK_KW);
        z4writeStr(signature, hDokument, F_DK_KM);
        z4writeStr(QStringLiteral("X001"), hDokument, F_DK_CHECK);
        if (z4append(hDokument) <= 0) {
            fail(QStringLiteral("Nie można zapisać należności."));
            return;
        }
        z4flush(hDokument);
        if (h.paidGrosze > 0)
            paid.push_back({z4readLong(hDokument, F_DK_IDF), h.contractor, account, grosze(h.paidGrosze), text});
    }
    // The part payment, saved as the payments program saves a KP.
    a4User.USERNAME = QString::fromLatin1(salesUser);
    a4User.USERFULLNAME = QString::fromUtf8(salesName);
    for (const Paid& p : paid) {
        KasSave s;
        s.branch = branch;
        s.contractor = p.contractor;
        s.account = p.account;
        s.station = dok__CashDesk(a4User.USERNAME);
        s.date = fm4today();
        s.sum = p.pay;
        s.lines.push_back({0, p.idf, QStringLiteral("$"), p.text.left(20), p.pay, Money()});
        if (kas__Save(s) != KAS_SAVED) report.messages << QStringLiteral("cash payment of %1 not saved").arg(p.idf);
    }
    z4flush(0);
    a4User.USERNAME.clear();
    a4User.USERFULLNAME.clear();
}

namespace {

// The sums a settlement stores, as the settlements program's form sums its lines: the net
// and gross of the F lines and the gross of the P lines, each line's gross its own.
void settlementSums(RozSave& s)
{
    s.sumNF = s.sumBF = s.sumBKW = Money();
    for (const RozSaveLine& l : s.lines) {
        const Money net = pj4round(3, l.qty * l.cena);
        const Money gross = vat4Calc(4, std::int16_t(l.vat), net);
        if (l.status.startsWith(QLatin1Char('F'))) {
            s.sumNF += net;
            s.sumBF += gross;
        } else if (l.status.startsWith(QLatin1Char('P'))) {
            s.sumBKW += gross;
        }
    }
}

// The purchase price and VAT of a settled lot's receipt line, as the settlements program
// proposes them.
void receiptPriceOf(const QString& branch, RozSaveLine& l)
{
    if (z4seek(hTowDok, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(branch, l.idf, l.poz, QString())) != 0
        || z4readLong(hTowDok, F_TD_IDF) != l.idf || z4readLong(hTowDok, F_TD_POZ) != l.poz)
        return;
    l.cena = Money::fromDouble(z4readDouble(hTowDok, F_TD_CENA)).value_or(Money());
    l.vat = z4readLong(hTowDok, F_TD_VAT);
}

} // namespace

// A settlement per after-sale supplier, saved as the settlements program saves it (in the
// storekeeper's name): half of what was sold of each lot, so that the rest is there to
// settle in the program; the F supplier's with his document and a correction. The lots of
// the years, settled month by month, stay out of it.
void Builder::settlements()
{
    u4setCounter(hRozlicz, 2, QStringLiteral("RzIDR"));
    a4User.USERNAME = QString::fromLatin1(storeUser);
    a4User.USERFULLNAME = QString::fromUtf8(storeName);
    for (const MadeContractor& c : g_contractors) {
        if (!c.afterSale) continue;
        RozSave s = roz__SaveFromLots(branch, c.id, c.settlementGroup, fm4today());
        // Paid in the supplier's own payment form.
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, c.id)) == 0)
            s.plat = z4readLong(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("PLAT")));
        // The lots of the years, settled in their months, have nothing left to settle.
        std::erase_if(s.lines, [](const RozSaveLine& l) { return l.qty == Money(); });
        for (RozSaveLine& l : s.lines) {
            l.qty = Money::fromUnits(l.qty.units() / 20000 * 10000);
            receiptPriceOf(branch, l);
        }
        settlementSums(s);
        if (roz__Save(s) != ROZ_SAVED) {
            report.messages << QStringLiteral("settlement of %1 not saved").arg(c.id);
            continue;
        }
        if (c.afterSale != 'F') continue;
        // The supplier's invoice for it registered, then a correction settling one unit
        // less of its first line.
        const QString due = fm4dateToDbf(fm4dateValue(fm4today()) + 14);
        if (roz__WriteSupplierDoc(s.rec, QStringLiteral("FV/7/2026"), fm4today(), due) != ROZ_SAVED)
            report.messages << QStringLiteral("supplier document of %1 not saved").arg(c.id);
        RozSave k = roz__CorrectionOf(branch, s.idr, fm4today());
        if (!k.lines.empty()) k.lines.front().qty = -Money::fromWhole(1);
        settlementSums(k);
        if (roz__Save(k) != ROZ_SAVED) report.messages << QStringLiteral("correction of %1 not saved").arg(c.id);
    }
    z4flush(0);
    a4User.USERNAME.clear();
    a4User.USERFULLNAME.clear();
}

// The settlements of a month of the years, saved as the settlements program saves them in
// the storekeeper's name: everything sold of each supplier's lots that is not settled yet,
// at the purchase price and VAT of its receipt line; the lots with nothing to settle stay
// out of it. False when a save failed.
bool Builder::settleMonth(const QString& date)
{
    a4User.USERNAME = QString::fromLatin1(storeUser);
    a4User.USERFULLNAME = QString::fromUtf8(storeName);
    for (const MadeContractor& c : g_contractors) {
        if (!c.afterSale) continue;
        RozSave s = roz__SaveFromLots(branch, c.id, c.settlementGroup, date);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, c.id)) == 0)
            s.plat = z4readLong(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("PLAT")));
        std::erase_if(s.lines, [](const RozSaveLine& l) { return l.qty == Money(); });
        if (s.lines.empty()) continue;
        for (RozSaveLine& l : s.lines) receiptPriceOf(branch, l);
        settlementSums(s);
        if (roz__Save(s) != ROZ_SAVED) {
            fail(QStringLiteral("Nie można zapisać rozliczenia dostawcy %1 z %2.").arg(c.id).arg(date));
            return false;
        }
    }
    return true;
}

// One goods item blocked for sales and issues in the shop (block letter "B"), with the
// summary bit of its goods record; made after the documents, which sell it there too.
void Builder::blockGoods()
{
    const std::vector<MagEntry>& stores = mag4Entries();
    const auto it = std::find_if(g_goods.begin(), g_goods.end(),
                                 [](const MadeGoods& g) { return g.name == QString::fromUtf8(kBlockedGoods); });
    if (it == g_goods.end() || stores.size() < 2) {
        fail(QStringLiteral("Brak towaru do zablokowania."));
        return;
    }
    if (tm4SetBlok(branch, stores[1].IDM, it->id, QStringLiteral("B")) != 0) {
        fail(QStringLiteral("Nie można zablokować towaru %1.").arg(it->name));
        return;
    }
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, it->id)) != 0 || z4lockCurrent(hTowHurt) != 0) {
        fail(QStringLiteral("Nie można zapisać blokady towaru %1.").arg(it->name));
        return;
    }
    // Bit 1 of the first FLAGS digit; the rest (the kind of a stored medium) stays.
    const int fFlags = z4fieldNumber(hTowHurt, QStringLiteral("FLAGS"));
    QString flags = z4readStr(hTowHurt, fFlags);
    if (flags.isEmpty()) flags = QStringLiteral("0");
    flags[0] = QChar(u'0' + ((flags.at(0).digitValue() < 0 ? 0 : flags.at(0).digitValue()) | 1));
    z4writeStr(flags, hTowHurt, fFlags);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    z4flush(hTowMag);
}

// The storage locations of the goods in the three active warehouses (rack, shelf,
// place), spread so that a document's lines in their order stand on different racks.
void Builder::locations()
{
    for (const MadeGoods& g : g_goods) {
        if (g.service || g.kit || g.inactive) continue;
        for (const std::int32_t warehouse : {1, 2, 3}) {
            const std::int32_t n = g.id * 7 + warehouse;
            const QString place = QStringLiteral("%1-%2-%3")
                                      .arg(QChar(u'A' + n % 6))
                                      .arg(n / 6 % 12 + 1, 2, 10, QLatin1Char('0'))
                                      .arg(g.id % 4 + 1);
            if (tm4SetLokal(branch, warehouse, g.id, place) != 0) {
                fail(QStringLiteral("Nie można zapisać miejsca składowania towaru %1.").arg(g.name));
                return;
            }
        }
    }
    z4flush(hTowMag);
}

// The ledger as a bookkeeper leaves it: the years' months posted and closed in order up to
// the month before last (postYears); last month's documents posted, the month's own figures
// typed into its summary and the month closed; this month open, its documents not posted
// yet; the tax scale of this year in its thresholds row.
void Builder::ledger(const Settings& s)
{
    const QDate today = sysclock::today();
    const QString lastMonth = today.addMonths(-1).toString(QStringLiteral("yyyyMM01"));
    const QString thisMonth = today.toString(QStringLiteral("yyyyMM01"));
    a4User.USERNAME = s.bookPassword.isEmpty() ? a4AdminId : QString::fromLatin1(bookUser);
    a4User.USERFULLNAME = s.bookPassword.isEmpty() ? QString() : QString::fromUtf8(bookName);
    ib7seam::answer(IB7_YES);
    ib7seam::clearBoxes();
    z4hideDeleted(hKpir, 1);
    tb4Company = firm4Current();
    tb4LoadVatPayer();
    vat4Load();
    if (!postYears(today)) return;

    // The approved documents of last month, in the order they were made.
    std::vector<std::int32_t> recs;
    const int fTyp = z4fieldNumber(hDokument, QStringLiteral("TYP"));
    const int fData = z4fieldNumber(hDokument, QStringLiteral("DATA"));
    for (std::int32_t rec = 1, n = z4recCount(hDokument); rec <= n; ++rec)
        if (z4go(hDokument, rec) == 0 && z4readStr(hDokument, fTyp).startsWith(QLatin1Char('Z'))
            && z4readDate(hDokument, fData).left(6) == lastMonth.left(6))
            recs.push_back(rec);
    // The month opened first: the posting writes into the open month only.
    if (tb4OpenMonth(tb4Company, lastMonth, false) != 1) {
        fail(QStringLiteral("Nie można otworzyć miesiąca %1.").arg(lastMonth.left(6)));
        return;
    }
    const tb4PostResult posted = tb4PostDocuments(tb4Company, recs, true);
    if (posted.result != 0 || posted.posted == 0) {
        fail(QStringLiteral("Nie można zaksięgować dokumentów miesiąca %1.").arg(lastMonth.left(6)));
        return;
    }
    report.ledgerEntries += posted.posted;

    // The month's figures typed into its summary, as the ledger stores them in its sums
    // row: annuities, social insurance, other deductions, base increase, health
    // insurance, VAT carried to the next month.
    std::int32_t row = tb4SumsRow(tb4Company, lastMonth, 0, true);
    if (row <= 0 || z4lockWait(hKpir, row, 2) != 0 || z4go(hKpir, row) != 0) {
        fail(QStringLiteral("Nie można zapisać podsumowania miesiąca %1.").arg(lastMonth.left(6)));
        return;
    }
    const std::pair<int, double> figures[] = {{F_KP_SUM_N22, 0}, {F_KP_SUM_V22, 1380.18}, {F_KP_SUM_V7, 0},
                                              {F_KP_SUM_0, 0},   {F_KP_SUM_ZW, 419.46},   {F_KP_SUM_V4, 0}};
    for (const auto& [field, value] : figures) z4writeDouble(value, hKpir, field);
    const bool written = z4flush(hKpir) == 0;
    z4unlock(hKpir);
    if (!written || tb4CloseMonthData(tb4Company, lastMonth) != 0 || tb4MonthState(tb4Company, lastMonth) != -1) {
        fail(QStringLiteral("Nie można zamknąć miesiąca %1.").arg(lastMonth.left(6)));
        return;
    }
    if (tb4OpenMonth(tb4Company, thisMonth, false) != 1) {
        fail(QStringLiteral("Nie można otworzyć miesiąca %1.").arg(thisMonth.left(6)));
        return;
    }

    // This year's scale: free up to 30 000, 12% up to 120 000, 32% above.
    pod4Hndl = hKpir;
    pod4Scale = pod4ScaleRec{};
    const QString year = QString::number(today.year());
    if (pod4YearRow(0, year, true) <= 0) {
        fail(QStringLiteral("Nie można zapisać progów podatkowych roku %1.").arg(year));
        return;
    }
    pod4Scale.threshold[0] = Money::fromUnits(30000 * Money::Scale);
    pod4Scale.rate[0] = Money::fromText(QStringLiteral("0.12")).value_or(Money());
    pod4Scale.threshold[1] = Money::fromUnits(120000 * Money::Scale);
    pod4Scale.rate[1] = Money::fromText(QStringLiteral("0.32")).value_or(Money());
    if (pod4SaveThresholds() != 0) fail(QStringLiteral("Nie można zapisać progów podatkowych roku %1.").arg(year));
    pod4Hndl = 0;
    z4flush(hKpir);
}

// The months of the years as the bookkeeper leaves them: each one opened, its approved
// documents posted by the ledger's automatic posting (the month's documents listed and all
// of them posted in one operation), and the month closed, up to the month before last: last
// month is posted and closed as the demo's, and this month stays open, as the ledger
// program itself leaves a year worked month by month.
bool Builder::postYears(const QDate& today)
{
    if (years <= 0) return true;
    const QDate stop = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate start = today.addDays(-(62 + historyDays(years)));
    for (QDate month(start.year(), start.month(), 1); month < stop; month = month.addMonths(1)) {
        const QString first = month.toString(QStringLiteral("yyyyMMdd"));
        tb4Month = first;
        if (tb4OpenMonth(tb4Company, first, false) != 1) {
            fail(QStringLiteral("Nie można otworzyć miesiąca %1.").arg(first.left(6)));
            return false;
        }
        tb4PostListKey.valid = false;
        tb4ScanDocuments(first, fm4monthEnd(first), 0);
        std::int32_t failures = 0;
        bool broken = false;
        if (tb4BeginPosting(true) != 0) {
            fail(QStringLiteral("Nie można zaksięgować dokumentów miesiąca %1.").arg(first.left(6)));
            return false;
        }
        const std::int32_t posted = tb4RunAutoPost(failures, broken);
        if (tb4EndPosting(!broken) != 0 || broken || failures != 0) {
            fail(QStringLiteral("Nie można zaksięgować dokumentów miesiąca %1 (%2 odrzuconych).")
                     .arg(first.left(6))
                     .arg(failures));
            return false;
        }
        report.ledgerEntries += posted;
        if (tb4CloseMonthData(tb4Company, first) != 0 || tb4MonthState(tb4Company, first) != -1) {
            fail(QStringLiteral("Nie można zamknąć miesiąca %1.").arg(first.left(6)));
            return false;
        }
    }
    tb4PostListKey.valid = false;
    tb4PostList.clear();
    return true;
}

// The users: the Administrator of targos.sys, a salesperson, a storekeeper and (with a
// password given) a bookkeeper, each in a group of his own with the rights his work needs.
void Builder::users(const Settings& s)
{
    a4LoadUserFile(false); // a new data folder: the Administrator and his group
    struct Group {
        const char* name;
        const char* description;
        std::vector<int> rights;
        const char* user;
        const char* fullName;
        QString password;
    };
    const Group groups[] = {
        {"Sprzedawcy",
         "Sprzedaż w hurtowni i w sklepie: dokumenty sprzedaży i wydania, kontrahenci, należności i kasa.",
         {6, 20, 21, 22, 23, 29, 32, 33, 41, 14, 45, 47, 49, 50, 100, 101, 103, 84, 85, 86, 88, 97, 92},
         salesUser,
         salesName,
         s.salesPassword},
        {"Magazynierzy",
         "Przyjęcia, wydania i przesunięcia w magazynach, kartoteka towarów.",
         {6, 20, 22, 23, 24, 112, 25, 26, 27, 35, 36, 37, 38, 39, 41, 50, 10, 54, 58, 57, 11, 94, 95, 96, 92, 93},
         storeUser,
         storeName,
         s.storePassword},
        {"Księgowi",
         "Księga przychodów i rozchodów, rejestry VAT i słownik księgi.",
         {6, 60, 64, 65, 76, 77, 120, 121, 122, 123, 124, 125, 126, 127},
         bookUser,
         bookName,
         s.bookPassword},
    };
    for (const Group& g : groups) {
        if (g.password.isEmpty()) continue;
        a4AddGroup(QString::fromUtf8(g.name));
        a4Groups.back().description = QString::fromUtf8(g.description);
        for (int r : g.rights) a4Groups.back().rights[size_t(r - 1)] = true;
        a4AddUser(QString::fromLatin1(g.user));
        a4Users.back().fullName = QString::fromUtf8(g.fullName);
        a4SetPassword(QString::fromLatin1(g.user), g.password);
    }
    a4AskPassword = true;
    if (a4SaveUserFile() != A4_SAVED) {
        fail(QStringLiteral("Nie można zapisać pliku użytkowników."));
        return;
    }
    report.users = int(a4Users.size());
}

void Builder::checkIndexes()
{
    for (const TableOpen& t : kTables)
        if (*t.handle && z4check(*t.handle) != 0)
            fail(QStringLiteral("Indeksy tabeli %1 nie zgadzają się z danymi.").arg(dbTableName(*t.handle)));
    if (dbHndl h = slow4handle(); h && z4check(h) != 0)
        fail(QStringLiteral("Indeksy słownika nie zgadzają się z danymi."));
}

// Every month's sums rows of the ledger against its entries and register rows.
void Builder::checkLedger()
{
    tb4Company = firm4Current();
    tb4LoadVatPayer();
    QStringList months;
    const int fTyp = z4fieldNumber(hKpir, QStringLiteral("TYP"));
    const int fData = z4fieldNumber(hKpir, QStringLiteral("DATA"));
    for (std::int32_t rec = 1, n = z4recCount(hKpir); rec <= n; ++rec)
        if (z4go(hKpir, rec) == 0 && z4readStr(hKpir, fTyp) == QLatin1String("-S")) {
            const QString month = z4readDate(hKpir, fData);
            if (!months.contains(month)) months << month;
        }
    for (const QString& month : months)
        for (const QString& row : tb4CheckMonthSums(tb4Company, month))
            fail(QStringLiteral("Księga %1: %2 nie zgadza się z wpisami.").arg(month.left(6), row));
    // The months as the ledger program leaves a year worked month by month: every month from
    // the first one posted up to last month closed (the closed mark in its sums row), none
    // left out between them, and this month open.
    if (months.isEmpty()) return;
    std::sort(months.begin(), months.end());
    const QDate today = sysclock::today();
    const QString thisMonth = today.toString(QStringLiteral("yyyyMM01"));
    for (QDate m = QDate::fromString(months.first().left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
         m.isValid() && m.toString(QStringLiteral("yyyyMM01")) < thisMonth; m = m.addMonths(1)) {
        const QString month = m.toString(QStringLiteral("yyyyMM01"));
        if (tb4SumsRow(tb4Company, month, 0, false) <= 0
            || (db4digitValue(z4readStr(hKpir, F_KP_FLAGS).left(1)) & 1) == 0)
            fail(QStringLiteral("Księga %1: miesiąc nie jest zamknięty.").arg(month.left(6)));
    }
    if (tb4MonthState(tb4Company, thisMonth) != today.month())
        fail(QStringLiteral("Księga %1: miesiąc nie jest otwarty.").arg(thisMonth.left(6)));
}

// The engine's own stock checks on every goods item: the available stock against what the
// unapproved documents reserve, and the stock and lots against the stock history. Each
// puts right what it finds wrong; a data set that needed a repair fails the check.
void Builder::checkStock()
{
    his4LoadFifoLifo();
    mag4Reload(true);
    std::vector<std::int32_t> goods;
    for (std::int16_t r = z4top(hTowHurt); r == 0; r = z4skip(hTowHurt, 1))
        goods.push_back(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("IDT"))));
    for (const std::int32_t id : goods) {
        for (const MagEntry& m : mag4Entries())
            if (chk4Rezerwacja(branch, m.IDM, id) != 0)
                fail(QStringLiteral("Stan dostępny towaru %1 w magazynie %2 był błędny.").arg(id).arg(m.IDM));
        if (const std::int16_t repairs = chk4Stan(branch, 0, id); repairs != 0)
            fail(QStringLiteral("Stan towaru %1 nie zgadzał się z historią (%2 poprawek).").arg(id).arg(repairs));
    }
}

// Whether the folder (a path of this system) holds a table file.
bool holdsTables(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files).isEmpty();
}

QString posixFolder(const QString& settingsFolder)
{
    return winpath::toPosix(ut7cutSlash(settingsFolder), fl4programFolder());
}

} // namespace

namespace {

// The program's start as the suite's programs make it: the settings of the program folder,
// then the engine (the tables are opened by the caller).
bool startProgram(Builder& b, const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        b.report.result = DEMO_BAD_INPUT;
        b.fail(QStringLiteral("Folder programu %1 nie istnieje.").arg(folder));
        return false;
    }
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    a4setAllRights();
    fl4setProgramFolder(folder);
    fl4readIni();
    b.branch = fl4.branchId;
    for (const QString& f : {posixFolder(fl4.dataFolder), posixFolder(fl4.indexFolder), posixFolder(fl4.localFolder)})
        QDir().mkpath(f);
    fileOptions = FL4_NOBOX | FL4_QUIET;
    return true;
}

// Boxes the suite's code showed: notices and progress are fine, anything with a warning or
// stop sign is a failure.
void finish(Builder& b)
{
    for (const ib7seam::Box& box : ib7seam::boxes()) {
        const int icon = int(box.flags) & 0x70;
        if (icon == 16 || icon == 48)
            b.fail(QStringLiteral("Komunikat: ") + box.title + QLatin1Char(' ') + box.description);
    }
    if (b.report.result != DEMO_BAD_INPUT && b.report.result != DEMO_NOT_EMPTY)
        b.report.result = b.report.messages.isEmpty() ? DEMO_BUILT : DEMO_FAILED;
}

} // namespace

Report build(const Settings& s)
{
    Builder b;
    Report& r = b.report;
    const QString folder = QDir(s.programFolder).absolutePath();
    if (s.salesPassword.trimmed().size() < 5 || s.storePassword.trimmed().size() < 5
        || (!s.bookPassword.isEmpty() && s.bookPassword.trimmed().size() < 5)) {
        r.result = DEMO_BAD_INPUT;
        b.fail(QStringLiteral("Hasło użytkownika musi mieć co najmniej 5 znaków."));
        return r;
    }
    if (s.size < 1 || s.size > 1000 || s.years < 0 || s.years > 50) {
        r.result = DEMO_BAD_INPUT;
        b.fail(QStringLiteral("Wielkość firmy musi wynosić od 1 do 1000, lata historii od 0 do 50."));
        return r;
    }
    b.size = s.size;
    b.years = s.years;
    if (!startProgram(b, folder)) return r;
    const QString data = posixFolder(fl4.dataFolder);
    if (holdsTables(data)) {
        r.result = DEMO_NOT_EMPTY;
        b.fail(QStringLiteral("Folder danych %1 zawiera już tabele: nic nie zapisano.").arg(data));
        return r;
    }

    // The Administrator of the installation.
    a4setFolders(folder, fl4.dataFolder);
    a4setSettingsFile(fl4.iniPath);
    a4SysDefaults();
    if (a4AdminId.isEmpty()) {
        r.result = DEMO_BAD_INPUT;
        b.fail(QStringLiteral("Brak konta Administratora w %1 (najpierw Solvsetup).").arg(a4sysFilePath()));
        return r;
    }

    // Two optional goods fields, a series and a shelf, filled on a third of the goods.
    {
        QFile def(data + QStringLiteral("/Tow_Hurt.def"));
        if (!def.exists() && def.open(QIODevice::WriteOnly))
            def.write(cp1250::fromUnicode(QStringLiteral("[Nazwa2]\r\nNazwa=Seria\r\nDługość=20\r\n"
                                                         "[Pole1]\r\nNazwa=Półka\r\nDługość=10\r\n")));
    }
    z4initEngine();
    // A data set is built once, in one process: its tables reach the device at the end, not
    // at every save's flush.
    z4deferSyncs(true);
    if (b.openTables()) {
        b.dictionary();
        b.company();
        b.warehouses();
        b.banks();
        b.contractors();
        b.goods();
        b.cashOpenings();
        b.documents();
        b.cashDocuments();
        b.handDues();
        b.settlements();
        b.newVersion();
        b.importFolder();
        b.blockGoods();
        b.locations();
        b.discounts();
        b.ledger(s);
        z4deferSyncs(false);
        if (z4syncDeferred() != 0) b.fail(QStringLiteral("Nie można zapisać tabel na dysku."));
        // The lots' control record (their settling order), as the first program's start
        // writes it.
        roz4LoadOrder();
        b.checkIndexes();
        fl4closeAll();
        // The ledger's texts, made empty: its first start writes its standard texts there.
        if (!openInPasses([] { return txt4open(QString(), 0); }))
            b.fail(QStringLiteral("Nie można założyć tabeli tekstów."));
        fl4closeAll();
        // The import program's record of imported documents, empty.
        if (!openInPasses([] { return dbf4openImport(hImport, 0); }))
            b.fail(QStringLiteral("Nie można założyć tabeli importu."));
        fl4closeAll();
        b.users(s);
        // The data set is set up: the suite manager's first run in it (which opens the
        // company data window) is over.
        ini::writeString(data + QStringLiteral("/Common.ini"), QStringLiteral("Solvanta"), QStringLiteral("RunCount"),
                         QStringLiteral("1"));
    }
    finish(b);
    return r;
}

Report check(const QString& programFolder)
{
    Builder b;
    if (!startProgram(b, QDir(programFolder).absolutePath())) return b.report;
    if (!holdsTables(posixFolder(fl4.dataFolder))) {
        b.report.result = DEMO_FAILED;
        b.fail(QStringLiteral("Folder danych nie zawiera tabel."));
        return b.report;
    }
    z4initEngine();
    if (b.openTables()) {
        b.checkIndexes();
        b.checkStock();
        b.checkLedger();
        b.checkIndexes();
        fl4closeAll();
    }
    finish(b);
    return b.report;
}

} // namespace demo
