#pragma once
// Files of the suite manager's tests: read and written whole, a program put into a
// folder under another name, and a log read as its lines.

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <unistd.h>

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts a program into a folder under another name: a hard link (the folder stands beside
// the build's binaries), a copy when linking is refused.
inline bool placeProgram(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::copy(from, to) && QFile(to).setPermissions(QFile(from).permissions());
}

inline QStringList logLines(const QString& path)
{
    return QString::fromUtf8(bytesOf(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
