#include "core/download_registry.h"

#include <utility>
#include <vector>

#include "win32/files.h"

namespace {
std::mutex g_instanceLock;
CGlobalCounter* g_instance = nullptr;
bool g_closed = false;

// Lets the record's file go from the disk: clears a read-only attribute first, as a partial
// file may have been marked read-only by the user or an anti-virus tool.
void DeleteUnfinishedFile(const CString& path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(path);
}
}  // namespace

CGlobalCounter::CDownFile::CDownFile(CFile* file, HANDLE thread, const CString& path,
                                     std::shared_ptr<CDownloadStop> stop)
    : m_pFile(file), m_hThread(thread), m_strPath(path), m_pStop(std::move(stop)) {
  if (m_hThread) DuplicateHandleRef(m_hThread);
}

CGlobalCounter::CDownFile::~CDownFile() {
  if (m_hThread) CloseHandle(m_hThread);
}

CGlobalCounter::CRunningDownload::CRunningDownload() {
  if (CGlobalCounter* registry = CGlobalCounter::GetInstance()) {
    registry->IncreaseCount();
    m_counted = true;
  }
}

CGlobalCounter::CRunningDownload::~CRunningDownload() {
  if (!m_counted) return;
  if (CGlobalCounter* registry = CGlobalCounter::GetInstance()) registry->DecreaseCount();
}

CGlobalCounter::CGlobalCounter() { InitializeCriticalSection(&m_Lock); }
CGlobalCounter::~CGlobalCounter() {
  // Only ever deleted with no download running (tests); what is still listed goes with it.
  for (int i = 0; i < m_arrFiles.GetSize(); ++i) {
    delete m_arrFiles[i]->m_pFile;
    delete m_arrFiles[i];
  }
  DeleteCriticalSection(&m_Lock);
}

CGlobalCounter* CGlobalCounter::GetInstance() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  if (g_closed) return nullptr;
  if (!g_instance) g_instance = new CGlobalCounter;
  return g_instance;
}

void CGlobalCounter::DeleteInstance() {
  CGlobalCounter* registry = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_closed) return;
    registry = g_instance;
    g_closed = true;
  }
  if (!registry) return;
  // Downloads still running would use the registry after it is gone: stop them first. A thread
  // that ends after this finds no registry and skips its updates. The object itself stays, as
  // its lock may still be taken by a thread that passed GetInstance a moment ago.
  registry->StopAll();
}

void CGlobalCounter::ReopenForTesting() {
  std::lock_guard<std::mutex> lock(g_instanceLock);
  delete g_instance;  // tests end their downloads before they reopen
  g_instance = nullptr;
  g_closed = false;
}

void CGlobalCounter::IncreaseCount() {
  EnterCriticalSection(&m_Lock);
  ++m_nCount;
  LeaveCriticalSection(&m_Lock);
}

void CGlobalCounter::DecreaseCount() {
  EnterCriticalSection(&m_Lock);
  if (m_nCount > 0) --m_nCount;
  LeaveCriticalSection(&m_Lock);
}

int CGlobalCounter::GetCount() {
  EnterCriticalSection(&m_Lock);
  int count = m_nCount;
  LeaveCriticalSection(&m_Lock);
  return count;
}

BOOL CGlobalCounter::AddDownFile(CDownFile* record) {
  if (!record) return FALSE;
  EnterCriticalSection(&m_Lock);
  BOOL added = !IsDownFilePath(record->m_strPath);
  if (added) m_arrFiles.Add(record);
  LeaveCriticalSection(&m_Lock);
  return added;
}

BOOL CGlobalCounter::RemoveDownFile(CDownFile* record) {
  BOOL removed = FALSE;
  EnterCriticalSection(&m_Lock);
  for (int i = 0; i < m_arrFiles.GetSize(); ++i) {
    if (m_arrFiles[i] != record) continue;
    m_arrFiles.RemoveAt(i);
    removed = TRUE;
    break;
  }
  LeaveCriticalSection(&m_Lock);
  if (removed) delete record;
  return removed;
}

BOOL CGlobalCounter::IsDownFilePath(const CString& path) {
  BOOL found = FALSE;
  EnterCriticalSection(&m_Lock);
  for (int i = 0; i < m_arrFiles.GetSize() && !found; ++i) found = m_arrFiles[i]->m_strPath == path;
  LeaveCriticalSection(&m_Lock);
  return found;
}

int CGlobalCounter::GetDownFileCount() {
  EnterCriticalSection(&m_Lock);
  int count = m_arrFiles.GetSize();
  LeaveCriticalSection(&m_Lock);
  return count;
}

void CGlobalCounter::StopAll() {
  std::vector<CDownFile*> records;
  EnterCriticalSection(&m_Lock);
  for (int i = 0; i < m_arrFiles.GetSize(); ++i) records.push_back(m_arrFiles[i]);
  m_arrFiles.RemoveAll();
  LeaveCriticalSection(&m_Lock);

  // All are told first, so their sockets close together and the joins below overlap.
  for (CDownFile* record : records)
    if (record->m_pStop) record->m_pStop->RequestStop();
  for (CDownFile* record : records) {
    bool ended = !record->m_hThread || WaitForSingleObject(record->m_hThread, kStopJoinMs) == WAIT_OBJECT_0;
    if (ended && record->m_pFile) {
      record->m_pFile->Close();
      delete record->m_pFile;
    }
    record->m_pFile = nullptr;
    DeleteUnfinishedFile(record->m_strPath);
    if (ended) delete record;  // a thread still running may compare against it; leave it
  }
}
