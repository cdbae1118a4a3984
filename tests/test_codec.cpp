// Text files at the boundary: marks, line endings, UTF-8, UTF-16 and the CP932 code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "support/test_support.hpp"

namespace tomarigi::platform {
namespace {

using test::U;

std::vector<std::u16string> AllLines(std::string bytes, TextEncoding* encoding = nullptr) {
  TextLineReader reader(std::move(bytes));
  if (encoding != nullptr) *encoding = reader.Encoding();
  std::vector<std::u16string> lines;
  std::u16string line = u"stale";
  while (reader.NextLine(line)) lines.push_back(line);
  return lines;
}

// ASCII text as UTF-16 bytes in the given byte order.
std::string Utf16Bytes(std::u16string_view text, bool littleEndian) {
  std::string out;
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out.push_back(littleEndian ? low : high);
    out.push_back(littleEndian ? high : low);
  }
  return out;
}

struct LineCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> lines;
};

const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"empty", u"", {}},
      {"one line without ending", u"a", {u"a"}},
      {"ending at CR LF", u"a\r\n", {u"a"}},
      {"ending at lone LF", u"a\n", {u"a"}},
      {"ending at lone CR", u"a\r", {u"a"}},
      {"all three endings", u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {"just a line break", u"\r\n", {u""}},
      {"empty line between", u"a\n\nb", {u"a", u"", u"b"}},
      {"CR then CR LF", u"a\r\r\n", {u"a", u""}},
      {"LF then CR", u"a\n\r", {u"a", u""}},
      {"blank line kept", u"  \r\nx", {u"  ", u"x"}},
      {"tab and quote kept", u"cs 1 \"A\tB", {u"cs 1 \"A\tB"}},
  };
  return cases;
}

TEST(TextLineReader, LineEndingsInEveryEncoding) {
  for (const auto& c : LineCases()) {
    const std::string ascii(c.text.begin(), c.text.end());
    TextEncoding encoding;
    EXPECT_EQ(AllLines(ascii, &encoding), c.lines) << "ANSI: " << c.name;
    EXPECT_EQ(encoding, TextEncoding::Ansi);
    EXPECT_EQ(AllLines("\xEF\xBB\xBF" + ascii, &encoding), c.lines) << "UTF-8: " << c.name;
    EXPECT_EQ(encoding, TextEncoding::Utf8);
    EXPECT_EQ(AllLines("\xFF\xFE" + Utf16Bytes(c.text, true), &encoding), c.lines)
        << "UTF-16LE: " << c.name;
    EXPECT_EQ(encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(AllLines("\xFE\xFF" + Utf16Bytes(c.text, false), &encoding), c.lines)
        << "UTF-16BE: " << c.name;
    EXPECT_EQ(encoding, TextEncoding::Utf16BE);
  }
}

// The same bytes from a source that hands them out a few at a time: a line end, a CR LF, a
// mark or a UTF-16 unit may be cut anywhere.
std::vector<std::u16string> LinesInPieces(const std::string& bytes, std::size_t piece) {
  std::size_t at = 0;
  TextLineReader reader([&](char* into, std::size_t n) -> std::ptrdiff_t {
    const std::size_t give = std::min({piece, n, bytes.size() - at});
    std::copy_n(bytes.data() + at, give, into);
    at += give;
    return static_cast<std::ptrdiff_t>(give);
  });
  std::vector<std::u16string> lines;
  std::u16string line;
  while (reader.NextLine(line)) lines.push_back(line);
  EXPECT_FALSE(reader.Failed());
  return lines;
}

TEST(TextLineReader, PiecesGiveTheSameLines) {
  for (const auto& c : LineCases()) {
    const std::string ascii(c.text.begin(), c.text.end());
    const std::string files[] = {ascii, "\xEF\xBB\xBF" + ascii,
                                 "\xFF\xFE" + Utf16Bytes(c.text, true),
                                 "\xFE\xFF" + Utf16Bytes(c.text, false)};
    for (const std::string& bytes : files) {
      for (const std::size_t piece : {1u, 2u, 3u, 5u}) {
        EXPECT_EQ(LinesInPieces(bytes, piece), c.lines) << c.name << ", pieces of " << piece;
      }
    }
  }
  // Multi-byte characters and a UTF-16 odd last byte cut between pieces.
  const std::string utf8 = "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\nx\xE3\x81";
  EXPECT_EQ(LinesInPieces(utf8, 1), (std::vector<std::u16string>{u"\u65E5\u672C", u"x\uFFFD"}));
  EXPECT_EQ(LinesInPieces("\xFF\xFE" + Utf16Bytes(u"ab", true) + "c", 1),
            (std::vector<std::u16string>{u"ab\uFFFD"}));
}

TEST(TextLineReader, RawLinesTellAscii) {
  TextLineReader reader(std::string("0 0 1 1\r\nch 0 0 1 0 \"\x93\xFA\r\n\n"));
  std::string_view bytes;
  bool ascii = false;
  ASSERT_TRUE(reader.NextRawLine(bytes, ascii));
  EXPECT_EQ(bytes, "0 0 1 1");
  EXPECT_TRUE(ascii);
  ASSERT_TRUE(reader.NextRawLine(bytes, ascii));
  EXPECT_EQ(bytes, "ch 0 0 1 0 \"\x93\xFA");
  EXPECT_FALSE(ascii);
  std::u16string line;
  reader.DecodeLine(bytes, ascii, line);
  EXPECT_EQ(line, u"ch 0 0 1 0 \"\u65E5");
  ASSERT_TRUE(reader.NextRawLine(bytes, ascii));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(reader.NextRawLine(bytes, ascii));
}

// Line ends and bytes outside ASCII at every position of the eight-byte words the reader looks
// at, with the line last in the bytes or followed by more.
TEST(TextLineReader, RawLinesAtEveryLength) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t high = 0; high <= length; ++high) {  // high == length: all ASCII
      for (const std::string ending : {"", "\r", "\n", "\r\n"}) {
        // What follows the line end, ASCII or not, tells nothing of the line.
        for (const std::string next : {"z", "\xE9z"}) {
          std::string line(length, 'x');
          for (std::size_t k = 0; k < length; ++k) line[k] = static_cast<char>('a' + k);
          if (high < length) line[high] = '\xE9';
          TextLineReader reader(line + ending + next);
          std::string_view bytes;
          bool ascii = false;
          ASSERT_TRUE(reader.NextRawLine(bytes, ascii));
          EXPECT_EQ(bytes, ending.empty() ? line + next : line) << length << ' ' << high;
          EXPECT_EQ(ascii, high == length && (!ending.empty() || next == "z"))
              << length << ' ' << high;
        }
      }
    }
  }
}

