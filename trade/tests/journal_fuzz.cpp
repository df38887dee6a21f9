// Fuzz target of the journal's reader: any bytes, taken as a SYSLOG.DBF file (as they
// come, and as records behind a journal's own header) and as a list of entries, are read
// and parsed without a crash, a read past the end or a hang.
//
// The input's first byte chooses the route: even, the file; odd, the entries, each made
// of a code selector byte, a record number (4 bytes) and a text of up to 255 bytes whose
// length byte comes first.

#define TRADE_PEER
#include "trade/T_TRANS.h"
#include "trade/tests/trade_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct Setup {
    QTemporaryDir dir;
    QByteArray header; // an empty journal's file
    Setup()
    {
        static int argc = 1;
        static char name[] = "trade_journal_fuzz";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        tradetest::startWorkstation(dir.path(), QStringLiteral("STAN1"));
        fileOptions |= FL4_NOBOX | FL4_QUIET;
        if (tr4CreateLog() == 0) {
            QFile f(dir.path() + "/STAN1/SYSLOG.DBF");
            if (f.open(QIODevice::ReadOnly)) header = f.readAll();
            if (header.endsWith('\x1a')) header.chop(1);
            // A journal closes at its commit, and only one that has begun commits: the
            // open journal holds its file's append bytes, which every later header repair
            // of the file would wait for.
            tr4WriteBegin(1, QString());
            tr4Commit();
        }
        tr4resetForTests();
    }
    QString logFile() const { return dir.path() + "/STAN1/SYSLOG.DBF"; }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void readAsFile(const QByteArray& bytes)
{
    QFile f(setup().logFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(bytes);
    f.close();
    tr4Journal j;
    bool damaged = false;
    if (tr4ReadLog(j, damaged)) {
        for (std::size_t i = 0; i < j.entries.size(); ++i) {
            bool whole = false;
            (void)tr4EntryImage(j.entries, i, 471, whole);
            (void)tr4ParseSection(j.entries[i].buf);
        }
    }
    fl4closeAll();
}

void readAsEntries(const std::uint8_t* data, std::size_t size)
{
    static const char* const codes[] = {"BEGIN", "NEW", "REC", "B4", "CONT", "", "begin", "REC  x"};
    static const char* const tables[] = {"DOKUMENT", "OSOBY", "", "TOW_DOK"};
    std::vector<tr4Entry> entries;
    std::size_t at = 0;
    while (at + 6 <= size && entries.size() < 400) {
        tr4Entry e;
        e.no = static_cast<std::int32_t>(entries.size()) + 1;
        e.code = QString::fromLatin1(codes[data[at] % 8]);
        e.db = QString::fromLatin1(tables[(data[at] >> 3) % 4]);
        e.rec = static_cast<std::int32_t>(data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16
                                          | static_cast<std::uint32_t>(data[at + 4]) << 24);
        const std::size_t len = std::min<std::size_t>(data[at + 5], size - at - 6);
        e.buf = QString::fromLatin1(reinterpret_cast<const char*>(data + at + 6), static_cast<qsizetype>(len));
        at += 6 + len;
        entries.push_back(std::move(e));
    }
    const int width = size > 0 ? data[size - 1] * 4 - 100 : 0;
    const tr4Journal j = tr4ParseJournal(entries, QStringLiteral("JAN"));
    (void)j.unfinished();
    for (std::size_t i = 0; i < j.entries.size(); ++i) {
        bool whole = false;
        (void)tr4EntryImage(j.entries, i, width, whole);
        (void)tr4ParseSection(j.entries[i].buf);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setup();
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
        readAsFile(bytes);
        if (!setup().header.isEmpty()) readAsFile(setup().header + bytes);
    } else {
        readAsEntries(data + 1, size - 1);
    }
    return 0;
}
