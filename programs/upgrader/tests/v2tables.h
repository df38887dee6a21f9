#pragma once
// The converted tables read back from their files with an engine of their own, for the
// conversion's tests: every record's fields by name, as stored.

#include "platform/engine/c4.h"
#include "platform/text/ini.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <map>
#include <vector>

namespace upgtest {

using Row = std::map<QString, QString>;

// Every record of a table file (found in any letter case), its fields by name as stored with
// their trailing blanks cut, memo fields as their text; the deleted records left out.
inline std::vector<Row> rowsOf(const QString& path)
{
    std::vector<Row> rows;
    const QFileInfo f(path);
    const QString file = winpath::findInFolder(f.absolutePath(), f.fileName());
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    if (DATA4* d = file.isEmpty() ? nullptr : d4open(c, QFile::encodeName(file).constData())) {
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            if (d4deleted(d)) continue;
            Row row;
            for (int j = 1; j <= d4numFields(d); ++j) {
                FIELD4* fld = d4fieldJVB(d, j);
                const QByteArray raw = f4type(fld) == 'M' ? QByteArray(f4memoPtr(fld), int(f4memoLenVB(fld)))
                                                          : QByteArray(f4ptr(fld), f4len(fld));
                QString text = cp1250::toUnicode(raw);
                while (text.endsWith(' ')) text.chop(1);
                row[QString::fromLatin1(f4name(fld))] = text;
            }
            rows.push_back(row);
        }
    }
    code4initUndo(c);
    return rows;
}

// memolift run as the conversion hands a folder to it: the hand-over file under home (the
// configuration folder) naming the folder. Its exit code (-1 when it did not end in time).
inline int liftNotes(const QString& home, const QString& folder)
{
    ini::writeString(home + "/solvanta/MIRVA.INI", "Solvanta", "KatalogDanych", folder);
    QProcess lift;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home);
    lift.setProcessEnvironment(env);
    lift.start(MEMOLIFT_EXE, {});
    return lift.waitForFinished(60000) ? lift.exitCode() : -1;
}

} // namespace upgtest