// Each raw line's offset points at its bytes in the source, whatever the pieces the source gives,
// the line ends and the byte-order mark: a line can be read again from the file by it.
TEST(TextLineReader, RawLineOffsetsPointAtTheirBytes) {
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
      std::string bytes = mark;
      for (int k = 0; k < 400; ++k) {
        bytes += std::string(static_cast<std::size_t>(k % 37), static_cast<char>('a' + k % 26));
        bytes += k % 3 == 0 ? "\r\n" : (k % 3 == 1 ? "\n" : "\r");
      }
      bytes += "last";
      std::size_t at = 0;
      TextLineReader reader([&](char* into, std::size_t n) -> std::ptrdiff_t {
        const std::size_t give = std::min({n, piece, bytes.size() - at});
        std::memcpy(into, bytes.data() + at, give);
        at += give;
        return static_cast<std::ptrdiff_t>(give);
      });
      std::string_view line;
      bool ascii = false;
      int lines = 0;
      while (reader.NextRawLine(line, ascii)) {
        ASSERT_EQ(bytes.substr(reader.LastLineOffset(), line.size()), line)
            << piece << ' ' << lines;
        ++lines;
      }
      EXPECT_EQ(lines, 401) << piece;
    }
  }
}

// A source that fails after some bytes: the lines read until then come, then nothing more.
TEST(TextLineReader, FailingSourceStops) {
  for (const std::string mark : {"", "\xFF\xFE"}) {
    const std::string bytes =
        mark + (mark.empty() ? std::string("a\nb\nc") : Utf16Bytes(u"a\nb\nc", true));
    std::size_t at = 0;
    const std::size_t failAt = bytes.size() - 1;
    TextLineReader reader([&](char* into, std::size_t) -> std::ptrdiff_t {
      if (at >= failAt) return -1;
      *into = bytes[at++];
      return 1;
    });
    std::u16string line;
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, u"a");
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, u"b");
    EXPECT_FALSE(reader.NextLine(line));
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.NextLine(line));
  }
}

TEST(TextLineReader, MarkAloneGivesNoLine) {
  EXPECT_TRUE(AllLines("\xEF\xBB\xBF").empty());
  EXPECT_TRUE(AllLines("\xFF\xFE").empty());
  EXPECT_TRUE(AllLines("\xFE\xFF").empty());
}

