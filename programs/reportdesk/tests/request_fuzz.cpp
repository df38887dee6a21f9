// Fuzz target of the report function requests (the generic names and the commercial ones,
// whose corpus entries name them) and the text-section reader: any request
// gets an answer of a known type, its arguments stand in it, and any file gives a section
// without a heading, a NUL or a "[" in it; without a crash or a hang. The program folder
// is a folder of its own, so the settings writes stay there; boxes answer at once.

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/RP_PARSE.h"
#include "programs/reportdesk/RP_READV.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include "platform/text/cp1250.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Setup {
    QTemporaryDir dir;
    Setup()
    {
        static int argc = 1;
        static char name[] = "reportdesk_request_fuzz";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        registerProgram(
            [](int16& code, int16& source, int16& handle, int16& result) {
                rp7hookAB(code, source, handle, result);
                rp7hook(code, source, handle, result);
            },
            [] {});
        setPlainMessageProc([](const QString&) {});
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        fm4initFormats();
        const QString root = dir.path() + QLatin1Char('/');
        QDir(root).mkpath(QStringLiteral("DANE"));
        fl4setProgramFolder(root);
        fl4.dataFolder = root + QStringLiteral("DANE\\");
        fl4.localFolder = root + QStringLiteral("DANE\\");
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& s = setup();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks the reader or the request.
    if (!bytes.isEmpty() && bytes[0] == 'F') {
        QFile f(s.dir.path() + QStringLiteral("/DANE/t.txt"));
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes.mid(1));
        f.close();
        const QString got = rp4loadText(f.fileName(), QStringLiteral("a"));
        if (got.contains(QLatin1Char('[')) || got.contains(QChar(0))) std::abort();
        return 0;
    }
    // Requests come from the engine as CP1250 bytes.
    const QString request = QStringLiteral("#") + cp1250::toUnicode(bytes);
    for (int n = 1; n <= 4; ++n) {
        const QString a = rp4arg(request, n);
        if (!a.isEmpty() && !request.contains(a)) std::abort();
    }
    (void)vq4evaluate(request);
    const std::int16_t type = rp4setResultType(RP4_TEXT);
    if (type != RP4_TEXT && type != RP4_NUMBER && type != RP4_MONEY && type != RP4_NONE) std::abort();
    ib7seam::clearBoxes();
    return 0;
}
