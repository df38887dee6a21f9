// Fuzz target of the command normalisation: any received text gives a queue command
// whose verb (its first comma item, trimmed) is one the job runner knows, or "?", without a crash or a hang.

#include "programs/reportdesk/DrukarzFrm.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString out = rp7normalizeCommand(text);
    if (out != QLatin1String("?")) {
        const QString verb = out.section(QLatin1Char(','), 0, 0).trimmed();
        static const QStringList known
            = {"RP7VIEW", "RP7PRINT", "RP7CRTVIEW", "RP7CRTPRINT", "RP7CRTFILE", "RP7CRTWRITE"};
        if (!known.contains(verb)) std::abort();
    }
    return 0;
}
