#pragma once
// Starting the suite's programs and outside programs by file name. A program is
// always started with an argument list (never a shell string), from the folder it
// belongs to; its name is looked up case-insensitively there, with or without the
// old platform's ".exe" ending.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace sysproc {

// The full path of program `name` in `folder`, or empty when it is not there.
// "calc.exe" finds "calc.exe" or "calc"; a name with a path separator is refused.
QString findProgram(const QString& folder, const QString& name);
bool programExists(const QString& folder, const QString& name);

// Starts the program detached; true when it started. *pid gets its process id.
bool startProgram(const QString& folder, const QString& name, const QStringList& args = QStringList(),
                  qint64* pid = nullptr, QString* error = nullptr);

// Starts the program file `path` detached: in a session of its own, in `folder`, with the
// environment `env`, the default handling of every signal and none blocked; true when the
// file was executed. It is spawned without copying this process (no fork of a large
// program), and a thread of this process collects its end, so no finished program stays
// behind as a zombie.
bool startDetached(const QString& path, const QStringList& args, const QString& folder, const QProcessEnvironment& env,
                   qint64* pid = nullptr);

// Whether the process `pid` runs: one that has ended, collected or not, does not.
bool running(qint64 pid);

} // namespace sysproc
