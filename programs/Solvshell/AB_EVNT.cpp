/*
 * Reads the suite manager's settings and bar options from the ini file into the shared state sh4,
 * writes defaults back where keys are empty, and runs two timed jobs: the delayed start of the
 * report manager and the daily index rebuild. A job travels as a text action: an arming function
 * queues it with a delay, and sh4TimedAction later takes the text apart and runs it. The rebuild's
 * tick queues itself again, so one arming keeps it going. The ini4 paths must be set before any of
 * the reading steps, and the settings must be read before the jobs are armed from them.
 */
#include "programs/Solvshell/AB_EVNT.h"

#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/MVC_PGPL.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/system/sysclock.h"
#include "platform/system/sysproc.h"
#include "platform/text/ini.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdio>

sh4State sh4;

const char* const kSh4FirstDataSetHint
    = ", ,  (tu można wpisać nazwę, która pojawi się w Menu Zarządcy, pełną ścieżkę do danych (po przecinku), "
      "oraz ścieżkę do indeksów jeżeli jest inna niż ścieżka do danych";

namespace {

const QString kSuite = QStringLiteral("Solvanta");

QString yesNo(bool v) { return v ? QStringLiteral("TAK") : QStringLiteral("NIE"); }

bool isYes(const QString& section, const QString& key, const QString& def)
{
    // Compared in upper case, so "tak" counts as yes; any text other than TAK counts as no.
    return ut7iniGet(section, key, def, ini4.path).toUpper() == QLatin1String("TAK");
}

} // namespace

bool sh4startProgram(const QString& name, const QStringList& args, const QString& hint, qint64* pid)
{
    const QString path = sysproc::findProgram(ini4programFolder(), name);
    if (path.isEmpty()) return false;
    // The hint goes into a copy of the environment, so the manager's own environment does not
    // change and the next start can carry a different hint.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSh4WindowHint), hint);
    return sysproc::startDetached(path, args, ini4programFolder(), env, pid);
}

