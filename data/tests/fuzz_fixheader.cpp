// The header fix on arbitrary file contents: it never reads or writes outside the file,
// and once it has made a header agree, a second look finds nothing to fix and the
// records it counted are whole records of the file.

#include "data/BQ_FILE.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// A scratch folder of this run, removed when the run ends.
struct Scratch {
    QString path = QDir::tempPath() + QStringLiteral("/fixheader_fuzz_%1/").arg(QCoreApplication::applicationPid());
    Scratch() { QDir().mkpath(path); }
    ~Scratch() { QDir(path).removeRecursively(); }
};

QString folder()
{
    static const Scratch s;
    return s.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder() + QStringLiteral("T.DBF");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const int first = fl4fixHeader(path, true);
    if (first < -2 || first > 1) std::abort();
    if (first >= 0) {
        if (fl4fixHeader(path, false) != 0) std::abort();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        const auto u = [&](int i) { return static_cast<unsigned char>(b[i]); };
        const qint64 count = qint64(u(4)) | qint64(u(5)) << 8 | qint64(u(6)) << 16 | qint64(u(7)) << 24;
        const qint64 headerLen = u(8) | u(9) << 8, recLen = u(10) | u(11) << 8;
        if (headerLen + count * recLen + 1 != b.size()) std::abort();
        if (first == 1 && b.back() != '\x1A') std::abort();
    }
    return 0;
}
