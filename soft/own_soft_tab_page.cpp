#include "soft/own_soft_tab_page.h"

#include "core/settings.h"
#include "core/web_address.h"
#include "net/categorys_list.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "net/run_soft_info.h"
#include "shell/frame_wnd.h"
#include "shell/menu_wnd.h"
#include "soft/push_soft_layer.h"
#include "soft/soft_download_tab_page.h"
#include "soft/update_check.h"
#include "win32/shell.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kPageSkin[] = L"OwnSoft_Page.xml";
constexpr wchar_t kDesktopLayout[] = L"OwnSoftPage_OwnSoftLayout";
constexpr wchar_t kPushSoftLayout[] = L"OwnSoftPage_bottom_PushSoftLayout";

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

COwnSoft_TabPage::COwnSoft_TabPage(CDeskhive_FrameWnd* frame) : m_pFrame(frame) {
  m_pOwner = frame;
  m_nLoaded = 0;
  m_nSecondState = 0;
  CPaintManagerUI* manager = Manager();
  CTabPageCallbackEx callback(this, manager);
  CDialogBuilder builder;
  CControlUI* content = builder.Create(kPageSkin, nullptr, &callback, manager);
  if (content) Add(content);
  else RemoveAll();
  m_catalogueRefresh.SetOnRebuilt([this] {
    // The desktop's products take their icons from the catalogue; a first start built them
    // before it had one.
    CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> products;
    CollectOwnSoftItems(m_opr, products);
    for (COwnSoft_SoftInfo* product : products) SetSoftRecord(product, product->m_record);
    // The recommendations asked for before named no category of the user's products.
    RequestRecommendSoft();
    auto* download = m_pFrame ? dynamic_cast<CSoftDownLoad_TabPage*>(m_pFrame->GetPage(kSoftDownLoadTab)) : nullptr;
    if (download) download->ReloadCatalogue();
  });
}

COwnSoft_TabPage::~COwnSoft_TabPage() {
  if (CInterface2Net* net = CInterface2Net::GetInstance()) net->SetOwnSoftIdsProvider(nullptr);
  DiscardDragList();
  delete m_pPushSoftLayer;
  m_pPushSoftLayer = nullptr;
  DestroyUserToolDlg();
  StopPushWebUnpack();
  // m_opr goes with the members: it saves the desktop, then deletes its pages.
}

CPaintManagerUI* COwnSoft_TabPage::Manager() const { return m_pFrame ? &m_pFrame->GetPaintManager() : GetManager(); }
CRequestManager* COwnSoft_TabPage::Requests() const {
  if (m_pRequests) return m_pRequests;
  return m_pFrame ? m_pFrame->GetRequestManager() : nullptr;
}

void COwnSoft_TabPage::LoadPage() {
  auto* desktop = static_cast<CContainerUI*>(FindSubControl(kDesktopLayout));
  if (desktop) m_opr.Init(desktop);
  m_opr.UpdateBadges();  // no update known yet: the counter stays hidden until a check finds one
  // The server builders ask the desktop for the user's products.
  if (CInterface2Net* net = CInterface2Net::GetInstance())
    net->SetOwnSoftIdsProvider([this] {
      CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> items;
      CollectOwnSoftItems(m_opr, items);
      std::vector<int> ids;
      for (COwnSoft_SoftInfo* item : items) ids.push_back(item->m_record.SoftType);
      return ids;
    });
  auto* layer = static_cast<CContainerUI*>(FindSubControl(kPushSoftLayout));
  m_pPushSoftLayer = new CPushSoftLayerOpr(this, layer);
  RefreshPage();
  if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance())
    usage->AddSoftRun(CQXBoxRunSoftInfoOpr::kOwnSoftPageLoaded);
  // A missing or zero period would fire the report as fast as the loop runs: no timer then.
  int period = GetAutoPushTime();
  if (period > 0 && Manager()) Manager()->SetTimer(this, kUsageReportTimerId, static_cast<UINT>(period));
  ShowPushWeb();
  ScanInstalledSoft();
  m_hUnpackThread = StartPushWebUnpack();
  SetLoaded(1);
}

