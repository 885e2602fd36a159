// The installed-software scan: the desktop follows what is installed. Programs whose file has
// gone leave the desktop; recognised products not yet there are added after its last items.

#include "shell/frame_wnd.h"
#include "shell/shell_peers.h"
#include "soft/desktop_items.h"
#include "soft/own_soft_tab_page.h"
#include "soft/reg_info_manager.h"

#include "core/general_helpers.h"

void COwnSoft_PageOpr::RemoveMissingItems() {
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> programs;
  CollectAllSoftItems(programs);
  for (int i = 0; i < programs.GetSize(); ++i)
    if (!IsExistingFile(programs[i]->m_record.RunPath)) RemoveItem(programs[i]);
}

int COwnSoft_TabPage::ScanInstalledSoft() {
  CUninstallMap entries = ReadUninstallKeyBothViews();
  m_opr.RemoveMissingItems();
  AddDetectedSoft(entries);
  if (m_pFrame && ShellPeers().rebuildDownloadPage)
    if (CTabPageBase* download = m_pFrame->GetPage(kSoftDownLoadTab)) ShellPeers().rebuildDownloadPage(download);
  m_opr.RemoveEmptyPages();
  m_opr.SaveSoftIndex();
  return 1;
}

int COwnSoft_TabPage::AddDetectedSoft(const CUninstallMap& entries) {
  if (!entries.empty()) {
    CRegInfoManager rules;
    rules.LoadRules();
    COwnSoftItemList found;
    rules.DetectNewProducts(&m_opr, entries, found);
    if (!found.IsEmpty()) m_opr.AppendItems(found);
  }
  RefreshPage();
  return 1;
}
