#pragma once
// The Polish texts of the document and stock engine: notes, questions and captions in
// one table, so that the code that shows a text and the tests that expect it name the
// same entry. Texts that a routine completes with a value (a kind letter, a pair of
// states) stop where the value follows.

#include <QString>

namespace trtext {

// --- Document kinds and their profiles ---------------------------------------------------
inline const QString unknownDokState = QStringLiteral("dok__LoadFlags: Dokument o niezanym stanie: ");
inline const QString unknownStatePair = QStringLiteral("dok__LoadModMag: podano nieznaną kombinację stanów: '");
inline const QString noIssueRight = QStringLiteral("Nie przypisane prawo dostępu do wystawiania dokumentu ");
inline const QString noApprovedEditRight
    = QStringLiteral("Nie przypisane prawo dostępu do edycji zatwierdzonego dokumentu ");
inline const QString dateCaption = QStringLiteral(" Data wyst.");

// --- Warehouses -----------------------------------------------------------------------------
inline const QString mainWarehouse = QStringLiteral("Główny");
inline const QString controlData = QStringLiteral("Dane kontrolne");
inline const QString warehouseSetUp = QStringLiteral("Zakładanie listy magazynów");
inline const QString warehouseChange = QStringLiteral("Zmiana listy magazynów");

// --- VAT ------------------------------------------------------------------------------------
inline const QString vatConversion = QStringLiteral("Konwersja stawek Vat.");

// --- The undo journal -------------------------------------------------------------------
inline const QString journalSaveDescription = QStringLiteral("Zapis dokumentu ");
inline const QString journalDamaged = QStringLiteral(
    "UWAGA: informacje o przebiegu ostatnio wykonywanej operacji mają niepoprawny format. Cofnięcie wprowadzonych "
    "zmian nie jest już możliwe. Jeżeli operacja nie została zakończona poprawnie, proszę możliwie szybko "
    "przeprowadzić diagnostykę danych.");
inline const QString journalStopLedger
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja księgowania nie została zakończona pomyślnie. Proszę "
                     "uruchomić Księgę Przychodów i Rozchodów...");
inline const QString journalStopDocuments
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja zapisu dokumentu nie została zakończona pomyślnie. Proszę "
                     "uruchomić aplikację DOKUMENTY...");
inline const QString journalStopPayments
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja zapisu dokumentu kasowego nie została zakończona "
                     "pomyślnie. Proszę uruchomić aplikację PŁATNOŚCI...");
inline const QString journalStopSettlements
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja zapisu rozliczenia nie została zakończona pomyślnie. "
                     "Proszę uruchomić aplikację ROZLICZENIA...");
inline const QString journalStopImport
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja importu dokumentu nie została zakończona pomyślnie. "
                     "Proszę uruchomić aplikację IMPORT DOKUMENTÓW...");
inline const QString journalStopContractors
    = QStringLiteral("Uwaga: Ostatnio wykonywana operacja tworzenia nowej wersji kontrahenta nie została zakończona "
                     "pomyślnie. Proszę uruchomić aplikację KONTRAHENCI...");
inline const QString journalBusy
    = QStringLiteral("Operacja nie jest w tej chwili możliwa, gdyż inna aplikacja tego stanowiska właśnie zapisuje "
                     "dane. Proszę chwilę poczekać i ponowić próbę.");
inline const QString rollbackTitle
    = QStringLiteral("Trwa wycofywanie zmian wprowadzonych przez niepoprawnie zapisany dokumentu...");
inline const QString rollbackWaitedTitle
    = QStringLiteral("Trwa wycofywanie zmian wprowadzonych podczas niepoprawnie zakończonego zapisu dokumentu...");
inline const QString rollbackDescription = QStringLiteral("Opis wycofywanej operacji:");
inline const QString rollbackSection = QStringLiteral("RollBack transakcji");
inline const QString rollbackHeldTitle
    = QStringLiteral("Wycofywanie zmian wprowadzonych przez nieporawnie zapisany/zaksięgowany dokument jest chwilowo "
                     "niemożliwe. Czy spróbować jeszcze raz?");
