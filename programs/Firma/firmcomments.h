#pragma once
// The print comments of the company: ten texts that reports print at the foot of
// documents, kept in the data folder's RAP_TXT.ZNT (CP1250 text, CR LF line ends) as
// sections "[" + name + "]" CR LF + text + CR LF. Reading and merging work on the file's
// bytes as they stand, so that what this program does not know (other sections, their
// order, text between sections) stays as it was:
//
//   QByteArray file = fc4readFile(path);              // empty when missing
//   QString vat = fc4section(file, fc4kinds()[0].name); // "" when the section is missing
//   file = fc4merge(file, name, text);                  // one comment replaced or added
//   fc4writeFile(path, file);                           // a new file renamed over the old
//
// A section's text runs from the first LF after its header to the CR LF before the next
// "[" of the file (or to the file's final CR LF), so a "[" inside a comment ends it.

#include <QByteArray>
#include <QString>
#include <array>

struct Fc4Kind {
    const char* name; // the section key (UTF-8)
    int page; // 1 "TEKSTY1", 2 "TEKSTY2"
};
constexpr int fc4kindCount = 10;
const std::array<Fc4Kind, fc4kindCount>& fc4kinds();

// The line that comments 1 to 9 hold until the file is read (comment 10 is empty).
QString fc4defaultLine();

// The whole file; empty when it is missing or cannot be read.
QByteArray fc4readFile(const QString& path);
// The text of the section `name` (matched exactly) in the file's bytes; empty when there
// is no such section.
QString fc4section(const QByteArray& file, const QString& name);
// The file's bytes with the section `name` holding `text`.
QByteArray fc4merge(const QByteArray& file, const QString& name, const QString& text);
// Writes the bytes into a new file beside `path` and renames it over `path`: a failed
// write leaves the old file as it was. False when the file could not be written.
bool fc4writeFile(const QString& path, const QByteArray& bytes);

// The ten texts as the comments window starts with them: the defaults, replaced by the
// sections of the file when it has any content.
std::array<QString, fc4kindCount> fc4load(const QByteArray& file);
// The file's bytes with all ten texts merged in, kind by kind in table order.
QByteArray fc4mergeAll(QByteArray file, const std::array<QString, fc4kindCount>& texts);

namespace fc4seam {
// Tests: the write fails after this many bytes (-1: never).
void failWriteAfter(qint64 bytes);
} // namespace fc4seam
