// The main window on POSIX: there is no screen, so the window only keeps its state. Left and
// top are plain values; Show runs the show handler, Close the close handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace tomarigi::platform {

class HeadlessWindow final : public FormWindow {
 public:
  void SetShowHandler(std::function<void()> handler) { onShow_ = std::move(handler); }
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

  // Runs the show handler, unless the window is already closed.
  void Show();

  void Minimise() override { minimised_ = true; }
  int32_t Left() const override { return left_; }
  int32_t Top() const override { return top_; }
  void SetLeft(int32_t left) override { left_ = left; }
  void SetTop(int32_t top) override { top_ = top; }
  void SetLabelText(const std::u16string& text) override { labelText_ = text; }
  // Runs the close handler once, before it returns; a later Close does nothing.
  void Close() override;

  bool IsMinimised() const { return minimised_; }
  bool IsClosed() const { return closed_; }
  const std::u16string& LabelText() const { return labelText_; }

 private:
  std::function<void()> onShow_;
  std::function<void()> onClose_;
  int32_t left_ = 0;
  int32_t top_ = 0;
  bool minimised_ = false;
  bool closed_ = false;
  std::u16string labelText_ = u"LabelM";
};

}  // namespace tomarigi::platform
