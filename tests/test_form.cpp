// The main form in process: run mode, show steps, position file, buttons, and the headless
// window's show and close handling.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "platform/platform.hpp"
#include "platform/posix/headless_window.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessWindow;

// Drives TForm1 on a HeadlessWindow and checks the files, fields and window values that come out.
// Showing leads to FormShow or FormShowAt, which fills the store in JG and closes the window; a
// wired close handler then leads to FormClose, which may run the command and save the position,
// and frees JG. Tests that leave the close handler out see the state between those two halves. The
// position file tests set DatFile, Fmx and Fmy directly and need no show. Arguments go to the
// platform layer, not to the form, so they must be set before the form is shown.
constexpr char kBom[] = "\xEF\xBB\xBF";

// The first entry stands for the program name, so a mode switch belongs in the second.
void SetArgs(const std::vector<std::u16string>& args) {
  std::vector<const char16_t*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  platform::SetArguments(static_cast<int>(argv.size()), argv.data());
}

std::u16string Text(const fs::path& path) { return U(path.string()); }

// ---- Headless window -----------------------------------------------------------------------

TEST(HeadlessWindow, ShowRunsShowHandler) {
  HeadlessWindow window;
  int shows = 0;
  window.SetShowHandler([&] { ++shows; });
  window.Show();
  EXPECT_EQ(shows, 1);
}

TEST(HeadlessWindow, CloseRunsCloseHandlerOnceBeforeReturning) {
  HeadlessWindow window;
  int closes = 0;
  window.SetCloseHandler([&] {
    ++closes;
    window.Close();  // a close from inside the handler does not run it again
  });
  window.Close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window.IsClosed());
  // Closing an already closed window is a no-op, which keeps a wired FormClose from running twice
  // on one form.
  window.Close();
  EXPECT_EQ(closes, 1);
}

// No close handler is set here, so Close must also work without one.
TEST(HeadlessWindow, ShowAfterCloseDoesNothing) {
  HeadlessWindow window;
  int shows = 0;
  window.SetShowHandler([&] { ++shows; });
  window.Close();
  window.Show();
  EXPECT_EQ(shows, 0);
}

TEST(HeadlessWindow, PositionAndStateArePlainValues) {
  HeadlessWindow window;
  EXPECT_FALSE(window.IsMinimised());
  window.Minimise();
  // A negative left edge, as on a monitor to the left of the main one, comes back unchanged and is
  // not clamped to 0.
  window.SetLeft(-120);
  window.SetTop(7);
  window.SetLabelText(u"x");
  EXPECT_TRUE(window.IsMinimised());
  EXPECT_EQ(window.Left(), -120);
  EXPECT_EQ(window.Top(), 7);
  EXPECT_EQ(window.LabelText(), u"x");
}

// ---- FormShow --------------------------------------------------------------------------------
// The close handler is not wired here, so the show steps can be looked at before any run.

fs::path RealExecutable() { return fs::read_symlink("/proc/self/exe"); }

TEST(FormShow, PreparesRunAndClosesWindow) {
  SetArgs({u"prog"});
  HeadlessWindow window;
  TForm1 form(window);
  form.FormShow();

  // FormShow takes its paths from the running binary, here the test program itself, so the
  // expected values are built from the same link.
  const fs::path exe = RealExecutable();
  EXPECT_EQ(form.ExeFolder, Text(exe.parent_path()) + u"/");
  // replace_extension swaps the last extension, or appends .dat when the binary has none, as is
  // usual on Linux.
  fs::path dat = exe;
  dat.replace_extension(".dat");
  EXPECT_EQ(form.DatFile, Text(dat));
  EXPECT_TRUE(window.IsMinimised());
  EXPECT_TRUE(window.IsClosed());
  EXPECT_EQ(window.LabelText(), u"");
  // A position file may already lie beside the test binary, and then its values win. The default
  // of 50 can be checked only when there is none.
  if (!fs::exists(dat)) {
    EXPECT_EQ(window.Left(), 50);
    EXPECT_EQ(window.Top(), 50);
  }
  // Holds with or without a position file: whatever was read into Fmx and Fmy has been applied to
  // the window.
  EXPECT_EQ(window.Left(), form.Fmx);
  EXPECT_EQ(window.Top(), form.Fmy);
  EXPECT_TRUE(form.OKflag);
  // The store outlives the close only because no handler leads to FormClose, which would free it.
  // ASSERT stops the test here, since the next lines dereference JG.
  ASSERT_NE(form.JG, nullptr);
  // S_Init has run: every force flag is set again after reading.
  EXPECT_TRUE(form.JG->w_FlgLGrp);
  EXPECT_TRUE(form.JG->w_FlgFont);
  EXPECT_EQ(form.JG->w_Col, 1);
}

