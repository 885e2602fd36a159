/*
 * Declares a text field that forwards to a QLineEdit subclass, which is defined in the source file
 * so that its event handling stays private.
 */
#pragma once
// The native text field over a QLineEdit.

#include <QLineEdit>
#include <QPointer>

#include "win32/canvas.h"

namespace gui {

class QtTextField : public win32::TextField {
 public:
  QtTextField(QWidget* parent, Callbacks callbacks);
  ~QtTextField() override;
  void SetGeometry(const RECT& clientRect) override;
  void SetText(std::wstring_view text) override;
  std::wstring Text() const override;
  void SetPassword(bool on, wchar_t maskChar) override;
  void SetReadOnly(bool readOnly) override;
  void SetMaxLength(int maxChars) override;
  void SetFont(const win32::FontSpec& font) override;
  void SetColors(DWORD textArgb, DWORD backgroundArgb) override;
  void SetAlignment(UINT dtFormat) override;
  void SelectAll() override;
  void SetSelection(int start, int end) override;
  void Focus() override;

 private:
  class Edit;
  // The parent widget owns the edit and may delete it first; the pointer then reads null and the
  // methods do nothing.
  QPointer<Edit> edit_;
};

}  // namespace gui
