// The companion's command line: subcommands, options, help, and one line on standard error
// for each failure.
#include "cli/companion.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.hpp"
#include "cli/explain.hpp"
#include "cli/input.hpp"
#include "cli/messages.hpp"
#include "cli/output.hpp"
#include "cli/render.hpp"
#include "cli/session.hpp"
#include "cli/view.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/entity_rules.hpp"
#include "store/jgdata.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

// Turns the words after the program's name into one subcommand and its exit status. RunCompanion
// answers help and version requests itself, picks the command, lets ParseOptions fill an Options,
// and checks which options are required or clash before any file is touched. Run then has a
// Session write the answer, while ExplainOrRender has it record the run, formats that record as
// text and hands the text to Deliver. Usage mistakes end in UsageError and file trouble in
// FileError, each of which prints its line and returns the status for the caller to pass on.
constexpr std::u16string_view kName = u"tomarigi-cli";

enum class Command { kRun, kExplain, kRender, kView };

std::u16string_view CommandWord(Command command) {
  switch (command) {
    case Command::kExplain: return u"explain";
    case Command::kRender: return u"render";
    default: return u"run";
  }
}

struct Options {
  Lang lang = Lang::kEnglish;
  bool help = false;
  int32_t mode = 1;
  std::optional<std::u16string> in;
  std::optional<std::u16string> out;
  bool inPlace = false;
  bool json = false;
  std::optional<RenderView> view;
  std::optional<double> gap;
  std::optional<double> width;
  bool noCloseUps = false;
  int32_t point = 0;
};

// A real of the command line: a finite number, not negative.
std::optional<double> NonNegativeNumber(const std::u16string& word) {
  std::string ascii;
  for (const char16_t c : word) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value) ||
      value < 0.0) {
    return std::nullopt;
  }
  return value;
}

void Say(Lang lang, Msg id) { platform::WriteStandardOutputText(FormatUtf8(lang, id)); }

void SayLine(std::u16string_view line) {
  platform::WriteStandardError(std::u16string(line) + u"\n");
}

// A usage error names the command it was found in, so that its help is one call away.
int UsageError(Lang lang, std::u16string_view command, std::u16string_view message) {
  std::u16string context(kName);
  if (!command.empty()) context += u" " + std::u16string(command);
  SayLine(Format(lang, Msg::kUsageLine, {context, message}));
  return kExitUsage;
}

// One line for a file that could not be read or written: the user's name for it, what went
// wrong with the system's reason, and what to do.
int FileError(Lang lang, const Problem& problem) {
  SayLine(ProblemLine(lang, problem));
  return kExitFileError;
}

// The run could not make its answer (its working file, which is no concern of the user's); the
// message names the input it was made for.
int NoAnswer(Lang lang, const Input& input) {
  return FileError(lang, Problem{input.name, Msg::kCannotAnswer, platform::LastSystemError()});
}

// The host's own arguments, taken where --mode's value goes; 0 for any other word.
int32_t ModeOf(std::u16string_view word) {
  if (word == u"1") return 1;
  if (word == u"2" || word == u"/2") return 2;
  if (word == u"3" || word == u"/3") return 3;
  return 0;
}

// Takes --lang (anywhere before "--") out of args; the language chosen, or a usage message.
std::optional<std::u16string> TakeLanguage(std::vector<std::u16string>& args, Lang& lang) {
  std::optional<std::u16string> problem;
  std::vector<std::u16string> rest;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& word = args[i];
    if (optionsEnd || (word != u"--lang" && !word.starts_with(u"--lang="))) {
      if (word == u"--") optionsEnd = true;
      rest.push_back(word);
      continue;
    }
    std::u16string value;
    if (word == u"--lang") {
      if (i + 1 >= args.size()) {
        problem = problem.value_or(Format(lang, Msg::kLangNeedsValue));
        continue;
      }
      value = args[++i];
    } else {
      value = word.substr(7);
    }
    if (const std::optional<Lang> chosen = LangFromWord(value)) {
      lang = *chosen;
    } else if (!problem) {
      problem = Format(lang, Msg::kLangInvalid, {value});
    }
  }
  args = std::move(rest);
  return problem;
}