// Shown as if the executable lay elsewhere, the form runs the whole command there: it reads the
// exchange file of that folder, answers into it and keeps its position beside that path.
TEST(FormShowAt, RunsTheCommandInTheGivenFolder) {
  const fs::path data = fs::path(TOMARIGI_TEST_DATA) / "roundtrip";
  ScratchDir dir;
  // The run answers into the same file it reads, so it works on a copy and leaves the test data as
  // it was.
  fs::copy_file(data / "points.in.txt", dir.Path() / "JWC_TEMP.TXT");
  SetArgs({u"prog", u"/2"});
  HeadlessWindow window;
  TForm1 form(window);
  // Both handlers must be in place before Show. Show runs FormShowAt, whose close runs FormClose,
  // so the answer and the position are on disk by the time Show returns.
  window.SetShowHandler([&form, &dir] { form.FormShowAt(Text(dir.Path() / "elsewhere.bin")); });
  window.SetCloseHandler([&form] { form.FormClose(); });

  window.Show();

  // Appending an empty path adds the trailing separator that ExeFolder carries.
  EXPECT_EQ(form.ExeFolder, Text(dir.Path() / ""));
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), ReadBytes(data / "points.mode2.expected.txt"));
  // No elsewhere.dat existed, so the defaults of 50 and 50 were loaded, put on the window and
  // saved from there. The name is elsewhere.bin with its extension replaced.
  EXPECT_EQ(ReadBytes(dir.Path() / "elsewhere.dat"), std::string(kBom) + "50\r\n50\r\n");
}

struct ModeCase {
  const char* name;
  std::vector<std::u16string> args;  // the program name first
  int32_t mode;
};

// Only an exact "/2" or "/3" in the first argument changes the mode. Anything else gives 1,
// including "/2 " with a blank after it, and a "/2" that comes second is not looked at.
const ModeCase kModeCases[] = {
    {"no_argument", {u"prog"}, 1},
    {"slash_two", {u"prog", u"/2"}, 2},
    {"slash_three", {u"prog", u"/3"}, 3},
    {"slash_one", {u"prog", u"/1"}, 1},
    {"slash_four", {u"prog", u"/4"}, 1},
    {"two_without_slash", {u"prog", u"2"}, 1},
    {"trailing_blank", {u"prog", u"/2 "}, 1},
    {"leading_blank", {u"prog", u" /3"}, 1},
    {"empty_argument", {u"prog", u""}, 1},
    {"second_argument_ignored", {u"prog", u"x", u"/2"}, 1},
    {"first_of_two", {u"prog", u"/3", u"/2"}, 3},
};

class AppModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(AppModeTest, FromFirstArgumentExactly) {
  SetArgs(GetParam().args);
  HeadlessWindow window;
  TForm1 form(window);
  // 99 is no mode in the table, so a FormShow that left the field alone would fail even the rows
  // that expect 1.
  form.AppMode = 99;
  form.FormShow();
  EXPECT_EQ(form.AppMode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Form, AppModeTest, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& p) {
                           return std::string(p.param.name);
                         });

// ---- Position file ----------------------------------------------------------------------------

struct OpenDatCase {
  const char* name;
  // nullopt writes no file at all, while an empty string writes a file of zero bytes.
  std::optional<std::string> content;
  int32_t fmx;
  int32_t fmy;
};

// A line that is absent keeps the default of 50, but a line that is present and not a number gives
// 0: "75" alone reads as 75 and 50, "abc" as 0. Leading blanks are skipped, a trailing blank
// spoils the number, so "7 " is 0. A value one past the 32-bit range, such as 2147483648, gives 0
// and does not wrap. The UTF-16 row passes its length of 8 because the text holds zero bytes.
const OpenDatCase kOpenDatCases[] = {
    {"missing", std::nullopt, 50, 50},
    {"empty", "", 50, 50},
    {"two_lines", "120\r\n-8\r\n", 120, -8},
    {"third_line_ignored", "120\r\n-8\r\n77\r\n", 120, -8},
    {"one_line", "75", 75, 50},
    {"letters", "abc\r\nxyz\r\n", 0, 0},
    {"empty_first_line", "\r\n30\r\n", 0, 30},
    {"lf_endings", "10\n20\n", 10, 20},
    {"cr_endings", "10\r20", 10, 20},
    {"utf8_mark", std::string(kBom) + "11\r\n12\r\n", 11, 12},
    {"utf16be_mark",
     std::string("\xFE\xFF\0"
                 "5\0\n\0"
                 "6",
                 8),
     5, 6},
    {"leading_blanks_trailing_blank", "  42\r\n7 \r\n", 42, 0},
    {"tab_is_not_skipped", "\t4\r\n4\r\n", 0, 4},
    {"hexadecimal", "$1F\r\nx10\r\n", 31, 16},
    {"extremes", "-2147483648\r\n2147483647\r\n", INT32_MIN, INT32_MAX},
    {"overflow", "2147483648\r\n-2147483649\r\n", 0, 0},
};