TEST(TextLineReader, Utf8TextAndInvalidBytes) {
  // "日本 ｱ" and a character outside the BMP, then invalid and truncated sequences.
  const std::string bytes =
      "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC \xEF\xBD\xB1\xF0\x9F\x98\x80\r\n"
      "a\xFF"
      "b\n"
      "c\xE3\x81";
  const std::vector<std::u16string> expected = {u"\u65E5\u672C \uFF71\U0001F600", u"a\uFFFDb",
                                                u"c\uFFFD"};
  EXPECT_EQ(AllLines(bytes), expected);
}

TEST(TextLineReader, Utf16KeepsPairsAndMarksOddByte) {
  const std::u16string text = u"\u65E5\U0001F600\r\nx";
  EXPECT_EQ(AllLines("\xFF\xFE" + Utf16Bytes(text, true)),
            (std::vector<std::u16string>{u"\u65E5\U0001F600", u"x"}));
  EXPECT_EQ(AllLines("\xFE\xFF" + Utf16Bytes(text, false)),
            (std::vector<std::u16string>{u"\u65E5\U0001F600", u"x"}));
  // A last byte without its partner is unreadable, not dropped silently.
  EXPECT_EQ(AllLines("\xFF\xFE" + Utf16Bytes(u"ab", true) + "c"),
            (std::vector<std::u16string>{u"ab\uFFFD"}));
  // A UTF-16 unit whose low byte is 0x0D or 0x0A does not end a line.
  EXPECT_EQ(AllLines("\xFE\xFF" + Utf16Bytes(u"\u0D0A\u0A0D", false)),
            (std::vector<std::u16string>{u"\u0D0A\u0A0D"}));
}

// CP932 bytes of: 日本語, half-width ｱ, 0x5C, 0x7E, NEC special ①, IBM extension ⅰ and 髙,
// full-width reverse solidus.
constexpr const char* kCp932Bytes =
    "\x93\xFA\x96\x7B\x8C\xEA\xB1\x5C\x7E\x87\x40\xFA\x40\xFB\xFC\x81\x5F";
const std::u16string kCp932Text = u"\u65E5\u672C\u8A9E\uFF71\\~\u2460\u2170\u9AD9\uFF3C";

TEST(AnsiCodePage, Cp932DecodesAndRoundTrips) {
  std::u16string text;
  AnsiToUtf16(kCp932Bytes, text);
  EXPECT_EQ(text, kCp932Text);
  std::string bytes;
  Utf16ToAnsi(text, bytes);
  EXPECT_EQ(bytes, kCp932Bytes);
}

TEST(AnsiCodePage, AsciiPassesUnchanged) {
  std::string ascii;
  for (int c = 0; c < 128; ++c) ascii.push_back(static_cast<char>(c));
  std::u16string text;
  AnsiToUtf16(ascii, text);
  ASSERT_EQ(text.size(), 128u);
  for (int c = 0; c < 128; ++c) EXPECT_EQ(text[static_cast<std::size_t>(c)], c);
  std::string back;
  Utf16ToAnsi(text, back);
  EXPECT_EQ(back, ascii);
}