// Completed with the holder and his workstation.
inline const QString rollbackHeldText
    = QStringLiteral("Wycofanie zmian nie jest możliwe, gdyż dane zablokowane są przez innego użytkownika (%1, "
                     "stanowisko %2). Proszę chwilę poczekać i ponowić próbę.");
inline const QString rollbackLockedTitle = QStringLiteral(
    "Wycofywanie zmian wprowadzonych przez nieporawnie zapisany dokument nie jest w tej chwili możliwe.");
inline const QString rollbackLockedText = QStringLiteral(
    "Dane są zablokowane. Jeżeli po kilku próbach dane będą nadal zablokowane proszę ponownie uruchomić Windows i "
    "zamknąć aplikacje SOLVANTA na wszystkich komputerach pracujących w sieci.");
inline const QString rollbackDone = QStringLiteral(
    "Wycofywanie zmian wprowadzonych przez niepoprawnie zapisany dokument zostało zakończone pomyślnie.");
// What the roll-back left as another workstation wrote it, one line a record.
inline const QString rollbackLeft = QStringLiteral(
    "Rekordy zmienione w międzyczasie na innym stanowisku pozostały bez zmian, a stany ich towarów zostały "
    "przeliczone:");
inline const QString rollbackLeftRecord = QStringLiteral("%1, rekord %2");
inline const QString rollbackLeftGoods = QStringLiteral(" (towar %1)");
// The documents another workstation saved again meanwhile: they stay whole as it saved them.
inline const QString rollbackLeftDocuments = QStringLiteral(
    "Dokumenty zapisane w międzyczasie na innym stanowisku pozostały w całości w stanie z tego zapisu (nagłówek, "
    "pozycje i stany towarów):");
inline const QString rollbackLeftDocument = QStringLiteral("%1 (%2, rekord %3)");
// The records another workstation wrote over a stopped payment's write: they stay as it
// wrote them, less the amounts of the payment's lines taken back, one line a field.
inline const QString rollbackSharesTaken = QStringLiteral(
    "Dokumenty zapisane w międzyczasie na innym stanowisku pozostały w stanie z tego zapisu, a kwoty wycofanych "
    "pozycji zostały z nich odjęte:");
// The document's number, its table and record, the field, the amount taken back, the field's value now.
inline const QString rollbackShareTaken = QStringLiteral("%1 (%2, rekord %3): %4 pomniejszono o %5, jest %6");
// The documents taken back whose numbers others had numbered on from, one line each.
inline const QString rollbackKeptNumbers = QStringLiteral(
    "Dokumenty, po których na innym stanowisku nadano już kolejne numery, pozostały jako usunięte z zachowanym "
    "numerem:");
inline const QString rollbackKeptNumber = QStringLiteral("%1 (%2, rekord %3)");
// The deleted documents whose numbers another workstation gave again meanwhile: the delete
// stays whole, one line each.
inline const QString rollbackDeletedNumbers = QStringLiteral(
    "Dokumenty usunięte, których numery zostały w międzyczasie nadane na innym stanowisku innym dokumentom, "
    "pozostały usunięte (nagłówek, pozycje i stany towarów):");
inline const QString rollbackFailed
    = QStringLiteral("Wycofywanie zmian wprowadzonych przez niepoprawnie zapisany dokument NIE zostało zakończone "
                     "pomyślnie... Aplikacja zostaje zamknięta...");

// --- Numbering ------------------------------------------------------------------------------
inline const QString noDokMask
    = QStringLiteral("Nie została zdefiniowana maska numeracji dokumentu. Nadanie numeru nie jest możliwe.");
inline const QString dokCriterionChanged = QStringLiteral(
    "Zmieniono kryterium zerowania numeracji bieżącej w schemacie numeracji dokumentu. Czy kontynuować numerację "
    "bieżącą ('Nie' oznacza rozpoczęcie numeracji od nowa) ?");
inline const QString kasCriterionChanged = QStringLiteral(
    "Zmieniono kryterium zerowania numeracji bieżącej w schemacie numeracji dokumentu kasowego. Czy kontynuować "
    "numerację bieżącą ('Nie' oznacza rozpoczęcie numeracji od nowa) ?");
