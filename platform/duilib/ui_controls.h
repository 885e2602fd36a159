#pragma once
// Every control of the library, and the factory the skin builder uses for their tags.

#include "duilib/ui_activex.h"
#include "duilib/ui_button.h"
#include "duilib/ui_button_ex.h"
#include "duilib/ui_container.h"
#include "duilib/ui_control.h"
#include "duilib/ui_edit.h"
#include "duilib/ui_fade_button.h"
#include "duilib/ui_label.h"
#include "duilib/ui_list.h"
#include "duilib/ui_list_element.h"
#include "duilib/ui_progress.h"
#include "duilib/ui_rand_input.h"

namespace DuiLib {
// The control for a tag of the skin vocabulary beyond the containers, or null.
CControlUI* CreateStockWidget(LPCTSTR tag);
}  // namespace DuiLib
