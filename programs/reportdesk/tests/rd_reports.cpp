// Writes the report definitions the report manager's road through the X server queues:
//   reportdesk_test_reports <folder>
// "zestawienie.vqr", "kasa.vqr" and "towary.vqr", one page each, titled and showing their
// titles; "t_v1.vqr", the documents program's invoice: the document's number and gross
// amount from the documents table, and which print it is (the command's "F" section).

#include "report/engine/report_builder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reportdesk_test_reports <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    struct One {
        const char* file;
        const char* title;
    };
    for (const One& r : {One{"zestawienie.vqr", "Zestawienie sprzedaży"}, One{"kasa.vqr", "Raport kasowy"},
                         One{"towary.vqr", "Lista towarów"}}) {
        ReportBuilder b;
        b.title(r.title);
        const int band = b.band(1, 1000);
        b.cell(band, 0, 0, 15000, 600, r.title);
        if (!b.save(folder + r.file)) {
            std::fprintf(stderr, "reportdesk_test_reports: %s not written\n", r.file);
            return 1;
        }
    }
    ReportBuilder b;
    b.title("Faktura VAT");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    const int band = b.band(3, 2200, "DOKUMENT");
    b.cell(band, 0, 0, 15000, 600, "Faktura VAT nr {DOKUMENT->NUMER}");
    b.cell(band, 0, 700, 15000, 600, "Do zapłaty {DOKUMENT->SBRUTTO}");
    b.cell(band, 0, 1400, 15000, 600, "{#GETMESSAGE(F)}"); // the original or the copy
    if (!b.save(folder + "t_v1.vqr")) {
        std::fprintf(stderr, "reportdesk_test_reports: t_v1.vqr not written\n");
        return 1;
    }
    return 0;
}
