// Feeds arbitrary bytes to the settings-file reader and writer and to the code page:
// the input is a settings file; every section and key it holds is read, one key is
// written and read back, and the bytes go through the code page both ways. Nothing may
// crash; the code page gives every byte back as it was, and a written value is read
// back as written.

#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "platform/testsupport/scratch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
QString folder()
{
    static const ScratchFolder scratch("textfuzz");
    static const QString d = QString::fromStdString(scratch.path());
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The code page is lossless for all 256 bytes, and case changes stay inside it.
    const QString text = cp1250::toUnicode(bytes);
    if (cp1250::fromUnicode(text) != bytes) __builtin_trap();
    (void)cp1250::upperText(text);
    (void)cp1250::lower(cp1250::upper(bytes));

    // The bytes as a path of the settings.
    (void)winpath::toPosix(text.left(300), folder());

    // The bytes as a settings file.
    const QString file = folder() + QStringLiteral("/FUZZ.INI");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    const QStringList sections = ini::sections(file);
    int reads = 0;
    for (const QString& s : sections) {
        for (const QString& k : ini::keys(file, s)) {
            (void)ini::readString(file, s, k);
            if (++reads > 64) break;
        }
        if (reads > 64) break;
    }
    const QString section = sections.isEmpty() ? QStringLiteral("Nowa") : sections.first();
    const QString value = QStringLiteral("wartość 1");
    if (ini::writeString(file, section, QStringLiteral("KluczTestu"), value)) {
        bool found = false;
        const QString back = ini::readString(file, section, QStringLiteral("KluczTestu"), QString(), &found);
        // A section name that no head can hold as it stands is out of the question here.
        if (!section.contains(QLatin1Char(']')) && !section.contains(QLatin1Char('\n'))
            && !section.contains(QLatin1Char('\r')) && section.trimmed() == section && !section.isEmpty()
            && (!found || back != value))
            __builtin_trap();
    }
    return 0;
}
