#pragma once
// Text blocks of a text file: the lines under a "[SECTION]" heading, read in blocks of
// 1024 bytes (CP1250) by one line reader for the program.

#include <QString>

// file 0 resets the reader ("READY"); any other reads the next line of the open file, up
// to and including its line feed. A NUL ends the read and drops the rest of its block.
QString rp4readLine(int file);
// The lines of the section of the file (path as given), "" when it cannot be read.
QString rp4loadText(const QString& path, const QString& section);