class OpenDatTest : public testing::TestWithParam<OpenDatCase> {};

TEST_P(OpenDatTest, ReadsLeftAndTop) {
  const OpenDatCase& c = GetParam();
  ScratchDir dir;
  const fs::path dat = dir.Path() / "tomarigi.dat";
  if (c.content) WriteBytes(dat, *c.content);
  HeadlessWindow window;
  TForm1 form(window);
  form.DatFile = Text(dat);
  // No row expects -1, so a value that OpenDatFile fails to set shows up.
  form.Fmx = -1;
  form.Fmy = -1;
  form.OpenDatFile();
  EXPECT_EQ(form.Fmx, c.fmx);
  EXPECT_EQ(form.Fmy, c.fmy);
}

INSTANTIATE_TEST_SUITE_P(Form, OpenDatTest, testing::ValuesIn(kOpenDatCases),
                         [](const testing::TestParamInfo<OpenDatCase>& p) {
                           return std::string(p.param.name);
                         });

// A folder can exist under the name and still not be readable as a file; it must count as missing
// and not raise an error.
TEST(OpenDatFile, FolderOfThatNameReadsDefaults) {
  ScratchDir dir;
  fs::create_directory(dir.Path() / "tomarigi.dat");
  HeadlessWindow window;
  TForm1 form(window);
  form.DatFile = Text(dir.Path() / "tomarigi.dat");
  form.OpenDatFile();
  EXPECT_EQ(form.Fmx, 50);
  EXPECT_EQ(form.Fmy, 50);
}

struct SaveDatCase {
  const char* name;
  int32_t fmx;
  int32_t fmy;
  std::string bytes;
};

// The bytes are those after the mark. Both lines end in CR LF, the last one too.
const SaveDatCase kSaveDatCases[] = {
    {"defaults", 50, 50, "50\r\n50\r\n"},
    {"negative_top", 120, -8, "120\r\n-8\r\n"},
    {"zero", 0, 0, "0\r\n0\r\n"},
    {"extremes", INT32_MIN, INT32_MAX, "-2147483648\r\n2147483647\r\n"},
};

class SaveDatTest : public testing::TestWithParam<SaveDatCase> {};

TEST_P(SaveDatTest, Utf8WithMarkAndCrLf) {
  const SaveDatCase& c = GetParam();
  ScratchDir dir;
  const fs::path dat = dir.Path() / "tomarigi.dat";
  // The old content is longer than any new one, so a save that overwrote without truncating would
  // leave a tail behind.
  WriteBytes(dat, "a much longer old content that must not survive\r\n1\r\n2\r\n3\r\n");
  HeadlessWindow window;
  TForm1 form(window);
  form.DatFile = Text(dat);
  form.Fmx = c.fmx;
  form.Fmy = c.fmy;
  form.SaveDatFile();
  EXPECT_EQ(ReadBytes(dat), kBom + c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Form, SaveDatTest, testing::ValuesIn(kSaveDatCases),
                         [](const testing::TestParamInfo<SaveDatCase>& p) {
                           return std::string(p.param.name);
                         });

// Saving neither creates the missing folder nor throws; the position is simply not kept.
TEST(SaveDatFile, MissingFolderLeavesNothing) {
  ScratchDir dir;
  HeadlessWindow window;
  TForm1 form(window);
  form.DatFile = Text(dir.Path() / "no such folder" / "tomarigi.dat");
  form.SaveDatFile();
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// The mark that saving puts in front must be skipped on reading, or the first value would not
// parse as a number.
TEST(SaveDatFile, ThenOpenReadsSameValues) {
  ScratchDir dir;
  HeadlessWindow window;
  TForm1 form(window);
  form.DatFile = Text(dir.Path() / "tomarigi.dat");
  form.Fmx = -640;
  form.Fmy = 1080;
  form.SaveDatFile();
  form.OpenDatFile();
  EXPECT_EQ(form.Fmx, -640);
  EXPECT_EQ(form.Fmy, 1080);
}

// ---- Close and the buttons
// -----------------------------------------------------------------------

// A form whose window runs its handlers, with the exchange file and the position file in dir.
struct WiredForm {
  explicit WiredForm(const fs::path& dir) : form(window) {
    // The handler captures this, so a WiredForm must stay where it was built and not be copied or
    // moved.
    window.SetCloseHandler([this] { form.FormClose(); });
    // File names are appended to ExeFolder as plain text, so it has to end in a slash.
    form.ExeFolder = Text(dir) + u"/";
    form.DatFile = Text(dir / "tomarigi.dat");
  }
  // Declared before form because members are built in this order and form is constructed with the
  // window. It is also destroyed after form.
  HeadlessWindow window;
  TForm1 form;
};

TEST(FormClose, Button1RunsAndSavesPosition) {
  ScratchDir dir;
  WiredForm wired(dir.Path());
  wired.form.JG = std::make_unique<TJGdata>();
  wired.form.JG->S_Init();
  // The position is set on the window only, so Fmx and Fmy can reach 130 and -4 only if closing
  // copies them from there.
  wired.window.SetLeft(130);
  wired.window.SetTop(-4);
  // Starts false so that the check below proves Button1Click sets it.
  wired.form.OKflag = false;

  wired.form.Button1Click();

  EXPECT_TRUE(wired.form.OKflag);
  EXPECT_EQ(wired.form.JG, nullptr);
  EXPECT_TRUE(wired.window.IsClosed());
  EXPECT_EQ(wired.form.Fmx, 130);
  EXPECT_EQ(wired.form.Fmy, -4);
  EXPECT_EQ(ReadBytes(dir.Path() / "tomarigi.dat"), std::string(kBom) + "130\r\n-4\r\n");
  // An empty selection: the deletion record, then the forced layer group and layer.
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), "hd\r\nlg0\r\nly0\r\n");
}