// The next number cannot be told while a save stopped dead on another workstation has not
// been rolled back.
inline const QString numberingUndecided = QStringLiteral(
    "Nie można ustalić kolejnego numeru dokumentu: zapis dokumentu na innym stanowisku nie został dokończony "
    "(program zatrzymany w trakcie zapisu). Dokument nie został zapisany. Proszę uruchomić ponownie program na "
    "tamtym stanowisku i powtórzyć zapis.");
inline const QString numberingWithoutSection = QStringLiteral(
    "Numer można nadać tylko podczas zapisu, pod blokadą zapisu dokumentów. Nadanie numeru nie jest możliwe.");
inline const QString kasDateException = QStringLiteral("Wyjątek w Num_ChangeKasDate: ");

// --- Contractors and goods ----------------------------------------------------------------
inline const QString contractorBlocked = QStringLiteral(
    "Dany kontrahent posiada blokadę i nie można wystawić dla niego dokumentu. Blokadę można cofnąć w kartotece "
    "kontrahentów.");
inline const QString paymentTermOver = QStringLiteral(
    "Uwaga: Dany kontrahent posiada ograniczenie na termin płatności do %1 dni. Ograniczenie to zostało przekroczone!");

// --- The open document -----------------------------------------------------------------
inline const QString contractorLocked = QStringLiteral(
    "Dany kontrahent jest w tej chwili zablokowany przez innego użytkownika. Nie można wprowadzać zmian do tego "
    "dokumentu.");
inline const QString documentLocked = QStringLiteral(
    "Dany dokument jest w tej chwili zablokowany przez innego użytkownika. Nie można wprowadzać zmian do tego "
    "dokumentu.");
inline const QString documentChanged = QStringLiteral(
    "Uwaga: bieżący dokument został zmieniony przez innego użytkownika i dane znajdujące się na ekranie mogą być "
    "niekatualne. Dokument zostanie odczytany ponownie...");
inline const QString preparingGoods = QStringLiteral("Przygotowywanie towarów dla dokumentu");
inline const QString preparingGoodsIndex = QStringLiteral("Trwa przygotowanie towarów dla dokumentu (reindeksacja)");
inline const QString sourceOnlyServices = QStringLiteral(
    "Dokument zewnętrzny, który spowodował powstanie tego dokumentu zawiera wyłącznie usługi. Bieżący dokument jest "
    "pusty...");
inline const QString clientAssigned = QStringLiteral("Przypisany klient: ");
inline const QString clientUnassigned = QStringLiteral("Przypisanie klienta zostało cofnięte...");

// --- Lines ----------------------------------------------------------------------------------
inline const QString sourceLotsDamaged
    = QStringLiteral("Uwaga! wykryte zostały nieprawidłowości w danych zawracanego dokumentu PZ/PC.");
inline const QString sourceLotsDamagedDetail = QStringLiteral(
    "Wymagane będzie użycie funkcji serwisowych. Dalesze operowanie na dokumencie może być źródłem generowania "
    "dalszych błędów.");
// Completed with the goods item's name.
inline const QString lineBlocked
    = QStringLiteral("Towar (usługa) '%1' posiada blokadę i nie można go kasować/odkasowywać na bieżącym dokumencie.");
inline const QString rememberingGoods = QStringLiteral("Zapamiętywanie towarów z dokumentu");
inline const QString loadingRemembered = QStringLiteral("Wczytywanie zapamiętanych towarów");
// Completed with the line's position and the reference as stored.
inline const QString badSourceReference = QStringLiteral(
    "Pozycja %1 dokumentu zawiera uszkodzone odwołanie do dokumentu źródłowego ('%2'). Pozycja zostaje potraktowana "
    "jako pozycja bez dokumentu źródłowego.");

// --- Stock and line checks ------------------------------------------------------------------
// Completed with the goods item's name and the line's position.
inline const QString stockShortAvailable = QStringLiteral(
    "W magazynie jest zbyt mało dyspozycyjnych jednostek towaru '%1' (poz.%2) aby wykonać przeprowadzaną operację.");
inline const QString stockShortPhysical
    = QStringLiteral("W magazynie jest zbyt mało jednostek towaru '%1' (poz.%2) aby wykonać przeprowadzaną operację.");
