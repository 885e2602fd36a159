/*
 * Checks the background request queue, the usage statistics and the sharing of the user record
 * between threads. Requests are collected per receiver, submitted as a batch, sent through a fake
 * transport and posted to a frame window, whose procedure hands the finished batches to the test.
 * Some tests step the manager by hand, others run its worker thread, so the test thread has to
 * pump messages to receive results. The statistics tests read the reports that the counters turn
 * into, including the one sent on deletion.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/request_manager.h"
#include "net/run_soft_info.h"
#include "tests/net/net_env.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace {

// A window procedure gets no fixture pointer, so the batches reach the test through this global.
// It is null outside a Queue test, and the message then gets default handling.
std::vector<CRequestInfo*>* gDelivered = nullptr;

// The message carries a bare pointer in wParam, and whoever takes it owns the batch; here TearDown
// deletes it. The procedure runs on the thread that created the window, so delivered_ needs no
// lock.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_REQUEST_DONE && gDelivered) {
    gDelivered->push_back(reinterpret_cast<CRequestInfo*>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.WriteMsgsIni("127.0.0.1", "1");
    CInterface2Net::ReopenForTesting();
    CInterface2Net::SetTransport([this](const CString& body, const CString& url, CString& reply, bool) {
      // Atomic because the transport may run on the worker thread while the test thread reads the
      // count.
      sent_.fetch_add(1);
      reply = L"{}";
      return body.Find(L"fail") >= 0 ? 0 : 1;
    });
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"QueueTestFrame";
    // The result is not checked: nothing unregisters the class, so a later test in the same
    // process finds the name taken and uses the existing class. The window check below catches a
    // real failure.
    RegisterClassW(&wc);
    frame_ = CreateWindowExW(0, L"QueueTestFrame", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    gDelivered = &delivered_;
  }
  void TearDown() override {
    for (auto* b : delivered_) delete b;
    // Reset before DestroyWindow, which still sends messages to FrameProc.
    gDelivered = nullptr;
    DestroyWindow(frame_);
    CInterface2Net::DeleteInstance();
    CInterface2Net::SetTransport(nullptr);
  }
  // GetMessageW blocks without a time limit, so asking for more batches than will be posted hangs
  // the test.
  void PumpUntil(size_t batches) {
    MSG msg;
    while (delivered_.size() < batches && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  nettest::Env env_;
  HWND frame_ = nullptr;
  std::vector<CRequestInfo*> delivered_;
  std::atomic<int> sent_{0};
};

// Made-up addresses that serve only for comparison, such as 0x1000 for page 1. No object lies
// behind them, so they must not be dereferenced.
CTabPageBase* Page(int n) { return reinterpret_cast<CTabPageBase*>(static_cast<uintptr_t>(0x1000 * n)); }

// Six requests in four batches: one each for pages 1 and 2, two each for pages 3 and 4. The
// repeated request for page 1 is dropped while the first still waits. Pages 3 and 4 hold a success
// and a failure in opposite order, which shows that the last result decides.
TEST_F(Queue, DeduplicatesPerReceiverAndReportsTheLastResult) {
  CRequestManager manager;  // driven step by step, no thread
  manager.SetFrameWindow(frame_);
  manager.AddCommunInfo(-2222, 1, L"", L"u", L"json=a", Page(1), 0);
  manager.SubmitRequest(Page(1));
  manager.AddCommunInfo(-2222, 1, L"", L"u", L"json=a", Page(1), 0);  // waiting already: dropped
  manager.SubmitRequest(Page(1));
  EXPECT_EQ(manager.GetQueueLength(), 1);
  manager.AddCommunInfo(-2222, 1, L"", L"u", L"json=a", Page(2), 0);  // another page: kept
  manager.SubmitRequest(Page(2));
  manager.AddCommunInfo(0, 0, L"", L"u", L"json=fail", Page(3), 0);
  manager.AddCommunInfo(0, 1, L"", L"u", L"json=ok", Page(3), 0);
  manager.SubmitRequest(Page(3));
  manager.AddCommunInfo(0, 0, L"", L"u", L"json=ok", Page(4), 0);
  manager.AddCommunInfo(0, 1, L"", L"u", L"json=fail", Page(4), 0);
  manager.SubmitRequest(Page(4));
  EXPECT_EQ(manager.GetQueueLength(), 4);
  // Sends on this thread, one batch per call, until the queue is empty and 0 comes back.
  while (manager.ProcessNextRequest()) {
  }
  EXPECT_EQ(manager.ProcessNextRequest(), 0);
  PumpUntil(4);
  ASSERT_EQ(delivered_.size(), 4u);
  EXPECT_EQ(delivered_[0]->m_pReceiver, Page(1));
  EXPECT_EQ(delivered_[2]->m_bSuccess, 1);  // first failed, last succeeded
  EXPECT_EQ(delivered_[3]->m_bSuccess, 0);
  EXPECT_EQ(delivered_[2]->m_arrCommunInfo[1]->m_strReply, CString(L"{}"));
  EXPECT_EQ(sent_.load(), 6);
  EXPECT_NE(env_.RunLog().find("\xC7\xEB\xC7\xF3;u:json=a \xB7\xD1\xCA\xB1:"),
            std::string::npos);  // "请求;u:json=a 费时:"
}

TEST_F(Queue, UndeliverableBatchesAreFreedAndTheWorkerStops) {
  CRequestManagerHolder holder;
  CreateRequestManager(&holder);
  ASSERT_NE(holder.m_pManager, nullptr);
  holder.m_pManager->SetFrameWindow(frame_);
  for (int i = 0; i < 20; ++i) {
    // The second argument differs each time, so no request repeats one still waiting, and
    // PumpUntil can count on all 20.
    holder.m_pManager->AddCommunInfo(0, i, L"", L"u", L"json=ok", Page(1), 0);
    holder.m_pManager->SubmitRequest(Page(1));
  }
  PumpUntil(20);
  EXPECT_EQ(delivered_.size(), 20u);
  holder.m_pManager->SetFrameWindow(nullptr);  // the frame is going away
  for (int i = 0; i < 5; ++i) {
    holder.m_pManager->AddCommunInfo(1, i, L"", L"u", L"json=ok", Page(1), 0);
    holder.m_pManager->SubmitRequest(Page(1));
  }
  StopRequestManager(&holder);  // joins; leftovers are deleted (LeakSanitizer checks)
  EXPECT_EQ(holder.m_pManager, nullptr);
  EXPECT_EQ(holder.m_hThread, nullptr);
  EXPECT_EQ(delivered_.size(), 20u);
}

// The transport blocks until the test releases it, which fixes the order: first request entered,
// stop asked, request released. The first must complete, and the second must not be sent.
TEST_F(Queue, StopLetsTheRequestInFlightFinish) {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, release = false, finished = false;
  int calls = 0;
  CInterface2Net::SetTransport([&](const CString&, const CString&, CString& reply, bool) {
    std::unique_lock<std::mutex> l(lock);
    ++calls;
    entered = true;
    changed.notify_all();
    // Waiting gives up the lock, so the test thread can see `entered` and set `release`.
    changed.wait(l, [&] { return release; });
    reply = L"late";
    finished = true;
    return 1;
  });
  CRequestManagerHolder holder;
  CreateRequestManager(&holder);
  holder.m_pManager->AddCommunInfo(0, 0, L"", L"u", L"json=slow", Page(1), 0);
  holder.m_pManager->SubmitRequest(Page(1));
  holder.m_pManager->AddCommunInfo(0, 1, L"", L"u", L"json=never", Page(1), 0);
  holder.m_pManager->SubmitRequest(Page(1));
  {
    std::unique_lock<std::mutex> l(lock);
    changed.wait(l, [&] { return entered; });
  }
  // Asked here and not left to the stopper thread, which might start so late that the worker has
  // already taken the second batch.
  holder.m_pManager->RequestStop();  // asked while the first request is still in flight
  // Stopping waits for the worker, and the worker waits for `release`, which this thread sets.
  // Called directly, it would never return.
  std::thread stopper([&] { StopRequestManager(&holder); });
  {
    std::lock_guard<std::mutex> l(lock);
    release = true;
  }
  changed.notify_all();
  stopper.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(calls, 1);  // the stop came before the second batch
  EXPECT_EQ(holder.m_pManager, nullptr);
}

class Stats : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.WriteMsgsIni("127.0.0.1", "1");
    CInterface2Net::ReopenForTesting();
    CQXBoxRunSoftInfoOpr::ReopenForTesting();
    CInterface2Net::SetTransport([this](const CString& body, const CString&, CString&, bool) {
      sent_.push_back(body);
      return 1;
    });
  }
  void TearDown() override {
    // The statistics go first, because deleting them sends a final report that still needs the
    // transport.
    CQXBoxRunSoftInfoOpr::DeleteInstance();
    CInterface2Net::DeleteInstance();
    CInterface2Net::SetTransport(nullptr);
  }
  static std::string Json(const CString& body) {
    std::string text = win32::WideToAnsi(body.GetString());
    // Decode via the protocol's own round trip: body = "json=" + Base64(json).
    return nettest::Base64Decode(text.substr(5));
  }
  nettest::Env env_;
  std::vector<CString> sent_;
};

TEST_F(Stats, ReportBytesCountsAndClearing) {
  auto* stats = CQXBoxRunSoftInfoOpr::GetInstance();
  CString body;
  // With nothing counted yet, the lists are sent as null and not as empty arrays.
  stats->MakePostSoftInfo(body);
  EXPECT_EQ(std::string(win32::WideToAnsi(body.GetString())),
            "json=eyJkYXRhIjp7ImZhcWNsaWNraW5mbyI6bnVsbCwiZmlsZWV4ZSI6eyJleGUiOiIifSwibmV3c2NsaWNraW5mbyI6bnVsbCwicmVj"
            "b21tZW5kc29mdGRvd25pbmZvIjpudWxsLCJzb2Z0ZG93bmluZm8iOm51bGwsInNvZnRydW5pbmZvIjpudWxsLCJ1c2VyaWQiOjB9LCJ0"
            "eXBlIjoiUG9zdFNvZnRJbmZvIn0K");
  stats->AddSoftRun(CQXBoxRunSoftInfoOpr::kOwnSoftPageLoaded);
  stats->AddSoftDown(7);
  stats->AddSoftDown(7);
  stats->AddSoftDown(7);
  stats->AddSoftDown(3);
  // Extensions are compared with case: the second "txt" is dropped, but "TXT" stays beside it.
  for (const wchar_t* ext : {L"txt", L"TXT", L"txt"}) stats->AddFileExt(ext);
  stats->MakePostSoftInfo(body);
  std::string json = Json(body);
  EXPECT_NE(json.find(R"("softruninfo":[{"count":1,"seccategoryid":9999}])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("softdowninfo":[{"count":3,"seccategoryid":7},{"count":1,"seccategoryid":3}])"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("exe":"txt|TXT")"), std::string::npos) << json;
  // Building a report takes the counts with it, so a second one right after has nothing to tell.
  stats->MakePostSoftInfo(body);
  EXPECT_NE(Json(body).find(R"("softdowninfo":null)"), std::string::npos);
}

// For i from 0 to 999, i % 3 is 0 in 334 cases and 1 or 2 in 333 each. Times eight threads that
// gives 2672, 2664 and 2664, so a single lost update shows.
TEST_F(Stats, CountsFromManyThreadsAndTheFinalReport) {
  auto* stats = CQXBoxRunSoftInfoOpr::GetInstance();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([stats, t] {
      for (int i = 0; i < 1000; ++i) {
        stats->AddNewsUse(i % 3);
        if (t == 0 && i % 250 == 0) stats->AddFileExt(L"pdf");
      }
    });
  for (auto& th : threads) th.join();
  CQXBoxRunSoftInfoOpr::DeleteInstance();  // sends the final report synchronously
  ASSERT_EQ(sent_.size(), 1u);
  std::string json = Json(sent_[0]);
  EXPECT_NE(
      json.find(R"("newsclickinfo":[{"count":2672,"newsid":0},{"count":2664,"newsid":1},{"count":2664,"newsid":2}])"),
      std::string::npos)
      << json;
}

// One thread keeps reading and writing the current record and another clears it while the main
// thread logs in again and again. A reader must be able to finish with the record it holds after a
// newer one has replaced it.
TEST(UserRecord, ReadersKeepTheirRecordWhileANewLogInReplacesIt) {
  nettest::Env env;
  env.WriteMsgsIni("127.0.0.1", "1");
  CInterface2Net::ReopenForTesting();
  auto* net = CInterface2Net::GetInstance();
  auto login = [net](int id) {
    CString message;
    int code = 0;
    CString reply;
    reply.Format(L"{\"data\":{\"status\":0,\"sessionid\":\"s%d\",\"userid\":%d,\"MaxSpace\":10}}", id, id);
    return net->GetLoginFun_LogInInfo(message, L"u", reply, code);
  };
  ASSERT_TRUE(login(1));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      auto user = net->GetLoginUserInfo();
      if (user) {
        // The read and the write are separate calls, so the sum itself means nothing; what counts
        // is the concurrent access.
        user->SetUsedSpace(user->GetUsedSpace() + 1);
        (void)user->GetSessionId();
        (void)user->GetNickName();
      }
    }
  });
  std::thread clearer([&] {
    for (int i = 0; i < 200; ++i) net->ClearLoginUserInfo();
  });
  for (int i = 2; i < 200; ++i) ASSERT_TRUE(login(i));
  clearer.join();
  stop = true;
  reader.join();
  // The last log-in used 199. The clearer may still run after it, so the user id has to survive
  // ClearLoginUserInfo.
  EXPECT_EQ(net->GetLoginUserInfo()->GetUserId(), 199u);
  // The log-ins went straight to the parser and needed no transport, but deleting a logged-in
  // instance sends a logout.
  CInterface2Net::SetTransport([](const CString&, const CString&, CString&, bool) { return 1; });
  CInterface2Net::DeleteInstance();
  CInterface2Net::SetTransport(nullptr);
}

}  // namespace
