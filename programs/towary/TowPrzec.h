#pragma once
// The re-pricing window "Przecena towarów i usług z tabeli" (form 5) and "=TOWPRZEC": the
// selling prices of every goods item the grid shows (its order, range, filter or picked
// list) changed by one per cent with a rounding, under the goods table's file lock.
// Also the pieces the goods program's other walking and editing windows share: the walk
// over the goods the grid shows, the file lock with its retry question and the goods
// item's description.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <array>
#include <cstdint>
#include <functional>

class TowPrzec : public forms::Form {
public:
    TowPrzec();

    forms::Panel3D* Panel0;
    forms::TextBox* OperText; // OperText(0)
    forms::ComboBox* RoundList; // RoundList(0)
    std::array<forms::CheckBox*, 3> TowCheck{};
    std::array<forms::Label*, 4> Label{}; // 0, 1 and 3 are made
    forms::Image* msgFBut;
    forms::Image* msgFBut1;
    forms::CommandButton* RetKey;
    forms::Label* KeyCode;
    forms::Image* Logo;

    // "wg cen hurtowych" enabled exactly while wholesale is unticked and retail ticked.
    void checksChanged();
};

// "=TOWPRZEC": 0 done or cancelled, 1 refused by the parameters, 50 the goods table could
// not be locked. A goods item a new price of which does not fit its field keeps all its
// prices; the run then ends with a box that counts such items instead of the success text.
int tw_Reprice();

// The rounding entry's mode of pj4round and whether the gross price is the rounded one;
// the new pair (net, gross) of a price pair for factor f at VAT slot v.
struct TwPricePair {
    double net = 0;
    double gross = 0;
};
TwPricePair tw_RepricePair(double net, double gross, double factor, int entry, int vatSlot);

// Visits every goods record the goods grid shows, from the first record of the grid's
// table (on a picked list the record of each row's THREC; a row without one is skipped):
// hTowHurt stands on the record when `visit` runs. `notice` runs before the visit of every
// 100th record with the count of records visited so far.
void tw_WalkShownGoods(const std::function<void()>& visit, const std::function<void(int)>& notice);

// The goods table's file lock, asked for again while the user answers Yes to the question
// "THLOCKED" with the description given: false when the user gave up.
bool tw_LockGoodsFile(const QString& description);

// The goods item's description of the kit and block windows: number, two blanks and name,
// then the second name with the producer's short name and the year of production.
QString tw_GoodsDescription();
