/*
 * Rebuilds the index files of a fixed list of tables one after another and logs every attempt.
 * riMain registers the end hook, riStart reads the settings and brings up the engine, ri_Run does
 * the work and riEnd closes it all. Within a run the question and the header check come first;
 * only then is the log opened and each table handed to ri_RebuildTable, which calls ri_Reindex
 * until it succeeds or 20 attempts are spent. The steps share the fl4 settings and option flags,
 * dbEngine and g_log, so settings and engine must be up before a run.
 */
#include "programs/Reindex/RI_MAIN.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/fwstart.h"

#include "platform/engine/c4.h"
#include "platform/engine/engine.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source file.
const QString kRiSection = QStringLiteral("Program odtwarzający indeksy do danych Solvanta");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString path(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }
bool isFile(const QString& winPath) { return QFileInfo(path(winPath)).isFile(); }
// The folder settings end in a backslash, so the name is appended with no separator of its own.
QString dataFile(const QString& name) { return fl4.dataFolder + name + QStringLiteral(".DBF"); }
QString indexFileOf(const QString& name) { return fl4.indexFolder + name + QLatin1Char('.') + indexExtension; }

// An unset or unreadable variable and a negative number all give 1000; 0 is accepted and means no
// pause.
int pauseMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("SUITE_RI_PAUSE_MS", &ok);
    return ok && ms >= 0 ? ms : 1000;
}

// --- The log ----------------------------------------------------------------------------
// Lines in CP1250, each ended by CR LF, written at once (a run stopped midway leaves
// what it did).
class RiLog {
public:
    void open()
    {
        const QString log = path(fl4.indexFolder + QStringLiteral("reindex.log"));
        const QString kept = path(fl4.indexFolder + QStringLiteral("reindex.001"));
        if (QFileInfo(log).isFile()) {
            // QFile::rename does not overwrite, so the older kept log has to go first. When there
            // is no reindex.log, reindex.001 is left as it is.
            if (QFileInfo(kept).exists()) QFile::remove(kept);
            QFile::rename(log, kept);
        }
        file_.setFileName(log);
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void line(const QString& text)
    {
        // If the log could not be opened its lines are dropped and the rebuild goes on without it.
        if (!file_.isOpen()) return;
        file_.write(cp1250::fromUnicode(text + kCrLf));
        // Empties QFile's buffer after each line, so a killed process loses no line it had
        // finished.
        file_.flush();
    }
    void close() { file_.close(); }

private:
    QFile file_;
};
RiLog g_log;
// Empty unless a test sets it, so it is checked before each call.
std::function<void(const QString&, int, bool)> g_observer;

// Month first: 5 March 2026 gives 03-05-2026. Date and time come from sysclock, so a test can fix
// them.
QString logDate() { return sysclock::today().toString(QStringLiteral("MM-dd-yyyy")); }
QString logTime() { return sysclock::time().toString(QStringLiteral("HH:mm:ss")); }
QString stamp() { return logDate() + QStringLiteral("  ") + logTime(); }

// --- Tags this program defines itself ------------------------------------------------------
dbTagList tagsOf(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    // Sized at once to the number of rows, because fl4defTag fills slots that must already exist.
    dbTagList tags(rows.size());
    std::size_t i = 0;
    for (const auto& [name, key] : rows) fl4defTag(tags[i++], QString::fromLatin1(name), QString::fromLatin1(key), {});
    return tags;
}

// Rebuilds a table's one index file from its tags, closing and deleting the index files
// of the table first when this program has it open.
int rebuildOwn(const QString& name, const dbTagList& tags)
{
    if (const dbHndl open = z4findTable(name); open != 0) fl4closeIndexes(open, nullptr, true);
    return fl4reindex(name, fl4.dataFolder, fl4.indexFolder, tags);
}

} // namespace

