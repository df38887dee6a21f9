#pragma once
// The field numbers of the tables the settlement view and its working list read, in the
// order of their records.

namespace rozf {

// ROZLICZ
enum : int {
    RZ_IDLAN = 1, RZ_IDR = 2, RZ_DATA = 3, RZ_NUMER = 4, RZ_IDD = 6, RZ_GRUPA = 7, RZ_PLAT = 8, RZ_STATUS = 9,
    RZ_IDR2 = 14, RZ_FLAGS = 15,
};
// TOW_ROZ
enum : int {
    TR_IDT = 3, TR_CDATA = 4, TR_IDF = 5, TR_POZ = 6, TR_STATUS = 7, TR_ILOSC = 8, TR_ILEDOST = 9, TR_ILEROZ = 10,
    TR_ILESPRZ = 11, TR_CENA = 12, TR_VAT = 13,
};
// ROZTMP
enum : int {
    RT_IDLAN = 1, RT_IDF, RT_POZ, RT_IDT, RT_NAZWA, RT_NUMER, RT_DOK, RT_ILEDOST, RT_ILEZWR, RT_ILESPRZ, RT_ILEROZ,
    RT_ILEFAK, RT_DOZAM, RT_DOKOR, RT_CENA, RT_VAT, RT_PZ, RT_STATUS, RT_CDATAPZ, RT_JM,
};
// TOW_PZ
enum : int {
    PZ_IDLAN = 1, PZ_IDF, PZ_RDOK, PZ_CDATA, PZ_POZ, PZ_EXPOZ, PZ_IDT, PZ_IDD, PZ_GRUPA, PZ_TYP, PZ_ILE, PZ_ILEROZ,
    PZ_ILEFAK, PZ_ILESPRZ,
};
// OSOBY
enum : int {
    OS_IDLAN = 1, OS_IDDK = 2, OS_INDEKS = 3, OS_NAZWA = 4, OS_NAZWASK = 5, OS_ULNR = 6, OS_KODMIASTO = 7, OS_TEL = 8,
};
// TOW_HURT
enum : int { TH_IDT = 2, TH_NRT = 3, TH_NAZWA = 4, TH_JEDNOSTKA = 5, TH_VAT = 7 };

} // namespace rozf
