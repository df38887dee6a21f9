#pragma once
// Windows-style paths as the suite's settings and code carry them ("C:\DANE\",
// program folder + "\Solvshell.ini"), turned into POSIX paths by one rule:
//
//  1. every backslash becomes a slash, and runs of slashes collapse into one;
//  2. a UNC head "\\server\share" becomes $SUITE_UNC_ROOT/server/share (default /mnt);
//  3. a drive head "X:" is replaced by $SUITE_DRIVE_X when that variable is set,
//     otherwise it is dropped, so "C:\DANE\" is the absolute path "/DANE/";
//  4. a path that is still relative is taken relative to the base folder given
//     (normally the program folder), or left relative when no base is given;
//  5. resolve() then looks each part of the path up case-insensitively in its parent
//     folder (Polish letters included), so "KPIR.DBF" finds "KPiR.dbf"; parts that do
//     not exist are kept as written.
// A trailing separator is kept, so a folder stays recognisable as one.

#include <QString>

namespace winpath {

QString toPosix(const QString& path, const QString& baseDir = QString());
QString resolve(const QString& path, const QString& baseDir = QString());

// The entry of `folder` whose name equals `name` ignoring case, as a full path;
// empty when there is none. An exact match wins over a case-insensitive one.
QString findInFolder(const QString& folder, const QString& name);

// Case-insensitive comparison of two names (CP1250 letters folded by the Polish table).
bool sameName(const QString& a, const QString& b);

// The text with one trailing backslash (trailing blanks removed first).
QString withBackslash(const QString& folder);

} // namespace winpath
