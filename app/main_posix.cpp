// Program entry on POSIX: the form is headless; showing it runs the whole command, which
// closes the form and so ends the program. Nothing is printed.
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "platform/platform.hpp"
#include "platform/posix/headless_window.hpp"
#include "platform/text_codec.hpp"

int main(int argc, char** argv) {
  using namespace tomarigi;

  // Arguments arrive as bytes; the system's file names and arguments are UTF-8.
  std::vector<std::u16string> args(argc > 0 ? static_cast<std::size_t>(argc) : 0);
  std::vector<const char16_t*> argPtrs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    platform::Utf8ToUtf16(argv[i], args[i]);
    argPtrs.push_back(args[i].c_str());
  }
  platform::SetArguments(argc, argPtrs.data());
  platform::WatchEscape();
  // The replaced exchange file goes while the form frees the store; it outlives the form.
  platform::LaterRemovals removals;

  platform::HeadlessWindow window;
  TForm1 form(window);
  form.Replacing.removals = &removals;
  window.SetShowHandler([&form] { form.FormShow(); });
  window.SetCloseHandler([&form] { form.FormClose(); });
  window.Show();
  removals.Wait();
  return 0;
}
