/*
 * Puts the Polish captions on the tip editor and on the options window, one function for each
 * form. Both only set texts on controls that must already exist, since the pointers are used
 * without a check, and they keep no state, so a repeated call sets the same captions again.
 */
#include "programs/tipserver/FL_TXT_P.h"

#include "programs/tipserver/FlyEditFrm.h"
#include "programs/tipserver/FlyOptFrm.h"

void flhEditCaptions(FlyEditFrm& f)
{
    f.lTopic->setCaption(QStringLiteral("&Temat:"));
    f.fMin->setCaption(QStringLiteral("Tekst podpowiedzi"));
    f.lMinText->setCaption(QStringLiteral("Tekst:"));
    f.lMinW->setCaption(QStringLiteral("Szerokość:"));
    f.fExt->setCaption(QStringLiteral("Tekst podpowiedzi rozszerzonej"));
    f.lNW->setCaption(QStringLiteral("Szerokość:"));
    f.lNH->setCaption(QStringLiteral("Wysokość:"));
    f.fIcons->setCaption(QStringLiteral("Ikony obok opisu"));
    f.nClose->setCaption(QStringLiteral("Zamknij"));
    f.nEdit->setCaption(QStringLiteral("Edycja"));
    f.nOpt->setCaption(QStringLiteral("Parametry"));
    f.fColours->setCaption(QStringLiteral("Zestaw kolorów"));
    // The order is that of cSet: index 0 is "Żółty", index 7 "Niebieski". A new colour needs the
    // array size, the loop's limit and cSet to grow together.
    const char* const colours[8]
        = {"Żółty", "Seledyn", "Biały", "Piaskowy", "Szary", "Czerwony", "Zielony", "Niebieski"};
    // The names are plain char literals with Polish letters, hence the decoding from UTF-8.
    for (int i = 0; i < 8; ++i) f.cSet[i]->setCaption(QString::fromUtf8(colours[i]));
    // This title and the captions below it form one phrase, which is why they stand in the
    // genitive; rewording the title means rewording them too.
    f.fPlace->setCaption(QStringLiteral("Położenie wzgl."));
    f.pUp->setCaption(QStringLiteral("Góry"));
    f.pDown->setCaption(QStringLiteral("Dołu"));
    f.pRight->setCaption(QStringLiteral("Prawej"));
    f.pLeft->setCaption(QStringLiteral("Lewej"));
    f.pControl->setCaption(QStringLiteral("Kontrolki"));
    f.pScreen->setCaption(QStringLiteral("Ekranu"));
    f.lDX->setCaption(QStringLiteral("DX:"));
    f.lDY->setCaption(QStringLiteral("DY:"));
    f.fForm->setCaption(QStringLiteral("Domyślna postać:"));
    f.fExtended->setCaption(QStringLiteral("Rozwinięta"));
    f.fCollapsed->setCaption(QStringLiteral("Zwinięta"));
    f.bOK->setCaption(QStringLiteral("&OK - Zmień opis"));
    f.bCancel->setCaption(QStringLiteral("&Anuluj"));
}

void flhOptCaptions(FlyOptFrm& f)
{
    f.setCaption(QStringLiteral("Opcje systemu podpowiedzi"));
    f.fWhich->setCaption(QStringLiteral("Pokazuj podpowiedzi:"));
    // The index identifies the choice, so swapping two captions would make a button promise
    // something other than its index.
    f.oWhich[0]->setCaption(QStringLiteral("Wszystkie"));
    f.oWhich[1]->setCaption(QStringLiteral("Tylko niewyłączone"));
    f.oWhich[2]->setCaption(QStringLiteral("Nie pokazuj żadnej"));
    f.fPlace->setCaption(QStringLiteral("Położenie:"));
    // After the balloon's own setting at 0, the corners run clockwise from the bottom right: 1
    // bottom right, 2 bottom left, 3 top left, 4 top right.
    f.oPlace[0]->setCaption(QStringLiteral("Zadeklarowane w dymku"));
    f.oPlace[1]->setCaption(QStringLiteral("W dolnym prawym rogu ekranu"));
    f.oPlace[2]->setCaption(QStringLiteral("W dolnym lewym rogu ekranu"));
    f.oPlace[3]->setCaption(QStringLiteral("W górnym lewym rogu ekranu"));
    f.oPlace[4]->setCaption(QStringLiteral("W górnym prawym rogu ekranu"));
    f.fForm->setCaption(QStringLiteral("Postać podpowiedzi:"));
    // Here the balloon's own setting comes last, at 2, while in oPlace it is 0, so the two index
    // ranges cannot be treated alike.
    f.oForm[0]->setCaption(QStringLiteral("Zwinięta (sam tytuł)"));
    f.oForm[1]->setCaption(QStringLiteral("Rozwinięty (tytuł + opis)"));
    f.oForm[2]->setCaption(QStringLiteral("Zadeklarowana w dymku"));
    f.bOK->setCaption(QStringLiteral("OK"));
    f.bCancel->setCaption(QStringLiteral("Anuluj"));
}
