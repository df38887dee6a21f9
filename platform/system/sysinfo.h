#pragma once
// The names the suite shows and records: the logged-in user and this computer.

#include <QString>

namespace sysinfo {

QString userName(); // login name of the current user
QString computerName(); // host name of this computer (without a domain)

} // namespace sysinfo
