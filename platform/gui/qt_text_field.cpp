/*
 * Implements the text field as a wrapper around a QLineEdit subclass that reports edits, special
 * keys and focus loss through the owner's callbacks. The wrapper and the widget can die in either
 * order: the setters check the QPointer, and the destructor silences the widget before deferring
 * its deletion. Callbacks are copied before they are called, because a callback may destroy the
 * field and so clear the stored ones.
 */
#include "gui/qt_text_field.h"

#include <QKeyEvent>

#include "gui/qt_canvas.h"
#include "win32/winuser.h"

namespace gui {

// The line edit, reporting what the field's owner needs to know.
class QtTextField::Edit : public QLineEdit {
 public:
  Edit(QWidget* parent, Callbacks callbacks) : QLineEdit(parent), callbacks_(std::move(callbacks)) {
    setFrame(false);
    // textEdited fires for the user's edits but not for setText(), so SetText does not report a
    // change.
    QObject::connect(this, &QLineEdit::textEdited, [this](const QString&) {
      auto changed = callbacks_.changed;  // the owner may close the field from inside
      if (changed) changed();
    });
  }
  void Forget() { callbacks_ = Callbacks{}; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    UINT vk = 0;
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: vk = VK_RETURN; break;
      case Qt::Key_Escape: vk = VK_ESCAPE; break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: vk = VK_TAB; break;
      default: break;
    }
    // These keys stop here even without a callback, so QLineEdit never acts on them. Tab and
    // Backtab both arrive as VK_TAB.
    if (vk) {
      auto key = callbacks_.key;
      if (key) key(vk);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return;  // the field's own context menu
    auto focusLost = callbacks_.focusLost;
    if (focusLost) focusLost();
  }
  // Refusing to move the focus makes Qt deliver Tab to keyPressEvent instead of using it up for
  // navigation.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  Callbacks callbacks_;
};

QtTextField::QtTextField(QWidget* parent, Callbacks callbacks) : edit_(new Edit(parent, std::move(callbacks))) {
  edit_->show();
}

QtTextField::~QtTextField() {
  if (!edit_) return;
  // Has to precede hide(): hiding a focused edit takes its focus away, which would call focusLost
  // on an owner that is closing the field.
  edit_->Forget();
  edit_->hide();
  edit_->deleteLater();  // the field may be going away from inside one of its own handlers
}

void QtTextField::SetGeometry(const RECT& r) {
  if (edit_) edit_->setGeometry(ToQRect(r));
}

void QtTextField::SetText(std::wstring_view text) {
  if (edit_) edit_->setText(ToQString(text));
}

std::wstring QtTextField::Text() const { return edit_ ? FromQString(edit_->text()) : std::wstring(); }

// The mask character is ignored; the echo mode uses the one of the Qt style.
void QtTextField::SetPassword(bool on, wchar_t) {
  if (edit_) edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void QtTextField::SetReadOnly(bool readOnly) {
  if (edit_) edit_->setReadOnly(readOnly);
}

void QtTextField::SetMaxLength(int maxChars) {
  if (edit_) edit_->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void QtTextField::SetFont(const win32::FontSpec& font) {
  if (edit_) edit_->setFont(ToQFont(font));
}

void QtTextField::SetColors(DWORD textArgb, DWORD backgroundArgb) {
  if (!edit_) return;
  QPalette p = edit_->palette();
  p.setColor(QPalette::Text, QColor::fromRgba(textArgb));
  // A background of 0 means none was given and becomes opaque white.
  p.setColor(QPalette::Base, QColor::fromRgba(backgroundArgb ? backgroundArgb : 0xFFFFFFFF));
  edit_->setPalette(p);
}

void QtTextField::SetAlignment(UINT dtFormat) {
  if (!edit_) return;
  Qt::Alignment a = Qt::AlignVCenter;
  a |= (dtFormat & DT_CENTER) ? Qt::AlignHCenter : (dtFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  edit_->setAlignment(a);
}

void QtTextField::SelectAll() {
  if (edit_) edit_->selectAll();
}

// A negative start means the end of the text, and a negative or too large end is cut to it. With
// five characters, (1, 3) selects two from index 1, (0, -1) selects all five, and (-1, -1) selects
// nothing at position 5.
void QtTextField::SetSelection(int start, int end) {
  if (!edit_) return;
  int len = static_cast<int>(edit_->text().size());
  if (start < 0) start = len;
  if (end < 0 || end > len) end = len;
  edit_->setSelection(start, std::max(0, end - start));
}

void QtTextField::Focus() {
  if (edit_) edit_->setFocus(Qt::OtherFocusReason);
}

}  // namespace gui
