// Program entry on Windows: creates the main form's window and runs its message loop. Showing
// the form runs the whole command, which closes the form and so ends the program.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "platform/platform.hpp"
#include "platform/win32/win32_window.hpp"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
  using namespace tomarigi;

  // The C runtime has split the command line already; wchar_t is a UTF-16 unit here.
  std::vector<const char16_t*> args;
  for (int i = 0; i < __argc; ++i) args.push_back(reinterpret_cast<const char16_t*>(__wargv[i]));
  platform::SetArguments(static_cast<int>(args.size()), args.data());
  platform::WatchEscape();

  platform::Win32FormWindow window(instance);
  TForm1 form(window);
  window.SetCloseHandler([&form] { form.FormClose(); });
  window.SetButton1Handler([&form] { form.Button1Click(); });
  window.SetButton2Handler([&form] { form.Button2Click(); });
#ifndef TOMARIGI_FORM_INSPECTION
  window.SetShowHandler([&form] { form.FormShow(); });
#endif
  // The inspection build of the tests leaves the form open, as designed, until it is closed.
  return window.Run(showCommand);
}