inline const QString targetShortAvailable
    = QStringLiteral("W magazynie docelowym jest zbyt mało dyspozycyjnych jednostek towaru '%1' (poz.%2) aby wykonać "
                     "przeprowadzaną operację.");
inline const QString targetShortPhysical = QStringLiteral(
    "W magazynie docelowym jest zbyt mało jednostek towaru '%1' (poz.%2) aby wykonać przeprowadzaną operację.");
inline const QString lineBlockedOnSave
    = QStringLiteral("Towar (usługa) '%1' (poz. %2) posiada blokadę i nie można zapisać go na bieżącym dokumencie.");
// Completed with the two positions.
inline const QString goodsTwice = QStringLiteral(
    "Towar z pozycji %1 znajduje się na dokumencie więcej niż jeden raz (na poz.%2). Dokument nie może zostać "
    "zapisany...");
// Completed with the count of the lines and of those to be removed.
inline const QString removeInvalidLines
    = QStringLiteral("Na dokumencie znajduje się %1 pozycji, z czego %2 zostanie usuniętych z powodu braku ceny lub "
                     "zerowej ilości. Czy kontynuować ?");
// Completed with the count of the lines of quantity 0.
inline const QString zeroQtyLines
    = QStringLiteral("Na dokumencie znajduje się %1 pozycji z ilością zerową. Czy kontynuować ?");
inline const QString noGoods = QStringLiteral("Dokument bez towarów !");
inline const QString noGoodsAfterRemoval
    = QStringLiteral("Po usunięciu pozycji z zerową ilością i bez cen dokument pozostałby bez towarów...");
inline const QString noGoodsAfterCorrection
    = QStringLiteral("Po usunięciu pozycji z bez korekty ilości i cen dokument pozostałby bez towarów...");
inline const QString saveStopped = QStringLiteral("Zapis wstrzymany.");

// --- Stock repairs -------------------------------------------------------------------------
// Completed with the goods id and the warehouse.
inline const QString reservationNotWritten = QStringLiteral(
    "Nie można zapisać poprawionego stanu dyspozycyjnego towaru o identyfikatorze %1 w magazynie %2: rekord stanu "
    "jest zablokowany przez innego użytkownika. Proszę powtórzyć operację później.");
// Completed with the goods id and the warehouse.
inline const QString stockNotWritten = QStringLiteral(
    "Nie można zapisać poprawionego stanu towaru o identyfikatorze %1 w magazynie %2: rekord stanu jest "
    "zablokowany przez innego użytkownika. Proszę powtórzyć operację później.");
// Completed with the goods id.
inline const QString lotsNotWritten = QStringLiteral(
    "Nie można poprawić sprzedaży z partii dostaw towaru o identyfikatorze %1: partie są zablokowane przez innego "
    "użytkownika lub nie obejmują całej ilości. Proszę powtórzyć operację później.");

// --- Warehouse operations -------------------------------------------------------------------
inline const QString returnsPreparing = QStringLiteral("Przygotowuję dane towarów do zwrotu  ");
inline const QString returnsRepricingPreparing = QStringLiteral("Przygotowuję dane towarów do zwrotu i przeceny...  ");
inline const QString repricingStockShort = QStringLiteral(
    "Na stanie jest zbyt mało dyspozycyjnych jednostek towaru %1 aby zwrócić i przecenić podaną ilość.");

// --- Memo -----------------------------------------------------------------------------------
inline const QString memoCaption = QStringLiteral("Notatka");
inline const QString memoLockFailed
    = QStringLiteral("Nie mogę zablokować dokumentu do zapisu notatki... Zapis przerwany.");

// --- Stock and kits -------------------------------------------------------------------------
inline const QString kitMissingComponent = QStringLiteral("Kpl_ItemAdd: Do kompletu dodano nieistniejący towar...");
inline const QString kitMissingKit = QStringLiteral("Kpl_ItemAdd: Dodano towar do nieistniejącego kompletu...");

