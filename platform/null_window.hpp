// A main window that is never shown: it keeps nothing and does nothing. For runs driven
// directly, without the form's show and close: the companion command, tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace tomarigi::platform {

class NullWindow final : public FormWindow {
 public:
  void Minimise() override {}
  int32_t Left() const override { return 0; }
  int32_t Top() const override { return 0; }
  void SetLeft(int32_t) override {}
  void SetTop(int32_t) override {}
  void SetLabelText(const std::u16string&) override {}
  void Close() override {}
};

}  // namespace tomarigi::platform
