// Fuzz target of the readers of the users file and the settings file: any bytes are read
// without a crash, a read past the end or a hang.

#include "programs/Solvshell/ACC_SUB.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As it comes, and behind each file's head so the record readers are reached.
    for (const QByteArray& b : {bytes, QByteArray("USR2    ") + bytes, QByteArray("USR1    ") + bytes}) {
        const a4UserFileImage img = a4parseUserFile(b);
        (void)img;
    }
    for (const QByteArray& b : {bytes, QByteArray("SYS\x02\x00\x00\x00\x00", 8) + bytes}) {
        const a4SysFileImage img = a4parseSysFile(b);
        (void)img;
    }
    return 0;
}