// --- Stock checkpoints ----------------------------------------------------------------------
inline const QString sysAppendFailed = QStringLiteral("sys4_CreatePack: Nie mogę dostawić krotki do TOW_SYS");
inline const QString sysNotEmpty = QStringLiteral("sys4RebuildAll: Baza Sys nie jest pusta.");
inline const QString sysRebuilding = QStringLiteral("Trwa odtwarzanie bazy SYS");

// --- Delivery lots --------------------------------------------------------------------------
inline const QString lotDeleted = QStringLiteral("kw4UpdateTowRec: idt=%1, del dla ilości %2");
inline const QString lotReturnNotFound
    = QStringLiteral("roz4_UpTowZwrot nie odnaleziono w TPz towaru do którego jest zwrot: idt=%1 idf=%2. Proszę "
                     "zachować tę informację dla autorów programu.");
inline const QString lastTowNoWarehouse = QStringLiteral("roz4LastTow: Wyszukanie magazynu wyłączone...");

// --- Stock history and valuation ------------------------------------------------------------
inline const QString fifoQuestion
    = QStringLiteral("Czy sprzedaż ma być realizowana wg schematu FIFO ('NIE' oznacza LIFO)");
inline const QString fifoQuestionDetail = QStringLiteral(
    "Uwaga! Wybranie schematu sprzedaży możliwe jest tylko raz przy rozpoczynaniu pracy z Solvanta. Ustawienia nie "
    "będzie można już później zmienić. Przycisk 'TAK' oznacza wybór schematu FIFO (najczęściej spotykany, oznacza "
    "kolejność sprzedaży z najstarszych przyjęć), przycisk 'NIE' wybiera schemat LIFO (sprzedaż z najświeższych "
    "przyjęć w pierwszej kolejności).");
inline const QString fifoConfirm = QStringLiteral("Wybrany został schemat FIFO. Czy potwierdzasz wybór ?");
inline const QString fifoConfirmDetail = QStringLiteral(
    "Schemat sprzedaży FIFO (z ang.: first in, first out) oznacza, że rozchody z magazynu będą pobierane z "
    "najwcześniejszych przychodów do tego magazynu, z których towar jeszcze znajduje się na stanie. Kolejność ta ma "
    "kluczowe znaczenie przy liczeniu wartości rozchodów w cenach zakupu.");
inline const QString lifoConfirm = QStringLiteral("Wybrany został schemat LIFO. Czy potwierdzasz wybór ?");
inline const QString lifoConfirmDetail = QStringLiteral(
    "Schemat sprzedaży LIFO (z ang.: last in, first out) oznacza, że rozchody z magazynu będą pobierane z "
    "najpóźniejszych przychodów do tego magazynu. Kolejność ta ma kluczowe znaczenie przy liczeniu wartości "
    "rozchodów w cenach zakupu.");
inline const QString stateActNoWarehouse = QStringLiteral("his4StateAct: jeszcze nie gotowe...");
// Completed with the warehouse id, " idt=", the goods id and finalStateErrorEnd.
inline const QString finalStateError = QStringLiteral("Błąd stanu końcowego !!! idm=");
inline const QString finalStateErrorEnd = QStringLiteral(" Towar musi być przeliczony powtórnie.");
// The same disagreement while a save on another workstation is unfinished (its lines'
// index entries ahead of their records): no recount is due. Completed with the warehouse
// id, " idt=", the goods id and finalStateUnfinishedEnd.
inline const QString finalStateUnfinished = QStringLiteral("Stan końcowy nie może być teraz sprawdzony: idm=");
inline const QString finalStateUnfinishedEnd = QStringLiteral(
    " Zapis dokumentu na innym stanowisku nie został dokończony (program zatrzymany w trakcie zapisu). Proszę "
    "uruchomić ponownie program na tamtym stanowisku; przeliczenie towaru nie jest potrzebne.");
inline const QString transferKeyMismatch = QStringLiteral("his4_UpAll_OutcomAdd: Niezgodność kluczy dla MR!!!");
// --- Linked documents -----------------------------------------------------------------------
inline const QString connClosed
    = QStringLiteral("Dokument połączony z danym (%1) jest zablokoway. Edycja bieżącego dokumentu nie jest możliwa.");
