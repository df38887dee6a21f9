#pragma once
// The title of a report file read straight from the file, without the report
// library: the programs that list reports for printing show it. The walk follows the
// fixed start of every file written: head, description, the first section
// "#GLOBALS#" with its payload length, the format version and three numbers, then the
// title, and the word after it, the report's program flags (bits 0 to 23 the programs
// it is meant for, bits 24 to 31 its class). Each length read must lie between 0 and
// 5000 (read unsigned) and within the file, the section name must be "#GLOBALS#" in any
// case, and the head, the description and the title must be plain texts (no
// sub-expression block). Plain C++: it links nothing.

#include <cstdint>
#include <string>

// The title's bytes (code page 1250) into title and, when asked, the flags word into
// *flags; false, with title emptied, when the file cannot be read or does not start as
// a report file does.
bool ReadReportTitle(const std::string& path, std::string& title, std::uint32_t* flags = nullptr);

// Whether the section of the report file named `section` (in any case) holds the bytes of
// `text`, compared without regard to ASCII case: the programs that list reports tell by it
// the tables a report reads (the section "#RELATIONS#" names them). The walk goes from the
// head and the description section by section (a name, its payload's length, the payload),
// each length checked against what the file holds; false when the file cannot be read,
// does not start as a report file does, or has no such section holding the text.
bool ReportSectionHolds(const std::string& path, const char* section, const std::string& text);
