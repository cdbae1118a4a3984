// The main form's window on Windows: layout, default and cancel buttons, closing, position,
// the code page, and whole runs of the built executable. Empty on other systems.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/version.hpp"
#include "platform/platform.hpp"
#include "platform/win32/win32_window.hpp"
#include "support/test_support.hpp"

namespace tomarigi::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScratchDir;
using test::U;
using test::WriteBytes;

constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
// RunProgram waits this long for a started program to end and then kills it, so a hung form cannot
// stall the test run.
constexpr DWORD kRunTimeoutMs = 30000;

// The buffer has room for the terminating zero that GetWindowTextW writes. The result is cut to
// the count it returns, because GetWindowTextLengthW may report more than the real length. The
// cast holds since wchar_t is 16 bits wide on Windows.
std::u16string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int n = GetWindowTextW(hwnd, text.data(), length + 1);
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()),
                        static_cast<std::size_t>(n));
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256];
  const int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, static_cast<std::size_t>(n));
}

// The window's rectangle in its parent's client coordinates.
RECT PlacementInParent(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // A null source window means screen coordinates. A RECT is laid out as two POINTs, so a count of
  // 2 converts both corners in one call.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

COLORREF BrushColour(HBRUSH brush) {
  // Zeroed first: if GetObjectW fails, the colour reads as 0, black, and a comparison with
  // kMoneyGreen fails instead of using garbage.
  LOGBRUSH info{};
  GetObjectW(brush, sizeof info, &info);
  return info.lbColor;
}

// Handles the messages that are waiting, as the program's message loop would.
void PumpMessages(HWND dialog) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Dropped rather than obeyed: a quit message left in this thread's queue would end the message
    // loop of a later test as soon as it started.
    if (message.message == WM_QUIT) continue;
    // With a null or destroyed dialog the IsWindow test fails and messages go straight to
    // dispatch, which is how the fixture's destructor uses this.
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// One expected child window. The caption is UTF-8, and the rectangle is in the client coordinates
// of the direct parent, as PlacementInParent reports it; for a button that is Panel2, not the
// form.
struct ChildCase {
  const char* name;
  int parentId;  // 0: the form itself
  int id;
  const wchar_t* className;  // compared without case
  const char* caption;
  LONG left, top, width, height;
};

// The panels are stacked and fill the form: heights 22 and 41 add up to the client height of 63,
// and both are 272 wide.
const ChildCase kChildren[] = {
    {"Panel1", 0, kPanel1Id, kPanelClassName, "", 0, 0, 272, 22},
    {"Panel2", 0, kPanel2Id, kPanelClassName, "", 0, 22, 272, 41},
    {"LabelM", kPanel1Id, kLabelMId, L"Static", "LabelM", 1, 5, 270, 16},
    {"Button1", kPanel2Id, kButton1Id, L"Button", "ＯＫ (&Y)", 4, 4, 85, 35},
    {"Button2", kPanel2Id, kButton2Id, L"Button", "キャンセル (&N)", 100, 4, 130, 35},
};

// Gives each test a fresh form whose handlers only count their calls. Tests drive window_ directly
// or through Win32 messages, then read the counters to see which handler ran and how often.
class FormWindowTest : public testing::Test {
 protected:
  FormWindowTest() : window_(GetModuleHandleW(nullptr)) {
    window_.SetCloseHandler([this] { ++closes_; });
    window_.SetButton1Handler([this] { ++button1_; });
    window_.SetButton2Handler([this] { ++button2_; });
  }
  // Runs before the members are destroyed, so messages still waiting reach the window and the
  // counters while they exist, and none are left for the next test.
  ~FormWindowTest() override { PumpMessages(nullptr); }

  // GetDlgItem looks only at direct children, so a button or the label has to be sought in its
  // panel, not in the form.
  HWND Child(int parentId, int id) const {
    const HWND parent = parentId == 0 ? window_.Handle() : GetDlgItem(window_.Handle(), parentId);
    return GetDlgItem(parent, id);
  }

  Win32FormWindow window_;
  int closes_ = 0;
  int button1_ = 0;
  int button2_ = 0;
};

TEST_F(FormWindowTest, CaptionAndClientArea) {
  const HWND form = window_.Handle();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TextOf(form), U("k740－Tomarigi"));
  EXPECT_EQ(ClassOf(form), L"TForm1");
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_SMALL, 0), 0);
  RECT client;
  GetClientRect(form, &client);
  EXPECT_EQ(client.right - client.left, 272);
  EXPECT_EQ(client.bottom - client.top, 63);
  RECT frame;
  GetWindowRect(form, &frame);
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
}

