#pragma once
// The drawing surface behind an HDC, and the picture and text services of the window system.
// The window backend implements both; painting code draws through a Canvas it gets from the
// HDC of BeginPaint. Colours are 0xAARRGGBB.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "win32/pixels.h"
#include "win32/types.h"

// DrawText format flags
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000

namespace win32 {

struct FontSpec {
  std::wstring face;  // empty: the system's default face
  int size = 12;      // pixel height
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

// A decoded picture. Only the backend knows its pixels.
class Image {
 public:
  virtual ~Image() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const RECT& rect, DWORD argb) = 0;
  virtual void FrameRect(const RECT& rect, int penWidth, DWORD argb) = 0;
  virtual void FillRoundRect(const RECT& rect, int radiusX, int radiusY, DWORD argb) = 0;
  virtual void FrameRoundRect(const RECT& rect, int radiusX, int radiusY, int penWidth, DWORD argb) = 0;
  virtual void DrawLine(POINT from, POINT to, int penWidth, DWORD argb) = 0;
  // Draws `source` of the image into `dest`; `corners` (left, top, right, bottom widths) keep
  // the image's edges unscaled (nine-grid); `fade` is the opacity 0..255.
  virtual void DrawImage(const Image& image, const RECT& dest, const RECT& source, const RECT& corners, BYTE fade,
                         bool tiledX, bool tiledY) = 0;
  virtual void DrawText(std::wstring_view text, const RECT& rect, const FontSpec& font, DWORD argb, UINT format) = 0;
  virtual void PushClip(const RECT& rect, int roundX, int roundY) = 0;
  virtual void PopClip() = 0;
};

// A native one-line text field shown over part of a window while the user types in it
// (input methods, selection, clipboard and password entry come from the window system).
class TextField {
 public:
  struct Callbacks {
    std::function<void()> changed;     // the user changed the text (not SetText)
    std::function<void(UINT vk)> key;  // Return, Escape and Tab, which the field does not keep
    std::function<void()> focusLost;
  };
  virtual ~TextField() = default;
  virtual void SetGeometry(const RECT& clientRect) = 0;
  virtual void SetText(std::wstring_view text) = 0;
  virtual std::wstring Text() const = 0;
  virtual void SetPassword(bool on, wchar_t maskChar) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void SetMaxLength(int maxChars) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  virtual void SetColors(DWORD textArgb, DWORD backgroundArgb) = 0;
  virtual void SetAlignment(UINT dtFormat) = 0;
  virtual void SelectAll() = 0;
  virtual void SetSelection(int start, int end) = 0;
  virtual void Focus() = 0;
};

// A native web view shown over part of a window. Only http(s), file and about:blank addresses
// are ever loaded in it; the page cannot open other kinds of address (no hand-over to other
// programs) nor new windows.
class BrowserView {
 public:
  struct Callbacks {
    std::function<void(const std::wstring& url, bool ok)> loadFinished;
  };
  virtual ~BrowserView() = default;
  virtual void SetGeometry(const RECT& clientRect) = 0;
  virtual void Show(bool show) = 0;
  // Starts loading `url`; false when the address is not one the view loads.
  virtual bool Navigate(const std::wstring& url) = 0;
  virtual std::wstring CurrentUrl() const = 0;
  // The document as text (HTML), as it stood when its last load finished; empty before that.
  virtual std::wstring DocumentText() const = 0;
};

// Whether a browser view loads this address: http://, https://, file:// or about:blank.
bool IsBrowsableUrl(std::wstring_view url);

class Graphics {
 public:
  // A web view over the client area of `parent`; null when the window system has none.
  virtual std::unique_ptr<BrowserView> CreateBrowserView(HWND parent, BrowserView::Callbacks callbacks) {
    return nullptr;
  }
  // A text field over the client area of `parent`; null when the window has no native window.
  virtual std::unique_ptr<TextField> CreateTextField(HWND parent, TextField::Callbacks callbacks) = 0;
  virtual ~Graphics() = default;
  // Loads a picture file (PNG, JPEG, BMP, ICO); pixels of colour `maskColor` (when not 0)
  // become transparent. Null when the file is missing or not a picture.
  virtual std::shared_ptr<Image> LoadImage(const std::wstring& path, DWORD maskColor) = 0;
  virtual std::shared_ptr<Image> LoadImageData(const std::string& bytes, DWORD maskColor) = 0;
  // The size the text takes; with DT_WORDBREAK and maxWidth > 0 it wraps at that width.
  virtual SIZE MeasureText(std::wstring_view text, const FontSpec& font, int maxWidth, UINT format) = 0;
  // What the primary screen shows now; false when the window system cannot read it.
  virtual bool GrabPrimaryScreen(Pixels& pixels) { return false; }
};

void SetGraphics(Graphics* graphics);  // not owned
Graphics* GetGraphics();               // null without a window system

inline Canvas* CanvasFromHdc(HDC hdc) { return reinterpret_cast<Canvas*>(hdc); }
inline HDC HdcFromCanvas(Canvas* canvas) { return reinterpret_cast<HDC>(canvas); }

}  // namespace win32
