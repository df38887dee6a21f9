// The fiscal printers' reply readers over arbitrary bytes: a reply frame, the error
// reply, the status and clock replies, and the status texts of the FP-600.

#include "trade/DF301.h"
#include "trade/FP600.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray text;
    int used = 0;
    const int code = df3__ParseAnswer(bytes, text, used);
    if (used < 0 || used > bytes.size()) __builtin_trap();
    if (code == 0 && text.size() >= bytes.size()) __builtin_trap();
    for (const QByteArray& t : {text, bytes}) {
        df3__ParseLastError(t);
        FisStatusDF st;
        if (df3__ParseStatus(t, st)) df3__StatusText(st);
        const QString clock = df3__ParseClock(t);
        if (!clock.isEmpty() && clock.size() != 12) __builtin_trap();
    }
    if (size >= 2) fp6__StatusText(data[0] & 7, data[1]);
    return 0;
}
