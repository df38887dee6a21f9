#pragma once
// The form and control runtime: include this for everything.
#include "platform/forms/colors.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/filelists.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/menu.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