inline const QString connGenAppendStart
    = QStringLiteral("dok__ConnGen: Błąd przy dopisywaniu do bazy dokumentu połaczonego (z4appendStart)...");
inline const QString connGenAppend
    = QStringLiteral("dok__ConnGen: Błąd przy dopisywaniu do bazy dokumentu połaczonego...");
inline const QString connNoNumber
    = QStringLiteral("dok__ConnUpdate: Zatwierdzenie połaczonego - nie został utworzony numer. Dokument połączony nie "
                     "zostanie zatwierdzony.");
inline const QString returnNoWz
    = QStringLiteral("Błąd przy poszukiwaniu dokumentu magazynowego WZ do wystawienia zwrotu! Zwrot niemożliwy.");
inline const QString returnWzNotApproved = QStringLiteral("Znaleziony WZ nie jest zatwierdzony, zwrot niemożliwy.");
inline const QString returnHeaderStart
    = QStringLiteral("Błąd utworzenia nagłówka dokumentu zwrotu, zwrot nie zostanie utworzony...");
inline const QString returnHeaderWrite = QStringLiteral("Błąd zapisu nagłówka zwrotu. Zwrot nie został utworzony.");
// A return line that cannot be written fails the whole save, which is rolled back.
inline const QString returnLineStart = QStringLiteral(
    "Błąd przygotowania zapisu towaru do tworzonego zwrotu... Zapis dokumentu zostanie wycofany w całości.");
inline const QString returnLineWrite
    = QStringLiteral("Błąd zapisu towaru do tworzonego zwrotu... Zapis dokumentu zostanie wycofany w całości.");
inline const QString returnMemo = QStringLiteral("Do korekty ");
// A record of the pair that the save could not lock, write or reach: the save is undone.
inline const QString connWriteFailed
    = QStringLiteral("Nie można zapisać dokumentu połączonego (%1). Zapis dokumentu zostanie wycofany.");
// Completed with the effect before and after ("-- -> -#").
inline const QString effectTakenBack
    = QStringLiteral("dok__Zapisz: zmiana stanu cofa skutek magazynowy do '#', który nie zostanie odjęty: ");

// --- The document save and delete ---------------------------------------------------------
inline const QString saveRecordLocked
    = QStringLiteral("Dane zablokowane przez innego użytkownika, zapis (modyfikacja) dokumentu nie jest w tej chwili "
                     "możliwa. Proszę spróbować za chwilę...");
inline const QString saveLockTitle
    = QStringLiteral("Możliwość zapisu dokumentu jest chwilowo zablokowana, czy spróbować jeszcze raz?");
inline const QString saveLockText1 = QStringLiteral("Zapis dokumentu w tej chwili jest niemożliwy, gdyż ktoś inny (");
inline const QString saveLockText2
    = QStringLiteral(") właśnie zapisuje jakiś dokument. Proszę chwilę poczekać i ponowić próbę.");
inline const QString station = QStringLiteral(", stanowisko ");
inline const QString saveProgress = QStringLiteral("Zapis dokumentu");
inline const QString saveVerify = QStringLiteral("Weryfikacja zapisu");
inline const QString saveEnd = QStringLiteral("Koniec zapisu");
inline const QString stocktakeEdit = QStringLiteral("Edycja: ");
inline const QString deletedOn = QStringLiteral("skas.dnia ");
inline const QString saveFailed
    = QStringLiteral("Uwaga: dokument(y) NIE został(y) poprawnie zapisany. Automatycznie został przywrócony stan "
                     "danych sprzed zapisu...");
inline const QString saveHoldRefused = QStringLiteral(
    "Stany magazynowe lub dostawy są w tej chwili używane przez innego użytkownika, zapis dokumentu nie jest "
    "możliwy. Proszę spróbować za chwilę...");
// The cash document of a document.
inline const QString kasaToDesk = QStringLiteral(" na stanowisko kasowe ");
inline const QString kasaToAccount = QStringLiteral(", na konto ");
inline const QString kasaIn = QStringLiteral(", rejestrowana wpłata (KP)");
inline const QString kasaOut = QStringLiteral(", rejestrowana wypłata (KW)");
inline const QString kasaAmount = QStringLiteral("na kwotę:  ");
inline const QString kasaCurrency = QStringLiteral(" zł.");
inline const QString kasaNoDesk = QStringLiteral(
    "Dokument kasowy (KP/KW) nie może zostać zarejestrowany - brak stanowiska dla bieżącego użytkowika");
