/*
 * Turns Windows-style paths into POSIX ones and finds them on disk whatever the case of their
 * letters. toPosix works on the text and the environment alone. resolve starts from its result and
 * walks it part by part, asking findInFolder for the real name in the folder reached so far;
 * findInFolder compares names through sameName.
 */
#include "platform/text/winpath.h"

#include "platform/text/cp1250.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace winpath {

QString toPosix(const QString& path, const QString& baseDir)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QString head;
    if (p.startsWith(QLatin1String("//"))) {
        QString root = qEnvironmentVariable("SUITE_UNC_ROOT", QStringLiteral("/mnt"));
        head = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
        // "//serwer/dane" becomes "/serwer/dane" here, and the head "/mnt" goes before it at the
        // end.
        p = p.mid(1); // keep one slash before the server
    } else if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128) {
        QString var = QStringLiteral("SUITE_DRIVE_") + p[0].toUpper();
        QString root = qEnvironmentVariable(var.toLatin1().constData());
        p = p.mid(2);
        // "C:DANE" without a slash also counts from the root of the drive: "/DANE".
        if (!p.startsWith(QLatin1Char('/'))) p.prepend(QLatin1Char('/'));
        if (!root.isEmpty()) head = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
    }

    QString out;
    out.reserve(p.size() + head.size());
    for (QChar c : std::as_const(p)) {
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/'))) continue;
        out += c;
    }
    // The head joins after the collapsing, so slashes inside the variable's value stay as set.
    out.prepend(head);

    if (!out.startsWith(QLatin1Char('/')) && !baseDir.isEmpty()) {
        // The base passes through the same rule without a base of its own, so the recursion stops
        // after one level.
        QString base = toPosix(baseDir);
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        out = out.isEmpty() ? base : base + out;
    }
    return out;
}

bool sameName(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    return cp1250::upperText(a) == cp1250::upperText(b);
}

QString findInFolder(const QString& folder, const QString& name)
{
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (name.isEmpty()) return QString();
    // Asked first, so an exact name needs no listing of the folder.
    if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (sameName(e, name)) return dir.filePath(e);
    return QString();
}

QString resolve(const QString& path, const QString& baseDir)
{
    QString p = toPosix(path, baseDir);
    if (p.isEmpty() || QFileInfo::exists(p)) return p;

    const bool absolute = p.startsWith(QLatin1Char('/'));
    const bool trailing = p.endsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = absolute ? QStringLiteral("/") : QString();
    bool missing = false;
    for (const QString& part : parts) {
        QString next;
        // Below a missing part nothing can be found, so the rest is appended as written; "." and
        // ".." are not looked up either.
        if (!missing && part != QLatin1String(".") && part != QLatin1String("..")) {
            next = findInFolder(cur, part);
            if (next.isEmpty()) missing = true;
        }
        // With an empty cur the search runs in "." and answers "./Dane"; the prefix is cut so a
        // relative path keeps its form.
        if (next.isEmpty())
            next = cur.isEmpty() ? part : (cur.endsWith(QLatin1Char('/')) ? cur + part : cur + QLatin1Char('/') + part);
        else if (cur.isEmpty() && next.startsWith(QLatin1String("./")))
            next = next.mid(2);
        cur = next;
    }
    if (trailing && !cur.endsWith(QLatin1Char('/'))) cur += QLatin1Char('/');
    return cur;
}

QString withBackslash(const QString& folder)
{
    QString f = folder;
    while (!f.isEmpty() && f.back().isSpace()) f.chop(1);
    if (!f.endsWith(QLatin1Char('\\')) && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('\\');
    return f;
}

} // namespace winpath