const QStringList& ri_Tables()
{
    // The order matters, since a table that gives up keeps those after it from being rebuilt. A
    // name added here also needs a routine that knows it in ri_Reindex, or every attempt at it
    // shows the unknown-table box.
    static const QStringList tables{
        QStringLiteral("TOW_HURT"), QStringLiteral("DOKUMENT"), QStringLiteral("TOW_DOK"), QStringLiteral("TOW_SYS"),
        QStringLiteral("TOW_PZ"),   QStringLiteral("TOW_ROZ"),  QStringLiteral("ROZLICZ"), QStringLiteral("TOW_MAG"),
        QStringLiteral("OSOBY"),    QStringLiteral("MAGAZYNY"), QStringLiteral("TOW_KPL"), QStringLiteral("KASA"),
        QStringLiteral("KPIR"),     QStringLiteral("FIRMY"),    QStringLiteral("RABATY"),  QStringLiteral("BANKI"),
        QStringLiteral("SLOWNIK"),  QStringLiteral("TEXT"),
    };
    return tables;
}

void riSetAttemptObserver(std::function<void(const QString&, int, bool)> observer) { g_observer = std::move(observer); }

int dbf4reindexDict(const QString& name)
{
    // STR pads to a fixed width, which makes numbers sort right as text: group 7 becomes "  7" and
    // comes before " 12", where plain "7" would come after "12". UPPER makes the order by text
    // ignore case.
    if (name == QLatin1String("SLOWNIK"))
        return rebuildOwn(name,
                          tagsOf({{"SLOW_NR", "IDLAN + STR(GRUPA,3,0) + STR(NR,3,0)"},
                                  {"SLOW_TX1", "IDLAN + STR(GRUPA,3,0) + UPPER(TEXT1)"},
                                  {"SLOW_TX2", "IDLAN + STR(GRUPA,3,0) + UPPER(TEXT2)"}}));
    if (name == QLatin1String("TEXT"))
        return rebuildOwn(
            name, tagsOf({{"TXT_NR", "IDLAN+STR(GRUPA,3,0)+STR(NR,5,0)"}, {"TXT_TXT", "UPPER(SUBSTR(TEXT,1,30))"}}));
    // Tells ri_Reindex that the table is not handled here, as opposed to a rebuild that failed.
    return -1;
}

std::int32_t ri_RecCount(const QString& name)
{
    const QString file = dataFile(name);
    if (!dbEngine || !fl4tableExists(fl4.dataFolder, name)) return -1;
    // CodeBase calls refuse work while an error code is set, so an old one is cleared before the
    // open. It is cleared again on both ways out, or a failed open here would block the rebuild
    // that follows.
    cb::code4errorCode(dbEngine, 0);
    DATA4* d = cb::d4open(dbEngine, path(file));
    if (!d) {
        cb::code4errorCode(dbEngine, 0);
        return -1;
    }
    const long count = cb::d4recCountDo(d);
    cb::d4close(d);
    cb::code4errorCode(dbEngine, 0);
    return static_cast<std::int32_t>(count);
}

int ri_Reindex(const QString& name)
{
    // The routines in turn; -1 from one of them: not its table.
    bool known = false;
    // Each routine is asked in turn: 0 ends the search with success, -1 passes the name on, and
    // any other value means the routine knows the table but failed, so the rest are not asked.
    for (int (*routine)(const QString&) : {&dbf4reindex, &dbf4reindexRozl, &dbf4reindexDict}) {
        const int r = routine(name);
        if (r == 0) return 0;
        if (r != -1) {
            known = true;
            break;
        }
    }
    // TOW_SYS has its single tag defined right here, and any result but 0 counts as a failed
    // rebuild of a known table.
    if (!known && name == QLatin1String("TOW_SYS")) {
        const int r = rebuildOwn(name, tagsOf({{"SysMTD", "IDLAN+IDM+IDT+DC"}}));
        if (r == 0) return 0;
        known = true;
    }
    // A known table whose rebuild failed (another workstation has it open) is tried
    // again without a box; a name that no routine knows is a fault of the list.
    if (!known) {
        suiteBeep();
        ib7msg(QStringLiteral("Nieznana baza (") + name + QStringLiteral(") do reindeksacji..."), 16);
    }
    return -1;
}