inline const QString kasaLockTitle
    = QStringLiteral("Chwilowo zablokowana możliwość zapisu dokumentów kasowych, proszę czekać...");
inline const QString kasaLockText1
    = QStringLiteral("Zapis dokumentu kasowego w tej chwili jest niemożliwy, gdyż ktoś inny (");
inline const QString kasaLockText2 = QStringLiteral(
    ") właśnie zapisuje jakiś dokument. Program będzie kontynuował pracę jak tylko będzie to możliwe, proszę "
    "czekać...");
inline const QString kasaSection = QStringLiteral("Zapis KP/KW do ");
inline const QString kasaAppendStart = QStringLiteral("Problem z zapisem wpłaty: z4appendStart=");
inline const QString kasaAppendStartEnd = QStringLiteral(". Wpłata nie zostaje zapisana!");
inline const QString kasaDeleted1
    = QStringLiteral("Nastąpiła zmiana w typie płatności dokumentu na płatność niegotówkową. Dokument ");
inline const QString kasaDeleted2
    = QStringLiteral(" który powstał dla poprzedniej postaci dokumentu został automatycznie skasowany!");
inline const QString kasaAppendFailed
    = QStringLiteral("Zapis dokumentu kasowego nie powiódł się. Wpłata/wypłata nie została zarejestrowana.");
inline const QString kasaWritten = QStringLiteral("Zapis dokumentu kasowego ");
inline const QString kasaFor = QStringLiteral("do ");
// The lines of a save.
inline const QString linesAppendFailed = QStringLiteral("tow__Zapisz: Append się nie powiódł.!!!");
inline const QString linesAppendStartFailed = QStringLiteral("tow__Zapisz: AppendStart się nie powiódł.!!!");
inline const QString linesStockFailed1 = QStringLiteral("tow__Zapisz: tow__ZmienStan zwrócił ");
inline const QString linesStockFailed2 = QStringLiteral(". Stany towarów mogą być nieprawidłowe...");
inline const QString linesProgress = QStringLiteral("Zapis towarów z dokumentu");
inline const QString linesProgressConn = QStringLiteral("Zapis towarów z dokumentu połączonego");
inline const QString lotNote = QStringLiteral("tow__ZmienStan_TPz: idt=");
inline const QString lotNoteQty = QStringLiteral(", del dla ilości ");
inline const QString priceLocked1 = QStringLiteral("Dane zablokowane, zmiana cen sprzedaży dla towaru '");
inline const QString priceLocked2 = QStringLiteral("' (pozycja ");
inline const QString priceLocked3 = QStringLiteral(") nie została przeprowadzona...");
// --- Line entry in the lines grid -------------------------------------------------------
// Completed with the goods item's name.
inline const QString goodsBlockedEntry
    = QStringLiteral("Towar (usługa) '%1' posiada blokadę i nie można wpisać go na bieżący dokument.");
inline const QString noTargetWarehouse
    = QStringLiteral("Proszę podać magazyn docelowy... dopisanie towaru nie jest teraz możliwe.");
inline const QString goodsBlockedTarget
    = QStringLiteral("Towar (usługa) '%1' posiada blokadę na magazynie docelowym i nie można wpisać go na bieżący "
                     "dokument przesunięcia.");
inline const QString serviceOnStockDocument
    = QStringLiteral("'%1' jest usługą i nie można wpisać go na dokument magazynowy!");
inline const QString replacedGoodsBlocked
    = QStringLiteral("Usuwany z tabeli towar (usługa) '%1' posiada blokadę i nie można go usunąć z tego dokumentu.");
inline const QString notAmongSourceLines
    = QStringLiteral("Wybrany towar nie figuruje w pierwszej tabeli. Do tabeli dolnej można wpisać tylko towary "
                     "znajdujące się w tabeli górnej.");
