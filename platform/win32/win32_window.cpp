// The main form's window on Windows, in plain Win32. The layout is in pixels as designed and
// is not rescaled for the screen's resolution.
#include "platform/win32/win32_window.hpp"

namespace tomarigi::platform {

namespace {

constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
constexpr int kClientWidth = 272;
constexpr int kClientHeight = 63;
// Character height of "Tahoma" in pixels (a negative height asks for the character height,
// without the internal leading).
constexpr int kFontHeight = -13;
constexpr wchar_t kFontName[] = L"Tahoma";

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The form itself owns the task-bar entry; the panels take part in dialog navigation.
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
constexpr DWORD kPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

struct ChildLayout {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  DWORD style;
  DWORD exStyle;
  int left, top, width, height;
};

// clang-format off
constexpr ChildLayout kPanel1 = {kPanel1Id, kPanelClassName, L"", kPanelStyle,
                                 WS_EX_CONTROLPARENT, 0, 0, 272, 22};
constexpr ChildLayout kPanel2 = {kPanel2Id, kPanelClassName, L"", kPanelStyle,
                                 WS_EX_CONTROLPARENT, 0, 22, 272, 41};
constexpr ChildLayout kLabelM = {kLabelMId, L"STATIC", L"LabelM",
                                 WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0,
                                 1, 5, 270, 16};
constexpr ChildLayout kButton1 = {kButton1Id, L"BUTTON", L"\uFF2F\uFF2B (&Y)",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                                  0, 4, 4, 85, 35};
constexpr ChildLayout kButton2 = {kButton2Id, L"BUTTON",
                                  L"\u30AD\u30E3\u30F3\u30BB\u30EB (&N)",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 4,
                                  130, 35};
// clang-format on

// One brush for the whole process, like the classes that use it.
HBRUSH MoneyGreenBrush() {
  static const HBRUSH brush = CreateSolidBrush(kMoneyGreen);
  return brush;
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, MoneyGreenBrush());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(MoneyGreenBrush());
    case WM_COMMAND:
      // The buttons sit on a panel; their clicks belong to the form.
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HICON LoadProgramIcon(HINSTANCE instance, int size) {
  const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(kIconResourceId), IMAGE_ICON, size,
                                 size, LR_DEFAULTCOLOR);
  if (icon != nullptr) return static_cast<HICON>(icon);
  return LoadIconW(nullptr, IDI_APPLICATION);
}

// Registers the two window classes once; a second registration of a class is not an error.
bool RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = formProc;
  form.hInstance = instance;
  form.hIcon = LoadProgramIcon(instance, GetSystemMetrics(SM_CXICON));
  form.hIconSm = LoadProgramIcon(instance, GetSystemMetrics(SM_CXSMICON));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = MoneyGreenBrush();
  form.lpszClassName = kFormClassName;
  if (RegisterClassExW(&form) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  WNDCLASSEXW panel{};
  panel.cbSize = sizeof panel;
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  panel.hbrBackground = MoneyGreenBrush();
  panel.lpszClassName = kPanelClassName;
  return RegisterClassExW(&panel) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The offset of the workspace coordinates of GetWindowPlacement from screen coordinates: the
// work area's corner on the window's monitor (non-zero with a task bar at the top or left).
POINT WorkspaceOffset(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  POINT offset{0, 0};
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info)) {
    offset.x = info.rcWork.left - info.rcMonitor.left;
    offset.y = info.rcWork.top - info.rcMonitor.top;
  }
  return offset;
}

}  // namespace

Win32FormWindow::Win32FormWindow(HINSTANCE instance) : instance_(instance) {
  if (!RegisterClasses(instance_, FormProc)) return;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  hwnd_ = CreateWindowExW(
      kFormExStyle, kFormClassName, reinterpret_cast<const wchar_t*>(kFormCaption), kFormStyle, 0,
      0, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, this);
  if (hwnd_ == nullptr) return;
  font_ = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, kFontName);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Set on the window too, so the task bar and other processes can ask for it (WM_GETICON).
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadProgramIcon(instance_, GetSystemMetrics(SM_CXICON))));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadProgramIcon(instance_, GetSystemMetrics(SM_CXSMICON))));
  CreateChildren();
}

