// The companion's words for people, in English and in Japanese: help, messages, warnings, the
// explain table and the picture's titles. JSON keys and the answers never go through here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace tomarigi::cli {

enum class Lang { kEnglish, kJapanese };

// Every text; {1}, {2}... stand for its arguments. One-line texts carry no line end.
enum class Msg : std::uint16_t {
  // Help, each a whole block ending in a line end.
  kHelpMain,
  kHelpRun,
  kHelpExplain,
  kHelpRender,
  kPressEnter,  // started by double-click: before the window closes

  // Usage errors (exit 2): {1} the program and command, {2} the reason.
  kUsageLine,
  kUnknownCommand,  // {1} the word
  kInputMissing,
  kMoreThanOneInput,  // {1} the second input
  kHostArgument,      // {1} "/2" or "/3", {2} "2" or "3"
  kModeNeedsValue,
  kModeInvalid,  // {1} the value
  kGapNeedsValue,
  kGapInvalid,  // {1} the value
  kLangNeedsValue,
  kLangInvalid,      // {1} the value
  kOutputNeedsName,  // {1} the option
  kMoreThanOneOutput,
  kChooseOneView,
  kUnknownOption,  // {1} the option
  kInPlaceAndOutput,
  kInPlaceNeedsFile,
  kRenderNeedsOutput,
  kRenderSvgOnly,  // {1} OUT
  kOutputIsInput,  // {1} OUT, {2} IN

  // File errors (exit 1).
  kFileLine,  // {1} the file, {2} what happened, {3} kDoWrap or nothing
  kDoWrap,    // {1} what to do
  kNoSuchFile,
  kIsFolder,
  kCannotRead,   // {1} the system's reason
  kCannotWrite,  // {1} the system's reason
  kNoSuchFolder,
  kCannotAnswer,    // {1} the system's reason
  kStandardInput,   // the name of standard input in messages
  kStandardOutput,  // the name of standard output in messages
  kDoCheckName,
  kDoCheckPermission,
  kDoFreeSpace,
  kDoOtherFolder,
  kDoNameFile,

  // Warnings (exit 0), one line each.
  kWarningLine,  // {1} the file, {2} the warning
  kWarnNoRecord,
  kWarnUtf8WithoutMark,

  // The explain table.
  kTableMode,  // {1} the mode, {2} what the stretch takes
  kTakesColour,
  kTakesLineType,
  kTakesBoth,
  kTablePenColour,    // {1} colour
  kTablePenLineType,  // {1} line type, {2} its name, {3} the colour that stays
  kTablePenBoth,      // {1} colour, {2} line type, {3} its name
  kTableNoPoint,
  kTablePoint,  // {1} number, {2} (x, y)
  kTablePickedNothing,
  kTablePicked,      // {1} kind, {2} position, {3} where it came from
  kTableLineOfFile,  // {1} line
  kTablePieceOfEarlier,
  kTableFoot,  // {1} (x, y)
  kTableNodes,
  kTableNone,
  kTableStretch,  // {1} stretch, {2} from, {3} to
  kTableTheStart,
  kTableTheEnd,
  kTableNodeNumber,  // {1} k
  kTablePieces,
  kTableNewPenMark,
  kDiagRunnerUp,  // {1} entity, {2} distance
  kDiagNearTie,
  kDiagNearMisses,
  kDiagNearMiss,     // {1} entity, {2} gap, {3} (x, y)
  kDiagMerged,       // {1} (x, y)
  kDiagMergedLine,   // {1} line
  kDiagMergedPiece,  // {1} position
  kDiagTiny,         // {1} piece
  kDiagEntityLine,   // {1} kind, {2} position, {3} line
  kDiagEntityPiece,  // {1} kind, {2} position
  kPieceLine,        // {1} kind, {2} (x1, y1), {3} (x2, y2)
  kPieceRound,       // {1} kind, {2} (cx, cy), {3} radius
  kPieceArcAngles,   // {1} start, {2} end
  kPieceFlatness,    // {1}
  kPieceTilt,        // {1}
  kKindLine,
  kKindCircle,
  kKindArc,
  kKindOther,
  kLineType1,  // the names of the line types 1 to 9
  kLineType2,
  kLineType3,
  kLineType4,
  kLineType5,
  kLineType6,
  kLineType7,
  kLineType8,
  kLineType9,
  kLineTypeOther,  // {1} the number

  // The picture's titles.
  kTitleBefore,
  kTitleAfterColour,
  kTitleAfterLineType,
  kTitleAfterBoth,

  // The picture's options (usage errors, and a point the run did not reach).
  kWidthNeedsValue,
  kWidthInvalid,  // {1} the value
  kPointNeedsValue,
  kPointInvalid,  // {1} the value
  kNoCloseUpsAndPoint,
  kNoSuchPoint,  // {1} the number
  // The picture's and the view's words.
  kPicPoint,  // {1} number, {2} (x, y)
  kPicNothingPicked,
  kPicPicked,  // {1} kind, {2} where it came from, {3} stretch, {4} of how many
  kPicOnLine,  // {1} line
  kPicAPiece,
  kPicNodes,  // {1} count
  kPicMode,   // {1} the file, {2} the mode, {3} what the stretch takes
  kPicBeforeShort,
  kPicAfterShort,
  kPicLegendPoint,
  kPicLegendNode,
  kPicLegendPicked,
  kPicLegendNewPen,
  kPicLegendNearMiss,
  kPicLegendTiny,
  kPicNearMiss,    // {1} kind, {2} where it came from, {3} gap, {4} (x, y)
  kPicGap,         // {1} gap
  kPicTinyPiece,   // {1} piece number
  kPicNearTie,     // {1} kind, {2} where it came from
  kPicNearMisses,  // {1} count, {2} the smallest gap
  kPicMerged,      // {1} count
  kPicTiny,        // {1} count
  kPicEntity,      // {1} where it came from, {2} kind, {3} colour, {4} line type, {5} layer
  kPicLineOfFile,  // {1} line
  kPicPieceOf,     // {1} point
  kPicReplaced,
  kPicNewPen,
  kViewPoints,
  kViewFit,
  kViewHint,
  kHelpView,
  kViewNeedsOutput,

  kCount
};

// The text of id in lang, with its placeholders.
std::u16string_view Text(Lang lang, Msg id);
// The text with {1}, {2}... replaced by args in turn.
std::u16string Format(Lang lang, Msg id, std::initializer_list<std::u16string_view> args = {});
// The same as UTF-8, for standard output and the table.
std::string FormatUtf8(Lang lang, Msg id, std::initializer_list<std::u16string_view> args = {});

// The name of line type n (1 to 9; "line type n" otherwise).
std::u16string LineTypeName(Lang lang, int32_t n);
// The line's kind word ("line", "circle", "arc"; "other").
std::u16string_view KindWord(Lang lang, int32_t kind);

// A file that could not be used: the user's name for it, what went wrong (kNoSuchFile,
// kIsFolder, kCannotRead, kCannotWrite, kNoSuchFolder) and the system's reason.
struct Problem {
  std::u16string file;
  Msg what = Msg::kCannotRead;
  platform::SystemError system;
};
// The one line that tells it, with what to do where there is something to do.
std::u16string ProblemLine(Lang lang, const Problem& problem);

// "ja" or "en" as given to --lang; nullopt for any other word.
std::optional<Lang> LangFromWord(std::u16string_view word);
// The user's language as the system tells it.
Lang SystemLang();

}  // namespace tomarigi::cli
