#include "shell/temp_cover.h"

#include "core/general_helpers.h"
#include "win32/profile.h"

namespace {

CString SlidePicture(const wchar_t* kind, int number) {
  CString name;
  name.Format(L"startUI\\%s%d.png", kind, number);
  return name;
}

}  // namespace

bool CTempCoverUI::Start(DuiLib::CPaintManagerUI& frameManager) {
  DuiLib::CControlUI* cover = frameManager.FindControl(L"tempCover_Start");
  if (!cover) return false;
  m_pCover = cover;
  m_pNextBtn = static_cast<DuiLib::CButtonUI*>(frameManager.FindControl(L"layerout_Start_next"));
  m_pCover->SetVisible(true);
  if (m_pNextBtn) m_pNextBtn->SetVisible(true);
  m_nSlide = 1;
  m_arrSlides.RemoveAll();
  m_arrNextBtns.RemoveAll();
  const CString skinFolder = DuiLib::CPaintManagerUI::GetResourcePath();
  for (int n = 1; IsExistingFile(skinFolder + SlidePicture(L"Slides-", n)); ++n) {
    m_arrSlides.Add(SlidePicture(L"Slides-", n));
    m_arrNextBtns.Add(SlidePicture(L"next_btn-", n));
  }
  return true;
}

bool CTempCoverUI::OnNotify(DuiLib::TNotifyUI& msg) {
  if (!m_pCover) return false;
  if (msg.sType == DUI_MSGTYPE_CLICK && m_pNextBtn && msg.pSender == m_pNextBtn) {
    ++m_nSlide;
    if (m_nSlide > m_arrSlides.GetSize()) {
      Finish();
    } else {
      m_pCover->SetBkImage(m_arrSlides[m_nSlide - 1]);
      m_pNextBtn->SetNormalImage(m_arrNextBtns[m_nSlide - 1]);
    }
  }
  return true;
}

void CTempCoverUI::Finish() {
  if (!m_pCover) return;
  m_pCover->SetVisible(false);
  m_pCover = nullptr;
  const CString msgsIni = GetUserDataDir() + L"SoftInfo\\msgs.ini";
  if (IsExistingFile(msgsIni)) WritePrivateProfileStringW(L"FirstInit", L"Init", L"true", msgsIni);
}
