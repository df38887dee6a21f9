#pragma once
// The field numbers of the document header (DOKUMENT) and of its lines (TOW_DOK), in the
// order of their records, for the engine's modules that write them.

// DOKUMENT
enum : int {
    F_DK_IDLAN = 1,
    F_DK_IDF,
    F_DK_IDF2,
    F_DK_RES,
    F_DK_IDDK,
    F_DK_IDDK2,
    F_DK_IDM,
    F_DK_RDOK,
    F_DK_TYP,
    F_DK_FLAGS,
    F_DK_NUMER,
    F_DK_NUMER2,
    F_DK_NUMWEW,
    F_DK_DATA,
    F_DK_DATA2,
    F_DK_SNETTO,
    F_DK_SBRUTTO,
    F_DK_ILEPOZ,
    F_DK_RABAT,
    F_DK_PLATNOSC,
    F_DK_CDATAP,
    F_DK_TRANSPORT,
    F_DK_KONTO,
    F_DK_SPLATA,
    F_DK_NALTYP,
    F_DK_OPIS,
    F_DK_CDE,
    F_DK_KM,
    F_DK_KW,
    F_DK_CHECK,
    F_DK_GE
};
// TOW_DOK
enum : int {
    F_TD_IDLAN = 1,
    F_TD_IDF,
    F_TD_POZ,
    F_TD_IDT,
    F_TD_IDM,
    F_TD_CDATA,
    F_TD_VAT,
    F_TD_ILOSC,
    F_TD_CENA,
    F_TD_EXVAL,
    F_TD_EXSTR,
    F_TD_FLAGS,
    F_TD_RDOK,
    F_TD_PM,
    F_TD_EXPOZ,
    F_TD_KOR
};
