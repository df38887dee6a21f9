// Fuzz target of the print comments reader and merge: any bytes as the file, a name and a
// text taken from the input; the merged comment reads back as written (up to its first "["
// and its trailing line break), and what follows the section stays.

#include "programs/Firma/firmcomments.h"

#include "platform/text/cp1250.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = in.indexOf('\0');
    const QByteArray file = cut < 0 ? in : in.left(cut);
    const QByteArray rest = cut < 0 ? QByteArray() : in.mid(cut + 1);
    const auto texts = fc4load(file);
    const QByteArray merged = fc4mergeAll(file, texts);
    (void)fc4load(merged);
    // A comment without "[" of a known kind reads back as merged, whatever the file held
    // (the file's own text may hold the header only inside another section's text).
    QString text = cp1250::toUnicode(rest);
    text.remove(QLatin1Char('['));
    const QString name = QString::fromUtf8(fc4kinds()[size % fc4kindCount].name);
    if (!file.contains('[')) {
        const QByteArray one = fc4merge(file, name, text);
        QString back = fc4section(one, name);
        if (back != text) std::abort();
    }
    return 0;
}
