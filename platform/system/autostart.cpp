/*
 * Turns a name into the path of a desktop entry file and writes, reads, checks or deletes that
 * file. The public functions go through entryPath, whose empty result stands for a refused name.
 * set and program are a pair: the escaping done by one is undone by the other in the opposite
 * order, so a change to either needs its counterpart in the other.
 */
#include "platform/system/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace autostart {

namespace {

bool validName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// A value of the desktop entry: backslashes, line breaks and the characters the Exec key
// gives a meaning to are escaped, and the path is quoted, so a program path with blanks or
// quotes starts that one program.
QString execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString v = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Comes after the quoting, because the backslashes added there must be doubled too: a$b is
    // quoted as "a\$b" and stored as "a\\$b".
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return v;
}

} // namespace

QString entryPath(const QString& name)
{
    if (!validName(name)) return QString();
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // A relative path in the variable is treated like an unset one.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool exists(const QString& name)
{
    const QString path = entryPath(name);
    return !path.isEmpty() && QFile::exists(path);
}

QString program(const QString& name)
{
    QFile f(entryPath(name));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("Exec="))) continue;
        QString v = line.mid(5);
        v.replace(QStringLiteral("%%"), QStringLiteral("%"));
        v.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        QString out;
        for (int i = 0; i < v.size(); ++i) {
            // Drops the backslash and takes the next character as it stands; a backslash at the
            // very end has nothing to escape and is kept.
            if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) ++i;
            out += v[i];
        }
        return out;
    }
    return QString();
}

bool set(const QString& name, const QString& program)
{
    const QString path = entryPath(name);
    // A line break would end the Exec value and turn the rest of the path into a further line of
    // the entry.
    if (path.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r'))) return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // The text goes to a temporary file that commit puts in place of the entry, so a failed write
    // leaves the old entry as it was; commit also reports an earlier write error.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=")
        + execValue(program) + QStringLiteral("\nTerminal=false\n");
    f.write(text.toUtf8());
    return f.commit();
}

bool remove(const QString& name)
{
    const QString path = entryPath(name);
    // An entry that is already gone counts as removed.
    return !path.isEmpty() && (!QFile::exists(path) || QFile::remove(path));
}

} // namespace autostart
