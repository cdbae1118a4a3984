// The main form's window on Windows: a fixed-size top-level window with two money-green
// panels, the OK and Cancel push buttons and a label, laid out in pixels as designed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace tomarigi::platform {

// Control identifiers of the form's children. The buttons carry the dialog identifiers, so
// Enter presses Button1 and Escape presses Button2.
inline constexpr int kButton1Id = IDOK;
inline constexpr int kButton2Id = IDCANCEL;
inline constexpr int kPanel1Id = 101;
inline constexpr int kPanel2Id = 102;
inline constexpr int kLabelMId = 103;

// Window class names, for tools that look for the form.
inline constexpr wchar_t kFormClassName[] = L"TForm1";
inline constexpr wchar_t kPanelClassName[] = L"TomarigiPanel";

// Caption of the form and title of the application.
inline constexpr char16_t kFormCaption[] = u"k740\uFF0DTomarigi";

// Resource identifier of the program's icon (tomarigi.rc).
inline constexpr int kIconResourceId = 1;

class Win32FormWindow final : public FormWindow {
 public:
  // Creates the window, still hidden, at its design position; Handle() is null on failure.
  explicit Win32FormWindow(HINSTANCE instance);
  ~Win32FormWindow() override;
  Win32FormWindow(const Win32FormWindow&) = delete;
  Win32FormWindow& operator=(const Win32FormWindow&) = delete;

  void SetShowHandler(std::function<void()> handler) { onShow_ = std::move(handler); }
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  void SetButton1Handler(std::function<void()> handler) { onButton1_ = std::move(handler); }
  void SetButton2Handler(std::function<void()> handler) { onButton2_ = std::move(handler); }

  // Runs the show handler, shows the window with showCommand when the handler left it hidden,
  // and runs the message loop until the window is destroyed. Returns the exit code.
  int Run(int showCommand);

  HWND Handle() const { return hwnd_; }

  void Minimise() override;
  int32_t Left() const override;
  int32_t Top() const override;
  void SetLeft(int32_t left) override;
  void SetTop(int32_t top) override;
  void SetLabelText(const std::u16string& text) override;
  // Runs the close handler, then destroys the window, which ends the message loop. A second
  // call, also from inside the handler, does nothing.
  void Close() override;

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateChildren();
  // The restored position in screen coordinates, also while the window is minimised.
  POINT NormalPosition() const;
  void MoveTo(int32_t left, int32_t top);

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  HWND labelM_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  bool closing_ = false;
  std::function<void()> onShow_;
  std::function<void()> onClose_;
  std::function<void()> onButton1_;
  std::function<void()> onButton2_;
};

}  // namespace tomarigi::platform
