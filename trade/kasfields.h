#pragma once
// The field numbers of the cash table (KASA), in the order of its records, for the modules
// that read and write cash documents, their lines and the cash corrections.

enum : int {
    F_KS_IDLAN = 1,
    F_KS_IDKP,
    F_KS_IDDK,
    F_KS_CDATA,
    F_KS_NUMER,
    F_KS_NUMWEW,
    F_KS_IDF,
    F_KS_RDOK,
    F_KS_TYP,
    F_KS_KONTO,
    F_KS_STKAS,
    F_KS_KWOTA,
    F_KS_OPIS,
    F_KS_FLAGS,
    F_KS_KW,
    F_KS_CDATAW
};
