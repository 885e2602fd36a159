#include "gui/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <fontconfig/fontconfig.h>
#include <future>
#include <memory>

namespace gui {
namespace {

// The family that draws the skins' Chinese texts when the family they name is missing.
const QString kChineseFamily = QStringLiteral("WenQuanYi Micro Hei");

// The font loading under way. Waited for before the program ends (WaitForFontLoading): this
// future's own wait at exit would come too late, after Qt's statics that the loading fills.
std::future<void> g_fontsLoaded;

}  // namespace

void WaitForFontLoading() {
  if (g_fontsLoaded.valid()) g_fontsLoaded.get();
}

void StartFontConfigLoading() {
  if (g_fontsLoaded.valid()) return;
  // FcInit is thread-safe: it loads the configuration and the font caches once per process.
  g_fontsLoaded = std::async(std::launch::async, [] { FcInit(); });
}

void StartFontDatabaseLoading() {
  auto configLoaded = std::make_shared<std::future<void>>(std::move(g_fontsLoaded));
  // Qt's font database is thread-safe; it is filled from the font configuration once.
  g_fontsLoaded = std::async(std::launch::async, [configLoaded] {
    if (configLoaded->valid()) configLoaded->get();
    QFontDatabase::families();
  });
}

QStringList InstalledFamiliesFor(const QString& face) {
  static QHash<QString, QStringList> resolved;
  if (auto it = resolved.constFind(face); it != resolved.constEnd()) return *it;
  WaitForFontLoading();
  QStringList families;
  if (QFontDatabase::hasFamily(face)) families << face;
  if (face.compare(kChineseFamily, Qt::CaseInsensitive) != 0 && QFontDatabase::hasFamily(kChineseFamily))
    families << kChineseFamily;
  if (families.isEmpty()) families << face;  // nothing better here: Qt's own fallback decides
  return *resolved.insert(face, families);
}

}  // namespace gui
