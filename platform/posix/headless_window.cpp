// The headless main window of the POSIX build.
#include "platform/posix/headless_window.hpp"

namespace tomarigi::platform {

void HeadlessWindow::Show() {
  if (closed_ || !onShow_) return;
  onShow_();
}

void HeadlessWindow::Close() {
  if (closed_) return;
  // Marked first: a Close from inside the handler must not run it a second time.
  closed_ = true;
  if (onClose_) onClose_();
}

}  // namespace tomarigi::platform
