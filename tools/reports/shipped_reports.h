#pragma once
// The report definitions the suite ships in the program folder's RAPORTY, made from code
// with the report engine's builder:
// - "t_v1" and "t_v1b", the invoice with net and with gross prices (the company, the
//   contractor, the lines, the VAT by rate, the sums, the amount in words, the mark of the
//   print, the receiving person and the issuer of the command, the VAT comment of
//   RAP_TXT.ZNT);
// - "t_par1" and "t_par1b", the receipt with net and with gross prices;
// - "t_lok1", the current document's lines by storage location, listed in the documents
//   program's print panel.
//
//   writeShippedReports("/opt/suite/RAPORTY/");   // false when a file was not written

#include <string>
#include <vector>

// The file names written (without the folder).
std::vector<std::string> shippedReportNames();
// Writes every definition into the folder (which must exist); false at the first file
// that could not be written.
bool writeShippedReports(const std::string& folder);
