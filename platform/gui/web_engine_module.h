#pragma once
// The entry of the web-engine module (libqx_webengine.so): it makes a browser view over a
// parent widget and takes the callbacks. The view is deleted through its virtual destructor;
// the module stays loaded for the rest of the process.

#include <QWidget>

#include "win32/canvas.h"

#define QX_WEB_ENGINE_EXPORT __attribute__((visibility("default")))
#define QX_WEB_ENGINE_ENTRY "QxCreateWebEngineView"

using QxCreateWebEngineViewFn = win32::BrowserView* (*)(QWidget* parent, win32::BrowserView::Callbacks* callbacks);
