#pragma once
// The gallery's window: the skin gallery.xml with a notifier that makes its controls do what
// they are for (switching tabs, a new verify code, list notifications shown in the status line).

#include "duilib/UIlib.h"

class GalleryWindow : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  DuiLib::CPaintManagerUI& Manager() { return pm_; }
  bool Built() const { return built_; }
  // What a screenshot shows besides the skin's own state: a selected and a hot list row.
  void StageForScreenshot();

 protected:
  LPCTSTR GetWindowClassName() const override { return L"SkinGalleryWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(DuiLib::TNotifyUI& msg) override;

 private:
  void Fill();
  void ShowCode();
  void SetStatus(const DuiLib::CDuiString& text);
  LRESULT HitTest(LPARAM lParam);

  DuiLib::CPaintManagerUI pm_;
  bool built_ = false;
};
