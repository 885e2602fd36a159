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
// What makes a new control of one tag.
using StockMaker = CControlUI* (*)();
// The maker of the library's control for a tag of the skin vocabulary, the containers included,
// or null. A program's own control derives from the nearest control here, answers its own
// GetClass/GetInterface names and SetAttribute (passing the rest on to its base), and is made for
// its tag by the window's IDialogBuilderCallback::CreateControl; a control the library itself
// should offer gets a header and .cpp of its own here and a row in the table of ui_controls.cpp.
StockMaker FindStockMaker(LPCTSTR tag);
}  // namespace DuiLib
