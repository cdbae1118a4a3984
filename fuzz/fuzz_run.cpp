// Runs the whole recolouring on arbitrary input: reader, pick, nodes, split and writer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/unit1.hpp"
#include "platform/text_codec.hpp"

namespace {

class NullWindow : public tomarigi::platform::FormWindow {
 public:
  void Minimise() override {}
  int32_t Left() const override { return 0; }
  int32_t Top() const override { return 0; }
  void SetLeft(int32_t) override {}
  void SetTop(int32_t) override {}
  void SetLabelText(const std::u16string&) override {}
  void Close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NullWindow window;
  tomarigi::TForm1 form(window);
  form.JG = std::make_unique<tomarigi::TJGdata>();
  tomarigi::platform::TextLineReader lines(std::string(reinterpret_cast<const char*>(data), size));
  std::u16string line;
  while (lines.NextLine(line)) form.JG->ReadTempLine(line);
  form.JG->S_Init();
  // The driver without its final save: ExeFolder is empty, so the save goes nowhere useful;
  // run the steps the driver runs before it.
  for (int i = 1; i <= 99 && form.JG->IPoints[static_cast<std::size_t>(i)].flg; ++i) {
    int32_t kind = 0, index = -1;
    double fx = 0, fy = 0;
    const auto& p = form.JG->IPoints[static_cast<std::size_t>(i)];
    const int32_t pos = form.PickNearestEntity(kind, index, p.x, p.y, fx, fy);
    if (pos < 0) continue;
    const int32_t stretch = form.CollectNodes(pos, kind, index, fx, fy);
    form.ReplaceEntity(pos, kind, index, stretch);
  }
  form.JG->SendMem(u"hd");
  form.JG->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  return 0;
}