Win32FormWindow::~Win32FormWindow() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void Win32FormWindow::CreateChildren() {
  const auto create = [this](const ChildLayout& layout, HWND parent) {
    const HWND child = CreateWindowExW(layout.exStyle, layout.className, layout.text, layout.style,
                                       layout.left, layout.top, layout.width, layout.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
                                       instance_, nullptr);
    if (child != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  };
  // Creation order is tab order: Panel1 first, then Panel2.
  const HWND panel1 = create(kPanel1, hwnd_);
  const HWND panel2 = create(kPanel2, hwnd_);
  labelM_ = create(kLabelM, panel1);
  create(kButton1, panel2);
  create(kButton2, panel2);
}

int Win32FormWindow::Run(int showCommand) {
  if (hwnd_ == nullptr) return 1;
  if (onShow_) onShow_();
  if (hwnd_ != nullptr && !IsWindowVisible(hwnd_)) ShowWindow(hwnd_, showCommand);
  MSG message;
  while (hwnd_ != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

void Win32FormWindow::Minimise() {
  // Minimised without taking the focus from the host's window.
  if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_SHOWMINNOACTIVE);
}

POINT Win32FormWindow::NormalPosition() const {
  POINT position{0, 0};
  if (hwnd_ == nullptr) return position;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(hwnd_, &placement)) return position;
  const POINT offset = WorkspaceOffset(hwnd_);
  position.x = placement.rcNormalPosition.left + offset.x;
  position.y = placement.rcNormalPosition.top + offset.y;
  return position;
}

int32_t Win32FormWindow::Left() const { return NormalPosition().x; }

int32_t Win32FormWindow::Top() const { return NormalPosition().y; }

void Win32FormWindow::MoveTo(int32_t left, int32_t top) {
  if (hwnd_ == nullptr) return;
  if (!IsIconic(hwnd_)) {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A minimised window keeps its restored rectangle in the placement.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(hwnd_, &placement)) return;
  const POINT offset = WorkspaceOffset(hwnd_);
  RECT& normal = placement.rcNormalPosition;
  const LONG width = normal.right - normal.left;
  const LONG height = normal.bottom - normal.top;
  normal.left = left - offset.x;
  normal.top = top - offset.y;
  normal.right = normal.left + width;
  normal.bottom = normal.top + height;
  placement.flags = 0;
  placement.showCmd = SW_SHOWMINNOACTIVE;
  SetWindowPlacement(hwnd_, &placement);
}

void Win32FormWindow::SetLeft(int32_t left) { MoveTo(left, Top()); }

void Win32FormWindow::SetTop(int32_t top) { MoveTo(Left(), top); }

void Win32FormWindow::SetLabelText(const std::u16string& text) {
  if (labelM_ != nullptr) SetWindowTextW(labelM_, reinterpret_cast<const wchar_t*>(text.c_str()));
}

void Win32FormWindow::Close() {
  if (closing_ || hwnd_ == nullptr) return;
  // Marked first: a Close from inside the handler must not run it a second time.
  closing_ = true;
  if (onClose_) onClose_();
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK Win32FormWindow::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* creator = static_cast<Win32FormWindow*>(create->lpCreateParams);
    creator->hwnd_ = hwnd;  // the messages of the creation already need it
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
  }
  auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->labelM_ = nullptr;
    PostQuitMessage(0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT Win32FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kButton1Id) {
          if (onButton1_) onButton1_();
          return 0;
        }
        if (LOWORD(wParam) == kButton2Id) {
          if (onButton2_) onButton2_();
          return 0;
        }
      }
      break;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case DM_GETDEFID: return MAKELRESULT(kButton1Id, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(MoneyGreenBrush());
    case WM_CLOSE:
      // The system menu, Alt+F4 and the task bar close the form like its own Close does.
      Close();
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace tomarigi::platform
