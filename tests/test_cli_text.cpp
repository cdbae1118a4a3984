// The companion's text at its outputs: XML character data and JSON numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cli/explain.hpp"
#include "cli/render.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

// A UTF-16 text and the UTF-8 bytes expected for it as XML character data.
struct XmlCase {
  const char* name;
  std::u16string text;
  std::string xml;
};

// Lone surrogates, control characters and U+FFFF are not allowed in XML and become U+FFFD, the
// bytes EF BF BD. Tab, CR and LF become character references, which a parser does not normalise.
// Some literals are split because a following b would be read as part of the hex escape.
const XmlCase kXmlCases[] = {
    {"Plain", u"Room 3", "Room 3"},
    {"Markup", u"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
    {"Japanese", u"\u56F3\u9762", "\xE5\x9B\xB3\xE9\x9D\xA2"},
    {"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneSurrogate", std::u16string{u'a', char16_t{0xD800}, u'b'},
     "a\xEF\xBF\xBD"
     "b"},
    {"ControlCharacter", std::u16string{u'a', char16_t{1}, u'b'},
     "a\xEF\xBF\xBD"
     "b"},
    {"Whitespace", u"a\tb\r\nc", "a&#9;b&#13;&#10;c"},
    {"NonCharacter", std::u16string{char16_t{0xFFFF}}, "\xEF\xBF\xBD"},
};

class XmlText : public testing::TestWithParam<XmlCase> {};

TEST_P(XmlText, EscapedAndValid) {
  std::string out;
  cli::AppendXmlText(out, GetParam().text);
  EXPECT_EQ(out, GetParam().xml);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlText, testing::ValuesIn(kXmlCases), CaseName());

// 90.00000000000007 needs all its digits to read back as the same double, while 0.1 must not grow
// any. JSON has no infinity or NaN, hence null.
TEST(JsonNumber, ShortestTextThatReadsBackAndNullWhenNotFinite) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{50.0, "50"},
               {-0.5, "-0.5"},
               {0.1, "0.1"},
               {1e300, "1e+300"},
               {90.00000000000007, "90.00000000000007"},
               {std::numeric_limits<double>::infinity(), "null"},
               {std::nan(""), "null"}};
  for (const auto& c : cases) {
    std::string out;
    cli::AppendJsonNumber(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
}  // namespace tomarigi::test