TEST(AnsiCodePage, InvalidBytesBecomeReplacementOneByteAtATime) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {"lead byte with bad trail", "\x81\x20x", u"\uFFFD x"},
      {"lead byte at the end", "a\x82", u"a\uFFFD"},
      {"lead byte before an extra single byte", "\x81\xFD", u"\uFFFD\uF8F1"},
      {"bad trail, then a lead byte at the end", "\x81\x7F\x82", u"\uFFFD\x7F\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    AnsiToUtf16(c.bytes, text);
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// The five single bytes that code page 932 holds beyond its standard table read as their own
// characters and are written back to the same bytes; as a trail byte 0x80 stays part of its pair.
TEST(AnsiCodePage, Cp932ExtraSingleBytesRoundTrip) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"0x80", "\x80", u"\u0080"},
      {"0xA0", "\xA0", u"\uF8F0"},
      {"0xFD", "\xFD", u"\uF8F1"},
      {"0xFE", "\xFE", u"\uF8F2"},
      {"0xFF", "\xFF", u"\uF8F3"},
      {"all five between text", "a\x80\xA0\x93\xFA\xFD\xFE\xFFz",
       u"a\u0080\uF8F0\u65E5\uF8F1\uF8F2\uF8F3z"},
      {"0x80 as a trail byte", "\x81\x80", u"\u00F7"},
      {"beside half-width kana", "\xDF\xA0\xA1", u"\uFF9F\uF8F0\uFF61"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    AnsiToUtf16(c.bytes, text);
    EXPECT_EQ(text, c.text) << c.name;
    std::string bytes;
    Utf16ToAnsi(c.text, bytes);
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(AnsiCodePage, UnrepresentableBecomesOneQuestionMarkPerCharacter) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"surrogate pair", u"a\U0001F600b", "a?b"},
      {"euro sign", u"\u20AC", "?"},
      {"lone high surrogate", std::u16string{u'x', 0xD800, u'y'}, "x?y"},
      {"lone low surrogate at end", std::u16string{u'x', 0xDC00}, "x?"},
      {"mixed with Japanese", u"\u65E5\U0001F600\u672C", "\x93\xFA?\x96\x7B"},
      // Look-alikes are not written: their bytes would read back as another character.
      {"yen sign", u"C:\u00A5a", "C:?a"},
      {"overline and wave dash", u"\u203E\u301C", "??"},
      {"cent, pound, not", u"\u00A2\u00A3\u00AC", "???"},
      // Nor does a neighbour of the extra single bytes take one of them.
      {"no-break space and C1 controls", u"\u00A0\u0081\u009F\uF8EF\uF8F4", "?????"},
      {"look-alike between Japanese", u"\u65E5\u2016\u672C", "\x93\xFA?\x96\x7B"},
      // Their proper forms are held.
      {"full-width forms", u"\uFFE5\uFF5E", "\x81\x8F\x81\x60"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    Utf16ToAnsi(c.text, bytes);
    EXPECT_EQ(bytes, c.expected) << c.name;
  }
}

// Code page 932 is read and written from what the converter answered for each byte, pair of
// bytes and character, kept: the same as the converter's own conversion of whole lines and
// texts, for every byte and pair of bytes, every character alone, and random mixtures.
TEST(AnsiCodePage, KeptAnswersAreTheConvertersOwn) {
  const auto decodeBoth = [](const std::string& bytes) {
    std::u16string kept, direct;
    AnsiToUtf16(bytes, kept);
    AnsiToUtf16Direct(bytes, direct);
    return std::make_pair(kept, direct);
  };
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes.push_back(static_cast<char>(b));
      const auto [kept, direct] = decodeBoth(bytes);
      ASSERT_EQ(kept, direct) << a << " " << b;
    }
  }
  std::mt19937 rng(932);
  // Lead bytes, trail bytes, ASCII, half-width kana and the extra single bytes, mixed.
  const auto randomByte = [&rng] {
    switch (rng() % 5) {
      case 0: return static_cast<char>(0x81 + rng() % 31);
      case 1: return static_cast<char>(0xE0 + rng() % 32);
      case 2: return static_cast<char>(0x40 + rng() % 0xBD);
      case 3: return static_cast<char>(rng() % 0x80);
      default: return static_cast<char>(0x80 + rng() % 0x80);
    }
  };
  for (int k = 0; k < 100000; ++k) {
    std::string bytes;
    for (std::size_t n = rng() % 24 + 1; n > 0; --n) bytes.push_back(randomByte());
    const auto [kept, direct] = decodeBoth(bytes);
    ASSERT_EQ(kept, direct) << k;
  }

  const auto encodeBoth = [](const std::u16string& text) {
    std::string kept, direct;
    Utf16ToAnsi(text, kept);
    Utf16ToAnsiDirect(text, direct);
    return std::make_pair(kept, direct);
  };
  for (int unit = 0; unit < 0x10000; ++unit) {
    const auto [kept, direct] = encodeBoth(std::u16string(1, static_cast<char16_t>(unit)));
    ASSERT_EQ(kept, direct) << unit;
  }
  // What the host's texts hold, look-alikes, characters no code page holds and surrogates.
  const std::u16string odd =
      u"\\~\u00A5\u203E\u301C\u2016\u00A2\u00A3\u00AC\u20AC\u0080"
      u"\uF8F0\uF8F3\uFFE5\uFF5E\u2460\u2170\u9AD9";
  const auto randomUnit = [&rng, &odd] {
    switch (rng() % 6) {
      case 0: return static_cast<char16_t>(0x20 + rng() % 0x5F);
      case 1: return static_cast<char16_t>(0x3041 + rng() % 0xB0);    // kana
      case 2: return static_cast<char16_t>(0x4E00 + rng() % 0x5200);  // kanji
      case 3: return odd[rng() % odd.size()];
      case 4: return static_cast<char16_t>(0xD800 + rng() % 0x800);  // surrogates
      default: return static_cast<char16_t>(rng() % 0x10000);
    }
  };
  for (int k = 0; k < 50000; ++k) {
    std::u16string text;
    for (std::size_t n = rng() % 16 + 1; n > 0; --n) text.push_back(randomUnit());
    const auto [kept, direct] = encodeBoth(text);
    ASSERT_EQ(kept, direct) << k;
  }
}

