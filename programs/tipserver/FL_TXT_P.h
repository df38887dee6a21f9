#pragma once
// The captions of the editor and of the options window, set when they load.

class FlyEditFrm;
class FlyOptFrm;

void flhEditCaptions(FlyEditFrm& form);
void flhOptCaptions(FlyOptFrm& form);