TEST_F(FormWindowTest, FixedSingleBorderWithSystemMenuAndMinimiseOnly) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_.Handle(), GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE));
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; comparing the whole mask keeps a
  // window with just one of them from passing.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_FALSE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(exStyle & WS_EX_DLGMODALFRAME);
  // The form owns its task-bar entry: no owner window, shown in the task bar.
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(window_.Handle(), GW_OWNER), nullptr);
}

TEST_F(FormWindowTest, MoneyGreenAndTahoma13) {
  const HWND form = window_.Handle();
  // The colour is read from the brush of the window class, so it holds for every window of that
  // class and needs no painting to be checked.
  EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(GetClassLongPtrW(form, GCLP_HBRBACKGROUND))),
            kMoneyGreen);
  const HWND panel1 = Child(0, kPanel1Id);
  const HWND panel2 = Child(0, kPanel2Id);
  EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel1, GCLP_HBRBACKGROUND))),
            kMoneyGreen);
  EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel2, GCLP_HBRBACKGROUND))),
            kMoneyGreen);
  for (const HWND hwnd : {form, Child(kPanel2Id, kButton1Id), Child(kPanel1Id, kLabelMId)}) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null when a control uses the system font, meaning no font was ever set on
    // it.
    ASSERT_NE(font, nullptr);
    LOGFONTW info{};
    ASSERT_NE(GetObjectW(font, sizeof info, &info), 0);
    // A negative height asks for a character height of 13 pixels; a positive 13 would mean the
    // cell height, internal leading included, and give smaller letters.
    EXPECT_EQ(info.lfHeight, -13);
    EXPECT_EQ(std::wstring(info.lfFaceName), L"Tahoma");
  }
}

TEST_F(FormWindowTest, ChildControlsAsDesigned) {
  for (const ChildCase& c : kChildren) {
    SCOPED_TRACE(c.name);
    const HWND child = Child(c.parentId, c.id);
    ASSERT_NE(child, nullptr);
    // Window class names ignore case, and the system may spell its own differently from the table.
    // -1 marks both strings as zero-terminated, and TRUE ignores case.
    EXPECT_EQ(CompareStringOrdinal(ClassOf(child).c_str(), -1, c.className, -1, TRUE), CSTR_EQUAL);
    EXPECT_EQ(TextOf(child), U(c.caption));
    const RECT rect = PlacementInParent(child);
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.top, c.top);
    EXPECT_EQ(rect.right - rect.left, c.width);
    EXPECT_EQ(rect.bottom - rect.top, c.height);
    // Tests the child's own style bit. IsWindowVisible would also depend on the form, which this
    // test never shows.
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE);
  }
  // The static control's type is a number held in the low style bits, not a flag, so it is masked
  // out and compared.
  EXPECT_EQ(GetWindowLongPtrW(Child(kPanel1Id, kLabelMId), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
}

TEST_F(FormWindowTest, Panel1ComesFirstInTabOrder) {
  // GW_CHILD returns the child at the top of the Z order, and the dialog manager walks tab stops
  // in that order.
  const HWND first = GetWindow(window_.Handle(), GW_CHILD);
  EXPECT_EQ(first, Child(0, kPanel1Id));
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), Child(0, kPanel2Id));
  // A null start asks for the first tab stop. The answer is a button inside Panel2, so neither the
  // panels nor the label may be tab stops, and the search must be able to enter Panel2, which
  // takes WS_EX_CONTROLPARENT on it.
  EXPECT_EQ(GetNextDlgTabItem(window_.Handle(), nullptr, FALSE), Child(kPanel2Id, kButton1Id));
}

