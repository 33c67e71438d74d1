#pragma once
// The schema step from version 4 to version 5, the content of TdmMain::scriptUpgrade: the root
// sub-script Root calls From4To5_1 to From4To5_5 in order.

#include "platform/data/Script.h"

std::vector<data::SubScript> UpgradeScriptTo5();
