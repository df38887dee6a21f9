#pragma once
// The names the suite shows and records: the logged-in user and this computer; and the
// user's own settings folder, where the old platform kept the files of its Windows folder.

#include <QString>

namespace sysinfo {

QString userName(); // login name of the current user
QString computerName(); // host name of this computer (without a domain)

// The user's settings folder of the suite, ending with a slash: $XDG_CONFIG_HOME/solvanta/
// (by default ~/.config/solvanta/), made when missing. Files that programs hand over to
// each other by a bare name (the conversion's MIRVA.INI) stand there.
QString windowsFolder();

} // namespace sysinfo
