#pragma once
// Browser views: a Qt WebEngine view, or, where the web engine cannot run, a plain panel that
// shows the address (and reads the text of file addresses itself).
//
// The web engine is not used when QX_PLAIN_BROWSER is set, nor when the program runs as root
// without QTWEBENGINE_DISABLE_SANDBOX=1 (the engine refuses to start its sandbox as root and
// would end the process).

#include <QWidget>
#include <memory>

#include "win32/canvas.h"

namespace gui {

bool WebEngineUsable();

// A view over `parent`, of the kind WebEngineUsable chooses.
std::unique_ptr<win32::BrowserView> CreateBrowserView(QWidget* parent, win32::BrowserView::Callbacks callbacks);

}  // namespace gui
