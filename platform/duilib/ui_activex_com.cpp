/*
 * Implements an in-memory byte stream and gives the interface identifiers their values. The stream
 * collects bytes in a string and turns them into a global memory block only when
 * GetHGlobalFromStream asks. A write marks the existing block as stale, and the next request
 * builds a new one. Reading and writing keep separate places: reads advance from the start, writes
 * append at the end.
 */
#include "duilib/ui_activex_com.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool SameIid(REFIID a, REFIID b) { return a == b; }

// A stream of bytes; its global block is made when asked for, from what was written.
class GlobalStream : public ComRefCounted<IStream> {
 public:
  // Copies the block's bytes, so later changes to the block itself do not reach Read.
  GlobalStream(HGLOBAL global, bool deleteOnRelease) : global_(global), deleteOnRelease_(deleteOnRelease) {
    if (global_) {
      const char* bytes = static_cast<const char*>(GlobalLock(global_));
      if (bytes) data_.assign(bytes, GlobalSize(global_));
      GlobalUnlock(global_);
    }
  }
  ~GlobalStream() override {
    if (deleteOnRelease_ && global_) GlobalFree(global_);
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!SameIid(iid, IID_IUnknown) && !SameIid(iid, IID_IStream)) return E_NOINTERFACE;
    *out = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (!buffer && bytes) return E_POINTER;
    // Reads stop at the end of the data: with 5 bytes held and 3 already read, a request for 4
    // copies 2 and returns S_FALSE.
    size_t n = std::min<size_t>(bytes, data_.size() - readAt_);
    if (n) std::memcpy(buffer, data_.data() + readAt_, n);
    readAt_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == bytes ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (!buffer && bytes) return E_POINTER;
    data_.append(static_cast<const char*>(buffer), bytes);
    stale_ = true;
    if (written) *written = bytes;
    return S_OK;
  }
  HGLOBAL Global() {
    if (global_ && !stale_) return global_;
    // One byte more than the data, zeroed by GHND, ends the text: 5 bytes written ask for 6.
    HGLOBAL fresh = GlobalAlloc(GHND, data_.size() + 1);
    if (!fresh) return nullptr;
    std::memcpy(GlobalLock(fresh), data_.data(), data_.size());
    GlobalUnlock(fresh);
    // The old block is freed only when the stream owns it; a handle fetched before the last write
    // is then no longer valid.
    if (global_ && deleteOnRelease_) GlobalFree(global_);
    global_ = fresh;
    stale_ = false;
    return global_;
  }

 private:
  std::string data_;
  size_t readAt_ = 0;
  HGLOBAL global_;
  bool deleteOnRelease_;
  bool stale_ = false;
};

}  // namespace

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

const IID& IDispatch::Iid() { return IID_IDispatch; }
const IID& IStream::Iid() { return IID_IStream; }
const IID& IPersistStreamInit::Iid() { return IID_IPersistStreamInit; }
const IID& IWebBrowser2::Iid() { return IID_IWebBrowser2; }

HRESULT CreateStreamOnHGlobal(HGLOBAL global, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = new GlobalStream(global, deleteOnRelease != FALSE);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* global) {
  if (!stream || !global) return E_INVALIDARG;
  // Only the stream class above has a block to give; another IStream is refused.
  auto* own = dynamic_cast<GlobalStream*>(stream);
  if (!own) return E_INVALIDARG;
  *global = own->Global();
  return *global ? S_OK : E_OUTOFMEMORY;
}
