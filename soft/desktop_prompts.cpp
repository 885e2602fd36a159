#include "soft/desktop_prompts.h"

#include "mfc/afxdlgs.h"
#include "shell/ui_helpers.h"

namespace {

constexpr wchar_t kPromptPicture[] = L"messagebox_prompt.png";
constexpr int kInformBox = 0;
constexpr int kQuestionBox = 1;
constexpr int kConfirmAnswer = 0;
// The programs a user may add: the Windows forms first, then the Linux ones.
constexpr wchar_t kProgramFilter[] =
    L"选择运行程序(*.exe;*.lnk)|*.exe;*.lnk|桌面启动项与 Linux 程序(*.desktop;*)|*.desktop;*||";

CDesktopPrompts OwnBoxes() {
  CDesktopPrompts p;
  p.ask = [](const CString& text, const CString& picture, bool offerDontAsk, bool& dontAsk) {
    bool checked = false;
    int answer = ShowMessageBox(picture, text, kQuestionBox, checked, offerDontAsk, L"确 定", L"确 定", L"取 消");
    dontAsk = offerDontAsk && checked;
    return answer == kConfirmAnswer;
  };
  p.inform = [](const CString& text) {
    bool checked = false;
    ShowMessageBox(kPromptPicture, text, kInformBox, checked, false, L"确 定", L"确 定", L"取 消");
  };
  p.editText = [](const CString& label, CString& text) { return ShowEditInfoBox(label, text); };
  p.chooseProgram = [](CString& path) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kProgramFilter, nullptr);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return !path.IsEmpty();
  };
  return p;
}

}  // namespace

CDesktopPrompts& DesktopPrompts() {
  static CDesktopPrompts prompts = OwnBoxes();
  return prompts;
}

void ResetDesktopPrompts() { DesktopPrompts() = OwnBoxes(); }

bool AskUser(const CString& text, const CString& picture, bool offerDontAsk, bool& dontAsk) {
  dontAsk = false;
  return DesktopPrompts().ask && DesktopPrompts().ask(text, picture, offerDontAsk, dontAsk);
}

bool AskUser(const CString& text, const CString& picture) {
  bool unused = false;
  return AskUser(text, picture, false, unused);
}

void InformUser(const CString& text) {
  if (DesktopPrompts().inform) DesktopPrompts().inform(text);
}