bool ri_RebuildTable(const QString& name)
{
    // An exception while counting leaves 0, not -1, so the table is still rebuilt and only the
    // logged count suffers. A negative count skips the table without a log line.
    std::int32_t count = 0;
    try {
        count = ri_RecCount(name);
    } catch (const std::exception&) {
        count = 0;
    }
    if (count < 0) return true; // no data file: nothing to do
    const QString index = indexFileOf(name);
    for (int attempt = 1; attempt <= 20; ++attempt) {
        // Pauses come before the second and later attempts, so 20 failures cost 19 pauses: at the
        // default 1000 ms a run that begins at 07:30:15 makes its last attempt at 07:30:34.
        if (attempt > 1) sysclock::sleepMs(pauseMs());
        bool ok = false;
        try {
            // Lifts the flag for this attempt alone, and only when the index file exists. It is
            // set again below after success, failure and exception alike, because ri_Run wants it
            // on for the run.
            if (isFile(index)) fl4optClear(FL4_NOINDEX);
            g_log.line(QString(77, QLatin1Char('-')));
            g_log.line(stamp() + QStringLiteral("  Reindeksacja     ") + index);
            ok = ri_Reindex(name) == 0;
        } catch (const std::exception&) {
            ok = false;
        }
        // Measured after the attempt. A failed one logs the size of whatever index file is there,
        // or 0 when there is none.
        const qint64 size = QFileInfo(path(index)).isFile() ? QFileInfo(path(index)).size() : 0;
        g_log.line(stamp() + (ok ? QStringLiteral("  (OK) ") : QStringLiteral("  (!!?) "))
                   + QStringLiteral("ilosc rekordow ") + QString::number(count) + QStringLiteral("   rozmiar pliku ")
                   + QString::number(size) + (ok ? QString() : QStringLiteral("   !!!!!! indeks nie utworzony")));
        fl4optSet(FL4_NOINDEX);
        // Called after the attempt is logged and before the next pause, so an observer can still
        // change what the next attempt meets.
        if (g_observer) g_observer(name, attempt, ok);
        if (ok) return true;
    }
    suiteBeep();
    ib7msg(QStringLiteral("Indeks ") + index
               + QStringLiteral(" nie może zostać odtworzony z nieznanych powodów. Przeprowadzono 20 bezskutecznych "
                                "prób..."),
           16);
    return false;
}

bool ri_CheckHeaders()
{
    struct Check {
        const char* file;
        const char* label;
    };
    // Each label carries its own trailing blank because they are strung together in the box:
    // damaged DOKUMENT and ROZLICZ give "DOKUMENT ROLICZ ". The null label marks LOCK, which is
    // deleted instead of reported.
    static const Check checks[] = {
        {"DOKUMENT", "DOKUMENT "}, {"TOW_DOK", "TOW_DOK "}, {"TOW_SYS", "TOW_SYS "}, {"TOW_PZ", "TOW_PZ "},
        {"TOW_HURT", "TOW_HURT "}, {"TOW_MAG", "TOW_MAG "}, {"TOW_KPL", "TOW_KPL "}, {"KASA", "KASA "},
        {"ROZLICZ", "ROLICZ "},    {"TOW_ROZ", "TOW_ROZ "}, {"OSOBY", "OSOBY "},     {"MAGAZYNY", "MAGAZYN "},
        {"BANKI", "BANKI "},       {"SLOWNIK", "SLOWNIK "}, {"RABATY", "RABATY "},   {"IMPORT", "IMPORT "},
        {"KPIR", "KPiR "},         {"LOCK", nullptr},
    };
    QString bad;
    for (const Check& c : checks) {
        const QString file = dataFile(QString::fromLatin1(c.file));
        // Only -2 counts as a file that is no table; every other result lets the check go on. All
        // files are looked at before the box, so it names every bad one at once.
        if (fl4fixHeader(file, true) != -2) continue;
        if (c.label) {
            bad += QString::fromLatin1(c.label);
        } else {
            // The programs make a new lock table; one that another program still holds
            // open stays, and the run goes on.
            engine::removeFile(path(file).toStdString());
        }
    }
    if (bad.isEmpty()) return true;
    suiteBeep();
    ib7msgSized(QStringLiteral("UWAGA: wykryty został błąd w formacie pliku z danymi SOLVANTA ( ") + bad
                    + QStringLiteral("). Program diagnostyczny nie potrafi naprawić tego błędu. W wypadku problemów z "
                                     "dostępem do danych przy uruchamianiu programów, konieczne będzie odtworzenie "
                                     "danych z archiwum..."),
                16, 6000, 2000);
    return false;
}