namespace {

QString hhmm(int h, int m)
{
    // Both numbers are padded to two digits: 7 and 5 give "07:05", the form sh4ReindexTick
    // compares with the clock.
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace

void sh4ReadSettings()
{
    for (int i = 1; i <= 10; ++i) {
        const QString key = QStringLiteral("PATH") + QString::number(i);
        bool found = false;
        // An empty value and a missing key are treated alike: both get the key written below, so
        // that the user finds it in the file.
        const QString v = ini::readString(ini4.path, ini4.own, key, QString(), &found).left(255);
        sh4.dataSets[i] = v;
        if (v.isEmpty()) {
            // The first key tells the user what to write there; the data set stays empty.
            ini::writeString(ini4.path, ini4.own, key, i == 1 ? QString::fromUtf8(kSh4FirstDataSetHint) : QString());
            sh4.dataSets[i].clear();
        }
    }
    bool found = false;
    const QString flh = ini::readString(ini4.path, ini4.section, QStringLiteral("FLHActive"), QString(), &found);
    if (found && !flh.trimmed().isEmpty()) {
        sh4.balloonDelay = static_cast<std::int32_t>(ut7val(flh));
    } else {
        ini::writeString(ini4.path, ini4.section, QStringLiteral("FLHActive"), QStringLiteral("0"));
        sh4.balloonDelay = 0;
    }
    fh7setBalloonDelay(sh4.balloonDelay);
    const QString rd = ut7iniGet(ini4.own, QStringLiteral("CzasRaportów"), QString(), ini4.path);
    // An empty setting gives 5 seconds; a number is held to 0 ... 60, so "90" becomes 60 and a
    // negative one becomes 0, which sh4ArmReportDesk takes as never.
    sh4.reportDelay = rd.isEmpty() ? 5 : std::clamp(static_cast<int>(ut7val(rd)), 0, 60);
    const QString ri = ut7iniGet(ini4.own, QStringLiteral("CzasIndeksów"), QString(), ini4.path);
    // An empty setting leaves the time already in sh4 as it is.
    if (!ri.isEmpty()) sh4.reindexTime = ri;
    const QString station = ut7iniGet(kSuite, QStringLiteral("Stanowisko"), QString(), ini4.path);
    // A station name shorter than two characters counts as not set and is replaced by the
    // computer's name, if there is one.
    if (station.size() < 2) {
        const QString name = ut7computerName();
        if (!name.isEmpty()) ini::writeString(ini4.path, kSuite, QStringLiteral("Stanowisko"), name);
    }
}

void sh4ReadBarOptions()
{
    sh4.menuShown = true;
    sh4.iconsShown = true;
    sh4.fullWidth = true;
    // Only an explicit NIE hides the icons; any other text leaves them shown, the reverse of
    // isYes, where only TAK switches on.
    if (ut7iniGet(ini4.own, QStringLiteral("PokazujIkony"), QStringLiteral("TAK"), ini4.path).toUpper()
        == QLatin1String("NIE"))
        sh4.iconsShown = false;
    sh4.alwaysOnTop = isYes(ini4.own, QStringLiteral("ZawszeNaWierzchu"), QStringLiteral("NIE"));
    sh4.shutDown = isYes(ini4.own, QStringLiteral("ZamknijWin"), QStringLiteral("NIE"));
}

void sh4WriteBarOptions(const QString& path)
{
    ini::writeString(path, ini4.own, QStringLiteral("PokazujMenu"), yesNo(sh4.menuShown));
    // With the menu hidden the icons are switched on, in sh4 as well as in the file, so that the
    // bar never loses both. This must come before the icons are written.
    if (!sh4.menuShown) sh4.iconsShown = true;
    ini::writeString(path, ini4.own, QStringLiteral("PokazujIkony"), yesNo(sh4.iconsShown));
    ini::writeString(path, ini4.own, QStringLiteral("ZawszeNaWierzchu"), yesNo(sh4.alwaysOnTop));
    ini::writeString(path, ini4.own, QStringLiteral("ZamknijWin"), yesNo(sh4.shutDown));
}

void sh4FirstRun()
{
    // The marker lies in the data folder, so each data folder has its own first run. It is written
    // at once, and a second call then returns early without touching sh4.firstRun.
    const QString common = ini4.dataFolder + QStringLiteral("Common.ini");
    if (!ini::readString(common, kSuite, QStringLiteral("RunCount")).trimmed().isEmpty()) return;
    sh4SetLocale();
    sh4.firstRun = true;
    ini::writeString(common, kSuite, QStringLiteral("RunCount"), QStringLiteral("1"));
}

// The suite formats dates and numbers itself, and no system setting is changed by it.
void sh4SetLocale() { }

QString sh4DataSetName()
{
    const QString current = ini4.dataFolder.trimmed().toUpper();
    for (int i = 1; i <= 10; ++i) {
        const QString folder = ut7item(sh4.dataSets[i], 2).trimmed();
        if (folder.isEmpty()) continue;
        // The set's folder gets its closing separator before the comparison, so the current folder
        // must end in one to match. The first matching set gives the name; without a match the
        // result is empty.
        if (ut7addSlash(folder).toUpper() == current) return ut7item(sh4.dataSets[i], 1).trimmed();
    }
    return QString();
}

void sh4ArmReportDesk()
{
    // The waiting start is taken back first, so the delay counts anew from this call and a delay
    // of 0 leaves nothing queued.
    tim7delAction(QStringLiteral("LOAD_RDESK"));
    if (sh4.reportDelay > 0) tim7putDelayed(QStringLiteral("LOAD_RDESK"), sh4.reportDelay * 1000);
}

void sh4DisarmReportDesk() { tim7delAction(QStringLiteral("LOAD_RDESK")); }

void sh4ArmReindex(const QString& time)
{
    tim7delAction(QStringLiteral("REINDEX_TIME"));
    // The hour is the number at the text's start (a time the options took, such as "7.5",
    // counts as hour 7), the minute the number after the first ":".
    const QString t = time.trimmed();
    if (t.isEmpty() || !t[0].isDigit()) return; // empty or not a time: no rebuild
    const double h = ut7val(t);
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    const QString after = colon >= 0 ? t.mid(colon + 1).trimmed() : QString();
    // A colon without a number after it refuses the whole time: "7:" is not read as 7:00.
    if (colon >= 0 && (after.isEmpty() || !after[0].isDigit())) return;
    const double m = colon >= 0 ? ut7val(after) : 0.0;
    // Tested before the cast to int: "23:59" passes, "24:00" and "7:60" queue nothing.
    if (h < 0 || h >= 24 || m < 0 || m >= 60) return;
    const int hour = int(h), minute = int(m);
    // The first tick comes after one second; from then on sh4ReindexTick sets the pace.
    tim7putDelayed(QStringLiteral("REINDEX_TIME,%1,%2").arg(hour).arg(minute), 1000);
}

void sh4ReindexTick(int hour, int minute)
{
    const QString action = QStringLiteral("REINDEX_TIME,%1,%2").arg(hour).arg(minute);
    const QString now = sysclock::time().toString(QStringLiteral("hh:mm"));
    const QString first = hhmm(hour, minute);
    // Two minutes match, so that a late tick still hits: 7:05 accepts "07:05" and "07:06". At
    // minute 59 there is no second one, and only that minute counts.
    const QString second = minute + 1 < 60 ? hhmm(hour, minute + 1) : QString();
    const bool matching = now == first || (!second.isEmpty() && now == second);
    // Ticks come more often than the window is long. Once a rebuild was started or skipped, this
    // flag keeps the later ticks of the same window from repeating it.
    if (sh4.reindexDone) {
        // Cleared once the time has left the two minutes, so every hour rebuilds daily.
        if (!matching) sh4.reindexDone = false;
    } else if (matching) {
        sh4Broadcast();
        // Beyond the 5 seconds, until no program holds the suite's line (30 s at most), so
        // that no table is rebuilt while a program still has it open. Nobody may be there
        // to answer: a program that still holds its tables (its user kept it, or it asks
        // him something) puts the rebuild off to its next time, and the skip is logged.
        if (!sh4WaitForPrograms(5000)) {
            sh4EndAnnouncedGivenUp();
            std::fprintf(
                stderr, "Solvshell: %s automatyczna reindeksacja pominięta: %s\n",
                qPrintable(sysclock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                qPrintable(sh4endKeptBy().isEmpty()
                               ? QStringLiteral("programy nie zakończyły pracy (%1)").arg(sh4linkedPrograms())
                               : QStringLiteral("program ") + sh4endKeptBy() + QStringLiteral(" nie zakończył pracy")));
            std::fflush(stderr);
            sh4.reindexDone = true;
        } else if (sysproc::programExists(ini4programFolder(), QStringLiteral("reindex.exe"))) {
            sh4startProgram(QStringLiteral("reindex.exe"), {QStringLiteral("NOASK")}, QStringLiteral("normal"));
            sh4.reindexDone = true;
        } else {
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("NOFILE_IND"));
            ib7show(
                16,
                QStringLiteral("W katalogu ") + ini4programFolderText() + QStringLiteral(" brak pliku REINDEX.EXE."),
                QStringLiteral("Automatyczna reindeksacja nie jest możliwa. Aby ręcznie wymusić reindeksację należy "
                               "z katalogu ")
                    + ini4.indexFolder
                    + QStringLiteral(" na dysku wykasować wszytskie pliki indeksów o rozszeżeniu MDX. Będą one "
                                     "odbudowywane przy uruchamianiu aplikacji, które z nich korzystają."));
        }
    }
    // Reached on every path and only after any waiting above, so the 30 seconds count from the end
    // of this tick.
    tim7putDelayed(action, 30000);
}

void sh4TimedAction(const QString& action)
{
    if (action == QLatin1String("LOAD_RDESK")) {
        // Started without asking whether it runs already; a missing file is left alone.
        sh4startProgram(QStringLiteral("reportdesk.exe"), {}, QStringLiteral("minimised-nofocus"));
    } else if (ut7item(action, 1) == QLatin1String("REINDEX_TIME")) {
        // Items 2 and 3 carry the time: "REINDEX_TIME,7,5" calls the tick with 7 and 5. An unknown
        // action is ignored.
        sh4ReindexTick(static_cast<int>(ut7itemVal(action, 2)), static_cast<int>(ut7itemVal(action, 3)));
    }
}

void sh4resetForTests() { sh4 = sh4State{}; }
