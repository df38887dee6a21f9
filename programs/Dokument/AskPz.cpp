// The receipt-parameters window AskPz and the stock-correction window AskKM in their
// smallest form: AskPz asks for the settlement kind and the margin of a receipt (its price
// templates are not here), AskKM for the direction of a stock correction by hand (the
// stocktake run is not here, so its option is shown disabled).

#include "programs/Dokument/services6.h"
#include "programs/Dokument/settingsform.h"

#include "data/BQ_FMT.h"

#include <memory>

namespace {

constexpr int kAskPzNumber = 14;
constexpr int kAskKmNumber = 15;

// The working set: the settlement kind bits (2 "P", 4 "F", else "G"), the group times 16,
// bit 1 always ask; the price flags; the margin.
std::int16_t g_flags = 17;
// Two characters long; AskPZ_Set pads or cuts what it is given to keep it so.
QString g_priceFlags = QStringLiteral("  ");
Money g_margin;

// Lays out the controls only; AskPz_Show puts the working set into them and reads the answer back.
class AskPzForm : public DokSettingsForm {
public:
    explicit AskPzForm(const QString& caption)
        : DokSettingsForm(QStringLiteral("AskPz"), caption, kAskPzNumber, "FB<C=OK><K KEY_RETURN,1><M 3,0><H 450>",
                          "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 451>", 4200, 1860)
    {
        Frame = add<forms::Frame>(QStringLiteral("KindFrame"));
        Frame->move(120, 60, 3960, 1020);
        const char* kinds[3] = {"rozliczenie &gotówkowe (G)", "rozliczenie \u201epo &sprzedaży\u201d (P)",
                                "rozliczenie po &fakturze (F)"};
        // The index stands for the kind in AskPz_Show too: 0 is G, 1 is P and 2 is F.
        for (int i = 0; i < 3; ++i) {
            DokOpt[i] = add<forms::OptionButton>(QStringLiteral("DokOpt"), i, Frame);
            DokOpt[i]->setCaption(QString::fromUtf8(kinds[i]));
            DokOpt[i]->move(120, 90 + i * 300, 3700, 270);
        }
        MarzaLabel = add<forms::Label>(QStringLiteral("MarzaLabel"));
        MarzaLabel->setCaption(QStringLiteral("Marża stała (%):"));
        MarzaLabel->move(240, 1305, 2200, 285);
        Marza = add<forms::TextBox>(QStringLiteral("Marza"));
        Marza->move(2520, 1260, 1560, 315);
        Marza->setText(QStringLiteral("0"));
    }
    forms::Frame* Frame;
    forms::OptionButton* DokOpt[3];
    forms::Label* MarzaLabel;
    forms::TextBox* Marza;
};

class AskKmForm : public DokSettingsForm {
public:
    AskKmForm()
        : DokSettingsForm(QStringLiteral("AskKM"), QStringLiteral("Korekta stanu magazynu (KM)"), kAskKmNumber,
                          "FB<C=OK><K KEY_RETURN,1><M 3,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1>", 5400, 1200)
    {
        const char* options[3] = {"Przygotuj korektę  &przychodową", "Przygotuj korektę  &rozchodową",
                                  "Przygotuj korekty &inwentaryzacyjne (do spisów z natury)"};
        for (int i = 0; i < 3; ++i) {
            KmOpt[i] = add<forms::OptionButton>(QStringLiteral("KmOpt"), i);
            KmOpt[i]->setCaption(QString::fromUtf8(options[i]));
            KmOpt[i]->move(180, 120 + i * 330, 5100, 285);
        }
        // Gives the window a direction before any click; inw__AskParams turns this option into 1.
        KmOpt[0]->setValue(true);
        KmOpt[2]->setEnabled(false);
    }
    forms::OptionButton* KmOpt[3];
};

// Only the low three bits of mode count: 10 & 7 is 2, which gives the caption of a change. The
// values 1 and 4 to 7 share the default.
QString captionOf(int mode)
{
    switch (mode & 7) {
        case 0: return QStringLiteral("Domyślne parametry i schematy przyjęć PZ/PC");
        case 2: return QStringLiteral("Zmiana parametów przyjęcia towaru");
        case 3: return QStringLiteral("Parametry przyjęcia towaru po przecenie");
        default: return QStringLiteral("Parametry przyjęcia towaru");
    }
}

} // namespace

// Shows the window filled from the working set. The result is true only when OK was chosen and the
// low three bits of mode are not 0, the same condition under which the working set changes.
bool AskPz_Show(int mode)
{
    auto f = std::make_unique<AskPzForm>(captionOf(mode));
    f->load();
    // Bit 2 is tested first, so P wins if both kind bits are set.
    const int kind = (g_flags & 2) != 0 ? 1 : (g_flags & 4) != 0 ? 2 : 0;
    f->DokOpt[kind]->setValue(true);
    f->Marza->setText(fm4money(fmValue(g_margin)));
    const bool ok = dokShowSettingsForm(*f);
    if (ok && (mode & 7) != 0) {
        const std::int16_t group = std::int16_t(g_flags & ~0xF);
        std::int16_t kindBits = f->DokOpt[1]->value() ? 2 : f->DokOpt[2]->value() ? 4 : 0;
        // Bits 1 and 8 pass through unchanged. P and F carry a group of at least 16, while G drops
        // it: from 17, choosing P gives 1 + 2 + 16 = 19, and going back to G gives 1. From 35,
        // choosing F gives 1 + 4 + 32 = 37.
        g_flags
            = std::int16_t((g_flags & 1) | (g_flags & 8) | kindBits | (kindBits != 0 ? std::max<int>(group, 16) : 0));
        // Text that cannot be read as an amount leaves m empty, and the margin becomes a default
        // Money.
        const std::optional<Money> m = Money::fromText(fm4numText(f->Marza->text()));
        g_margin = m ? *m : Money();
    }
    f->unload();
    return ok && (mode & 7) != 0;
}

void AskPZ_Get(std::int16_t& flags, QString& priceFlags, Money& margin)
{
    flags = g_flags;
    priceFlags = g_priceFlags;
    margin = g_margin;
}

void AskPZ_Set(std::int16_t flags, const QString& priceFlags, Money margin)
{
    g_flags = flags;
    // The last argument makes leftJustified cut as well as pad: "A" gets one space after it and
    // "ABC" becomes "AB".
    g_priceFlags = priceFlags.leftJustified(2, QLatin1Char(' '), true);
    g_margin = margin;
}

void AskPZ_IniRead() { }
void AskPZ_IniWrite(int) { }

// Returns 0 when the window is not confirmed, 1 for a receipt correction and 2 for an issue
// correction.
std::int16_t inw__AskParams()
{
    AskKmForm f;
    f.load();
    if (!dokShowSettingsForm(f)) return 0;
    return f.KmOpt[1]->value() ? 2 : 1;
}