// An exchange file that cannot be read to its end gives no answer: the run does not happen, the
// file is removed so that the host finds no answer and leaves the drawing as it was, and the
// window position is kept as after any run. A folder in its place stays.
TEST(FormClose, UnreadableInputGivesNoAnswerButKeepsPosition) {
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "read error part-way");
    ScratchDir dir;
    WiredForm wired(dir.Path());
    const fs::path exchange = dir.Path() / "JWC_TEMP.TXT";
    // The options hold only a pointer to the fault, so it is declared outside them and lives
    // through the read.
    platform::ReadFault fault;
    ReadOptions reading;
    reading.readFault = &fault;
    if (folder) {
      fs::create_directory(exchange);
    } else {
      std::string bytes = "hp1 0 0\r\n";
      for (int i = 0; i < 50000; ++i)
        bytes += std::to_string(i) + " 0 " + std::to_string(i) + " 1\r\n";
      WriteBytes(exchange, bytes);
      // Half of the file's size, so the fault falls among the coordinate lines, well after reading
      // has begun.
      fault.bytesLeft = bytes.size() / 2;
    }
    wired.form.JG = std::make_unique<TJGdata>();
    // The store is filled by hand in place of FormShow, which would look for the exchange file
    // beside the test binary.
    wired.form.JG->OpenTempFile(wired.form.ExeFolder + u"JWC_TEMP.TXT", reading);
    wired.form.JG->S_Init();
    wired.window.SetLeft(130);
    wired.window.SetTop(-4);

    wired.form.Button1Click();

    EXPECT_EQ(wired.form.JG, nullptr);
    EXPECT_EQ(ReadBytes(dir.Path() / "tomarigi.dat"), std::string(kBom) + "130\r\n-4\r\n");
    EXPECT_EQ(fs::exists(exchange), folder);
    EXPECT_EQ(fs::is_directory(exchange), folder);
    // The position file is always there; the folder makes a second entry. The count also shows
    // that no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              folder ? 2 : 1);
  }
}

TEST(FormClose, Button2FreesStoreWithoutRunOrSave) {
  ScratchDir dir;
  WiredForm wired(dir.Path());
  // Written without the mark that SaveDatFile puts in front, so any save would change these bytes,
  // whatever the position.
  WriteBytes(dir.Path() / "tomarigi.dat", "1\r\n2\r\n");
  wired.form.JG = std::make_unique<TJGdata>();
  wired.form.OKflag = true;

  wired.form.Button2Click();

  EXPECT_FALSE(wired.form.OKflag);
  EXPECT_EQ(wired.form.JG, nullptr);
  EXPECT_TRUE(wired.window.IsClosed());
  EXPECT_EQ(ReadBytes(dir.Path() / "tomarigi.dat"), "1\r\n2\r\n");
  EXPECT_FALSE(fs::exists(dir.Path() / "JWC_TEMP.TXT"));
}

// OKflag alone is not enough: with JG null, closing writes neither an answer nor a position file,
// so the folder stays empty.
TEST(FormClose, WithoutStoreRunsNothing) {
  ScratchDir dir;
  WiredForm wired(dir.Path());
  wired.form.OKflag = true;

  wired.window.Close();

  EXPECT_EQ(wired.form.JG, nullptr);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace tomarigi::test
