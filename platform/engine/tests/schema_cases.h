// Generated sample data: the tables of the suite's schema, a sample record of each,
// and every tag with the key and filter values that record gives.
#pragma once
// One column together with the value the sample record holds in it. The tables below fill it by
// position, so the order of the members is part of the data: moving len and dec, both int, would
// still compile and silently change every column. The pointers refer to string literals, so
// copying a field copies no text and the pointers stay valid for the whole run.
struct SchemaField {
    // Names repeat across tables with different definitions, so a column must be looked up within
    // its own table. KONTO is C 3 in DOKUMENT, N 3 in KASA and C 40 in OSOBY, and IDF is text in
    // KASA but a number in ROZTMP. That also changes the keys: KASA has to write STR(KONTO,3,0)
    // where DOKUMENT can join KONTO directly.
    const char* name;
    // The dBASE type letter. The tables below use C for text, N for numbers, D for dates, M for
    // memos and G for general binary data. It decides how value is to be read: as the exact bytes
    // for C, as decimal text for N and as YYYYMMDD for D. M and G keep their content in the memo
    // file, and the record itself holds only a reference to it.
    char type;
    // Width in bytes inside the record, not in characters of the source. For N it counts the
    // decimal point, the decimals and a sign as well, so N 9,2 reaches 999999.99. The widths, plus
    // one byte for the deletion mark, add up to the record length: BANKI takes 1 + 1 + 5 + 60 = 67
    // bytes and NADPLATY 1 + 1 + 7 + 3 + 10 + 3 = 25. The M and G columns are 10 wide whatever the
    // size of their content.
    int len;
    // Digits after the decimal point for N, and 0 for the other types. The sample text carries
    // exactly that many: 12 for N 5,0, 12.00 for N 9,2 and 5.000 for N 10,3.
    int dec;
    // What the sample record holds. Text is filled with blanks to the width or cut to it: NAZWA in
    // BANKI is five letters, two bytes above 0x7F and 53 blanks, 60 in all, while POZ in TOW_DOK
    // keeps just four bytes. Numbers are not padded, so 12 in a column five wide stands here as
    // two characters. Memo and general columns have an empty value. It is a C string, so its
    // length comes from the terminating zero and it cannot hold a zero byte.
    const char* value;
};
// One index tag of a table with the result that its two expressions must give for the sample
// record. Key and filter use the columns of the same SchemaTable only, so a tag can be evaluated
// with nothing but that table's fields. Four of the five members are strings filled by position:
// exchanging key and filter, or filter and keyValue, would compile and only show up as wrong
// results.
struct SchemaTag {
    // Tag names are in mixed case, such as BkIDBK or TaxbookNR, so a lookup has to compare them in
    // the same spelling or fold the case on both sides. Some are longer than the ten letters a
    // dBASE column name may have: DkPRODNAZWA has 11 and DkPRODSKNAZWA 13. A buffer sized for
    // column names would not hold them.
    const char* name;
    // A dBASE expression that yields text. Numbers go through STR with a fixed width and dates
    // through DTOS, so each part has a constant length and the joined keys sort part by part:
    // STR(IDBK,5,0) turns 12 into three blanks and 12, which sorts before 100 as it should.
    // Spacing inside the expressions varies, as in SUBSTR(NAZWA, 1, 15) beside SUBSTR(NAZWA,1,35),
    // and a parser has to take both.
    const char* key;
    // The condition under which a record enters the tag; an empty string stands for a tag without
    // one. Comparing with '!' tests for content, because a blank (0x20) sorts just below it
    // (0x21): SEL>'!' holds for a filled SEL and OLD<'!' for a blank OLD. Identifiers are
    // zero-filled text, so IDF2>'0000000' orders them as numbers would be. Not-equal is written
    // both as <> and as #, and some conditions have two blanks before .AND.
    const char* filter;
    // The key as bytes, blanks included, since its length is part of the result.
    // STR(IDDK,7,0)+STR(KONTO,3,0) after IDLAN gives 1, then 12 in seven places and 12 in three,
    // 11 bytes in all. UPPER also changes the letters above 0x7F, 0xB9 to 0xA5 and 0xBF to 0xAF as
    // in Windows-1250, but only inside its parentheses: in ThPROD the PROD part keeps its small
    // letters while NAZWA is raised. The key is given even where the filter turns the record away.
    const char* keyValue;
    // Whether filter holds for the sample record, taken as not deleted, so .NOT. DELETED() is
    // true. A tag with an empty filter has true here. Four tags have false: DokZal, because NALTYP
    // starts with N1 and not N_; TDokIn, because ILOSC and EXVAL are both 5.000; ThNAZWAOLD,
    // because OLD is blank; and TPzIDD, because ILE and ILEROZ are both 7.000. DokNal's NALTYP='N'
    // is true for a value of N1A, so = compares only as far as the literal reaches.
    bool admits;
};
// A table with its columns, one sample record and its tags. The record has no member of its own:
// it is made up of the value of each field in turn. Everything needed to create the table, fill
// one record and check the index keys is therefore in one object, and no table refers to another.
struct SchemaTable {
    // The names are in capitals except for KPiR. Code that builds a file name from one or compares
    // it has to allow for that, above all on a file system that tells upper from lower case.
    const char* name;
    // The order is the column order of the record, so it also fixes each column's offset: in
    // BANKI, after the deletion mark at 0, IDLAN is at 1, IDBK at 2 and NAZWA at 7. Inserting a
    // column moves those behind it and changes the numbers by which columns are addressed, though
    // not the key expressions, which go by name.
    std::vector<SchemaField> fields;
    // Each table below has at least one tag. Several tags can share a key expression and differ in
    // the filter alone, as DokNal and DokZal do, or ThNAZWA and ThNAZWAOLD, so the key text does
    // not identify a tag; the name does.
    std::vector<SchemaTag> tags;
};
// Builds the whole list anew on each call, and the caller owns the result. Keep it in a variable
// while working with it: a reference to one table or to its fields, taken from the temporary
// result, dangles once the full expression ends, although the texts themselves live on as
// literals. The function is inline so that several test sources can include the header without
// defining it twice.
inline std::vector<SchemaTable> schemaTables()
{
    // A sample value and the keys made from it have to change together: NUMWEW in DOKUMENT is part
    // of three keys, DokTyp, DokMTyp and DokCzas. Some values are chosen in pairs for the filters,
    // such as SBRUTTO 100.00 against SPLATA 40.00, or ILE 7.000 against ILESPRZ 2.000. Literals
    // are split after a \x escape because the escape takes in every hex digit that follows: in
    // TDokIdf the last E would otherwise join \xb9, and in TvNUMER the digits 45306 would join
    // \xaf. An empty piece at the end adds nothing.
    return {
        {"BANKI",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDBK", 'N', 5, 0, "12"},
          {"NAZWA", 'C', 60, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                                     "}},
         {{"BkIDBK", "IDLAN+STR(IDBK,5,0)", "", "1   12", true},
          {"BkNAZWA", "IDLAN+UPPER(NAZWA)", ".NOT. DELETED()",
           "1NAZWA\xa5"
           "\xaf"
           "                                                     ",
           true}}},
        {"DOKUMENT",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDF", 'C', 7, 0, "0000042"},
          {"IDF2", 'C', 7, 0, "0000042"},
          {"RES", 'C', 1, 0, "R"},
          {"IDDK", 'C', 7, 0, "0000042"},
          {"IDDK2", 'C', 7, 0, "0000042"},
          {"IDM", 'C', 3, 0, "042"},
          {"RDOK", 'C', 1, 0, "R"},
          {"TYP", 'C', 7, 0, "K1A    "},
          {"FLAGS", 'C', 5, 0, "Flags"},
          {"NUMER", 'C', 22, 0,
           "Numer\xb9"
           "\xbf"
           "               "},
          {"NUMER2", 'C', 22, 0,
           "Numer2\xb9"
           "\xbf"
           "              "},
          {"NUMWEW", 'C', 7, 0,
           "Numwew\xb9"
           ""},
          {"DATA", 'D', 8, 0, "20240115"},
          {"DATA2", 'D', 8, 0, "20240115"},
          {"SNETTO", 'N', 11, 2, "12.00"},
          {"SBRUTTO", 'N', 11, 2, "100.00"},
          {"ILEPOZ", 'N', 4, 0, "12"},
          {"RABAT", 'C', 7, 0,
           "Rabat\xb9"
           "\xbf"
           ""},
          {"PLATNOSC", 'N', 3, 0, "12"},
          {"CDATAP", 'C', 5, 0, "45306"},
          {"TRANSPORT", 'N', 3, 0, "12"},
          {"KONTO", 'C', 3, 0, "001"},
          {"SPLATA", 'N', 11, 2, "40.00"},
          {"NALTYP", 'C', 4, 0, "N1A "},
          {"OPIS", 'M', 10, 0, ""},
          {"CDE", 'C', 5, 0, "45306"},
          {"KM", 'C', 15, 0,
           "Km\xb9"
           "\xbf"
           "           "},
          {"KW", 'C', 15, 0,
           "Kw\xb9"
           "\xbf"
           "           "},
          {"CHECK", 'C', 4, 0, "Chec"},
          {"GE", 'C', 4, 0,
           "Ge\xb9"
           "\xbf"
           ""}},
         {{"DokIDF", "IDF+IDLAN+RDOK", "", "00000421R", true},
          {"DokIDF2", "IDF2+IDLAN+RDOK", "IDF2>'0000000'", "00000421R", true},
          {"DokTyp", "IDLAN+RDOK+DTOS(DATA)+NUMWEW", ".NOT. DELETED()",
           "1R20240115Numwew\xb9"
           "",
           true},
          {"DokMTyp", "IDLAN+IDM+RDOK+DTOS(DATA)+NUMWEW", ".NOT. DELETED()",
           "1042R20240115Numwew\xb9"
           "",
           true},
          {"DokCzas", "DTOS(DATA)+NUMWEW", ".NOT. DELETED()",
           "20240115Numwew\xb9"
           "",
           true},
          {"DokNumer", "UPPER(NUMER)", ".NOT. DELETED()",
           "NUMER\xa5"
           "\xaf"
           "               ",
           true},
          {"DokIddk", "IDLAN+IDDK2+RDOK+DTOS(DATA)", ".NOT. DELETED() .AND. IDDK2>'0000000'", "10000042R20240115",
           true},
          {"DokIddkNal", "IDLAN+IDDK2+KONTO+SUBSTR(NALTYP,3,1)+CDATAP", "NALTYP='N'", "10000042001A45306", true},
          {"DokIddkZal", "IDLAN+IDDK2+KONTO+SUBSTR(NALTYP,3,1)+CDATAP", "NALTYP='N' .AND. SBRUTTO#SPLATA",
           "10000042001A45306", true},
          {"DokNal", "IDLAN+KONTO+CDATAP", "NALTYP='N'", "100145306", true},
          {"DokZal", "IDLAN+KONTO+CDATAP", "NALTYP='N_'  .AND. SBRUTTO<>SPLATA", "100145306", false}}},
        {"FIRMY",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDFI", 'C', 4, 0, "0042"},
          {"NAZWA", 'C', 100, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                                                                             "},
          {"NAZWASK", 'C', 25, 0,
           "Nazwask\xb9"
           "\xbf"
           "                "},
          {"NAZWISKO", 'C', 50, 0,
           "Nazwisko\xb9"
           "\xbf"
           "                                        "},
          {"IMIE", 'C', 30, 0,
           "Imie\xb9"
           "\xbf"
           "                        "},
          {"IMIE2", 'C', 30, 0,
           "Imie2\xb9"
           "\xbf"
           "                       "},
          {"IMIEOM", 'C', 40, 0,
           "Imieom\xb9"
           "\xbf"
           "                                "},
          {"DATAUR", 'D', 8, 0, "20240115"},
          {"KRAJ", 'C', 30, 0,
           "Kraj\xb9"
           "\xbf"
           "                        "},
          {"WOJEW", 'C', 30, 0,
           "Wojew\xb9"
           "\xbf"
           "                       "},
          {"GMINA", 'C', 30, 0,
           "Gmina\xb9"
           "\xbf"
           "                       "},
          {"POWIAT", 'C', 30, 0,
           "Powiat\xb9"
           "\xbf"
           "                      "},
          {"ULICA", 'C', 30, 0,
           "Ulica\xb9"
           "\xbf"
           "                       "},
          {"NRDOMU", 'C', 7, 0,
           "Nrdomu\xb9"
           ""},
          {"NRLOKALU", 'C', 7, 0, "Nrlokal"},
          {"MIASTO", 'C', 30, 0,
           "Miasto\xb9"
           "\xbf"
           "                      "},
          {"KOD", 'C', 10, 0,
           "Kod\xb9"
           "\xbf"
           "     "},
          {"POCZTA", 'C', 30, 0,
           "Poczta\xb9"
           "\xbf"
           "                      "},
          {"TEL", 'C', 30, 0,
           "Tel\xb9"
           "\xbf"
           "                         "},
          {"FAX", 'C', 20, 0,
           "Fax\xb9"
           "\xbf"
           "               "},
          {"EMAIL", 'C', 50, 0,
           "Email\xb9"
           "\xbf"
           "                                           "},
          {"MIASTO_F", 'C', 50, 0,
           "Miasto_f\xb9"
           "\xbf"
           "                                        "},
          {"ULICA_F", 'C', 50, 0,
           "Ulica_f\xb9"
           "\xbf"
           "                                         "},
          {"TEL_F", 'C', 40, 0,
           "Tel_f\xb9"
           "\xbf"
           "                                 "},
          {"KOD_F", 'C', 10, 0,
           "Kod_f\xb9"
           "\xbf"
           "   "},
          {"USKARB", 'C', 100, 0,
           "Uskarb\xb9"
           "\xbf"
           "                                                                                            "},
          {"REGON", 'C', 15, 0,
           "Regon\xb9"
           "\xbf"
           "        "},
          {"NIP", 'C', 15, 0,
           "Nip\xb9"
           "\xbf"
           "          "},
          {"NAGDOK", 'C', 150, 0,
           "Nagdok\xb9"
           "\xbf"
           "                                                                                                           "
           "                                   "},
          {"NAGRAP", 'C', 150, 0,
           "Nagrap\xb9"
           "\xbf"
           "                                                                                                           "
           "                                   "},
          {"BANK", 'C', 50, 0,
           "Bank\xb9"
           "\xbf"
           "                                            "},
          {"KONTO", 'C', 30, 0, "001                           "},
          {"BANK2", 'C', 50, 0,
           "Bank2\xb9"
           "\xbf"
           "                                           "},
          {"KONTO2", 'C', 30, 0,
           "Konto2\xb9"
           "\xbf"
           "                      "},
          {"PODPIS", 'C', 50, 0,
           "Podpis\xb9"
           "\xbf"
           "                                          "},
          {"FLAGS", 'C', 2, 0, "Fl"},
          {"OPIS", 'M', 10, 0, ""}},
         {{"FiIdfi", "IDLAN+IDFI", "", "10042", true}}},
        {"KASA",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDKP", 'C', 7, 0, "0000042"},
          {"IDDK", 'C', 7, 0, "0000042"},
          {"CDATA", 'C', 5, 0, "45306"},
          {"NUMER", 'C', 20, 0,
           "Numer\xb9"
           "\xbf"
           "             "},
          {"NUMWEW", 'C', 7, 0,
           "Numwew\xb9"
           ""},
          {"IDF", 'C', 7, 0, "0000042"},
          {"RDOK", 'C', 1, 0, "R"},
          {"TYP", 'C', 3, 0, "K1A"},
          {"KONTO", 'N', 3, 0, "12"},
          {"STKAS", 'N', 3, 0, "12"},
          {"KWOTA", 'N', 12, 2, "12.00"},
          {"OPIS", 'C', 25, 0,
           "Opis\xb9"
           "\xbf"
           "                   "},
          {"FLAGS", 'C', 3, 0, "Fla"},
          {"KW", 'C', 15, 0,
           "Kw\xb9"
           "\xbf"
           "           "},
          {"CDATAW", 'C', 5, 0, "45306"}},
         {{"KasIdkp", "IDLAN+IDKP+SUBSTR(TYP,1,1)", "IDKP>'0000000'", "10000042K", true},
          {"KasIdf", "IDLAN+IDF+SUBSTR(TYP,1,1)", "", "10000042K", true},
          {"KasIddk", "IDLAN+IDDK+STR(KONTO,3,0)+CDATA", "TYP='K'", "10000042 1245306", true},
          {"KasNum", "SUBSTR(UPPER(NUMER),1,12)", "TYP='K'",
           "NUMER\xa5"
           "\xaf"
           "     ",
           true},
          {"KasData", "IDLAN+STR(STKAS,3,0)+CDATA", "TYP='K' .OR. TYP='G'", "1 1245306", true},
          {"KasTyp", "TYP+CDATA+NUMWEW", "TYP='K'",
           "K1A45306Numwew\xb9"
           "",
           true},
          {"KasKonto", "SUBSTR(TYP,1,2)+STR(KONTO,3,0)+CDATA", "TYP='K'", "K1 1245306", true}}},
        {"KPiR",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"FIRMA", 'C', 3, 0, "Fir"},
          {"NR", 'C', 5, 0,
           "Nr\xb9"
           "\xbf"
           " "},
          {"NRDOK", 'C', 25, 0,
           "Nrdok\xb9"
           "\xbf"
           "                  "},
          {"IDF", 'C', 7, 0, "0000042"},
          {"RDOK", 'C', 1, 0, "R"},
          {"IDDK", 'C', 7, 0, "0000042"},
          {"DATA", 'D', 8, 0, "20240115"},
          {"DATA2", 'D', 8, 0, "20240115"},
          {"GRUPA", 'N', 3, 0, "12"},
          {"TYP", 'C', 3, 0, "K1A"},
          {"FLAGS", 'C', 2, 0, "Fl"},
          {"OPIS", 'C', 50, 0,
           "Opis\xb9"
           "\xbf"
           "                                            "},
          {"UWAGI", 'M', 10, 0, ""},
          {"PRZYCH1", 'N', 12, 2, "12.00"},
          {"PRZYCH2", 'N', 12, 2, "12.00"},
          {"ZAK", 'N', 12, 2, "12.00"},
          {"KOSZTYZAK", 'N', 12, 2, "12.00"},
          {"REKLAMA", 'N', 12, 2, "12.00"},
          {"PLACE", 'N', 12, 2, "12.00"},
          {"WYDATKI", 'N', 12, 2, "12.00"},
          {"KE", 'C', 15, 0,
           "Ke\xb9"
           "\xbf"
           "           "},
          {"CDE", 'C', 5, 0, "45306"},
          {"REJ", 'C', 3, 0, "Rej"},
          {"RES", 'C', 10, 0,
           "Res\xb9"
           "\xbf"
           "     "},
          {"SUM_N22", 'N', 12, 2, "12.00"},
          {"SUM_V22", 'N', 12, 2, "12.00"},
          {"SUM_N7", 'N', 12, 2, "12.00"},
          {"SUM_V7", 'N', 12, 2, "12.00"},
          {"SUM_0", 'N', 12, 2, "12.00"},
          {"SUM_ZW", 'N', 12, 2, "12.00"},
          {"SUM_N4", 'N', 12, 2, "12.00"},
          {"SUM_V4", 'N', 12, 2, "12.00"}},
         {{"TaxbookNR", "IDLAN+SUBSTR(DTOS(DATA),1,6)+NR", "",
           "1202401Nr\xb9"
           "\xbf"
           " ",
           true},
          {"TaxbookREJ", "IDLAN+SUBSTR(DTOS(DATA),1,6)+REJ", "", "1202401Rej", true},
          {"TaxbookTYP", "IDLAN+DTOS(DATA)+TYP+REJ", "", "120240115K1ARej", true},
          {"TaxbookIDF", "IDLAN+IDF", "IDF>'!'", "10000042", true}}},
        {"MAGAZYNY",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDM", 'C', 3, 0, "042"},
          {"INDEKS", 'N', 3, 0, "12"},
          {"NAZWA", 'C', 50, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                           "},
          {"ULNR", 'C', 40, 0,
           "Ulnr\xb9"
           "\xbf"
           "                                  "},
          {"KODMIASTO", 'C', 40, 0,
           "Kodmiasto\xb9"
           "\xbf"
           "                             "},
          {"TEL", 'C', 40, 0,
           "Tel\xb9"
           "\xbf"
           "                                   "},
          {"FAX", 'C', 20, 0,
           "Fax\xb9"
           "\xbf"
           "               "},
          {"SEL", 'C', 1, 0, "s"},
          {"RABAT", 'C', 7, 0,
           "Rabat\xb9"
           "\xbf"
           ""},
          {"FLAGS", 'C', 4, 0, "Flag"},
          {"KONTO", 'N', 3, 0, "12"},
          {"RES", 'C', 10, 0,
           "Res\xb9"
           "\xbf"
           "     "}},
         {{"MgIDM", "IDLAN+IDM", "", "1042", true},
          {"MgINDEKS", "IDLAN+STR(INDEKS,3,0)", "IDM>'000'", "1 12", true},
          {"MgNAZWA", "UPPER(NAZWA)", "IDM>'000'",
           "NAZWA\xa5"
           "\xaf"
           "                                           ",
           true}}},
        {"NADPLATY",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDDK", 'N', 7, 0, "12"},
          {"KONTO", 'N', 3, 0, "12"},
          {"KWOTA", 'N', 10, 2, "12.00"},
          {"TYP", 'C', 3, 0, "K1A"}},
         {{"NaIDK", "IDLAN+STR(IDDK,7,0)+STR(KONTO,3,0)", "", "1     12 12", true}}},
        {"OSOBY",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDDK", 'C', 7, 0, "0000042"},
          {"INDEKS", 'N', 7, 0, "12"},
          {"NAZWA", 'C', 70, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                                               "},
          {"NAZWASK", 'C', 20, 0,
           "Nazwask\xb9"
           "\xbf"
           "           "},
          {"ULNR", 'C', 35, 0,
           "Ulnr\xb9"
           "\xbf"
           "                             "},
          {"KODMIASTO", 'C', 30, 0,
           "Kodmiasto\xb9"
           "\xbf"
           "                   "},
          {"TEL", 'C', 40, 0,
           "Tel\xb9"
           "\xbf"
           "                                   "},
          {"FAX", 'C', 20, 0,
           "Fax\xb9"
           "\xbf"
           "               "},
          {"NIP", 'C', 20, 0,
           "Nip\xb9"
           "\xbf"
           "               "},
          {"GRUPA", 'N', 3, 0, "12"},
          {"PODPIS", 'C', 35, 0,
           "Podpis\xb9"
           "\xbf"
           "                           "},
          {"BANK", 'N', 5, 0, "12"},
          {"KONTO", 'C', 40, 0, "001                                     "},
          {"PLAT", 'N', 3, 0, "12"},
          {"MAXPLAT", 'C', 3, 0, "Max"},
          {"SEL", 'C', 1, 0, "s"},
          {"TYP", 'C', 5, 0, "K1A  "},
          {"OLD", 'C', 1, 0, " "},
          {"FLAGS", 'C', 2, 0, "Fl"},
          {"OPIS", 'M', 10, 0, ""},
          {"IDFPS", 'N', 7, 0, "12"},
          {"IDFPZ", 'N', 7, 0, "12"},
          {"RABAT1", 'N', 6, 2, "12.00"},
          {"RABAT2", 'N', 6, 2, "12.00"},
          {"MARZA", 'N', 6, 2, "12.00"},
          {"KOD", 'C', 20, 0,
           "Kod\xb9"
           "\xbf"
           "               "},
          {"EMAIL", 'C', 50, 0,
           "Email\xb9"
           "\xbf"
           "                                           "},
          {"RES", 'C', 10, 0,
           "Res\xb9"
           "\xbf"
           "     "}},
         {{"DkIDDK", "IDLAN+IDDK", "", "10000042", true},
          {"DkNAZWA", "UPPER(SUBSTR(NAZWA,1,35))", "OLD<>'X'",
           "NAZWA\xa5"
           "\xaf"
           "                            ",
           true},
          {"DkNAZWASK", "UPPER(NAZWASK)", "OLD<>'X' .AND. NAZWASK>'!'",
           "NAZWASK\xa5"
           "\xaf"
           "           ",
           true},
          {"DkNIP", "NIP", "OLD<>'X' .AND. NIP>'!'",
           "Nip\xb9"
           "\xbf"
           "               ",
           true},
          {"DkINDEKS", "IDLAN+STR(INDEKS,7,0)", "OLD<>'X'", "1     12", true},
          {"DkADRES", "UPPER(ULNR+KODMIASTO)", "OLD<>'X' .AND. ULNR>'!'",
           "ULNR\xa5"
           "\xaf"
           "                             KODMIASTO\xa5"
           "\xaf"
           "                   ",
           true},
          {"DkSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "OLD<>'X' .AND. SEL>'!'",
           "SNAZWA\xa5"
           "\xaf"
           "        ",
           true},
          {"DkKOD", "UPPER(KOD)", "OLD<>'X' .AND. KOD>'!'",
           "KOD\xa5"
           "\xaf"
           "               ",
           true},
          {"DkALLNAZWA", "UPPER(SUBSTR(NAZWA,1,8))", "",
           "NAZWA\xa5"
           "\xaf"
           " ",
           true},
          {"DkPRODNAZWA", "UPPER(SUBSTR(NAZWA,1,20))", "OLD<>'X' .AND. SUBSTR(TYP,3,1)>'-'",
           "NAZWA\xa5"
           "\xaf"
           "             ",
           true},
          {"DkPRODSKNAZWA", "UPPER(SUBSTR(NAZWASK,1,12))", "OLD<>'X' .AND. NAZWASK>'!' .AND. SUBSTR(TYP,3,1)>'-'",
           "NAZWASK\xa5"
           "\xaf"
           "   ",
           true}}},
        {"RABATY",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"GTOW", 'N', 3, 0, "12"},
          {"GOS", 'N', 3, 0, "12"},
          {"RABAT", 'N', 6, 2, "12.00"},
          {"INFO", 'C', 10, 0,
           "Info\xb9"
           "\xbf"
           "    "}},
         {{"RaTowOs", "IDLAN+STR(GTOW,3,0)+STR(GOS,3,0)", "", "1 12 12", true},
          {"RaOsTow", "IDLAN+STR(GOS,3,0)+STR(GTOW,3,0)", "", "1 12 12", true}}},
        {"ROZLICZ",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDR", 'C', 6, 0, "000042"},
          {"DATA", 'D', 8, 0, "20240115"},
          {"NUMER", 'C', 20, 0,
           "Numer\xb9"
           "\xbf"
           "             "},
          {"NUMWEW", 'C', 7, 0,
           "Numwew\xb9"
           ""},
          {"IDD", 'C', 7, 0, "0000042"},
          {"GRUPA", 'N', 3, 0, "12"},
          {"PLAT", 'N', 3, 0, "12"},
          {"STATUS", 'C', 5, 0, "Statu"},
          {"OPIS", 'M', 10, 0, ""},
          {"SUMBF", 'N', 10, 2, "12.00"},
          {"SUMNF", 'N', 10, 2, "12.00"},
          {"SUMBKW", 'N', 10, 2, "12.00"},
          {"IDR2", 'C', 6, 0, "000042"},
          {"FLAGS", 'C', 2, 0, "Fl"},
          {"KW", 'C', 15, 0,
           "Kw\xb9"
           "\xbf"
           "           "}},
         {{"RzIDR", "IDLAN+IDR", "", "1000042", true},
          {"RzCZAS", "DTOS(DATA)+NUMWEW", "",
           "20240115Numwew\xb9"
           "",
           true},
          {"RzIDD", "IDLAN+IDD+DTOS(DATA)", "", "1000004220240115", true},
          {"RzNUM", "UPPER(NUMER)", "",
           "NUMER\xa5"
           "\xaf"
           "             ",
           true}}},
        {"ROZTMP",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDF", 'N', 7, 0, "12"},
          {"POZ", 'N', 4, 0, "12"},
          {"IDT", 'N', 7, 0, "12"},
          {"NAZWA", 'C', 60, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                                     "},
          {"NUMER", 'C', 7, 0,
           "Numer\xb9"
           "\xbf"
           ""},
          {"DOK", 'C', 25, 0,
           "Dok\xb9"
           "\xbf"
           "                    "},
          {"ILEDOST", 'N', 10, 3, "12.000"},
          {"ILEZWR", 'N', 10, 3, "12.000"},
          {"ILESPRZ", 'N', 10, 3, "2.000"},
          {"ILEROZ", 'N', 10, 3, "7.000"},
          {"ILEFAK", 'N', 10, 3, "12.000"},
          {"DOZAM", 'N', 10, 3, "12.000"},
          {"DOKOR", 'N', 10, 3, "12.000"},
          {"CENA", 'N', 9, 2, "12.00"},
          {"VAT", 'N', 2, 0, "12"},
          {"PZ", 'C', 30, 0,
           "Pz\xb9"
           "\xbf"
           "                          "},
          {"STATUS", 'C', 5, 0, "Statu"},
          {"CDATAPZ", 'C', 5, 0, "45306"},
          {"JM", 'N', 3, 0, "12"}},
         {{"TvNAZWA", "UPPER(NAZWA)+CDATAPZ", "",
           "NAZWA\xa5"
           "\xaf"
           "                                                     45306",
           true},
          {"TvNUMER", "UPPER(NUMER)+CDATAPZ", "",
           "NUMER\xa5"
           "\xaf"
           "45306",
           true}}},
        {"THTMP",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"THREC", 'N', 7, 0, "12"},
          {"NAZWA", 'C', 25, 0,
           "Nazwa\xb9"
           "\xbf"
           "                  "},
          {"JEST", 'N', 2, 0, "12"},
          {"ILOSC", 'N', 10, 3, "5.000"},
          {"CENA", 'N', 9, 2, "12.00"}},
         {{"TTNAZ", "UPPER(NAZWA)", "",
           "NAZWA\xa5"
           "\xaf"
           "                  ",
           true}}},
        {"TOW_DOK",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDF", 'C', 7, 0, "0000042"},
          {"POZ", 'C', 4, 0,
           "Poz\xb9"
           ""},
          {"IDT", 'C', 7, 0, "0000042"},
          {"IDM", 'C', 3, 0, "042"},
          {"CDATA", 'C', 5, 0, "45306"},
          {"VAT", 'N', 2, 0, "12"},
          {"ILOSC", 'N', 10, 3, "5.000"},
          {"CENA", 'N', 9, 2, "12.00"},
          {"EXVAL", 'N', 10, 3, "5.000"},
          {"EXSTR", 'C', 8, 0,
           "Exstr\xb9"
           "\xbf"
           " "},
          {"FLAGS", 'C', 2, 0, "Fl"},
          {"RDOK", 'C', 1, 0, "R"},
          {"PM", 'C', 2, 0, "+H"},
          {"EXPOZ", 'C', 1, 0, "E"},
          {"KOR", 'C', 1, 0, "K"}},
         {{"TDokIdf", "IDLAN+IDF+POZ+EXPOZ", "",
           "10000042Poz\xb9"
           "E",
           true},
          {"TDokHIdm", "IDLAN+IDM+IDT+CDATA", "PM>'!'", "1042000004245306", true},
          {"TDokH", "IDLAN+IDT+CDATA", "PM>'!'", "1000004245306", true},
          {"TDokIn", "IDLAN+IDM+IDT+CDATA", "PM='+H' .AND. ILOSC<>EXVAL", "1042000004245306", false}}},
        {"TOW_HURT",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"NRT", 'C', 14, 0,
           "Nrt\xb9"
           "\xbf"
           "         "},
          {"NAZWA", 'C', 70, 0,
           "Nazwa\xb9"
           "\xbf"
           "                                                               "},
          {"JEDNOSTKA", 'N', 2, 0, "12"},
          {"GRUPA", 'N', 3, 0, "12"},
          {"VAT", 'N', 2, 0, "12"},
          {"SWW", 'C', 20, 0,
           "Sww\xb9"
           "\xbf"
           "               "},
          {"CENA", 'N', 8, 2, "12.00"},
          {"CENAB", 'N', 8, 2, "12.00"},
          {"CENADET", 'N', 8, 2, "12.00"},
          {"CENADETB", 'N', 8, 2, "12.00"},
          {"CENAKATB", 'N', 8, 2, "12.00"},
          {"PROD", 'C', 7, 0,
           "Prod\xb9"
           "\xbf"
           " "},
          {"ROK", 'C', 4, 0,
           "Rok\xb9"
           ""},
          {"SEL", 'C', 1, 0, "s"},
          {"PICTURE", 'G', 10, 0, ""},
          {"FLAGS", 'C', 5, 0, "Flags"},
          {"JMOP", 'N', 5, 0, "12"},
          {"MARZA", 'C', 5, 0, "Marza"},
          {"KODPAS", 'C', 20, 0,
           "Kodpas\xb9"
           "\xbf"
           "            "},
          {"CURR", 'N', 3, 0, "12"},
          {"WAGA", 'N', 8, 3, "12.000"},
          {"OPIS", 'M', 10, 0, ""},
          {"OLD", 'C', 1, 0, " "},
          {"KSIEG", 'N', 3, 0, "12"},
          {"NUM2", 'C', 1, 0, "N"},
          {"NAZWA2", 'C', 1, 0, "N"},
          {"POLE1", 'C', 1, 0, "P"},
          {"POLE2", 'C', 1, 0, "P"},
          {"POLE3", 'C', 12, 0,
           "Pole3\xb9"
           "\xbf"
           "     "},
          {"POLE4", 'C', 1, 0, "P"},
          {"POLE5", 'C', 1, 0, "P"}},
         {{"ThIDT", "IDLAN+IDT", "", "10000042", true},
          {"ThNAZWA", "UPPER(SUBSTR(NAZWA,1,40))", "OLD<'!'",
           "NAZWA\xa5"
           "\xaf"
           "                                 ",
           true},
          {"ThNRT", "UPPER(NRT)", "OLD<'!'",
           "NRT\xa5"
           "\xaf"
           "         ",
           true},
          {"ThGRUPA", "IDLAN+STR(GRUPA,3,0)+UPPER(SUBSTR(NAZWA,1,12))", "OLD<'!'",
           "1 12NAZWA\xa5"
           "\xaf"
           "     ",
           true},
          {"ThPROD", "IDLAN+PROD+UPPER(SUBSTR(NAZWA,1,12))", "PROD>'0000000' .AND. OLD<'!'",
           "1Prod\xb9"
           "\xbf"
           " NAZWA\xa5"
           "\xaf"
           "     ",
           true},
          {"ThKODPAS", "UPPER(KODPAS)", "UPPER(KODPAS)>'!' .AND. OLD<'!'",
           "KODPAS\xa5"
           "\xaf"
           "            ",
           true},
          {"ThSEL", "UPPER(SEL + SUBSTR(NAZWA, 1, 15))", "SEL>'!'  .AND. OLD<'!'",
           "SNAZWA\xa5"
           "\xaf"
           "        ",
           true},
          {"ThNAZWAOLD", "UPPER(SUBSTR(NAZWA,1,40))", "OLD>'!'",
           "NAZWA\xa5"
           "\xaf"
           "                                 ",
           false},
          {"ThPOLE3", "UPPER(POLE3)", "POLE3>'!' .AND. OLD<'!'",
           "POLE3\xa5"
           "\xaf"
           "     ",
           true},
          {"ThPOLE3B", "UPPER(SUBSTR(POLE3,1,10))", "POLE3>'!'  .AND. OLD<'!'",
           "POLE3\xa5"
           "\xaf"
           "   ",
           true}}},
        {"TOW_KPL",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"IDTK", 'C', 7, 0, "0000042"},
          {"ILOSC", 'N', 10, 3, "5.000"},
          {"FLAGS", 'C', 3, 0, "Fla"}},
         {{"KplIDT", "IDLAN+IDT", ".NOT. DELETED()", "10000042", true},
          {"KplIDTK", "IDLAN+IDTK", ".NOT. DELETED()", "10000042", true}}},
        {"TOW_MAG",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDM", 'C', 3, 0, "042"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"ILOSC", 'N', 11, 3, "5.000"},
          {"DYSP", 'N', 11, 3, "12.000"},
          {"MIN", 'N', 11, 3, "12.000"},
          {"LOKAL", 'C', 7, 0,
           "Lokal\xb9"
           "\xbf"
           ""},
          {"BLOK", 'C', 2, 0, "Bl"},
          {"FLAGS", 'C', 2, 0, "Fl"}},
         {{"TmIDT", "IDLAN+IDT+IDM", ".NOT. DELETED()", "10000042042", true},
          {"TmIDM", "IDLAN+IDM", ".NOT. DELETED()", "1042", true},
          {"TmLOC", "IDLAN+IDM+UPPER(LOKAL)", "LOKAL>'!'",
           "1042LOKAL\xa5"
           "\xaf"
           "",
           true}}},
        {"TOW_PZ",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDF", 'C', 7, 0, "0000042"},
          {"RDOK", 'C', 1, 0, "R"},
          {"CDATA", 'C', 5, 0, "45306"},
          {"POZ", 'C', 4, 0,
           "Poz\xb9"
           ""},
          {"EXPOZ", 'C', 1, 0, "E"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"IDD", 'C', 7, 0, "0000042"},
          {"GRUPA", 'N', 3, 0, "12"},
          {"TYP", 'C', 2, 0, "K1"},
          {"ILE", 'N', 10, 3, "7.000"},
          {"ILEROZ", 'N', 10, 3, "7.000"},
          {"ILEFAK", 'N', 10, 3, "12.000"},
          {"ILESPRZ", 'N', 10, 3, "2.000"},
          {"CDATAW", 'C', 5, 0, "45306"},
          {"CCENA2", 'C', 5, 0, "Ccena"}},
         {{"TPzIDF", "IDLAN+IDF+POZ+EXPOZ", "",
           "10000042Poz\xb9"
           "E",
           true},
          {"TPzIDD", "IDLAN+IDD+STR(GRUPA,3,0)", "ILE <> ILEROZ .AND. TYP>'!'", "10000042 12", false},
          {"TPzIDT", "IDLAN+IDT+CDATA", "TYP>'!'", "1000004245306", true},
          {"TPzIDTR", "IDLAN+IDT+CDATA", "ILE<>ILESPRZ .AND. TYP>'!'", "1000004245306", true},
          {"TPzIDDT", "IDLAN+IDD+IDT", "TYP>'!'", "100000420000042", true},
          {"TPzDATW", "IDLAN+IDT+CDATAW", "ILE<>ILESPRZ .AND. TYP>'!'", "1000004245306", true}}},
        {"TOW_ROZ",
         {{"IDLAN", 'C', 1, 0, "1"},
          {"IDR", 'C', 6, 0, "000042"},
          {"IDT", 'C', 7, 0, "0000042"},
          {"CDATA", 'C', 5, 0, "45306"},
          {"IDF", 'N', 7, 0, "12"},
          {"POZ", 'N', 4, 0, "12"},
          {"STATUS", 'C', 3, 0, "Sta"},
          {"ILOSC", 'N', 10, 3, "5.000"},
          {"ILEDOST", 'N', 10, 3, "12.000"},
          {"ILEROZ", 'N', 10, 3, "7.000"},
          {"ILESPRZ", 'N', 10, 3, "2.000"},
          {"CENA", 'N', 9, 2, "12.00"},
          {"VAT", 'N', 2, 0, "12"},
          {"LP", 'N', 5, 0, "12"},
          {"KOR", 'C', 1, 0, "K"}},
         {{"TrIDR", "IDLAN+IDR+STR(LP,5,0)", "", "1000042   12", true},
          {"TrIDT", "IDLAN+IDT+CDATA", "", "1000004245306", true}}},
    };
}
