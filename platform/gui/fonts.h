#pragma once
// The fonts the skins name, resolved against the fonts installed here.
//
// Skins name Windows families ("微软雅黑" and others) that are seldom installed on Linux. Asking
// Qt for a missing family makes it sort every installed font as a fallback for each new font
// size and weight; resolving each named family once to an installed one avoids that and draws
// with the same font the fallback would have found.

#include <QString>
#include <QStringList>

namespace gui {

// Starts reading the font configuration and caches on a worker thread, so that the first text
// drawn does not wait for it. Called once, before the application object is made.
void StartFontConfigLoading();
// Then, once the application object is there, Qt's font database is filled on the worker too.
void StartFontDatabaseLoading();
// Waits for that loading to end. Main thread only.
void WaitForFontLoading();

// The families to ask Qt for when a skin names `face`: `face` itself when it is installed,
// followed by the family that draws Chinese text; only the latter when `face` is not installed.
// Main thread only; waits for the loading started above the first time.
QStringList InstalledFamiliesFor(const QString& face);

}  // namespace gui
