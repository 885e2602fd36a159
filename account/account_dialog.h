#pragma once
// What every account dialog shares: building its skin into the window, the caption hit test, the
// loading overlay of the skin builder, the prompt line, and small control accessors. UI thread.

#include <initializer_list>

#include "core/web_address.h"
#include "duilib/UIlib.h"
#include "mfc/cstring.h"
#include "shell/tab_page_base.h"

// The private message through which a dialog's worker reports its result (wParam 1 or 0).
#define WM_QX_THREAD_RESULT (WM_USER + 100)

// The controls a press in the caption band clicks instead of moving the window.
inline const std::initializer_list<LPCTSTR> kAccountCaptionControls = {L"ButtonUI",   L"OptionUI",   L"FadeButtonUI",
                                                                       L"CheckBoxUI", L"ButtonExUI", L"EditUI"};

// The skin-builder callback of the dialogs with a loading overlay: the tag "PageStyleMode" makes one.
class CPageCallbackEx : public DuiLib::IDialogBuilderCallback {
 public:
  explicit CPageCallbackEx(DuiLib::CPaintManagerUI* manager) : m_pManager(manager) {}
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
  CPageStyleMode* GetOverlay() const { return m_pOverlay; }

 private:
  DuiLib::CPaintManagerUI* m_pManager;
  CPageStyleMode* m_pOverlay = nullptr;
};

// WM_CREATE of a borderless dialog: drops the caption style, adds the clip styles, builds `skin`
// into `manager`, attaches it and registers `notifier`; sizes the window to the skin's size. The
// root, or an empty layout when the skin is missing (the dialog then still closes normally).
DuiLib::CControlUI* BuildDialogSkin(HWND hwnd, DuiLib::CPaintManagerUI& manager, LPCTSTR skin,
                                    DuiLib::INotifyUI* notifier, DuiLib::IDialogBuilderCallback* callback = nullptr);

// WM_NCHITTEST of an account dialog: `lParam` is the point on the screen; the caption band drags
// the window except over kAccountCaptionControls (or `excluded`).
LRESULT AccountHitTest(DuiLib::CPaintManagerUI& manager, HWND hwnd, LPARAM lParam,
                       std::initializer_list<LPCTSTR> excluded = kAccountCaptionControls);

// Shows `text` in the prompt line. The information look is a light blue band with "prompt_blue.png",
// the error look a light red band with "prompt_red.png"; each call sets its look fully.
void ShowPromptText(const CString& text, bool information, DuiLib::CControlUI* prompt);

CString ControlText(DuiLib::CControlUI* control);
bool IsOptionSelected(DuiLib::CControlUI* control);
void SelectOption(DuiLib::CControlUI* control, bool selected);  // without a notification
void SetVisibleIf(DuiLib::CControlUI* control, bool visible);

// A click notification as the library sends it, for the dialogs' own key handling.
void SendClick(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control);
