#pragma once
// The control library in one include.

#include "duilib/ui_builder.h"
#include "duilib/ui_controls.h"
#include "duilib/ui_defs.h"
#include "duilib/ui_manager.h"
#include "duilib/ui_render.h"
#include "duilib/ui_window.h"