riResult ri_Run(const QString& commandLine)
{
    // 1.
    if (commandLine.trimmed().toUpper() != QLatin1String("NOASK")) {
        const QString text
            = QStringLiteral("Reindeksacja polega na skasowaniu plików indeksów i zbudowaniu ich od nowa dla każdej "
                             "bazy danych SOLVANTA. Pliki indeksów odpowiedzialne są za porządkowanie i wyszukiwanie "
                             "informacji w bazach danych. Pliki te znajdują się na dysku w katalogu ")
            + fl4.indexFolder + QStringLiteral(" (*.") + indexExtension
            + QStringLiteral("). Procedura reindeksacji może trwać dość długo - zależy to od ilość informacji "
                             "zgromadzonych w bazach danch.")
            + kCrLf + kCrLf
            + QStringLiteral("Procedury reindeksacji nie można będzie przerwać w trakcie jej wykonywania.");
        if (ib7show(36, QStringLiteral("Czy rozpocząć reindeksację baz danych SOLVANTA?"), text) != IB7_YES)
            return RI_DECLINED;
    }
    // 2.
    if (!ri_CheckHeaders()) return RI_BAD_FILE;
    // 3.
    forms::WaitCursor hourglass;
    // Keeps the options to be put back; both ways out after this point must hand them to
    // fl4optPut.
    const std::int32_t options = fl4optSet(FL4_NOINDEX | FL4_NOBOX | FL4_QUIET | FL4_SOFTFAIL | FL4_NOCREATE);
    g_log.open();
    g_log.line(QStringLiteral("Raport z reindeksacji baz danych pakietu SOLVANTA"));
    g_log.line(QString());
    g_log.line(QStringLiteral(" Data rozpoczecia ") + logDate() + QStringLiteral("  godz. ") + logTime());
    g_log.line(QString());
    // 4.
    for (const QString& name : ri_Tables()) {
        if (!ri_RebuildTable(name)) {
            // The log is closed without its end lines, so a log lacking "Data zakonczenia" belongs
            // to a run that did not finish.
            g_log.close();
            fl4optPut(options);
            return RI_GAVE_UP;
        }
    }
    // 5.
    g_log.line(QString());
    g_log.line(QString(77, QLatin1Char('=')));
    g_log.line(QStringLiteral(" Data zakonczenia ") + logDate() + QStringLiteral("  godz. ") + logTime());
    g_log.close();
    fl4optPut(options);
    suiteBeep();
    ib7msg(QStringLiteral("Reindeksacja baz danych SOLVANTA zakończona pomyślnie!"), 64);
    return RI_DONE;
}

void riStart()
{
    ut7setOwnSection(kRiSection);
    fl4readIni();
    fm4initFormats();
    z4initEngine();
    ib7setHelpContext(1010);
}

void riEnd()
{
    // Lets the function run when the engine never came up. z4closeAll needs the live engine, so
    // the tables are closed before it is released, and the null pointer keeps a second call from
    // releasing it twice.
    if (dbEngine) {
        ::code4optSuspend(dbEngine);
        z4closeAll();
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
    fl4writeStatus(QString());
}

int riMain(int argc, char** argv)
{
    // The application object must exist before its arguments are read and before any message box.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reindex"));
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's own path; left in, it would keep the line from ever
    // equalling NOASK.
    args.removeFirst();
    // The hook answers nothing; the end is the run's own.
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; },
                    [] {
                        riEnd();
                        // _Exit skips the normal exit work, stream flushing included, so the
                        // streams are flushed by hand.
                        std::fflush(nullptr);
                        std::_Exit(0);
                    });
    fw7install({fw7MessageBox});
    riStart();
    // Skipped when the start has already called for the end or left no engine. The result of the
    // run is not passed on: the exit code is 0 for each outcome, and the log and the boxes tell
    // them apart.
    if (!appEndCalled() && dbEngine) ri_Run(args.join(QLatin1Char(' ')));
    riEnd();
    std::fflush(nullptr);
    return 0;
}
