#include "soft/update_check.h"

#include "core/general_helpers.h"
#include "soft/auto_update_info.h"
#include "soft/desktop_pages.h"
#include "soft/detection_peer.h"

void CheckUpdates(const CString& configText, COwnSoft_PageOpr& desktop) {
  CCurAutoUpdateXmlInfo info;
  info.m_shipped.LoadAutoUpdateInfo();
  info.LoadUpdateConfig(configText);
  const CDetectionPeer& rules = GetDetectionPeer();
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> items;
  CollectOwnSoftItems(desktop, items);
  for (COwnSoft_SoftInfo* item : items) {
    const CDesktopSoftRecord& r = item->m_record;
    CString version = r.Version;
    if (rules.ruleVersion) version = rules.ruleVersion(r.SoftType, GetFileDir(r.RunPath), r.Version);
    int update = info.CheckItemBase_NeedUpdate(r.SoftType, r.RunPath, version, r.Area);
    desktop.SetItemUpdateFlag(item, update);
  }
}
