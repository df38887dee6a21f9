// Fuzz target of the report function requests and the text-section reader: any request
// gets an answer of a known type, its arguments stand in it, and any file gives a section
// without a heading, a NUL or a "[" in it; without a crash or a hang. The program folder
// is a folder of its own, so the settings writes stay there; boxes answer at once. The
// commercial functions read a small fixture folder of the suite's tables, borrowed once
// from an engine that hands them out as the report engine does; no request adds or
// removes a record.

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"
#include "programs/reportdesk/RP_READV.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "trade/T3_HIST.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include "platform/text/cp1250.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Hands out the fixture's tables by alias on an engine object of its own, as the report
// engine hands out those of the report being generated.
class FixtureEngine : public RpCoreEngine {
public:
    explicit FixtureEngine(const QString& folder) : folder_(folder.toStdString()), code_(d4init_v()) { }
    CODE4* GetCodeBaseHndl() override { return code_; }
    DATA4* GetOpenDBHndl(const char* alias) override { return GetDBHndl(alias); }
    DATA4* GetDBHndl(const char* alias) override
    {
        auto it = tables_.find(alias);
        if (it != tables_.end()) return it->second;
        DATA4* d = nullptr;
        const QString dbf = find(QString::fromLatin1(alias) + QStringLiteral(".DBF"));
        if (!dbf.isEmpty()) {
            // As the report engine opens them: the table, then its index of the same name.
            const int autoOpen = code_->set(engine::Setting::autoOpen, 0);
            d = code_->open(dbf.toStdString());
            code_->set(engine::Setting::autoOpen, autoOpen);
            const QString cdx = find(QString::fromLatin1(alias) + QStringLiteral(".CDX"));
            if (d && !cdx.isEmpty()) d->openIndex(cdx.toStdString());
            if (d) d->selectTag(nullptr);
        }
        tables_[alias] = d;
        return d;
    }
    const char* GetDBAlias(const char* alias) override { return alias; }

private:
    // The file of the folder with that name in any case; "" when none.
    QString find(const QString& name) const
    {
        const QDir dir(QString::fromStdString(folder_));
        for (const QString& f : dir.entryList(QDir::Files))
            if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
        return QString();
    }

    std::string folder_;
    CODE4* code_;
    std::map<std::string, DATA4*> tables_;
};

void put(dbHndl h, std::initializer_list<std::pair<const char*, const char*>> texts,
         std::initializer_list<std::pair<const char*, double>> numbers = {})
{
    if (z4appendStart(h, 0) != 0) std::abort();
    z4blank(h);
    for (const auto& [name, text] : texts) {
        const int n = z4fieldNumber(h, QLatin1String(name));
        if (QLatin1String(name) == QLatin1String("DATA"))
            z4writeDate(QLatin1String(text), h, n);
        else
            z4writeStr(QString::fromLatin1(text), h, n);
    }
    for (const auto& [name, value] : numbers) z4writeDouble(value, h, z4fieldNumber(h, QLatin1String(name)));
    if (z4append(h) <= 0) std::abort();
}

