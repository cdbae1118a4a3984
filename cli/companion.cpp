// The companion's command line: subcommands, options, help, and one line on standard error
// for each failure.
#include "cli/companion.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.hpp"
#include "cli/explain.hpp"
#include "cli/render.hpp"
#include "cli/session.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::cli {
namespace {

constexpr std::u16string_view kName = u"tomarigi-cli";

constexpr std::string_view kMainHelp =
    "Usage: tomarigi-cli COMMAND [OPTIONS] IN\n"
    "\n"
    "Runs the recolouring of the host-facing command on an exchange file IN, says what it\n"
    "did, or draws it.\n"
    "\n"
    "Commands:\n"
    "  run      write the answer the command would give the host\n"
    "  explain  show, point by point, the entity picked, its nodes, the stretch and the pieces\n"
    "  render   draw the selection before and after the run as an SVG picture\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help (COMMAND --help shows the command's)\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read or written, 2 a usage error.\n";

constexpr std::string_view kRunHelp =
    "Usage: tomarigi-cli run [--mode 1|2|3] IN [-o OUT | --in-place]\n"
    "\n"
    "Writes the answer the host-facing command writes for the exchange file IN, byte for byte.\n"
    "\n"
    "  --mode 1|2|3   what the chosen stretch takes: 1 the host's current colour (the\n"
    "                 default; no argument), 2 its line type (\"/2\"), 3 both (\"/3\")\n"
    "  -o OUT         write the answer to OUT; \"-o -\" (the default) to standard output\n"
    "  --in-place     replace IN with the answer (through a temporary file)\n"
    "  -h, --help     show this help\n"
    "\n"
    "IN is not changed except with --in-place. On failure nothing is written.\n";

constexpr std::string_view kExplainHelp =
    "Usage: tomarigi-cli explain [--mode 1|2|3] [--json] [--gap G] IN\n"
    "\n"
    "For each indicated point of IN, in the run's order: the entity picked, its foot, the nodes\n"
    "on it, the stretch chosen and the pieces written; then what was nearly found: the entity\n"
    "nearest after the picked one, the curves that come within the gap of the picked curve\n"
    "where it has no node, the nodes where several curves meet, and the tiny pieces.\n"
    "\n"
    "  --mode 1|2|3   1 colour (the default), 2 line type, 3 both\n"
    "  --json         machine-readable output (the schema is in the README)\n"
    "  --gap G        the near-miss gap in drawing units (default: 1e-4 of the diagonal of\n"
    "                 the selection's extent)\n"
    "  -h, --help     show this help\n";

constexpr std::string_view kRenderHelp =
    "Usage: tomarigi-cli render [--mode 1|2|3] IN -o OUT.svg [--before | --after | --both]\n"
    "\n"
    "Draws the selection of IN as an SVG picture, before and after the run side by side: the\n"
    "indicated points numbered, the picked entities and their nodes, and the pieces that took\n"
    "the new pen.\n"
    "\n"
    "  --mode 1|2|3   1 colour (the default), 2 line type, 3 both\n"
    "  -o OUT.svg     the picture's file; \"-o -\" for standard output\n"
    "  --before       only the selection as it was\n"
    "  --after        only the selection after the run\n"
    "  --both         both, side by side (the default)\n"
    "  -h, --help     show this help\n";

enum class Command { kRun, kExplain, kRender };

struct Options {
  bool help = false;
  int32_t mode = 1;
  std::optional<std::u16string> in;
  std::optional<std::u16string> out;
  bool inPlace = false;
  bool json = false;
  std::optional<RenderView> view;
  std::optional<double> gap;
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

std::u16string Text(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void Say(std::string_view text) { platform::WriteStandardOutput(text); }

int UsageError(std::u16string_view context, std::u16string_view message) {
  std::u16string line = std::u16string(kName);
  if (!context.empty()) line += u" " + std::u16string(context);
  line += u": " + std::u16string(message) + u" (try '" + std::u16string(kName);
  if (!context.empty()) line += u" " + std::u16string(context);
  line += u" --help')\n";
  platform::WriteStandardError(line);
  return kExitUsage;
}

int FileError(const Failure& failure) {
  platform::WriteStandardError(std::u16string(kName) + u": " + failure.file + u": " +
                               failure.reason + u"\n");
  return kExitFileError;
}

// Reads the options of a command; a message on failure.
std::optional<std::u16string> ParseOptions(Command command, const std::vector<std::u16string>& args,
                                           Options& options) {
  bool optionsEnd = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::u16string word = args[i];
    if (optionsEnd || word.empty() || word[0] != u'-' || word == u"-") {
      if (options.in) return u"more than one input file: " + word;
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
      if (!value(mode)) return u"--mode needs 1, 2 or 3";
      if (mode != u"1" && mode != u"2" && mode != u"3")
        return u"--mode must be 1, 2 or 3, not " + mode;
      options.mode = mode[0] - u'0';
    } else if ((word == u"-o" || word == u"--output") && command != Command::kExplain) {
      std::u16string out;
      if (!value(out) || out.empty())
        return word + u" needs a file name (or - for standard output)";
      if (options.out && *options.out != out) return u"more than one output file";
      options.out = out;
    } else if (word == u"--in-place" && command == Command::kRun && !attached) {
      options.inPlace = true;
    } else if (word == u"--gap" && command != Command::kRun) {
      std::u16string gap;
      if (!value(gap)) return u"--gap needs a distance in drawing units";
      options.gap = NonNegativeNumber(gap);
      if (!options.gap) return u"--gap must be a number not below 0, not " + gap;
    } else if (word == u"--json" && command == Command::kExplain && !attached) {
      options.json = true;
    } else if ((word == u"--before" || word == u"--after" || word == u"--both") &&
               command == Command::kRender && !attached) {
      const RenderView view = word == u"--before"  ? RenderView::kBefore
                              : word == u"--after" ? RenderView::kAfter
                                                   : RenderView::kBoth;
      if (options.view && *options.view != view)
        return u"choose one of --before, --after and --both";
      options.view = view;
    } else {
      return u"unknown option " + args[i];
    }
  }
  return std::nullopt;
}

// The output named by -o: a file, or standard output for "-".
int Deliver(const std::string& bytes, const std::optional<std::u16string>& out) {
  if (!out || *out == u"-") {
    if (!platform::WriteStandardOutput(bytes))
      return FileError({u"standard output", u"cannot be written"});
    return kExitSuccess;
  }
  if (platform::IsExistingFolder(*out)) return FileError({*out, u"is a folder"});
  platform::FileReplacer file(*out);
  if (!file.IsOpen()) return FileError({*out, u"cannot be written"});
  if (!file.Write(bytes) || !file.Commit()) return FileError({*out, u"cannot be written"});
  return kExitSuccess;
}

int Run(const Options& options) {
  Session session;
  Failure failure;
  if (!session.Load(*options.in, options.mode, failure)) return FileError(failure);
  bool done = false;
  if (options.inPlace) {
    done = session.RunInto(*options.in, failure);
  } else if (!options.out || *options.out == u"-") {
    done = session.RunToStandardOutput(failure);
  } else {
    done = session.RunInto(*options.out, failure);
  }
  return done ? kExitSuccess : FileError(failure);
}

int ExplainOrRender(Command command, const Options& options) {
  Session session;
  Failure failure;
  if (!session.Load(*options.in, options.mode, failure)) return FileError(failure);
  session.NoteRecordLines(*options.in);
  if (!session.RunForRecord(failure)) return FileError(failure);
  const Diagnostics diagnostics = Diagnose(session, options.gap);
  if (command == Command::kExplain) {
    return Deliver(
        options.json ? ExplainJson(session, diagnostics) : ExplainTable(session, diagnostics),
        std::nullopt);
  }
  return Deliver(RenderSvg(session, options.view.value_or(RenderView::kBoth)), options.out);
}

}  // namespace

int RunCompanion(const std::vector<std::u16string>& args) {
  if (args.empty()) {
    platform::WriteStandardError(Text(kMainHelp));
    return kExitUsage;
  }
  const std::u16string& first = args[0];
  if (first == u"-h" || first == u"--help" || first == u"help") {
    Say(kMainHelp);
    return kExitSuccess;
  }
  if (first == u"--version") {
    Say("tomarigi-cli " TOMARIGI_VERSION_TEXT "\n");
    return kExitSuccess;
  }
  Command command = Command::kRun;
  std::string_view help;
  if (first == u"run") {
    command = Command::kRun;
    help = kRunHelp;
  } else if (first == u"explain") {
    command = Command::kExplain;
    help = kExplainHelp;
  } else if (first == u"render") {
    command = Command::kRender;
    help = kRenderHelp;
  } else {
    return UsageError(u"", u"unknown command " + first);
  }
  Options options;
  if (const auto message = ParseOptions(command, args, options)) return UsageError(first, *message);
  if (options.help) {
    Say(help);
    return kExitSuccess;
  }
  if (!options.in) return UsageError(first, u"the input file IN is missing");
  if (command == Command::kRun && options.inPlace && options.out) {
    return UsageError(first, u"--in-place and -o exclude each other");
  }
  if (command == Command::kRender && !options.out) {
    return UsageError(first, u"-o OUT.svg is missing");
  }
  return command == Command::kRun ? Run(options) : ExplainOrRender(command, options);
}

}  // namespace tomarigi::cli