TEST_F(FormWindowTest, Button1IsDefaultAndButton2IsCancel) {
  const HWND button1 = Child(kPanel2Id, kButton1Id);
  const HWND button2 = Child(kPanel2Id, kButton2Id);
  // Button types are numbers in the low style bits, so BS_TYPEMASK is applied before comparing;
  // BS_PUSHBUTTON is 0 and could not be tested as a flag.
  EXPECT_EQ(GetWindowLongPtrW(button1, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(button2, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // The dialog manager sends this to learn which button Enter presses. The high word says that
  // there is a default, the low word holds its id.
  const LRESULT defId = SendMessageW(window_.Handle(), DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
  EXPECT_EQ(LOWORD(defId), kButton1Id);
  // The dialog manager turns Escape into a command with the id IDCANCEL, so Button2 answers Escape
  // only while it has this very id.
  EXPECT_EQ(kButton2Id, IDCANCEL);

  // Enter and Escape as the message loop hands them to the dialog manager.
  const HWND label = Child(kPanel1Id, kLabelMId);
  // The key goes to the label, which is no button itself, so it falls to the form's default
  // button. IsDialogMessageW handles it before returning, and the counter can be read at once.
  MSG enter{label, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageW(window_.Handle(), &enter));
  EXPECT_EQ(button1_, 1);
  EXPECT_EQ(button2_, 0);
  MSG escape{label, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageW(window_.Handle(), &escape));
  EXPECT_EQ(button1_, 1);
  EXPECT_EQ(button2_, 1);

  // BM_CLICK takes the path of a mouse click: the button notifies its parent panel, and the
  // command has to get from there to the form's handler.
  SendMessageW(button2, BM_CLICK, 0, 0);
  EXPECT_EQ(button2_, 2);
  SendMessageW(button1, BM_CLICK, 0, 0);
  EXPECT_EQ(button1_, 2);
  // The buttons run their handlers and nothing more; the form closes only if a handler asks for
  // it.
  EXPECT_EQ(closes_, 0);
}

TEST_F(FormWindowTest, LabelTextIsReplaced) {
  const HWND label = Child(kPanel1Id, kLabelMId);
  // Empty text has to clear the caption the label was created with, not leave it standing.
  window_.SetLabelText(u"");
  EXPECT_EQ(TextOf(label), u"");
  window_.SetLabelText(U("処理中"));
  EXPECT_EQ(TextOf(label), U("処理中"));
}

TEST_F(FormWindowTest, CloseRunsTheHandlerOnceThenDestroysTheWindow) {
  // Kept in a local because window_.Handle() turns null once the window is destroyed, and IsWindow
  // needs the old value.
  const HWND form = window_.Handle();
  bool aliveInHandler = false;
  // Replaces the counting handler of the fixture, so it has to raise closes_ itself.
  window_.SetCloseHandler([&] {
    ++closes_;
    aliveInHandler = IsWindow(form) != 0;
    window_.Close();  // from inside the handler: no second run
  });
  window_.Close();
  EXPECT_EQ(closes_, 1);
  EXPECT_TRUE(aliveInHandler);
  EXPECT_FALSE(IsWindow(form));
  EXPECT_EQ(window_.Handle(), nullptr);
  // Closing a form that is already gone does nothing: no handler call, no failure.
  window_.Close();
  EXPECT_EQ(closes_, 1);
}

TEST_F(FormWindowTest, SystemCloseGoesThroughTheCloseHandler) {
  const HWND form = window_.Handle();
  // SendMessageW returns only after the window has handled the message, so the checks need no
  // message loop.
  SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(IsWindow(form));
}

TEST_F(FormWindowTest, ShowHandlerThatClosesEndsTheRun) {
  // The handler runs during Run and destroys the form from within, so Run has to notice that and
  // return 0 rather than wait for messages to a window that is gone.
  window_.SetShowHandler([this] {
    window_.Minimise();
    window_.Close();
  });
  EXPECT_EQ(window_.Run(SW_SHOWNORMAL), 0);
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(window_.Handle(), nullptr);
}

// Where to put the form and whether it is minimised at that time. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct PositionCase {
  const char* name;
  bool minimised;
  int32_t left, top;
};

class FormPositionTest : public FormWindowTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(FormPositionTest, ReportsThePositionItWasGiven) {
  const PositionCase& c = GetParam();
  if (c.minimised) {
    window_.Minimise();
    EXPECT_TRUE(IsIconic(window_.Handle()));
  } else {
    // Shows the form without activating it, so a test run does not take the focus.
    ShowWindow(window_.Handle(), SW_SHOWNOACTIVATE);
  }
  // For a minimised form these must change the place it will be restored to, and Left and Top must
  // report that place, not where the system parks the minimised window.
  window_.SetLeft(c.left);
  window_.SetTop(c.top);
  EXPECT_EQ(window_.Left(), c.left);
  EXPECT_EQ(window_.Top(), c.top);
  // GetWindowRect gives the parked position while a form is minimised, so the real frame is
  // compared only for a shown one.
  if (!c.minimised) {
    RECT frame;
    GetWindowRect(window_.Handle(), &frame);
    EXPECT_EQ(frame.left, c.left);
    EXPECT_EQ(frame.top, c.top);
  }
  // Restoring brings the window back where it was put.
  ShowWindow(window_.Handle(), SW_SHOWNOACTIVATE);
  EXPECT_EQ(window_.Left(), c.left);
  EXPECT_EQ(window_.Top(), c.top);
}

// Covers a minimised and a shown form, a coordinate left of or above the screen's origin (-8), and
// 0, which must not be taken for "not set".
INSTANTIATE_TEST_SUITE_P(Positions, FormPositionTest,
                         testing::Values(PositionCase{"Default", true, 50, 50},
                                         PositionCase{"Negative", true, 120, -8},
                                         PositionCase{"Normal", false, 300, 200},
                                         PositionCase{"Origin", false, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- The ANSI code page ---------------------------------------------------------------------

TEST(Win32CodePage, IsTheExpectedOne) {
  // The Wine harness runs under a Japanese locale; the answers assume code page 932 there.
  const char* expected = std::getenv("TOMARIGI_EXPECT_ACP");
  if (expected == nullptr) GTEST_SKIP() << "no code page expected";
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

// Bytes in the code page and the text they stand for, as UTF-8. The decoding test reads a row from
// left to right, the encoding test from right to left.
struct CodePageCase {
  const char* name;
  std::string bytes;
  const char* utf8;
};

// EF BF BD is U+FFFD, the mark for bytes that stand for nothing. A lead byte with no valid trail
// gives one mark and the next byte is decoded on its own: 82 0D 62 becomes the mark, a carriage
// return and "b". Some literals are split because a hex escape takes every hex digit that follows,
// so "\x0Db" would be read as one escape.
const CodePageCase kCp932Cases[] = {
    {"Ascii", "hd 1.5", "hd 1.5"},
    {"Kanji", "\x8A\xBF\x8E\x9A", "漢字"},
    {"HalfWidthKana", "\xB1\xDF", "ｱﾟ"},
    {"FullWidthHyphen", "\x81\x7C", "－"},
    {"WaveDash", "\x81\x60", "～"},
    {"NecSpecial", "\x87\x40", "①"},
    {"LoneLeadByteAtEnd", "a\x82", "a\xEF\xBF\xBD"},
    {"LeadByteBeforeControl",
     "\x82\x0D"
     "b",
     "\xEF\xBF\xBD\rb"},
    // The five single bytes outside the standard table, whatever the system's own table says.
    {"Byte80",
     "\x80"
     "a",
     "\xC2\x80"
     "a"},
    {"ByteA0", "\xA0", "\xEF\xA3\xB0"},
    {"ByteFD", "\xFD\xFE\xFF", "\xEF\xA3\xB1\xEF\xA3\xB2\xEF\xA3\xB3"},
    {"Byte80AsTrail", "\x81\x80", "\xC3\xB7"},
    {"LeadByteBeforeByteFD", "\x81\xFD", "\xEF\xBF\xBD\xEF\xA3\xB1"},
};

TEST(Win32CodePage, DecodesCp932) {
  // The table holds only for 932. On a system with another code page the same calls rightly give
  // other results, so the test is skipped.
  if (GetACP() != 932) GTEST_SKIP() << "not code page 932";
  for (const CodePageCase& c : kCp932Cases) {
    SCOPED_TRACE(c.name);
    std::u16string text;
    AnsiToUtf16(c.bytes, text);
    EXPECT_EQ(text, U(c.utf8));
  }
}

TEST(Win32CodePage, EncodesCp932WithoutBestFit) {
  if (GetACP() != 932) GTEST_SKIP() << "not code page 932";
  for (const CodePageCase& c : kCp932Cases) {
    // Rows that decode to U+FFFD cannot make the way back: the mark does not tell which bytes it
    // replaced.
    if (std::string(c.utf8).find("\xEF\xBF\xBD") != std::string::npos) continue;
    SCOPED_TRACE(c.name);
    std::string bytes;
    Utf16ToAnsi(U(c.utf8), bytes);
    EXPECT_EQ(bytes, c.bytes);
  }
  // No look-alikes: é would be "e" and the minus sign U+2212 "－" with best fit.
  std::string bytes;
  Utf16ToAnsi(U("é−x"), bytes);
  EXPECT_EQ(bytes, "??x");
  // Nor does a neighbour of the five extra single bytes take one of them.
  Utf16ToAnsi(u"\u00A0\u0081\u009F\uF8EF\uF8F4", bytes);
  EXPECT_EQ(bytes, "?????");
  // One '?' for a character outside the BMP, and for an unpaired surrogate.
  Utf16ToAnsi(
      u"a\U0001F600b\xD800"
      u"c",
      bytes);
  EXPECT_EQ(bytes, "a?b?c");
}

// --- Files ----------------------------------------------------------------------------------

const wchar_t* Wide(const std::u16string& text) {
  // Only a view of the text: the pointer is good as long as the string lives and is not changed.
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

std::u16string PathText(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return std::u16string(reinterpret_cast<const char16_t*>(wide.c_str()), wide.size());
}

TEST(Win32Files, ReplacerCommitsWholeFileOrNothing) {
  ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  WriteBytes(target, "old");
  {
    // The inner scope matters: the replacer's destructor discards an uncommitted file, and the
    // checks after the brace look at the folder once that has happened.
    FileReplacer replacer(PathText(target));
    ASSERT_TRUE(replacer.IsOpen());
    EXPECT_TRUE(replacer.Write("hd\r\n"));
    // What is written goes to a temporary file, so a reader of the target sees the old content
    // until Commit.
    EXPECT_EQ(ReadBytes(target), "old");
  }  // not committed: the target stays, the temporary file goes
  EXPECT_EQ(ReadBytes(target), "old");
  // Counts the folder's entries: one means that only the target is there and no temporary file
  // stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  {
    FileReplacer replacer(PathText(target));
    EXPECT_TRUE(replacer.Write("hd\r\n"));
    EXPECT_TRUE(replacer.Commit());
  }
  EXPECT_EQ(ReadBytes(target), "hd\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// The answer keeps the attributes of the file it replaces; a read-only file is replaced too.
TEST(Win32Files, ReplacerKeepsAttributes) {
  // Windows refuses to rename a file over a read-only one, so the replacer has to deal with that
  // attribute and still leave it on the new file.
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_HIDDEN},
                                 DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
    SCOPED_TRACE(attributes);
    ScratchDir dir;
    const fs::path target = dir.Path() / "JWC_TEMP.TXT";
    WriteBytes(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
    {
      FileReplacer replacer(PathText(target));
      ASSERT_TRUE(replacer.Write("hd\r\n"));
      ASSERT_TRUE(replacer.Commit());
    }
    EXPECT_EQ(ReadBytes(target), "hd\r\n");
    const DWORD now = GetFileAttributesW(target.c_str());
    // Other attributes are masked out, since the system sets some by itself, such as the archive
    // bit on a newly written file.
    EXPECT_EQ(now & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), attributes);
    // Windows also refuses a plain delete of a read-only file, which would get in the way of
    // removing the scratch folder.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  }
}

// Temporary names hold a random part; a writer still going keeps its file from the cleanup of
// another, while the files left by earlier runs, in the older form too, go.
TEST(Win32Files, TemporaryFilesRandomAndStaleOnesRemoved) {
  ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  // The forms that count as left over: ".tomarigi-" with 32 hex digits, ".tomarigi-" with two
  // numbers, and "tmg" with hex digits, be it four or one.
  const std::vector<std::string> stale = {".tomarigi-0123456789abcdef0123456789abcdef.tmp",
                                          ".tomarigi-4242-0.tmp", "tmg1A2B.tmp", "tmgF.tmp"};
  // Near misses that must stay: another name with the same ending, "tmg" followed by letters that
  // are not hex digits, and ".tomarigi-" followed by neither form.
  const std::vector<std::string> others = {"notes.tmp", "tmgXYZ.tmp", ".tomarigi-x.tmp"};
  for (const auto& name : stale) WriteBytes(dir.Path() / name, "stale");
  for (const auto& name : others) WriteBytes(dir.Path() / name, "someone's");
  // Opened before the second replacer and on a different target in the same folder, so its
  // temporary file has a name that matches the stale form while it is still in use.
  FileReplacer running(PathText(dir.Path() / "tomarigi.dat"));
  ASSERT_TRUE(running.IsOpen());
  const std::u16string runningName = running.TemporaryName();
  {
    FileReplacer replacer(PathText(target));
    ASSERT_TRUE(replacer.IsOpen());
    EXPECT_NE(replacer.TemporaryName(), runningName);
    const std::u16string name = replacer.TemporaryName();
    // Cuts off the folder. Without a separator find_last_of gives npos, and npos + 1 wraps to 0,
    // which keeps the whole name.
    const std::u16string file = name.substr(name.find_last_of(u"\\/") + 1);
    // ".tomarigi-" is 10 characters, the random part 32 and ".tmp" 4, so 46 in all.
    EXPECT_EQ(file.size(), 10u + 32u + 4u);
    EXPECT_EQ(file.substr(0, 10), u".tomarigi-");
    ASSERT_TRUE(replacer.Write("hd\r\n"));
    ASSERT_TRUE(replacer.Commit());
  }
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;
  EXPECT_TRUE(fs::exists(fs::path(std::wstring(Wide(runningName)))));
  // The cleanup by the other replacer must not have harmed this one: it can still commit its file.
  EXPECT_TRUE(running.Commit());
  EXPECT_EQ(ReadBytes(target), "hd\r\n");
}

// Only a disk file opens; a name that stands for nothing is missing, a folder is not.
TEST(Win32Files, InputFileKinds) {
  ScratchDir dir;
  WriteBytes(dir.Path() / "file", "x");
  fs::create_directory(dir.Path() / "folder");
  InputFile file(PathText(dir.Path() / "file"));
  EXPECT_TRUE(file.IsOpen());
  // Checked before the comparison below, so that two identities that could not be read do not pass
  // as equal.
  EXPECT_TRUE(file.Identity().known);
  EXPECT_EQ(file.Identity(), IdentityOf(PathText(dir.Path() / "file")));
  InputFile folder(PathText(dir.Path() / "folder"));
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_FALSE(folder.IsMissing());
  InputFile missing(PathText(dir.Path() / "missing"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_TRUE(missing.IsMissing());
  // Windows reports a missing folder on the way with another error code than a missing file; both
  // have to count as missing.
  InputFile inMissingFolder(PathText(dir.Path() / "none" / "file"));
  EXPECT_TRUE(inMissingFolder.IsMissing());
}

// A file is deleted only while its name stands for the file looked at, read-only or not.
TEST(Win32Files, DeleteFileIfSame) {
  ScratchDir dir;
  const fs::path read = dir.Path() / "JWC_TEMP.TXT";
  WriteBytes(read, "x");
  const FileIdentity first = IdentityOf(PathText(read));
  ASSERT_TRUE(first.known);
  // The new file is made while the first still exists, so the two cannot share an identity. Moving
  // it over the old name then leaves the name in place with a different file behind it.
  WriteBytes(dir.Path() / "newer", "y");
  ASSERT_TRUE(MoveFileExW((dir.Path() / "newer").c_str(), read.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(DeleteFileIfSame(PathText(read), first));
  EXPECT_EQ(ReadBytes(read), "y");
  const FileIdentity now = IdentityOf(PathText(read));
  EXPECT_NE(now, first);
  ASSERT_TRUE(SetFileAttributesW(read.c_str(), FILE_ATTRIBUTE_READONLY));
  // Deleting has to get past the read-only attribute, which makes a plain delete fail.
  EXPECT_TRUE(DeleteFileIfSame(PathText(read), now));
  EXPECT_FALSE(fs::exists(read));
  // The name is gone by now, so there is nothing to compare with and the answer is false.
  EXPECT_FALSE(DeleteFileIfSame(PathText(read), now));
}

TEST(Win32Files, ExistenceReadAndDelete) {
  ScratchDir dir;
  const std::u16string file = PathText(dir.Path() / "a.txt");
  EXPECT_FALSE(IsExistingFile(u""));
  EXPECT_FALSE(IsExistingFile(file));
  EXPECT_FALSE(IsExistingFile(PathText(dir.Path())));
  // Filled beforehand to show that a failed read empties the buffer, so a caller cannot mistake
  // old content for the file's.
  std::string bytes = "stale";
  EXPECT_FALSE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "");
  // The length is given because the text holds a zero byte; without it the string would end after
  // "x". The read must bring back all three bytes.
  WriteBytes(dir.Path() / "a.txt", std::string("x\0y", 3));
  EXPECT_TRUE(IsExistingFile(file));
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, std::string("x\0y", 3));
  EXPECT_FALSE(ReadWholeFile(PathText(dir.Path()), bytes));
  EXPECT_TRUE(DeleteFileAt(file));
  // A second delete fails because the file is gone, so true means that this call removed
  // something.
  EXPECT_FALSE(DeleteFileAt(file));
  EXPECT_FALSE(DeleteFileAt(u""));
}

TEST(Win32Process, ExecutablePathAndSeparator) {
  EXPECT_EQ(PathSeparator(), u'\\');
  const std::u16string path = ExecutablePath();
  // Checked first because size() - 4 would wrap around for a shorter path and substr would throw.
  ASSERT_GE(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), u".exe");
  EXPECT_TRUE(IsExistingFile(path));
}

TEST(Win32Process, FirstArgumentIsTheSecondOfTheCommandLine) {
  // As in a C command line, entry 0 is the program itself, so a count of 1 means no argument.
  const char16_t* const none[] = {u"tomarigi.exe"};
  SetArguments(1, none);
  EXPECT_FALSE(FirstArgument().has_value());
  const char16_t* const two[] = {u"tomarigi.exe", u"/2 ", u"/3"};
  SetArguments(3, two);
  ASSERT_TRUE(FirstArgument().has_value());
  // The trailing space is kept: the argument is handed on as it came, without trimming.
  EXPECT_EQ(*FirstArgument(), u"/2 ");
  // The arguments outlast the call that sets them, so they are cleared here for the tests that run
  // later in this process.
  SetArguments(0, nullptr);
}

// --- Whole runs of the built executables ----------------------------------------------------

struct Process {
  DWORD exitCode = STILL_ACTIVE;
  bool ended = false;
};

// Starts exe in its own folder with the command line's arguments; onStarted runs while it
// lives. Waits for its end.
template <typename OnStarted>
Process RunProgram(const fs::path& exe, const std::wstring& arguments, OnStarted onStarted) {
  Process result;
  // The path is quoted because it may contain spaces. The arguments are appended as they are, so
  // they must begin with a space. CreateProcessW may write into the command line, hence a string
  // of its own instead of a constant.
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = exe.parent_path().wstring();
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    return result;
  }
  // Runs on this thread before the wait begins, so the time it takes does not count towards
  // kRunTimeoutMs.
  onStarted(process.dwProcessId);
  result.ended = WaitForSingleObject(process.hProcess, kRunTimeoutMs) == WAIT_OBJECT_0;
  // Ends a program that is still running so that it does not outlive the test; ended stays false,
  // and that is what tells this case from a normal exit.
  if (!result.ended) TerminateProcess(process.hProcess, 255);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

// The program is copied into the test's own folder, so the files it reads and writes beside itself
// are fresh for each run and the build folder stays untouched.
fs::path Install(const fs::path& folder, const char* builtExe, const char* name) {
  const fs::path exe = folder / name;
  fs::copy_file(fs::path(builtExe), exe, fs::copy_options::overwrite_existing);
  return exe;
}

// The UTF-8 byte order mark, which the program puts at the start of the position file.
constexpr char kMark[] = "\xEF\xBB\xBF";

// The position file before and after a run: left, then top, one number a line. datAfter leaves out
// the byte order mark, which the test adds itself; datBefore is written just as it stands.
struct RunCase {
  const char* name;
  const char* datBefore;  // nullptr: no position file
  const char* datAfter;
};

class Win32RunTest : public testing::TestWithParam<RunCase> {};

TEST_P(Win32RunTest, LeavesThePositionFileAndEndsWithZero) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  const fs::path exe = Install(dir.Path(), TOMARIGI_EXE, "tomarigi.exe");
  // Starts out empty, so the check at the end shows that the run itself put something into it.
  WriteBytes(dir.Path() / "JWC_TEMP.TXT", "");
  if (c.datBefore != nullptr) WriteBytes(dir.Path() / "tomarigi.dat", c.datBefore);
  const Process run = RunProgram(exe, L"", [](DWORD) {});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(ReadBytes(dir.Path() / "tomarigi.dat"), std::string(kMark) + c.datAfter);
  EXPECT_NE(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), "");
}

// Without a file both numbers are 50. Lines ending in a bare line feed are read, but written back
// with a carriage return too, and a third line is dropped. A line that is no number counts as 0
// without spoiling the other: "left" and 30 give 0 and 30.
INSTANTIATE_TEST_SUITE_P(Runs, Win32RunTest,
                         testing::Values(RunCase{"NoPositionFile", nullptr, "50\r\n50\r\n"},
                                         RunCase{"KeptPosition", "120\r\n-8\r\n", "120\r\n-8\r\n"},
                                         RunCase{"ThirdLineIgnored", "7\n9\nx\n", "7\r\n9\r\n"},
                                         RunCase{"NotANumber", "left\r\n30\r\n", "0\r\n30\r\n"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Looks up to 200 times with pauses of 50 ms, so about ten seconds, because the program needs a
// while to create its window; null if it never shows one.
HWND FindFormOf(DWORD processId) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HWND found = nullptr;
    // Each search goes on after the last window found, so a form of the same class that belongs to
    // another process is passed over.
    while ((found = FindWindowExW(nullptr, found, kFormClassName, nullptr)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      // Visible only once it is complete, with its children and icon.
      if (owner == processId && IsWindowVisible(found)) return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// The inspection build leaves the form open; it is looked at from outside, like a user's tools
// would, and closed through the system menu's close, which then leaves no position file.
TEST(Win32InspectedForm, LooksAsDesignedFromOutside) {
  ScratchDir dir;
  const fs::path exe = Install(dir.Path(), TOMARIGI_FORM_INSPECT_EXE, "tomarigi.exe");
  // Filled in while the program runs and checked after it has ended. A failed check in between
  // would leave before the close message is posted, and the program would run until the time
  // limit.
  HWND form = nullptr;
  std::u16string caption;
  RECT client{};
  LONG_PTR style = 0;
  std::u16string button1Text;
  std::u16string button2Text;
  const Process run = RunProgram(exe, L"", [&](DWORD processId) {
    form = FindFormOf(processId);
    // Without a form there is nothing to close, so RunProgram waits out its limit and kills the
    // program; the check of form then reports the failure.
    if (form == nullptr) return;
    caption = TextOf(form);
    GetClientRect(form, &client);
    style = GetWindowLongPtrW(form, GWL_STYLE);
    const HWND panel2 = GetDlgItem(form, kPanel2Id);
    button1Text = TextOf(GetDlgItem(panel2, kButton1Id));
    button2Text = TextOf(GetDlgItem(panel2, kButton2Id));
    // Posted, not sent, so this thread does not wait for the form's close to finish and can go on
    // to wait for the end of the process.
    PostMessageW(form, WM_CLOSE, 0, 0);
  });
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(caption, U("k740－Tomarigi"));
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, 272);
  EXPECT_EQ(client.bottom, 63);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_EQ(button1Text, U("ＯＫ (&Y)"));
  EXPECT_EQ(button2Text, U("キャンセル (&N)"));
  EXPECT_FALSE(fs::exists(dir.Path() / "tomarigi.dat"));
}

TEST(Win32InspectedForm, ReleaseExecutableCarriesTheIcon) {
  // Loaded as data, the executable is only mapped for its resources: none of its code runs and its
  // imports are not resolved.
  const HMODULE module = LoadLibraryExW(fs::path(TOMARIGI_EXE).wstring().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(kIconResourceId), RT_GROUP_ICON), nullptr);
  FreeLibrary(module);
}

// The value of a string in a version resource: the key, its terminating zero, the padding to
// the next four bytes, then the value up to its own zero.
std::u16string VersionString(const std::u16string_view block, const std::u16string& key) {
  // The zero at the end of the needle makes the key match only where it ends, not as the beginning
  // of a longer key.
  const std::u16string needle = key + u'\0';
  std::size_t at = block.find(needle);
  if (at == std::u16string_view::npos) return {};
  at += needle.size();
  while (at < block.size() && block[at] == u'\0') ++at;
  const std::size_t end = block.find(u'\0', at);
  // If no zero follows, the count stays npos and substr takes everything up to the end of the
  // block.
  return std::u16string(block.substr(at, end == std::u16string_view::npos ? end : end - at));
}

TEST(Win32InspectedForm, ReleaseExecutableCarriesTheProjectVersion) {
  const HMODULE module = LoadLibraryExW(fs::path(TOMARIGI_EXE).wstring().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  // A version resource has the fixed id 1.
  const HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_NE(info, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, info)));
  ASSERT_NE(bytes, nullptr);
  // Copied before FreeLibrary, because the pointer leads into the mapped module and is void once
  // that is unloaded. The checks further down can then stop the test without leaving the module
  // loaded.
  const std::string resource(bytes, SizeofResource(module, info));
  FreeLibrary(module);

  // The fixed part: major.minor.patch.0 for the file and the product.
  const DWORD signature = 0xFEEF04BD;
  const std::size_t fixedAt =
      resource.find(std::string(reinterpret_cast<const char*>(&signature), sizeof signature));
  ASSERT_NE(fixedAt, std::string::npos);
  ASSERT_LE(fixedAt + sizeof(VS_FIXEDFILEINFO), resource.size());
  VS_FIXEDFILEINFO fixed;
  // Copied out instead of cast, since the place found in the string need not be aligned for the
  // structure.
  std::memcpy(&fixed, resource.data() + fixedAt, sizeof fixed);
  // Each DWORD packs two 16-bit parts, the first in the upper half: version 1.2.3 gives 0x00010002
  // here and 0x00030000 in low.
  const DWORD high = (TOMARIGI_VERSION_MAJOR << 16) | TOMARIGI_VERSION_MINOR;
  const DWORD low = TOMARIGI_VERSION_PATCH << 16;
  EXPECT_EQ(fixed.dwFileVersionMS, high);
  EXPECT_EQ(fixed.dwFileVersionLS, low);
  EXPECT_EQ(fixed.dwProductVersionMS, high);
  EXPECT_EQ(fixed.dwProductVersionLS, low);

  // The strings of a version resource are UTF-16 and begin at even offsets, so the bytes can be
  // viewed as 16-bit units; the division drops an odd last byte.
  const std::u16string_view block(reinterpret_cast<const char16_t*>(resource.data()),
                                  resource.size() / 2);
  EXPECT_EQ(VersionString(block, u"FileVersion"), U(kVersion));
  EXPECT_EQ(VersionString(block, u"ProductVersion"), U(kVersion));
  EXPECT_EQ(VersionString(block, u"OriginalFilename"), u"tomarigi.exe");
}

}  // namespace
}  // namespace tomarigi::platform

#endif  // _WIN32
