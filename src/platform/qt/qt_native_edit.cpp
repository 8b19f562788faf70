/*
 * Implements the NativeEdit port on a QLineEdit that is built only when first needed. Setters that
 * merely configure go through Apply, which queues them until Edit() builds the widget and then
 * replays them in the order they came. Reading, SetText, SetFont, Focus and showing build it at
 * once. The widget keeps out the input method while read-only, and an optional validator refuses
 * text with unwanted characters.
 */
#include "platform/qt/qt_native_edit.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QPalette>
#include <QValidator>

namespace qv {
namespace {

QColor ToQColor(std::uint32_t colour) {
  // The low byte is red, the next green, the third blue, and the top byte is ignored: 0x00FF8000
  // gives red 0x00, green 0x80, blue 0xFF.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Refuses any input that holds a character the filter does not take, so a typed or pasted
// character that is not wanted never reaches the text.
class CharacterValidator final : public QValidator {
 public:
  CharacterValidator(std::function<bool(char32_t)> accepts, QObject* parent)
      : QValidator(parent), accepts_(std::move(accepts)) {}

  // Every code point is checked, and a single refused one makes the whole input Invalid, so
  // QLineEdit keeps the previous text. Empty input is Acceptable; the cursor position is not used.
  State validate(QString& input, int&) const override {
    for (const char32_t ch : input.toUcs4()) {
      if (!accepts_(ch)) return Invalid;
    }
    return Acceptable;
  }

 private:
  std::function<bool(char32_t)> accepts_;
};

// A read-only edit keeps out the input method as well: Qt's line edit still takes composed
// text (a dead key's accent, say) while read-only, and lets the input method swallow dead
// keys, which then never arrive as keys.
class LineEdit final : public QLineEdit {
 public:
  using QLineEdit::inputMethodQuery;
  using QLineEdit::QLineEdit;

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    // Answering false tells the input method not to attach at all while read-only.
    if (query == Qt::ImEnabled && isReadOnly()) return false;
    return QLineEdit::inputMethodQuery(query);
  }

 protected:
  void inputMethodEvent(QInputMethodEvent* event) override {
    if (isReadOnly()) {
      event->ignore();
      return;
    }
    QLineEdit::inputMethodEvent(event);
  }
};

}  // namespace

QtNativeEdit::QtNativeEdit(QWidget* owner) : owner_(owner) {}

QtNativeEdit::~QtNativeEdit() {
  // `edit_` is a QPointer, so if the owner already deleted the edit as its child, it reads null
  // here and delete does nothing.
  delete edit_;
}

QLineEdit& QtNativeEdit::Edit() const {
  if (!made_) {
    made_ = true;
    edit_ = new LineEdit(owner_);
    edit_->hide();
    edit_->setFrame(false);
    // The handler is copied before the call so that one replacing itself through SetChangeHandler
    // does not destroy the function still running.
    QObject::connect(edit_, &QLineEdit::textChanged, [this] {
      if (!changed_) return;
      auto handler = changed_;
      handler();
    });
    // Queued changes run in the order they were asked for, so a later setting wins over an earlier
    // one.
    for (const auto& change : pending_) change(*edit_);
    pending_.clear();
  }
  return *edit_;
}

void QtNativeEdit::Apply(std::function<void(QLineEdit&)> change) {
  if (made_) {
    // Once made, a change meant for an edit that has since been destroyed is dropped.
    if (edit_) change(*edit_);
  } else {
    pending_.push_back(std::move(change));
  }
}

void QtNativeEdit::SetGeometry(const PixelRect& rect) {
  Apply([rect](QLineEdit& e) { e.setGeometry(rect.left, rect.top, rect.Width(), rect.Height()); });
}

PixelRect QtNativeEdit::Geometry() const {
  const QRect r = Edit().geometry();
  // Right and bottom are one past the last pixel: x 10 with width 50 gives right 60.
  return {.left = r.x(), .top = r.y(), .right = r.x() + r.width(), .bottom = r.y() + r.height()};
}

void QtNativeEdit::SetText(const std::string& text) {
  Edit().setText(QString::fromStdString(text));
}

std::string QtNativeEdit::Text() const {
  return Edit().text().toStdString();
}

void QtNativeEdit::SetMaxLength(int units) {
  Apply([units](QLineEdit& e) { e.setMaxLength(units); });
}

void QtNativeEdit::SetReadOnly(bool readOnly) {
  Apply([readOnly](QLineEdit& e) { e.setReadOnly(readOnly); });
}

void QtNativeEdit::SetCentered(bool centered) {
  Apply([centered](QLineEdit& e) {
    e.setAlignment((centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  });
}

void QtNativeEdit::SetFont(const std::string& face, int sizePt) {
  QFont font(QString::fromStdString(face));
  // The same scale as the skin's text: points at 96 dots per inch.
  font.setPixelSize((sizePt * 96 + 36) / 72);
  Edit().setFont(font);
}

int QtNativeEdit::FontHeight() const {
  return QFontMetrics(Edit().font()).height();
}

void QtNativeEdit::SetColors(std::uint32_t text, std::uint32_t back) {
  Apply([text, back](QLineEdit& e) {
    QPalette palette = e.palette();
    palette.setColor(QPalette::Text, ToQColor(text));
    palette.setColor(QPalette::Base, ToQColor(back));
    e.setPalette(palette);
  });
}

void QtNativeEdit::SetVisible(bool visible) {
  if (visible) {
    Edit().setVisible(true);
  } else {
    // Hiding is only queued, so hiding an edit that was never shown does not build it.
    Apply([](QLineEdit& e) { e.setVisible(false); });
  }
}

bool QtNativeEdit::Visible() const {
  // Does not build the edit: one never made counts as hidden.
  return made_ && edit_ && edit_->isVisible();
}

void QtNativeEdit::BringToFront() {
  Apply([](QLineEdit& e) { e.raise(); });
}

void QtNativeEdit::Focus(bool selectAll) {
  QLineEdit& e = Edit();
  e.setFocus(Qt::OtherFocusReason);
  if (selectAll) e.selectAll();
}

bool QtNativeEdit::HasFocus() const {
  return made_ && edit_ && edit_->hasFocus();
}

void QtNativeEdit::SetChangeHandler(std::function<void()> handler) {
  changed_ = std::move(handler);
}

void QtNativeEdit::SetCharacterFilter(std::function<bool(char32_t)> accepts) {
  Apply([accepts = std::move(accepts)](QLineEdit& e) {
    // setValidator does not free the old validator, so it is deleted here. The new one is parented
    // to the edit, and an empty filter leaves no validator.
    delete e.validator();
    e.setValidator(accepts ? new CharacterValidator(accepts, &e) : nullptr);
  });
}

void QtNativeEdit::SetFrame(bool frame) {
  Apply([frame](QLineEdit& e) { e.setFrame(frame); });
}

}  // namespace qv
