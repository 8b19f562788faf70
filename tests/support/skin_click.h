#pragma once
// A click on a skin control as the image view reports it: move, press and release at the
// control's centre, with the fake cursor's button state following the press.

#include <string_view>

#include <gtest/gtest.h>

#include "skin/skin.h"
#include "support/fake_gui_ports.h"

namespace qv::test {

inline void ClickControl(TSkin& skin, std::string_view name, FakeCursor& cursor) {
  const TSkinButton* control = skin.FindButton(name);
  ASSERT_NE(control, nullptr) << name;
  const int x = (control->MainPart.rect.left + control->MainPart.rect.right) / 2;
  const int y = (control->MainPart.rect.top + control->MainPart.rect.bottom) / 2;
  auto& view = static_cast<FakeImageView&>(skin.SkinImage());
  view.mouse(ImageMouseEvent::Move, x, y, false);
  cursor.down = true;
  view.mouse(ImageMouseEvent::Down, x, y, true);
  cursor.down = false;
  view.mouse(ImageMouseEvent::Up, x, y, false);
}

}  // namespace qv::test
