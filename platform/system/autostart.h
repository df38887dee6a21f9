#pragma once
// Starting a program when the user logs in to the desktop: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, by default ~/.config/autostart), in place of
// the old platform's Run key of the registry.
//
//   autostart::set("Solvanta", "/opt/solvanta/Solvshell");   // written
//   autostart::exists("Solvanta");                           // true
//   autostart::remove("Solvanta");

#include <QString>

namespace autostart {

// The entry's file for name (the name is the entry's file name, without path separators).
QString entryPath(const QString& name);
bool exists(const QString& name);
// The program the entry starts; empty when there is none.
QString program(const QString& name);
// Writes the entry starting program (no arguments); false when it cannot be written.
bool set(const QString& name, const QString& program);
bool remove(const QString& name);

} // namespace autostart
