#pragma once
// A reader of exchange files of the tests' own, written from the file's layout alone and
// sharing nothing with the writer: lines closed by CR LF, data lines framed by "|", the
// goods table between dash lines of 256, its titles separated by 0x7F.

#include "platform/text/cp1250.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace exchangetest {

struct Read {
    bool crlf = true; // every line, the last one too, ends with CR LF
    QStringList lines;
    QStringList head, numberLine, issuerName, issuerNip, issuerAddress;
    QString recipientCaption;
    QStringList recipientName, recipientNip, recipientAddress, kindLine;
    QStringList titles;
    std::vector<QStringList> rows;
    std::vector<int> dashLengths;
    QString sumLine;
};

inline QStringList fields(const QString& line)
{
    if (!line.startsWith(QLatin1Char('|')) || !line.endsWith(QLatin1Char('|')) || line.size() < 2) return {};
    return line.mid(1, line.size() - 2).split(QLatin1Char('|'));
}

inline Read readFile(const QString& path)
{
    Read r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file " << path.toStdString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    r.crlf = bytes.endsWith("\r\n");
    const QList<QByteArray> raw = bytes.split('\n');
    for (int i = 0; i + 1 < raw.size(); ++i) {
        if (!raw[i].endsWith('\r')) r.crlf = false;
        r.lines << cp1250::toUnicode(raw[i].left(raw[i].size() - 1));
    }
    if (!raw.last().isEmpty()) r.crlf = false;
    int i = 0;
    auto next = [&]() { return i < r.lines.size() ? r.lines[i++] : QString(); };
    r.head = fields(next());
    r.numberLine = fields(next());
    // Down to the issuer's dash line.
    while (i < r.lines.size() && !r.lines[i].startsWith(QLatin1Char('-'))) ++i;
    r.dashLengths.push_back(int(next().size()));
    next(); // " Dokument wystawiony przez:"
    r.issuerName = fields(next());
    r.issuerNip = fields(next());
    r.issuerAddress = fields(next());
    r.dashLengths.push_back(int(next().size()));
    r.recipientCaption = next();
    r.recipientName = fields(next());
    r.recipientNip = fields(next());
    r.recipientAddress = fields(next());
    next(); // empty
    r.kindLine = fields(next());
    r.dashLengths.push_back(int(next().size()));
    r.titles = next().split(QChar(0x7F));
    r.dashLengths.push_back(int(next().size()));
    while (i < r.lines.size() && r.lines[i].startsWith(QLatin1Char('|'))) r.rows.push_back(fields(next()));
    r.dashLengths.push_back(int(next().size()));
    if (i < r.lines.size()) {
        r.sumLine = next();
        r.dashLengths.push_back(int(next().size()));
    }
    if (i != r.lines.size()) ADD_FAILURE() << "lines after the end: " << r.lines.mid(i).join("/").toStdString();
    return r;
}

} // namespace exchangetest
