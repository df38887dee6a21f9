#pragma once
// Files of the suite manager's tests: a program put into a folder under another name, and a
// log read as its lines (files read and written whole: platform/testsupport/files.h).

#include "platform/testsupport/files.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <unistd.h>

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
