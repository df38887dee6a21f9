#pragma once
// The report definitions the suite ships, made from code with the report engine's builder.
// Into the program folder's RAPORTY:
// - the documents program's documents, one definition per print slot's default file and
//   per variant the program asks for ("b" gross prices, "v" without VAT, "s" and "p"),
//   each with its title and number, dates, warehouses, the company and the contractor
//   with their NIP, the lines as the kind carries them, the VAT by rate, the sums, the
//   money due (in words, the payment form, the due date), the issuer and the signature
//   places; the text printout ("t" after the name) of every document, laid out for a till
//   or a matrix printer; the bank's transfer order and deposit slip, each also as text; "t_lok1", the current
//   document's lines by storage location, listed in the documents program's print panel;
// - "d_kpw1" (the cash receipt and payout) and "rap_kasd" (the cash report of a day);
// - "h_roz1f", "h_roz1ft", "h_roz1p", "h_roz1pt" (a settlement's F and P lines);
// - the lists of the table programs' print panels: "w_cen1" and "w_stan1" (the picked goods'
//   prices and stock, over THTMP), "o_lista1" (contractors), "m_lista1" (warehouses),
//   "n_lista1" (the receivables of NALTMP), "h_roz_l1" (settlements), "k_lista1" (payment
//   documents), and the ledger's "k_kpir1" (the book of a month), "k_rvs1" and "k_rvz1" (its
//   VAT registers of sales and purchases).
// Into the program folder's SYSTEM: "h_ti1", the import's matching of goods.
//
//   writeShippedReports("/opt/suite/RAPORTY/");   // false when a file was not written
//   writeShippedSystemReports("/opt/suite/SYSTEM/");

#include <string>
#include <vector>

// The file names written (without the folder).
std::vector<std::string> shippedReportNames();
std::vector<std::string> shippedSystemReportNames();
// Writes every definition into the folder (which must exist); false at the first file
// that could not be written.
bool writeShippedReports(const std::string& folder);
bool writeShippedSystemReports(const std::string& folder);