// Reads the options of a command; a message on failure.
std::optional<std::u16string> ParseOptions(Command command, const std::vector<std::u16string>& args,
                                           Options& options) {
  const Lang lang = options.lang;
  bool optionsEnd = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::u16string word = args[i];
    if (optionsEnd || word.empty() || word[0] != u'-' || word == u"-") {
      // The host's argument given where IN goes: the user meant the mode.
      if (!optionsEnd && (word == u"/2" || word == u"/3")) {
        return Format(lang, Msg::kHostArgument, {word, word.substr(1)});
      }
      if (options.in) return Format(lang, Msg::kMoreThanOneInput, {word});
      options.in = word;
      continue;
    }
    if (word == u"--") {
      optionsEnd = true;
      continue;
    }
    // "--name=value" stands for "--name value".
    std::optional<std::u16string> attached;
    if (const std::size_t equals = word.find(u'=');
        word.starts_with(u"--") && equals != std::u16string::npos) {
      attached = word.substr(equals + 1);
      word.resize(equals);
    }
    auto value = [&](std::u16string& into) -> bool {
      if (attached) {
        into = *attached;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (word == u"-h" || word == u"--help") {
      options.help = true;
    } else if (word == u"--mode") {
      std::u16string mode;
      if (!value(mode)) return Format(lang, Msg::kModeNeedsValue);
      options.mode = ModeOf(mode);
      if (options.mode == 0) return Format(lang, Msg::kModeInvalid, {mode});
    } else if (word == u"-o" || word == u"--output") {
      std::u16string out;
      if (!value(out) || out.empty()) return Format(lang, Msg::kOutputNeedsName, {word});
      if (options.out && *options.out != out) return Format(lang, Msg::kMoreThanOneOutput);
      options.out = out;
    } else if (word == u"--gap" && command != Command::kRun) {
      std::u16string gap;
      if (!value(gap)) return Format(lang, Msg::kGapNeedsValue);
      options.gap = NonNegativeNumber(gap);
      if (!options.gap) return Format(lang, Msg::kGapInvalid, {gap});
    } else if (word == u"--width" && command == Command::kRender) {
      std::u16string width;
      if (!value(width)) return Format(lang, Msg::kWidthNeedsValue);
      options.width = NonNegativeNumber(width);
      if (!options.width || *options.width < kNarrowestPicture || *options.width > 1e6)
        return Format(lang, Msg::kWidthInvalid, {width});
    } else if (word == u"--no-close-ups" && command == Command::kRender && !attached) {
      options.noCloseUps = true;
    } else if (word == u"--point" && command == Command::kRender) {
      std::u16string point;
      if (!value(point)) return Format(lang, Msg::kPointNeedsValue);
      const std::optional<double> number = NonNegativeNumber(point);
      if (!number || *number < 1.0 || *number > 99.0 || *number != std::floor(*number))
        return Format(lang, Msg::kPointInvalid, {point});
      options.point = static_cast<int32_t>(*number);
    } else if (word == u"--in-place" && command == Command::kRun && !attached) {
      options.inPlace = true;
    } else if (word == u"--json" && command == Command::kExplain && !attached) {
      options.json = true;
    } else if ((word == u"--before" || word == u"--after" || word == u"--both") &&
               command == Command::kRender && !attached) {
      const RenderView view = word == u"--before"  ? RenderView::kBefore
                              : word == u"--after" ? RenderView::kAfter
                                                   : RenderView::kBoth;
      if (options.view && *options.view != view) return Format(lang, Msg::kChooseOneView);
      options.view = view;
    } else {
      return Format(lang, Msg::kUnknownOption, {args[i]});
    }
  }
  return std::nullopt;
}

// Whether name ends in suffix, letters compared without case.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Writes bytes to out ("-" or none: standard output) under the output rules.
int Deliver(Lang lang, std::string_view bytes, const std::optional<std::u16string>& out,
            bool forPeople = false) {
  Output output(out.value_or(u"-"), lang, forPeople);
  if (output.Open() && output.Write(bytes) && output.Commit()) return kExitSuccess;
  return FileError(lang, output.Failure());
}

// Whether the store read holds what an exchange file for the command holds: an indicated point,
// or a line, circle or arc that can be drawn. Any text gives stray records all the same: a
// line of four words reads as a line from (0, 0) to (0, 0), one that starts with "so" as a
// round solid.
bool HoldsExchangeRecords(const TJGdata& store) {
  if (store.IPointN > 0) return true;
  for (int32_t p = 0; p < store.EntN; ++p) {
    const TJwwEntNo& entry = store.EntNo[static_cast<std::size_t>(p)];
    const auto no = static_cast<std::size_t>(entry.no);
    if (entry.yn == kKindLine && no < store.EntLine.size()) {
      const TJwwEntLine& line = store.EntLine[no];
      if (!detail::CornersCollapse(line.x1, line.y1, line.x2, line.y2)) return true;
    } else if (entry.yn == kKindCircle && no < store.EntCirc.size()) {
      if (detail::PositiveRadius(store.EntCirc[no].cr)) return true;
    } else if (entry.yn == kKindArc && no < store.EntArc.size()) {
      if (detail::PositiveRadius(store.EntArc[no].cr)) return true;
    }
  }
  return false;
}

// Reads IN whole and loads it as the host-facing command reads its exchange file; the exit
// status when it cannot go on. An output that is IN itself is refused before anything is run.
// With noteRecordLines, the line of each entity's record is noted as it is read.
std::optional<int> Load(Command command, const Options& options, Session& session, Input& input,
                        bool noteRecordLines = false) {
  const Lang lang = options.lang;
  Problem problem;
  if (!ReadInput(*options.in, lang, input, problem)) return FileError(lang, problem);
  if (options.out && IsTheInput(*options.out, input.read)) {
    return UsageError(lang, CommandWord(command),
                      Format(lang, Msg::kOutputIsInput, {*options.out, input.name}));
  }
  for (const Msg warning : TextWarnings(input.read.bytes)) Warn(lang, input, warning);
  session.LoadBytes(input.read.bytes, options.mode, noteRecordLines);
  if (!HoldsExchangeRecords(session.Store())) Warn(lang, input, Msg::kWarnNoRecord);
  return std::nullopt;
}

int Run(const Options& options) {
  Session session;
  Input input;
  if (const std::optional<int> stop = Load(Command::kRun, options, session, input)) return *stop;
  // Opened first, so that an output that cannot be made stops the run before it starts.
  Output output(options.inPlace ? *options.in : options.out.value_or(u"-"), options.lang);
  if (!output.Open()) return FileError(options.lang, output.Failure());
  if (session.RunIntoSink(output)) return kExitSuccess;
  return output.Failed() ? FileError(options.lang, output.Failure())
                         : NoAnswer(options.lang, input);
}

int ExplainOrRender(Command command, const Options& options) {
  Session session;
  Input input;
  if (const std::optional<int> stop = Load(command, options, session, input, true)) return *stop;
  Failure failure;
  if (!session.RunForRecord(failure)) return NoAnswer(options.lang, input);
  const Diagnostics diagnostics = Diagnose(session, options.gap);
  if (command == Command::kExplain) {
    if (options.json) return Deliver(options.lang, ExplainJson(session, diagnostics), options.out);
    return Deliver(options.lang, ExplainTable(session, diagnostics, options.lang), options.out,
                   /*forPeople=*/true);
  }
  const std::u16string fileName = input.name.substr(FolderOf(input.name).size());
  if (command == Command::kView) {
    ViewOptions view;
    view.lang = options.lang;
    view.fileName = fileName;
    return Deliver(options.lang, ViewHtml(session, diagnostics, view), options.out);
  }
  RenderOptions render;
  render.lang = options.lang;
  render.view = options.view.value_or(RenderView::kBoth);
  render.width = options.width.value_or(0.0);
  render.closeUps = !options.noCloseUps;
  render.onlyPoint = options.point;
  render.fileName = fileName;
  if (options.point > 0) {
    const auto& points = session.Record().points;
    if (std::none_of(points.begin(), points.end(),
                     [&](const TTracePoint& p) { return p.number == options.point; })) {
      const std::string number = std::to_string(options.point);
      return FileError(options.lang, Problem{input.name,
                                             Msg::kNoSuchPoint,
                                             {{}, std::u16string(number.begin(), number.end())}});
    }
  }
  return Deliver(options.lang, RenderSvg(session, diagnostics, render), options.out);
}

// The checks that need the whole command line; a message on failure.
std::optional<std::u16string> CheckOptions(Command command, const Options& options) {
  const Lang lang = options.lang;
  if (!options.in) return Format(lang, Msg::kInputMissing);
  if (options.inPlace && options.out) return Format(lang, Msg::kInPlaceAndOutput);
  if (options.inPlace && *options.in == u"-") return Format(lang, Msg::kInPlaceNeedsFile);
  if (command == Command::kView && !options.out) return Format(lang, Msg::kViewNeedsOutput);
  if (command == Command::kRender) {
    if (options.noCloseUps && options.point > 0) return Format(lang, Msg::kNoCloseUpsAndPoint);
    if (!options.out) return Format(lang, Msg::kRenderNeedsOutput);
    for (const std::u16string_view other : {u".png", u".jpg", u".jpeg", u".pdf", u".txt"}) {
      if (EndsWithNoCase(*options.out, other))
        return Format(lang, Msg::kRenderSvgOnly, {*options.out});
    }
  }
  return std::nullopt;
}

}  // namespace

