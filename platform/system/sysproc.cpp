/*
 * Looks up a program file by name in a folder and spawns it as a detached process. startProgram
 * gets the path from findProgram and passes it, with the program's own folder and the current
 * environment, to startDetached, which spawns it and leaves a thread waiting for its end. running
 * works from the process id alone, through /proc, so it also answers for processes not started
 * here.
 */
#include "platform/system/sysproc.h"

#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace sysproc {

QString findProgram(const QString& folder, const QString& name)
{
    QString n = name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n == QLatin1String("..")
        || n == QLatin1String("."))
        return QString();
    const QString dir = winpath::resolve(folder);
    QStringList candidates{n};
    // The name as given is tried first, so calc.exe wins over calc when both are there.
    if (n.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) candidates << n.chopped(4);
    for (const QString& c : candidates) {
        const QString p = winpath::findInFolder(dir, c);
        if (p.isEmpty()) continue; // nothing of the name in any case
        const QFileInfo fi(p);
        if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
        // The name taken by a folder ("import" beside the program "Import"): the program is
        // the executable file of that name in any case.
        for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::Files | QDir::Executable))
            if (winpath::sameName(e.fileName(), c)) return e.absoluteFilePath();
    }
    return QString();
}

bool programExists(const QString& folder, const QString& name) { return !findProgram(folder, name).isEmpty(); }

bool startProgram(const QString& folder, const QString& name, const QStringList& args, qint64* pid, QString* error)
{
    const QString path = findProgram(folder, name);
    if (path.isEmpty()) {
        // Both texts go in with one arg call, so a name that holds %2 is not taken for a place
        // marker.
        if (error) *error = QStringLiteral("Brak programu %1 w folderze %2").arg(name, folder);
        return false;
    }
    qint64 id = 0;
    if (!startDetached(path, args, QFileInfo(path).absolutePath(), QProcessEnvironment::systemEnvironment(), &id)) {
        if (error) *error = QStringLiteral("Nie można uruchomić programu %1").arg(name);
        return false;
    }
    if (pid) *pid = id;
    return true;
}

bool startDetached(const QString& path, const QStringList& args, const QString& folder, const QProcessEnvironment& env,
                   qint64* pid)
{
    // argv and envp hold bare pointers into texts and vars, so both must stay alive and unchanged
    // until posix_spawn returns.
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(path));
    for (const QString& a : args) texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> vars;
    for (const QString& v : env.toStringList()) vars.push_back(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The folder changes in the child alone; this process keeps its own. An empty folder leaves
    // the child in the starter's.
    if (!dir.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and the default set take effect only with their flags named here. Ignored signals
    // would otherwise stay ignored in the new program.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // The error comes back as the return value, so the attributes can be destroyed before it is
    // looked at, on failure too.
    const int r = posix_spawn(&child, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return false;
    std::thread([child] {
        // Once the child is collected the system may give its id to another process, so a pid kept
        // for long can come to mean a different program.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    }).detach();
    if (pid) *pid = child;
    return true;
}

bool running(qint64 pid)
{
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last.
    const QByteArray line = stat.readAll();
    // In "812 (a) b) S 1" the last parenthesis ends the name, and the state S stands two
    // characters after it.
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace sysproc
