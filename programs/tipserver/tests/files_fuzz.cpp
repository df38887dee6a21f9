// Fuzz target of the balloon file reader and of the request parser: any bytes are read
// without a crash, a read past the end or a hang, and what the reader took is written and
// read back the same.

#include "programs/tipserver/FlyHelp.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As they come, and behind a head of each format so the record readers are reached.
    for (const QByteArray& b :
         {bytes, QByteArray("VQFLH\x03\x00\x02\x00", 9) + bytes, QByteArray("VQFLH\x03\x00\x01\x00", 9) + bytes}) {
        FlhTable table;
        if (!flhDecode(b, table)) continue;
        const QByteArray written = flhEncode(table);
        FlhTable again;
        if (!flhDecode(written, again) || flhEncode(again) != written) std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    const FlhRequest r = flhParseRequest(text);
    (void)flhPlainName(r.program);
    (void)flhPlainName(r.extension);
    return 0;
}