int RunCompanion(const std::vector<std::u16string>& given) {
  std::vector<std::u16string> args = given;
  Lang lang = SystemLang();
  if (const auto message = TakeLanguage(args, lang)) return UsageError(lang, u"", *message);
  if (args.empty()) {
    if (platform::ConsoleOfItsOwn()) {
      // Started by a double-click: the window would close before the help could be read.
      Say(lang, Msg::kHelpMain);
      platform::WriteStandardOutputText(FormatUtf8(lang, Msg::kPressEnter) + "\n");
      platform::WaitForEnter();
    } else {
      platform::WriteStandardError(Text(lang, Msg::kHelpMain));
    }
    return kExitUsage;
  }
  const std::u16string& first = args[0];
  if (first == u"-h" || first == u"--help" || first == u"help") {
    Say(lang, Msg::kHelpMain);
    return kExitSuccess;
  }
  if (first == u"--version") {
    platform::WriteStandardOutput("tomarigi-cli " TOMARIGI_VERSION_TEXT "\n");
    return kExitSuccess;
  }
  Command command = Command::kRun;
  Msg help = Msg::kHelpRun;
  if (first == u"run") {
    command = Command::kRun;
    help = Msg::kHelpRun;
  } else if (first == u"explain") {
    command = Command::kExplain;
    help = Msg::kHelpExplain;
  } else if (first == u"render") {
    command = Command::kRender;
    help = Msg::kHelpRender;
  } else if (first == u"view") {
    command = Command::kView;
    help = Msg::kHelpView;
  } else {
    return UsageError(lang, u"", Format(lang, Msg::kUnknownCommand, {first}));
  }
  Options options;
  options.lang = lang;
  if (const auto message = ParseOptions(command, args, options)) {
    return UsageError(lang, first, *message);
  }
  if (options.help) {
    Say(lang, help);
    return kExitSuccess;
  }
  if (const auto message = CheckOptions(command, options)) return UsageError(lang, first, *message);
  return command == Command::kRun ? Run(options) : ExplainOrRender(command, options);
}

}  // namespace tomarigi::cli
