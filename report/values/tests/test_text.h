#pragma once
// Helpers of the reportkit tests: code page 1250 bytes of a UTF-8 literal (through
// the suite's own codec, an independent oracle for the library's name tables) and
// the text of a string as std::string.

#include "platform/text/cp1250.h"
#include "report/values/vq_string.h"

#include <string>

inline std::string cp(const char* utf8) { return cp1250::fromUnicode(QString::fromUtf8(utf8)).toStdString(); }

inline std::string str(const vq_string& s)
{
    const char* t = s;
    return t ? std::string(t) : std::string();
}
