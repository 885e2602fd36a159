#include "tools/skin-gallery/gallery_window.h"

#include "win32/canvas.h"
#include "win32/icon.h"

using namespace DuiLib;

namespace {

const wchar_t* const kVersions[] = {L"2024.1", L"7.1.2", L"4.8", L"12.0", L"25.3", L"3.2.1", L"118.0"};

template <class T>
T* Find(CPaintManagerUI& pm, LPCTSTR name) {
  return static_cast<T*>(pm.FindControl(name));
}

}  // namespace

LRESULT GalleryWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: {
      pm_.Init(m_hWnd);
      CDialogBuilder builder;
      CControlUI* root = builder.Create(L"gallery.xml", nullptr, nullptr, &pm_);
      if (!root) return -1;
      pm_.AttachDialog(root);
      pm_.AddNotifier(this);
      built_ = true;
      Fill();
      return 0;
    }
    case WM_NCHITTEST: return HitTest(lParam);
    case WM_DESTROY: PostQuitMessage(0); break;
    default: break;
  }
  LRESULT lRes = 0;
  if (pm_.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void GalleryWindow::Fill() {
  for (int i = 0; i < static_cast<int>(std::size(kVersions)); ++i) {
    CDuiString name;
    name.Format(L"soft%d", i);
    if (auto* row = Find<CListTextElementUI>(pm_, name)) row->SetText(1, kVersions[i]);
  }
  // An icon given as a handle, as file-type icons are: the button keeps the picture.
  if (win32::Graphics* g = win32::GetGraphics()) {
    CDuiString file = CPaintManagerUI::ResolveResourceFile(L"icon_cloud.png");
    if (HICON icon = win32::CreateIconFromImage(g->LoadImage(file.str(), 0))) {
      if (auto* button = Find<CButtonExUI>(pm_, L"iconhandle")) button->SetIconImage(icon);
      DestroyIcon(icon);
    }
  }
  if (auto* web = Find<CActiveXUI>(pm_, L"OnlineIE"))
    web->Navigate(CPaintManagerUI::ResolveResourceFile(L"welcome.html"));
  ShowCode();
}

void GalleryWindow::ShowCode() {
  if (auto* code = Find<CControlUI>(pm_, L"randnum"))
    if (auto* shown = Find<CLabelUI>(pm_, L"codeshown")) shown->SetText(L"当前：" + code->GetText());
}

void GalleryWindow::SetStatus(const CDuiString& text) {
  if (auto* status = Find<CLabelUI>(pm_, L"status")) status->SetText(text);
}

void GalleryWindow::StageForScreenshot() {
  pm_.ReSize_AllControl();
  if (auto* list = Find<CListUI>(pm_, L"softlist")) list->SelectItem(1);
  if (auto* rows = Find<CListUI>(pm_, L"downloads")) rows->SelectItem(0);
  if (CControlUI* hot = pm_.FindControl(L"soft3")) {
    const RECT& r = hot->GetPos();
    SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  SetStatus(L"已选中“压缩工具”；鼠标停在“输入法”上");
}

LRESULT GalleryWindow::HitTest(LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(m_hWnd, &pt);
  RECT caption = pm_.GetCaptionRect();
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (pt.y >= client.top + caption.top && pt.y < client.top + caption.bottom) {
    CControlUI* hit = pm_.FindControl(pt);
    if (!hit || !hit->GetInterface(DUI_CTR_BUTTON)) return HTCAPTION;
  }
  return HTCLIENT;
}

void GalleryWindow::Notify(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (name == L"close") Close();
    else if (name == L"again") {
      static_cast<CStatic_RandInput*>(msg.pSender->GetManager()->FindControl(L"randnum"))->ReCal_RandInput();
      ShowCode();
    }
  } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && msg.wParam == 1) {
    auto* tabs = Find<CTabLayoutUI>(pm_, L"switch");
    if (tabs && (name == L"tab0" || name == L"tab1")) tabs->SelectItem(name == L"tab0" ? 0 : 1);
  } else if (msg.sType == DUI_MSGTYPE_ITEMCLICK || msg.sType == DUI_MSGTYPE_ITEMDBCLICK) {
    SetStatus(msg.sType + L"：" + name);
  } else if (msg.sType == DUI_MSGTYPE_LINK) {
    SetStatus(L"link");
  }
}
