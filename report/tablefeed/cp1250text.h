#pragma once
// The report side's CP1250 texts to and from the DAO layer's Unicode (internal).

#include "platform/text/cp1250.h"
#include "report/values/vq_string.h"

#include <QString>

namespace tablefeed {

inline QString unicode(const vq_string& s)
{
    return cp1250::toUnicode(static_cast<const char*>(s), static_cast<std::size_t>(s.Len()));
}

inline vq_string bytes(const QString& s) { return vq_string(cp1250::fromUnicode(s).constData()); }

} // namespace tablefeed
