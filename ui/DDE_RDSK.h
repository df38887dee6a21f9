#pragma once
// The client side of printing: a hidden label of a window (PrintLine on table windows)
// links to the report manager's topic "DDETalk", item PrCommand, checks that it reads
// "?" (idle) and pokes one report command:
//   "<R " verb "," report file " ," table alias "," record "," calling program ",0> " extra
// The report manager is started when it does not answer. rp7readTitle reads the title
// and the program flags of a report file for the print panel.
//
//   if (rp7connect("reportdesk", *printLine, 15))
//       rp7send(*printLine, "RP7VIEW", reportPath, "DOKUMENT", recno, QString());

#include <QString>
#include <cstdint>

namespace forms {
class Label;
}

// Flags: 0 only tests; 2 starts the report manager when it does not answer; 8 reports
// a missing program file (error 5001).
void rp7probe(const QString& program, forms::Label& label, std::int16_t flags);
bool rp7connected();
bool rp7linkCommand(forms::Label& label, const QString& item);
// "?" is idle; anything else shows the busy box.
bool rp7isIdle(forms::Label& label);
// 1 idle, -20 busy (no box), 0 no link.
int rp7checkReady(const QString& program, forms::Label& label, std::int16_t flags);
// rp7checkReady again while the report manager answers busy, a second at a time with the
// events processed, for at most limitMs of the suite's clock: 1 idle, -20 still busy, 0 no
// link.
int rp7waitIdle(const QString& program, forms::Label& label, std::int16_t flags, std::int64_t limitMs);
// Probed, linked to PrCommand and idle.
bool rp7connect(const QString& program, forms::Label& label, std::int16_t flags);
// Pokes the report command; false without a link, and (with a message) when the report
// path or the alias holds "," or ">", which would shift the command's fields.
bool rp7send(forms::Label& label, const QString& verb, const QString& report, const QString& alias, std::int32_t record,
             const QString& extra);
// The records a table window shows, as a print panel hands them to the report manager
// with a list's command: the window's order (its tag; empty: the report's own), the key
// range of that order (its lowest key and the exclusive upper bound, as the table's
// range keeps them; both empty: none) and the window's filter (an expression over the
// table's record; empty: none). Each travels percent-encoded in a section of the
// command's extra text, so that no "*>", "<" or "," of a key or a filter ends it early.
struct Rp7Selection {
    QString tag, from, upper, filter;
    bool isEmpty() const { return tag.isEmpty() && from.isEmpty() && upper.isEmpty() && filter.isEmpty(); }
};
QString rp7selectionText(const Rp7Selection& s);
// The selection of a command's text (empty when it carries none).
Rp7Selection rp7selectionOf(const QString& command);

// A name inside a report section of the extra text, without the characters that open or
// close one ("<", ">", "*"): a user's name holding "*>" would end its section early and add
// sections of its own to the command.
QString app_ReportName(const QString& name);
// The title (CP1250 decoded) and the flags word of a report file; false when the file
// does not start as a report file does.
bool rp7readTitle(const QString& path, std::int32_t* flags, QString* title);

void rp7resetForTests();
