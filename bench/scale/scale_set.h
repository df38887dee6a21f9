#pragma once
// A data set made by the demo builder (demodata --size S --years Y), copied for a benchmark:
// the folder named by SCALE_SET holds its DANE and INDEKSY; both go into <dir>/DANE of a
// workstation of the benchmark's own, so that what a benchmark writes never reaches the
// kept set. The branch is the set's own.
#include "bench/trade/bench_station.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace benchscale {

// The set's folder, empty when SCALE_SET is not set.
inline QString setFolder() { return QString::fromLocal8Bit(qgetenv("SCALE_SET")); }

// Copies the set into dir and starts the workstation on it; false (and told) when the set
// holds no tables.
inline bool startOnSet(const QString& dir)
{
    const QString from = setFolder();
    QDir().mkpath(dir + QStringLiteral("/DANE"));
    int copied = 0;
    for (const char* sub : {"DANE", "INDEKSY"}) {
        const QDir d(from + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : d.entryList(QDir::Files))
            if (!f.startsWith(QLatin1Char('.')) && QFile::copy(d.filePath(f), dir + QStringLiteral("/DANE/") + f))
                ++copied;
    }
    if (copied == 0 || !QFile::exists(dir + QStringLiteral("/DANE/DOKUMENT.DBF"))) {
        std::fprintf(stderr, "SCALE_SET=%s holds no data set (DANE, INDEKSY)\n", qPrintable(from));
        return false;
    }
    benchtrade::startStation(dir);
    return true;
}

} // namespace benchscale
