#include "platform/qt/qt_native_edit.h"

#include <QFontMetrics>
#include <QPalette>
#include <QValidator>

namespace qv {
namespace {

QColor ToQColor(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// Refuses any input that holds a character the filter does not take, so a typed or pasted
// character that is not wanted never reaches the text.
class CharacterValidator final : public QValidator {
 public:
  CharacterValidator(std::function<bool(char32_t)> accepts, QObject* parent)
      : QValidator(parent), accepts_(std::move(accepts)) {}

  State validate(QString& input, int&) const override {
    for (const char32_t ch : input.toUcs4()) {
      if (!accepts_(ch)) return Invalid;
    }
    return Acceptable;
  }

 private:
  std::function<bool(char32_t)> accepts_;
};

}  // namespace

QtNativeEdit::QtNativeEdit(QWidget* owner) : edit_(new QLineEdit(owner)) {
  edit_->hide();
  edit_->setFrame(false);
  QObject::connect(edit_, &QLineEdit::textChanged, [this] {
    if (!changed_) return;
    auto handler = changed_;
    handler();
  });
}

QtNativeEdit::~QtNativeEdit() {
  delete edit_;
}

void QtNativeEdit::SetGeometry(const PixelRect& rect) {
  edit_->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

PixelRect QtNativeEdit::Geometry() const {
  const QRect r = edit_->geometry();
  return {.left = r.x(), .top = r.y(), .right = r.x() + r.width(), .bottom = r.y() + r.height()};
}

void QtNativeEdit::SetText(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
}

std::string QtNativeEdit::Text() const {
  return edit_->text().toStdString();
}

void QtNativeEdit::SetMaxLength(int units) {
  edit_->setMaxLength(units);
}

void QtNativeEdit::SetReadOnly(bool readOnly) {
  edit_->setReadOnly(readOnly);
}

void QtNativeEdit::SetCentered(bool centered) {
  edit_->setAlignment((centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void QtNativeEdit::SetFont(const std::string& face, int sizePt) {
  QFont font(QString::fromStdString(face));
  // The same scale as the skin's text: points at 96 dots per inch.
  font.setPixelSize((sizePt * 96 + 36) / 72);
  edit_->setFont(font);
}

int QtNativeEdit::FontHeight() const {
  return QFontMetrics(edit_->font()).height();
}

void QtNativeEdit::SetColors(std::uint32_t text, std::uint32_t back) {
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Text, ToQColor(text));
  palette.setColor(QPalette::Base, ToQColor(back));
  edit_->setPalette(palette);
}

void QtNativeEdit::SetVisible(bool visible) {
  edit_->setVisible(visible);
}

bool QtNativeEdit::Visible() const {
  return edit_->isVisible();
}

void QtNativeEdit::BringToFront() {
  edit_->raise();
}

void QtNativeEdit::Focus(bool selectAll) {
  edit_->setFocus(Qt::OtherFocusReason);
  if (selectAll) edit_->selectAll();
}

bool QtNativeEdit::HasFocus() const {
  return edit_->hasFocus();
}

void QtNativeEdit::SetChangeHandler(std::function<void()> handler) {
  changed_ = std::move(handler);
}

void QtNativeEdit::SetCharacterFilter(std::function<bool(char32_t)> accepts) {
  delete edit_->validator();
  edit_->setValidator(accepts ? new CharacterValidator(std::move(accepts), edit_) : nullptr);
}

void QtNativeEdit::SetFrame(bool frame) {
  edit_->setFrame(frame);
}

}  // namespace qv
