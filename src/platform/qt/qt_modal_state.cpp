#include "platform/qt/qt_modal_state.h"

#include <QApplication>
#include <QThread>

namespace qv {

bool QtModalWindowOpen() {
  // The main loop is the first level; waits for the mouse process events without a loop of
  // their own, so they do not count.
  return QThread::currentThread()->loopLevel() > 1 ||
         QApplication::activeModalWidget() != nullptr ||
         QApplication::activePopupWidget() != nullptr;
}

}  // namespace qv