void COwnSoft_TabPage::RefreshPage() {
  if (!RequestRecommendSoft()) return;
  CRequestManager* requests = Requests();
  requests->AddCommunInfo(0, kUpdateConfigSubCode, CString(), GetUpdateConfigUrl(), CString(), this, 1);
  requests->SubmitRequest(this);
}

bool COwnSoft_TabPage::RequestRecommendSoft() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  CRequestManager* requests = Requests();
  CString body, url;
  if (!net || !requests || !net->BuildRecommendSoftRequest(body, url)) return false;
  requests->AddCommunInfo(0, 0, CString(), url, body, this, 0);
  requests->SubmitRequest(this);
  return true;
}

void COwnSoft_TabPage::OnServerResponse(CRequestInfo* info) {
  if (!info) return;
  for (CCommunInfo* exchange : info->m_arrCommunInfo) {
    if (exchange->m_nReceiverCode == kCatalogueReceiverCode) {
      m_catalogueRefresh.OnReply(*exchange, Requests());
    } else if (exchange->m_nReceiverCode == kUsageReportReceiverCode) {
      // the usage report's answer says nothing the page needs
    } else if (exchange->m_nReceiverCode == 0 && exchange->m_nSubCode == kUpdateConfigSubCode) {
      CheckUpdates(exchange->m_strReply, m_opr);
      m_opr.UpdateBadges();
    } else if (m_pPushSoftLayer) {
      m_pPushSoftLayer->LoadPushSoft(exchange);
    }
  }
  delete info;
}

CString COwnSoft_TabPage::CompanyUrlOf(const CString& text) {
  if (text.GetLength() < 14) return CString();
  return text.Mid(6, text.GetLength() - 14);
}

void COwnSoft_TabPage::OnNotify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    CString name = msg.pSender ? CString(msg.pSender->GetName().GetString()) : CString();
    if (name == L"OwnSoftPage_EditSoft") {
      m_opr.SetEditMode(m_opr.m_bEditMode ? 0 : 1);
    } else if (name == L"OwnSoftPage_AddSoft") {
      AddProgram();
    } else if (name == L"OwnSoftPage_NewFolder") {
      m_opr.NewFolder();
    } else if (name == L"usertool") {
      OpenUserTools();
    } else if (name == L"companyurl") {
      // Opened shown, and only as a web address.
      CString url = CompanyUrlOf(CString(msg.pSender->GetText().GetString()));
      if (!url.IsEmpty() && IsWebAddress(url))
        ShellExecuteW(nullptr, nullptr, url.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
    } else if (!m_opr.OnClick(msg) && m_pPushSoftLayer) {
      m_pPushSoftLayer->OnClick(msg);
    }
  } else if (msg.sType == DUI_MSGTYPE_TIMER) {
    if (msg.pSender == this && msg.wParam == kUsageReportTimerId) SendUsageReport();
    if (msg.pSender == this && msg.wParam == kPushWebTimerId) OnPushWebTimer();
    if (msg.pSender == m_opr.m_pContainer && msg.wParam == COwnSoft_PageOpr::kIconArrivalTimerId) {
      const std::vector<CString> arrived = m_opr.ShowArrivedIcons();
      if (m_pPushSoftLayer) m_pPushSoftLayer->ShowArrivedIcons(arrived);
    }
  } else if (msg.sType == L"activex") {
    SlideUserToolsOut();
  }
}

void COwnSoft_TabPage::SendUsageReport() {
  CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance();
  CRequestManager* requests = Requests();
  if (!usage || !requests) return;
  CString body;
  usage->MakePostSoftInfo(body);
  requests->AddCommunInfo(kUsageReportReceiverCode, 0, CString(), CInterface2Net::GetServerUrl(), body, this, 0);
  requests->SubmitRequest(this);
}

