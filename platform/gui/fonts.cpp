#include "gui/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <fontconfig/fontconfig.h>
#include <future>

namespace gui {
namespace {

// The family that draws the skins' Chinese texts when the family they name is missing.
const QString kChineseFamily = QStringLiteral("WenQuanYi Micro Hei");

// Destroyed at exit after waiting for the worker, so the worker never outlives the program.
std::future<void> g_fontConfigLoaded;

void WaitForFontConfig() {
  if (g_fontConfigLoaded.valid()) g_fontConfigLoaded.get();
}

}  // namespace

void StartFontConfigLoading() {
  if (g_fontConfigLoaded.valid()) return;
  // FcInit is thread-safe: it loads the configuration and the font caches once per process.
  g_fontConfigLoaded = std::async(std::launch::async, [] { FcInit(); });
}

QStringList InstalledFamiliesFor(const QString& face) {
  static QHash<QString, QStringList> resolved;
  if (auto it = resolved.constFind(face); it != resolved.constEnd()) return *it;
  WaitForFontConfig();
  QStringList families;
  if (QFontDatabase::hasFamily(face)) families << face;
  if (face.compare(kChineseFamily, Qt::CaseInsensitive) != 0 && QFontDatabase::hasFamily(kChineseFamily))
    families << kChineseFamily;
  if (families.isEmpty()) families << face;  // nothing better here: Qt's own fallback decides
  return *resolved.insert(face, families);
}

}  // namespace gui