TEST(AnsiCodePage, LongTextCrossesConversionChunks) {
  std::u16string text;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    text += kCp932Text;
    bytes += kCp932Bytes;
  }
  std::string encoded;
  Utf16ToAnsi(text, encoded);
  EXPECT_EQ(encoded, bytes);
  std::u16string decoded;
  AnsiToUtf16(bytes, decoded);
  EXPECT_EQ(decoded, text);
}

// The code page is chosen once per process, so these run in a fresh one.
TEST(AnsiCodePageDeathTest, VariableNamesAnotherCodePage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TOMARIGI_CODEPAGE", "ISO-8859-1", 1);
        std::string bytes;
        Utf16ToAnsi(u"\u00E9\u65E5", bytes);
        std::u16string text;
        AnsiToUtf16("\xE9", text);
        std::exit(bytes == "\xE9?" && text == u"\u00E9" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(AnsiCodePageDeathTest, UnknownNameFallsBackToCp932) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TOMARIGI_CODEPAGE", "NO-SUCH-CODE-PAGE", 1);
        std::u16string text;
        AnsiToUtf16(kCp932Bytes, text);
        std::exit(text == kCp932Text ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TextLineReader, AnsiFileInCp932) {
  const std::string bytes = std::string(kCp932Bytes) + "\r\nhp1 1 2\r\n";
  EXPECT_EQ(AllLines(bytes), (std::vector<std::u16string>{kCp932Text, u"hp1 1 2"}));
}

TEST(TextFiles, WriteUtf8WithMarkAndReadBack) {
  test::ScratchDir dir;
  const std::u16string path = U((dir.Path() / "pos.dat").string());
  ASSERT_TRUE(WriteTextLines(path, {u"120", u"-8"}, true));
  EXPECT_EQ(test::ReadBytes(dir.Path() / "pos.dat"),
            "\xEF\xBB\xBF"
            "120\r\n-8\r\n");
  std::vector<std::u16string> lines = {u"stale"};
  ASSERT_TRUE(ReadTextLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"120", u"-8"}));
}

TEST(TextFiles, WriteAnsiWithoutMark) {
  test::ScratchDir dir;
  const auto file = dir.Path() / "JWC_TEMP.TXT";
  ASSERT_TRUE(WriteTextLines(U(file.string()), {u"hd", kCp932Text, u""}, false));
  EXPECT_EQ(test::ReadBytes(file), "hd\r\n" + std::string(kCp932Bytes) + "\r\n\r\n");
}

TEST(TextFiles, NoLinesGiveMarkOrNothing) {
  test::ScratchDir dir;
  const auto utf8 = dir.Path() / "a.txt";
  const auto ansi = dir.Path() / "b.txt";
  ASSERT_TRUE(WriteTextLines(U(utf8.string()), {}, true));
  ASSERT_TRUE(WriteTextLines(U(ansi.string()), {}, false));
  EXPECT_EQ(test::ReadBytes(utf8), "\xEF\xBB\xBF");
  EXPECT_EQ(test::ReadBytes(ansi), "");
}

TEST(TextFiles, WriteReplacesExistingFile) {
  test::ScratchDir dir;
  const auto file = dir.Path() / "pos.dat";
  test::WriteBytes(file, "old contents that are longer\r\n");
  ASSERT_TRUE(WriteTextLines(U(file.string()), {u"1"}, false));
  EXPECT_EQ(test::ReadBytes(file), "1\r\n");
}

TEST(TextFiles, MissingFolderOrFileFails) {
  test::ScratchDir dir;
  const auto missing = dir.Path() / "no-such-folder" / "pos.dat";
  EXPECT_FALSE(WriteTextLines(U(missing.string()), {u"1"}, true));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  std::vector<std::u16string> lines = {u"stale"};
  EXPECT_FALSE(ReadTextLines(U((dir.Path() / "absent.txt").string()), lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(TextFiles, ReadsEmptyFileAsNoLine) {
  test::ScratchDir dir;
  const auto file = dir.Path() / "empty.txt";
  test::WriteBytes(file, "");
  std::vector<std::u16string> lines = {u"stale"};
  ASSERT_TRUE(ReadTextLines(U(file.string()), lines));
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace tomarigi::platform
