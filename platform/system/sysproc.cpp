#include "platform/system/sysproc.h"

#include "platform/text/winpath.h"

#include <QFileInfo>
#include <QProcess>

namespace sysproc {

QString findProgram(const QString& folder, const QString& name)
{
    QString n = name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n == QLatin1String("..")
        || n == QLatin1String("."))
        return QString();
    const QString dir = winpath::resolve(folder);
    QStringList candidates{n};
    if (n.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) candidates << n.chopped(4);
    for (const QString& c : candidates) {
        QString p = winpath::findInFolder(dir, c);
        if (!p.isEmpty()) {
            QFileInfo fi(p);
            if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
        }
    }
    return QString();
}

bool programExists(const QString& folder, const QString& name) { return !findProgram(folder, name).isEmpty(); }

bool startProgram(const QString& folder, const QString& name, const QStringList& args, qint64* pid, QString* error)
{
    const QString path = findProgram(folder, name);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("Brak programu %1 w folderze %2").arg(name, folder);
        return false;
    }
    QProcess p;
    p.setProgram(path);
    p.setArguments(args);
    p.setWorkingDirectory(QFileInfo(path).absolutePath());
    qint64 id = 0;
    if (!p.startDetached(&id)) {
        if (error) *error = QStringLiteral("Nie można uruchomić programu %1").arg(name);
        return false;
    }
    if (pid) *pid = id;
    return true;
}

} // namespace sysproc
