#pragma once
// Private-profile INI files as the suite keeps its settings: "[Section]" heads and
// "Key=Value" lines, CP1250 with CRLF line ends. Sections and keys compare
// case-insensitively with the Polish letters ("KatalogGłówny" = "KATALOGGŁÓWNY").
// Every call reads the file afresh, so a value another program wrote is seen at once.
//
// Reading: a missing file, section or key gives the default; values are trimmed and
// one pair of enclosing double quotes is removed; lines starting with ';' or '#' are
// comments; files with LF line ends or a UTF-8 byte-order mark are read too.
// Writing keeps every other section, key, comment and the order of the file; a key
// of a missing section appends the section at the end. Writers of two processes are
// serialised by an exclusive lock on a hidden lock file beside it (".<name>.lock"),
// and the new text replaces the file by
// rename, so no writer loses another's keys and no reader sees half a file.
// Paths go through winpath::resolve (backslashes, case-insensitive names).

#include <QString>
#include <QStringList>

namespace ini {

QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue = QString(), bool* found = nullptr);

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);
bool deleteKey(const QString& file, const QString& section, const QString& key);
bool deleteSection(const QString& file, const QString& section);

QStringList sections(const QString& file);
QStringList keys(const QString& file, const QString& section);

} // namespace ini