// An invoice and its correction, an issue with its lines and the receipt before them, a
// contractor, two warehouses, the stock, a lot, payments and an overpayment.
void makeFixture()
{
    z4initEngine();
    dbHndl kasa = 0, nadplaty = 0;
    const std::pair<dbHndl (*)(dbHndl&, int), dbHndl*> opens[]
        = {{&dbf4openOsoby, &hOsoby},   {&dbf4openDokument, &hDokument}, {&dbf4openMagazyny, &hMagazyny},
           {&dbf4openTowDok, &hTowDok}, {&dbf4openTowMag, &hTowMag},     {&dbf4openTowHurt, &hTowHurt},
           {&dbf4openTowPz, &hTowPz},   {&dbf4openKasa, &kasa},          {&dbf4openNadplaty, &nadplaty}};
    for (auto [open, handle] : opens) {
        for (int pass = 0; pass < 5 && !open(*handle, 0); ++pass) { }
        fl4closeAll();
    }
    for (int pass = 0; pass < 5 && !sys4Open(0); ++pass) { }
    fl4closeAll();
    for (int pass = 0; pass < 5 && !slow4open(0); ++pass) { }
    slow4fillDefaults();
    fl4closeAll();
    slow4resetForTests();
    for (auto [open, handle] : opens)
        if (!open(*handle, 0)) std::abort();
    his4LoadFifoLifo();
    const std::string b = fl4.branchId.toStdString();
    const char* br = b.c_str();
    put(hMagazyny, {{"IDLAN", br}, {"IDM", "001"}, {"NAZWA", "Sklep"}}, {{"INDEKS", 1}});
    put(hMagazyny, {{"IDLAN", br}, {"IDM", "002"}, {"NAZWA", "Hurtownia"}}, {{"INDEKS", 2}});
    put(hOsoby, {{"IDLAN", br}, {"IDDK", "0000001"}, {"NAZWASK", "HURTOWNIA"}, {"NAZWA", "Hurtownia Papieru"}},
        {{"INDEKS", 7}});
    put(hDokument,
        {{"IDLAN", br},
         {"IDF", "0000001"},
         {"IDDK2", "0000001"},
         {"IDM", "001"},
         {"RDOK", "V"},
         {"TYP", "Z"},
         {"NUMER", "FV 1"},
         {"DATA", "20260310"}},
        {{"SNETTO", 100}, {"SBRUTTO", 122}});
    put(hDokument,
        {{"IDLAN", br},
         {"IDF", "0000002"},
         {"IDF2", "0000001"},
         {"RDOK", "A"},
         {"TYP", "ZV"},
         {"NUMER", "KOR 1"},
         {"DATA", "20260312"}});
    put(hDokument,
        {{"IDLAN", br},
         {"IDF", "0000003"},
         {"IDM", "001"},
         {"RDOK", "W"},
         {"TYP", "Z"},
         {"NUMER", "WZ 1"},
         {"DATA", "20261220"}});
    const QString issue = fm4dayNumber(fm4dateValue(QStringLiteral("20261220")));
    const QString receipt = fm4dayNumber(fm4dateValue(QStringLiteral("20261201")));
    const std::string issueDay = issue.toStdString(), receiptDay = receipt.toStdString();
    put(hTowDok,
        {{"IDLAN", br},
         {"IDF", "0000003"},
         {"POZ", "0001"},
         {"IDT", "0000017"},
         {"IDM", "001"},
         {"CDATA", issueDay.c_str()},
         {"PM", "-H"},
         {"RDOK", "W"}},
        {{"VAT", 2}, {"ILOSC", 2}, {"CENA", 15}, {"EXVAL", 10}});
    put(hTowDok,
        {{"IDLAN", br},
         {"IDF", "0000004"},
         {"POZ", "0001"},
         {"IDT", "0000017"},
         {"IDM", "001"},
         {"CDATA", receiptDay.c_str()},
         {"PM", "+H"},
         {"RDOK", "P"}},
        {{"VAT", 2}, {"ILOSC", 10}, {"CENA", 4}, {"EXVAL", 2}});
    put(hTowHurt, {{"IDLAN", br}, {"IDT", "0000017"}, {"NAZWA", "Zeszyt"}}, {{"VAT", 2}, {"CENA", 10}});
    put(hTowMag, {{"IDLAN", br}, {"IDM", "001"}, {"IDT", "0000017"}, {"LOKAL", "A-01"}, {"FLAGS", "000"}},
        {{"ILOSC", 8}});
    put(hTowPz,
        {{"IDLAN", br}, {"IDF", "0000004"}, {"POZ", "0001"}, {"IDD", "0000001"}, {"IDT", "0000017"}, {"TYP", "F"}},
        {{"ILE", 10}, {"ILEROZ", 2}, {"ILESPRZ", 2}});
    put(kasa, {{"IDLAN", br}, {"IDDK", "0000001"}, {"CDATA", receiptDay.c_str()}, {"TYP", "K+N"}},
        {{"KONTO", 1}, {"KWOTA", 100}});
    put(nadplaty, {{"IDLAN", br}}, {{"IDDK", 1}, {"KONTO", 1}, {"KWOTA", 12.5}});
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    hOsoby = hDokument = hMagazyny = hTowDok = hTowMag = hTowHurt = hTowPz = 0;
    sys4resetForTests();
}

// The record counts of the borrowed tables.
std::vector<std::int32_t> counts()
{
    std::vector<std::int32_t> out;
    for (const char* alias : {"DOKUMENT", "TOW_DOK", "OSOBY", "TOW_MAG", "KASA", "TOW_PZ"})
        out.push_back(z4recCount(rp7handle(QLatin1String(alias))));
    return out;
}

struct Setup {
    QTemporaryDir dir;
    Setup()
    {
        static int argc = 1;
        static char name[] = "reportdesk_request_fuzz";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        registerProgram(
            [](int16& code, int16& source, int16& handle, int16& result) {
                rp7hookAB(code, source, handle, result);
                rp7hook(code, source, handle, result);
            },
            [] {});
        setPlainMessageProc([](const QString&) {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        fm4initFormats();
        const QString root = dir.path() + QLatin1Char('/');
        QDir(root).mkpath(QStringLiteral("DANE"));
        fl4setProgramFolder(root);
        fl4.dataFolder = root + QStringLiteral("DANE\\");
        fl4.localFolder = root + QStringLiteral("DANE\\");
        fl4.indexFolder = fl4.dataFolder;
        fileOptions = FL4_NOBOX | FL4_QUIET;
        ib7seam::setDefault(IB7_YES); // the valuation order asked once: first in, first out
        makeFixture();
        ib7seam::setDefault(IB7_OK);
        rp7setEngine(std::make_unique<FixtureEngine>(root + QStringLiteral("DANE/")));
        if (!rp7borrowEngine() || !rp7handle(QStringLiteral("DOKUMENT"))) std::abort();
        before = counts();
    }
    std::vector<std::int32_t> before;
};

Setup& setup()
{
    static Setup s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& s = setup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the reader or the request.
    if (!bytes.isEmpty() && bytes[0] == 'F') {
        QFile f(s.dir.path() + QStringLiteral("/DANE/t.txt"));
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes.mid(1));
        f.close();
        const QString got = rp4loadText(f.fileName(), QStringLiteral("a"));
        if (got.contains(QLatin1Char('[')) || got.contains(QChar(0))) std::abort();
        return 0;
    }
    // Requests come from the engine as CP1250 bytes.
    const QString request = QStringLiteral("#") + cp1250::toUnicode(bytes);
    for (int n = 1; n <= 4; ++n) {
        const QString a = rp4arg(request, n);
        if (!a.isEmpty() && !request.contains(a)) std::abort();
    }
    (void)vq4evaluate(request);
    const std::int16_t type = rp4setResultType(RP4_TEXT);
    if (type != RP4_TEXT && type != RP4_NUMBER && type != RP4_MONEY && type != RP4_NONE) std::abort();
    if (counts() != s.before) std::abort();
    ib7seam::clearBoxes();
    return 0;
}
