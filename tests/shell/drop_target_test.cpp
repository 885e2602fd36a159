// The host window's drop target: each drag event reaches the window as message 3000 to 3004
// with a record of the event, and the window's answers become the drop effects.
#include <gtest/gtest.h>

#include <map>

#include "core/ole_drop_target.h"
#include "mfc/afxwin.h"
#include "tests/shell/shell_test_env.h"
#include "tests/support/null_desktop_services.h"

namespace {

// Keeps the registered targets and plays a drag over one of them.
class DragDesktop : public qxtest::NullDesktopServices {
 public:
  bool RegisterDropTarget(HWND hwnd, win32::DropTarget* target) override {
    targets[hwnd] = target;
    return true;
  }
  void RevokeDropTarget(HWND hwnd) override { targets.erase(hwnd); }

  std::map<HWND, win32::DropTarget*> targets;
};

struct Seen {
  UINT message;
  bool record;
  DWORD keyState, effect, allowed;
  POINT point;
  std::vector<std::wstring> files;
};

// The host window's part: records each message and answers as told.
class RecordingHost : public CWnd {
 public:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message < WM_OLE_DRAGENTER || message > WM_OLE_DRAGLEAVE) return false;
    auto* info = reinterpret_cast<COleDropInfo*>(wParam);
    Seen s{message, info != nullptr, 0, 0, 0, {}, {}};
    if (info) {
      s.keyState = info->m_dwKeyState;
      s.effect = info->m_dropEffect;
      s.allowed = info->m_dropEffectList;
      s.point = info->m_point;
      if (info->m_pDataObject && info->m_pDataObject->IsDataAvailable(CF_HDROP))
        s.files = info->m_pDataObject->Data().files;
    }
    seen.push_back(s);
    result = answers.count(message) ? answers[message] : 0;
    return true;
  }
  std::vector<Seen> seen;
  std::map<UINT, LRESULT> answers;
};

class DropTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetDesktopServices(&desktop_);
    ASSERT_TRUE(host_.CreateEx(0, nullptr, L"host", WS_POPUP, CRect(100, 200, 500, 600), nullptr, 0));
    ASSERT_TRUE(target_.Register(&host_));
    drop_ = desktop_.targets.at(host_.GetSafeHwnd());
  }
  void TearDown() override {
    target_.Revoke();
    host_.DestroyWindow();
    win32::SetDesktopServices(nullptr);
  }
  DragDesktop desktop_;
  RecordingHost host_;
  COleDropTargetEx target_;
  win32::DropTarget* drop_ = nullptr;
};

TEST_F(DropTarget, EventsArriveAsMessagesWithTheirRecordAndTheAnswersBecomeTheEffects) {
  win32::DragData files;
  files.files = {L"/opt/tools/a.exe", L"/opt/tools/b.lnk"};
  host_.answers[WM_OLE_DRAGENTER] = DROPEFFECT_COPY;
  host_.answers[WM_OLE_DRAGOVER] = DROPEFFECT_COPY;
  host_.answers[WM_OLE_DROPEX] = -1;  // not handled: the plain drop follows
  EXPECT_EQ(drop_->DragEnter(files, MK_LBUTTON, DROPEFFECT_COPY | DROPEFFECT_MOVE, POINT{150, 260}), DROPEFFECT_COPY);
  EXPECT_EQ(drop_->DragOver(files, MK_LBUTTON | MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, POINT{180, 290}),
            DROPEFFECT_COPY);
  // The window ignores the drop (answers 0): the source still learns that it happened.
  EXPECT_EQ(drop_->Drop(files, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, POINT{180, 290}), DROPEFFECT_COPY);
  drop_->DragLeave();

  ASSERT_EQ(host_.seen.size(), 5u);
  const UINT order[] = {WM_OLE_DRAGENTER, WM_OLE_DRAGOVER, WM_OLE_DROPEX, WM_OLE_DROP, WM_OLE_DRAGLEAVE};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(host_.seen[i].message, order[i]) << i;
  EXPECT_EQ(host_.seen[0].point.x, 50);  // client coordinates
  EXPECT_EQ(host_.seen[0].point.y, 60);
  EXPECT_EQ(host_.seen[0].keyState, static_cast<DWORD>(MK_LBUTTON));
  EXPECT_EQ(host_.seen[1].keyState, static_cast<DWORD>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(host_.seen[0].effect, 0u);
  EXPECT_EQ(host_.seen[2].effect, DROPEFFECT_COPY);  // the default effect
  EXPECT_EQ(host_.seen[2].allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  EXPECT_EQ(host_.seen[3].keyState, 0u);
  EXPECT_EQ(host_.seen[3].effect, DROPEFFECT_COPY);
  EXPECT_EQ(host_.seen[3].allowed, 0u);
  EXPECT_EQ(host_.seen[3].files, files.files);
  EXPECT_FALSE(host_.seen[4].record);  // the leave carries no record
}

TEST_F(DropTarget, AWindowThatAnswersNothingRefusesTheDrag) {
  win32::DragData text;
  text.text = L"111||1||111";
  EXPECT_EQ(drop_->DragEnter(text, MK_LBUTTON, DROPEFFECT_COPY, POINT{120, 220}), DROPEFFECT_NONE);
  EXPECT_EQ(drop_->DragOver(text, MK_LBUTTON, DROPEFFECT_COPY, POINT{121, 221}), DROPEFFECT_NONE);
  drop_->DragLeave();
  EXPECT_EQ(host_.seen.size(), 3u);
}

}  // namespace