std::vector<COwnSoft_TabPage::MenuEntry> COwnSoft_TabPage::MenuEntriesFor(const COwnSoft_ItemBase* item) {
  if (!item)
    return {{ID_OWNSOFT_REFRESH, L"刷新", L"PopUp_Menu_ReFresh.png"}, {ID_OWNSOFT_NEW_FOLDER, L"新建文件夹", L""}};
  if (item->IsFolder())
    return {{ID_OWNSOFT_DELETE_FOLDER, L"删除文件夹", L"Popup_Menu_del.png"}, {ID_OWNSOFT_RENAME, L"重命名", L""}};
  return {{ID_OWNSOFT_RUN, L"运行软件", L""},
          {ID_OWNSOFT_DELETE_ICON, L"删除图标", L"Popup_Menu_del.png"},
          {ID_OWNSOFT_LOCATE, L"软件定位", L"PopUp_Menu_Pos.png"}};
}

LRESULT COwnSoft_TabPage::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
  POINT pt = PointOf(lParam);
  if (!m_opr.IsInPageArea(pt)) return 0;
  COwnSoft_ItemBase* item = nullptr;
  m_opr.HitTestItem(pt, item, 0);
  m_ptMenu = pt;
  if (!m_pFrame) return 0;
  auto* menu = new CMenuWnd(m_pFrame->GetHWND());
  POINT screen = pt;
  ClientToScreen(m_pFrame->GetHWND(), &screen);
  m_opr.SelectItem(item);
  for (const MenuEntry& e : MenuEntriesFor(item)) menu->AddMenuItem(e.id, e.text, e.picture);
  menu->Init(nullptr, L"PopupMenu.xml", L"xml", screen, m_pFrame);  // deletes itself when closed
  return 0;
}

COwnSoft_ItemBase* COwnSoft_TabPage::ItemAtMenuPoint() {
  COwnSoft_ItemBase* item = nullptr;
  return m_opr.HitTestItem(m_ptMenu, item, 0) ? item : nullptr;
}

void COwnSoft_TabPage::OnCommand(UINT id, CCallBakMessage_Base*) {
  const bool pageValid = m_opr.GetCurrentPage() != nullptr;
  switch (id) {
    case ID_OWNSOFT_RUN:
      if (pageValid)
        if (COwnSoft_ItemBase* item = ItemAtMenuPoint()) m_opr.RunItem(item);
      break;
    case ID_OWNSOFT_DELETE_ICON:
      if (pageValid) {
        if (COwnSoft_ItemBase* item = ItemAtMenuPoint()) m_opr.DeleteIcon(item);
        if (m_pFrame) PostMessageW(m_pFrame->GetHWND(), WM_COMMAND, ID_OWNSOFT_COMPACT, 0);
      }
      break;
    case ID_OWNSOFT_LOCATE:
      if (COwnSoft_ItemBase* item = ItemAtMenuPoint()) m_opr.LocateItem(item);
      break;
    case ID_OWNSOFT_NEW_FOLDER: m_opr.NewFolder(); break;
    case ID_OWNSOFT_DELETE_FOLDER:
      m_opr.DeleteFolderAt(m_ptMenu);
      if (m_pFrame) PostMessageW(m_pFrame->GetHWND(), WM_COMMAND, ID_OWNSOFT_COMPACT, 0);
      break;
    case ID_OWNSOFT_RENAME: m_opr.RenameFolder(m_ptMenu); break;
    case ID_OWNSOFT_REFRESH: ScanInstalledSoft(); break;
    case ID_OWNSOFT_COMPACT: m_opr.RemoveEmptyPages(); break;
    default: break;
  }
}

LRESULT COwnSoft_TabPage::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  POINT pt = PointOf(lParam);
  CheckUserToolsSlideOut(pt);
  if (!m_opr.IsInPageArea(pt)) return 0;
  COwnSoft_ItemBase* item = nullptr;
  if (!m_opr.HitTestItem(pt, item, 0)) {
    m_opr.SelectItem(nullptr);
    m_opr.SetEditMode(0);
  }
  if (COwnSoft_FolderInfo* open = m_opr.m_pOpenFolder) {
    CTileLayoutUI* panel = m_opr.GetFolderPanel(open);
    RECT r = panel ? panel->GetPos() : RECT{};
    if (!PtInRect(&r, pt)) {
      handled = TRUE;
      m_opr.CloseFolder(open);
    }
  }
  return 0;
}

LRESULT COwnSoft_TabPage::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) {
  m_bPressed = 0;
  return 0;
}