inline const QString noReturnReceipt
    = QStringLiteral("Nie podano numeru dokumentu PZ/PC, z którego towar ma zostać zwrócony...");
inline const QString qtyBlocked
    = QStringLiteral("Towar (usługa) '%1' posiada blokadę i nie można zmieniać jego ilości na bieżącym dokumencie.");
inline const QString correctionWithoutWz
    = QStringLiteral("Zmiana ilości tego towaru nie jest możliwa - brak dokumentu WZ do dokumentu korygowanego "
                     "uniemożliwi wykonanie zwrotu.");
// Completed with the position of the line.
inline const QString receiptLineTwice
    = QStringLiteral("Dany towar z podanego PZ figuruje już na dokumencie, na pozycji %1...");
inline const QString noGoodsOnLine = QStringLiteral("Nie podano towaru...");
inline const QString badExpiryDate = QStringLiteral("Podana data ważności jest niepoprawna.");
// Completed with the typed text.
inline const QString askNewGoodsNumber
    = QStringLiteral("W kartotece nie ma towaru o numerze '%1'. Czy dopisać go teraz ?");
inline const QString askNewGoodsName
    = QStringLiteral("W kartotece nie ma towaru o nazwie '%1'. Czy dopisać go teraz ?");
inline const QString noGoodsNumber = QStringLiteral("W kartotece nie ma towaru o numerze '%1'");
inline const QString noGoodsName = QStringLiteral("W kartotece nie ma towaru o nazwie '%1'");
inline const QString findUnexpected
    = QStringLiteral("tow__Find: nieprzewidziany stan funkcji. Towar nie został znaleziony.");
inline const QString kitNotAllowed
    = QStringLiteral("Wybrany towar jest kompletem składającym się z innych towarów. Wstawienie kompletu na bieżący "
                     "dokument nie jest możliwe.");
// --- The save's numbering ----------------------------------------------------------------
inline const QString connDateTitle = QStringLiteral("Czy zatwierdzić dokument połączony (%1) z datą %2?");
inline const QString connDateText
    = QStringLiteral("System nie może już przyjąć daty %1 dla automatycznie zatwierdzanego dokumentu gdyż został "
                     "już wystawiony dokument tego typu z datą późniejszą (%2). ");
inline const QString numberDateApproval
    = QStringLiteral("System nie może już przyjąć daty %1 gdyż został już wystawiony dokument z datą późniejszą (%2).");
inline const QString numberDateTitle = QStringLiteral("Zmiana daty na tym dokumencie nie jest już możliwa.");
inline const QString numberDateText
    = QStringLiteral("Na dokumencie została zmieniona data, lecz istnieje już kolejny dokument tego samego typu. "
                     "Zmiana daty na bieżącym dokumencie nie jest już możliwa. Wpisuję datę sprzed zmiany...");
inline const QString numberToReceiptTitle
    = QStringLiteral("Zatwierdzenie korekty do dokumentu wystawionego do paragonu. Czy kontynuować ?");
inline const QString numberToReceiptText
    = QStringLiteral("UWAGA! Zatwierdzany dokument nie wpłynie na stany magazynowe ani na rozliczenie finansowe z "
                     "kontrahentem (w tym KP/KW). Jeżeli pożądana jest zmiana stanów magazynowych lub finansów należy "
                     "utworzyć odpowiednią korektę bezpośrednio do paragonu.");
inline const QString kitContainsItself
    = QStringLiteral("Komplet '%1' zawiera sam siebie (bezpośrednio lub przez inne komplety). Rozwinięcie kompletu na "
                     "dokumencie nie jest możliwe - proszę poprawić jego skład w kartotece towarów.");
inline const QString kitCountTitle
    = QStringLiteral("Proszę podać ilość kompletów, jaka ma zostać wstawiona na dokument.");
inline const QString kitCountDescription
    = QStringLiteral("Komplet zostanie rozwinięty i wszytskie jego skladniki zostaną wstawione do tabeli.");
inline const QString kitComponentsShort
    = QStringLiteral("W magazynie jest zbyt mało towarów-składników aby wstawić na dokument podaną ilość kompletów. "
                     "Czy kontynuować i obniżyć ilości składników ?");

} // namespace trtext
