// The catalogue: every text of the companion in both languages, in the order of Msg. The
// Japanese follows the terms of the Japanese guide (線色, 線種, 線, 円, 円弧, 交点, 区間).
#include "cli/messages.hpp"

#include <array>
#include <cstddef>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/records.hpp"

namespace tomarigi::cli {
namespace {

// Holds the companion's English and Japanese texts in one table and builds its messages from them.
// Text uses a message's number directly as an index, so the rows must stand in the order of the
// enumeration, which is checked at compile time. Format fetches a text through Text and fills its
// numbered places, and the names of line types and the problem lines are built on these two. The
// table is constant, so calls share no changing state and may come in any order.
struct Entry {
  // Not used to look a text up. InOrder compares it with the row's position, which is what lets
  // Text trust the index.
  Msg id;
  // Both views point at string literals, which last as long as the program, so they can be handed
  // out without a copy.
  std::u16string_view en;
  std::u16string_view ja;
};

// clang-format off
constexpr Entry kEntries[] = {
    {Msg::kHelpMain,
     u"Usage: tomarigi-cli COMMAND [OPTIONS] IN\n"
     u"\n"
     u"Runs the recolouring of the host-facing command on an exchange file IN, says what it\n"
     u"did, or draws it. IN may be - for standard input.\n"
     u"\n"
     u"Commands:\n"
     u"  run      write the answer the command would give the host\n"
     u"  explain  show, point by point, the entity picked, its nodes, the stretch and the pieces\n"
     u"  render   draw the selection before and after the run as an SVG picture\n"
     u"  view     write a page that shows the run in a web browser, with pan, zoom and the points\n"
     u"\n"
     u"Options:\n"
     u"  -h, --help     show this help (COMMAND --help shows the command's)\n"
     u"  --version      show the version\n"
     u"  --lang ja|en   the language of help and messages (otherwise the system's)\n"
     u"\n"
     u"Example, in a command prompt in the folder of tomarigi.exe:\n"
     u"  tomarigi-cli render tomarigi-trace\\0001-in.txt -o 0001.svg\n"
     u"  tomarigi-cli explain tomarigi-trace\\0001-in.txt\n"
     u"\n"
     u"Exit status: 0 success, 1 a file could not be read or written, 2 a usage error.\n",
     u"使い方: tomarigi-cli コマンド [オプション] 入力\n"
     u"\n"
     u"外部コマンド Tomarigi と同じ処理を交換ファイル（入力）で行い、その答えを書き出す、\n"
     u"何をしたかを表示する、または図に描きます。入力を - にすると標準入力から読みます。\n"
     u"\n"
     u"コマンド:\n"
     u"  run      Tomarigi が CADソフトに返す答えを書き出します\n"
     u"  explain  指示点ごとに、選ばれた図形、その交点、変わる区間、書き出す図形を表示します\n"
     u"  render   実行前と実行後の図を SVG ファイルに描きます\n"
     u"  view     実行前と実行後を移動・拡大して見られるブラウザ用のページを書き出します\n"
     u"\n"
     u"オプション:\n"
     u"  -h, --help     この使い方を表示します（コマンド --help でそのコマンドの使い方）\n"
     u"  --version      バージョンを表示します\n"
     u"  --lang ja|en   使い方とメッセージの言語（指定がなければシステムの言語）\n"
     u"\n"
     u"例（tomarigi.exe のフォルダで、コマンドプロンプトから）:\n"
     u"  tomarigi-cli render tomarigi-trace\\0001-in.txt -o 0001.svg\n"
     u"  tomarigi-cli explain tomarigi-trace\\0001-in.txt\n"
     u"\n"
     u"終了コード: 0 成功、1 ファイルを読めない・書けない、2 使い方の誤り\n"},
    {Msg::kHelpRun,
     u"Usage: tomarigi-cli run [--mode 1|2|3] IN [-o OUT | --in-place]\n"
     u"\n"
     u"Writes the answer the host-facing command writes for the exchange file IN, byte for byte.\n"
     u"IN may be - for standard input.\n"
     u"\n"
     u"  --mode 1|2|3   what the chosen stretch takes: 1 the host's current colour (the\n"
     u"                 default; no argument), 2 its line type (\"/2\"), 3 both (\"/3\");\n"
     u"                 --mode /2 and --mode /3 are taken too\n"
     u"  -o OUT         write the answer to OUT; \"-o -\" (the default) to standard output\n"
     u"  --in-place     replace IN with the answer (through a temporary file)\n"
     u"  -h, --help     show this help\n"
     u"\n"
     u"IN is not changed except with --in-place, and OUT may not be IN. On failure nothing is\n"
     u"written.\n",
     u"使い方: tomarigi-cli run [--mode 1|2|3] 入力 [-o 出力 | --in-place]\n"
     u"\n"
     u"交換ファイル（入力）に対して Tomarigi が書く答えを、そのまま（1バイトも違わずに）\n"
     u"書き出します。入力を - にすると標準入力から読みます。\n"
     u"\n"
     u"  --mode 1|2|3   区間を何に変えるか: 1 今の線色（既定。引数なし）、2 線種（/2）、\n"
     u"                 3 両方（/3）。--mode /2、--mode /3 とも書けます\n"
     u"  -o 出力        答えを「出力」に書きます。-o -（既定）なら標準出力に書きます\n"
     u"  --in-place     入力のファイルを答えで置き換えます（一時ファイルを通して）\n"
     u"  -h, --help     この使い方を表示します\n"
     u"\n"
     u"--in-place のほかは入力を変えません。出力に入力と同じファイルは指定できません。\n"
     u"失敗したときは何も書きません。\n"},
    {Msg::kHelpExplain,
     u"Usage: tomarigi-cli explain [--mode 1|2|3] [--json] [--gap G] IN [-o OUT]\n"
     u"\n"
     u"For each indicated point of IN, in the run's order: the entity picked, its foot, the nodes\n"
     u"on it, the stretch chosen and the pieces written, and the new pen they take; then what\n"
     u"was nearly found: the entity nearest after the picked one, the curves that come within\n"
     u"the gap of the picked curve where it has no node, the nodes where several curves meet,\n"
     u"and the tiny pieces.\n"
     u"\n"
     u"  --mode 1|2|3   1 colour (the default), 2 line type, 3 both (or /2, /3)\n"
     u"  --json         machine-readable output (the schema is in docs/COMPANION.md)\n"
     u"  --gap G        the near-miss gap in drawing units (default: 1e-4 of the diagonal of\n"
     u"                 the selection's extent)\n"
     u"  -o OUT         write to OUT instead of standard output\n"
     u"  -h, --help     show this help\n",
     u"使い方: tomarigi-cli explain [--mode 1|2|3] [--json] [--gap G] 入力 [-o 出力]\n"
     u"\n"
     u"入力の指示点ごとに、実行の順に、選ばれた図形、垂線の足、その図形の交点、変わる区間、\n"
     u"書き出す図形と、区間の新しい線色・線種を表示します。続いて、惜しくも選ばれなかった\n"
     u"もの（次に近い図形、交点はないが間隔 G より近くを通る図形、何本もの図形が交わる交点、\n"
     u"ごく短い図形）を示します。\n"
     u"\n"
     u"  --mode 1|2|3   1 線色（既定）、2 線種、3 両方（/2、/3 とも書けます）\n"
     u"  --json         プログラムで読む JSON 形式で出します（形式は docs/COMPANION.md）\n"
     u"  --gap G        近くを通る図形を探す間隔（図面の単位。既定は選択範囲の対角線の 1e-4）\n"
     u"  -o 出力        標準出力のかわりに「出力」に書きます\n"
     u"  -h, --help     この使い方を表示します\n"},
    {Msg::kHelpRender,
     u"Usage: tomarigi-cli render [--mode 1|2|3] IN -o OUT.svg [--before | --after | --both]\n"
     u"                           [--width PX] [--no-close-ups | --point K] [--gap G]\n"
     u"\n"
     u"Draws the selection of IN as an SVG picture, before and after the run side by side: the\n"
     u"indicated points numbered, the picked entities and their nodes, and the pieces that took\n"
     u"the new pen, the near misses and the tiny pieces; then a close-up of each point. A web\n"
     u"browser shows it.\n"
     u"\n"
     u"  --mode 1|2|3   1 colour (the default), 2 line type, 3 both (or /2, /3)\n"
     u"  -o OUT.svg     the picture's file (SVG only); \"-o -\" for standard output\n"
     u"  --before       only the selection as it was\n"
     u"  --after        only the selection after the run\n"
     u"  --both         both, side by side (the default)\n"
     u"  --width PX     the picture's width in pixels (default 1784 for both, 880 for one)\n"
     u"  --no-close-ups leave out the close-up of each point\n"
     u"  --point K      draw only the close-up of point K\n"
     u"  --gap G        the near-miss gap in drawing units (as explain)\n"
     u"  -h, --help     show this help\n",
     u"使い方: tomarigi-cli render [--mode 1|2|3] 入力 -o 出力.svg [--before | --after | --both]\n"
     u"                           [--width PX] [--no-close-ups | --point K] [--gap G]\n"
     u"\n"
     u"入力の選択図形を、実行前と実行後を並べて SVG の図に描きます。指示点には番号を付け、\n"
     u"選ばれた図形とその交点、新しい線色・線種になった図形、届かない交差とごく短い図形を\n"
     u"示し、続けて指示点ごとの拡大図を描きます。図はブラウザで開けます。\n"
     u"\n"
     u"  --mode 1|2|3   1 線色（既定）、2 線種、3 両方（/2、/3 とも書けます）\n"
     u"  -o 出力.svg    図のファイル（SVG だけ）。-o - なら標準出力に書きます\n"
     u"  --before       実行前だけ\n"
     u"  --after        実行後だけ\n"
     u"  --both         両方を並べて（既定）\n"
     u"  --width PX     図の幅（ピクセル。既定は両方なら 1784、片方なら 880）\n"
     u"  --no-close-ups 指示点ごとの拡大図を描きません\n"
     u"  --point K      指示点 K の拡大図だけを描きます\n"
     u"  --gap G        届かない交差とみなすすき間（図面の単位。explain と同じ）\n"
     u"  -h, --help     この使い方を表示します\n"},
    {Msg::kPressEnter,
     u"tomarigi-cli is used from a command prompt. Press Enter to close this window.",
     u"tomarigi-cli はコマンドプロンプトで使います。Enter キーを押すとこのウィンドウを閉じます。"},

    {Msg::kUsageLine, u"{1}: {2} (try '{1} --help')", u"{1}: {2}（使い方: {1} --help）"},
    {Msg::kUnknownCommand, u"unknown command {1}",
     u"{1} というコマンドはありません（run、explain、render のどれかです）"},
    {Msg::kInputMissing, u"the input file IN is missing", u"入力ファイルを指定してください"},
    {Msg::kMoreThanOneInput, u"more than one input file: {1}",
     u"入力ファイルが2つ以上あります: {1}"},
    {Msg::kHostArgument, u"{1} is the CAD program's argument, not a file: write --mode {2}",
     u"{1} は CADソフトに登録する引数で、ファイルではありません。--mode {2} と書いてください"},
    {Msg::kModeNeedsValue, u"--mode needs 1, 2 or 3",
     u"--mode のあとに 1、2、3 のどれかを書いてください"},
    {Msg::kModeInvalid, u"--mode must be 1, 2 or 3 (or /2, /3), not {1}",
     u"--mode は 1、2、3（または /2、/3）のどれかです。{1} は使えません"},
    {Msg::kGapNeedsValue, u"--gap needs a distance in drawing units",
     u"--gap のあとに図面の単位で距離を書いてください"},
    {Msg::kGapInvalid, u"--gap must be a number not below 0, not {1}",
     u"--gap は 0 以上の数です。{1} は使えません"},
    {Msg::kLangNeedsValue, u"--lang needs ja or en", u"--lang のあとに ja か en を書いてください"},
    {Msg::kLangInvalid, u"--lang must be ja or en, not {1}",
     u"--lang は ja か en です。{1} は使えません"},
    {Msg::kOutputNeedsName, u"{1} needs a file name (or - for standard output)",
     u"{1} のあとに出力ファイルの名前（標準出力なら -）を書いてください"},
    {Msg::kMoreThanOneOutput, u"more than one output file", u"出力ファイルが2つ以上あります"},
    {Msg::kChooseOneView, u"choose one of --before, --after and --both",
     u"--before、--after、--both のどれか1つにしてください"},
    {Msg::kUnknownOption, u"unknown option {1}", u"{1} というオプションはありません"},
    {Msg::kInPlaceAndOutput, u"--in-place and -o exclude each other",
     u"--in-place と -o は一緒に使えません"},
    {Msg::kInPlaceNeedsFile, u"--in-place needs an input file, not standard input",
     u"--in-place には、標準入力ではなく入力ファイルを指定してください"},
    {Msg::kRenderNeedsOutput, u"-o OUT.svg is missing", u"-o 出力.svg を指定してください"},
    {Msg::kRenderSvgOnly, u"{1}: render draws SVG only: name a file ending in .svg",
     u"{1}: render が描くのは SVG だけです。名前が .svg で終わるファイルを指定してください"},
    {Msg::kOutputIsInput,
     u"{1} is the input file {2} itself, which -o never overwrites: to replace the input with "
     u"the answer use 'run --in-place', otherwise name another file",
     u"{1} は入力ファイル {2} そのものです。-o では入力を上書きしません。入力を答えで置き換える"
     u"なら 'run --in-place' を使い、そうでなければ別のファイルを指定してください"},

    {Msg::kFileLine, u"tomarigi-cli: {1}: {2}{3}", u"tomarigi-cli: {1}: {2}{3}"},
    {Msg::kDoWrap, u" ({1})", u"（{1}）"},
    {Msg::kNoSuchFile, u"no such file", u"ファイルがありません"},
    {Msg::kIsFolder, u"is a folder, not a file", u"フォルダです。ファイルではありません"},
    {Msg::kCannotRead, u"cannot be read: {1}", u"読み込めません: {1}"},
    {Msg::kCannotWrite, u"cannot be written: {1}", u"書き込めません: {1}"},
    {Msg::kNoSuchFolder, u"cannot be written: no such folder",
     u"書き込めません: フォルダがありません"},
    {Msg::kCannotAnswer, u"its answer could not be made: {1}", u"答えを作れません: {1}"},
    {Msg::kStandardInput, u"standard input", u"標準入力"},
    {Msg::kStandardOutput, u"standard output", u"標準出力"},
    {Msg::kDoCheckName, u"check the name and the folder", u"名前とフォルダを確かめてください"},
    {Msg::kDoCheckPermission, u"check that you may use the file there",
     u"そのファイルのアクセス権を確かめてください"},
    {Msg::kDoFreeSpace, u"make room on the disk, or write to another disk",
     u"ディスクの空きを増やすか、別のディスクに書いてください"},
    {Msg::kDoOtherFolder, u"write to another folder", u"別のフォルダに書いてください"},
    {Msg::kDoNameFile, u"name a file, not a folder",
     u"フォルダではなくファイルを指定してください"},

    {Msg::kWarningLine, u"tomarigi-cli: {1}: warning: {2}", u"tomarigi-cli: {1}: 注意: {2}"},
    {Msg::kWarnNoRecord,
     u"it holds no indicated point and no line, circle or arc of an exchange file, so nothing "
     u"can change: is it the file the CAD program wrote (JWC_TEMP.TXT, or NNNN-in.txt of the "
     u"trace)?",
     u"交換ファイルの指示点も線・円・円弧も1つもないので、何も変わりません。CADソフトが書いた"
     u"ファイル（JWC_TEMP.TXT や記録フォルダの NNNN-in.txt）か確かめてください"},
    {Msg::kWarnUtf8WithoutMark,
     u"it has no byte-order mark but holds UTF-8 text outside ASCII: it is read as CP932, as "
     u"the CAD program reads it, so that text comes back garbled; save it as UTF-8 with a "
     u"byte-order mark (BOM) to keep the text",
     u"BOM（バイトオーダーマーク）がないのに、ASCII 以外の UTF-8 の文字があります。CADソフトと"
     u"同じく CP932（シフトJIS）として読むので、その文字は化けて返ります。文字を保つには BOM "
     u"付きの UTF-8 で保存してください"},

    {Msg::kTableMode, u"Mode {1}: the chosen stretch takes the host's current {2}.",
     u"モード {1}: 選ばれた区間を、CADソフトで今選ばれている{2}に変えます。"},
    {Msg::kTakesColour, u"colour", u"線色"},
    {Msg::kTakesLineType, u"line type", u"線種"},
    {Msg::kTakesBoth, u"colour and line type", u"線色と線種"},
    {Msg::kTablePenColour, u"New pen: colour {1}.", u"新しい線色・線種: 線色{1}。"},
    {Msg::kTablePenLineType,
     u"New pen: line type {1} ({2}); the colours stay as they were (the host's current colour "
     u"is {3}).",
     u"新しい線色・線種: 線種{1}（{2}）。線色は元のままです（CADソフトの今の線色は線色{3}）。"},
    {Msg::kTablePenBoth, u"New pen: colour {1}, line type {2} ({3}).",
     u"新しい線色・線種: 線色{1}、線種{2}（{3}）。"},
    {Msg::kTableNoPoint, u"No indicated point: nothing is recoloured.",
     u"指示点がありません。何も変わりません。"},
    {Msg::kTablePoint, u"Point {1} at {2}", u"指示点 {1}  {2}"},
    {Msg::kTablePickedNothing, u"  picked   nothing (no line, circle or arc qualifies)",
     u"  図形     なし（選べる線・円・円弧がありません）"},
    {Msg::kTablePicked, u"  picked   {1} at position {2}, {3}", u"  図形     {1}（位置 {2}、{3}）"},
    {Msg::kTableLineOfFile, u"line {1} of the file", u"ファイルの {1} 行目"},
    {Msg::kTablePieceOfEarlier, u"a piece of an earlier point", u"前の指示点で分かれた図形"},
    {Msg::kTableFoot, u"  foot     {1}", u"  垂線の足 {1}"},
    {Msg::kTableNodes, u"  nodes    ", u"  交点     "},
    {Msg::kTableNone, u"none", u"なし"},
    {Msg::kTableStretch, u"  stretch  {1}: from {2} to {3}", u"  区間     {1}: {2}から{3}まで"},
    {Msg::kTableTheStart, u"the start", u"始点"},
    {Msg::kTableTheEnd, u"the end", u"終点"},
    {Msg::kTableNodeNumber, u"node {1}", u"交点{1}"},
    {Msg::kTablePieces, u"  pieces   ", u"  書き出し "},
    {Msg::kTableNewPenMark, u"   <- new pen", u"   ← 新しい線色・線種"},
    {Msg::kDiagRunnerUp, u"  runner-up {1}, distance {2}", u"  次に近い {1}、距離 {2}"},
    {Msg::kDiagNearTie, u"   <- near tie", u"   ← ほぼ同じ近さ"},
    {Msg::kDiagNearMisses, u"  near misses ", u"  近い図形    "},
    {Msg::kDiagNearMiss, u"{1}: gap {2} at {3}", u"{1}: 間隔 {2}、{3}"},
    {Msg::kDiagMerged, u"  merged   {1}:", u"  多重交点 {1}:"},
    {Msg::kDiagMergedLine, u"line {1}", u"{1} 行目"},
    {Msg::kDiagMergedPiece, u"piece at {1}", u"位置 {1} の分かれた図形"},
    {Msg::kDiagTiny, u"  tiny     piece {1}, shorter than a millionth of the selection's diagonal",
     u"  短い図形 書き出し {1}: 選択範囲の対角線の百万分の1より短い"},
    {Msg::kDiagEntityLine, u"{1} at position {2}, line {3}", u"{1}（位置 {2}、{3} 行目）"},
    {Msg::kDiagEntityPiece, u"{1} at position {2}, a piece", u"{1}（位置 {2}、分かれた図形）"},
    {Msg::kPieceLine, u"{1} {2} to {3}", u"{1} {2} から {3}"},
    {Msg::kPieceRound, u"{1} about {2} radius {3}", u"{1} 中心 {2} 半径 {3}"},
    {Msg::kPieceArcAngles, u"from {1} to {2} degrees", u"{1}°から{2}°まで"},
    {Msg::kPieceFlatness, u"flatness {1}", u"扁平率 {1}"},
    {Msg::kPieceTilt, u"tilt {1}", u"傾き {1}°"},
    {Msg::kKindLine, u"line", u"線"},
    {Msg::kKindCircle, u"circle", u"円"},
    {Msg::kKindArc, u"arc", u"円弧"},
    {Msg::kKindOther, u"other", u"その他"},
    {Msg::kLineType1, u"solid", u"実線"},
    {Msg::kLineType2, u"dashed", u"破線"},
    {Msg::kLineType3, u"long dashes", u"長い破線"},
    {Msg::kLineType4, u"dotted", u"点線"},
    {Msg::kLineType5, u"dash-dot", u"一点鎖線"},
    {Msg::kLineType6, u"long-short dash", u"長短の鎖線"},
    {Msg::kLineType7, u"long and two short dashes", u"二点鎖線"},
    {Msg::kLineType8, u"two dashes and a dot", u"二つの破線と点"},
    {Msg::kLineType9, u"short dashes", u"短い破線"},
    {Msg::kLineTypeOther, u"line type {1}", u"線種{1}"},

    {Msg::kTitleBefore, u"Before: picked entities and their nodes",
     u"実行前: 選ばれた図形とその交点"},
    {Msg::kTitleAfterColour, u"After: the stretch takes the current colour",
     u"実行後: 区間が今の線色に変わります"},
    {Msg::kTitleAfterLineType, u"After: the stretch takes the current line type",
     u"実行後: 区間が今の線種に変わります"},
    {Msg::kTitleAfterBoth, u"After: the stretch takes the current colour and line type",
     u"実行後: 区間が今の線色と線種に変わります"},

    {Msg::kWidthNeedsValue, u"--width needs a number of pixels",
     u"--width のあとに幅をピクセル数で書いてください"},
    {Msg::kWidthInvalid, u"--width must be a number of pixels from 240 to 1000000, not {1}",
     u"--width は 240 から 1000000 までのピクセル数です。{1} は使えません"},
    {Msg::kPointNeedsValue, u"--point needs a point number",
     u"--point のあとに指示点の番号を書いてください"},
    {Msg::kPointInvalid, u"--point must be a point number from 1 to 99, not {1}",
     u"--point は 1 から 99 までの指示点の番号です。{1} は使えません"},
    {Msg::kNoCloseUpsAndPoint, u"--no-close-ups and --point exclude each other",
     u"--no-close-ups と --point は一緒に使えません"},
    {Msg::kNoSuchPoint, u"has no indicated point {1} that the run reached",
     u"実行が扱った指示点 {1} がありません"},
    {Msg::kPicPoint, u"Point {1} {2}", u"指示点 {1} {2}"},
    {Msg::kPicNothingPicked, u"nothing picked (no line, circle or arc qualifies)",
     u"何も選ばれません（対象になる線・円・円弧がありません）"},
    {Msg::kPicPicked, u"{1} {2}, stretch {3} of {4}", u"{1}（{2}）、区間 {3}/{4}"},
    {Msg::kPicOnLine, u"on line {1}", u"{1} 行目"},
    {Msg::kPicAPiece, u"(a piece)", u"分割された図形"},
    {Msg::kPicNodes, u"nodes: {1}", u"交点 {1} 個"},
    {Msg::kPicMode, u"{1} · mode {2}: the stretch takes the current {3}",
     u"{1} · モード {2}: 区間が今の{3}に変わります"},
    {Msg::kPicBeforeShort, u"Before", u"実行前"},
    {Msg::kPicAfterShort, u"After", u"実行後"},
    {Msg::kPicLegendPoint, u"indicated point", u"指示点"},
    {Msg::kPicLegendNode, u"node", u"交点"},
    {Msg::kPicLegendPicked, u"picked entity", u"選ばれた図形"},
    {Msg::kPicLegendNewPen, u"stretch in the new pen", u"新しい線色・線種の区間"},
    {Msg::kPicLegendNearMiss, u"near miss (gap)", u"届かない交差（すき間）"},
    {Msg::kPicLegendTiny, u"tiny piece", u"ごく短い図形"},
    {Msg::kPicNearMiss, u"near miss: {1} {2}, gap {3} at {4}",
     u"届かない交差: {1}（{2}）、すき間 {3}、位置 {4}"},
    {Msg::kPicGap, u"gap {1}", u"すき間 {1}"},
    {Msg::kPicTinyPiece, u"tiny piece {1}", u"ごく短い図形 {1}"},
    {Msg::kPicNearTie, u"near tie with {1} {2}", u"{1}（{2}）とほぼ同じ距離"},
    {Msg::kPicNearMisses, u"near misses: {1}, smallest gap {2}",
     u"届かない交差 {1} 個、最小のすき間 {2}"},
    {Msg::kPicMerged, u"nodes where several meet: {1}", u"複数が交わる交点 {1} 個"},
    {Msg::kPicTiny, u"tiny pieces: {1}", u"ごく短い図形 {1} 個"},
    {Msg::kPicEntity, u"{1}: {2}, colour {3}, line type {4}, layer {5}",
     u"{1}: {2}、線色 {3}、線種 {4}、レイヤ {5}"},
    {Msg::kPicLineOfFile, u"line {1}", u"{1} 行目"},
    {Msg::kPicPieceOf, u"piece of point {1}", u"指示点 {1} で分割された図形"},
    {Msg::kPicReplaced, u"replaced by the run", u"実行で置き換え"},
    {Msg::kPicNewPen, u"new pen", u"新しい線色・線種"},
    {Msg::kViewPoints, u"Indicated points", u"指示点"},
    {Msg::kViewFit, u"Whole drawing", u"全体を表示"},
    {Msg::kViewHint, u"drag to pan · wheel, + and \u2212 to zoom · click a point to see it",
     u"ドラッグで移動 · ホイールか + と \u2212 で拡大縮小 · 指示点をクリックでその場所へ"},
    {Msg::kHelpView,
     u"Usage: tomarigi-cli view [--mode 1|2|3] IN -o OUT.html [--gap G]\n"
     u"\n"
     u"Writes one self-contained HTML page that shows the selection of IN before and after the\n"
     u"run (a toggle), pans by dragging and zooms with the wheel and with + and \u2212. A list\n"
     u"beside it holds the indicated points: clicking one zooms to its stretch and shows its\n"
     u"explanation; hovering an entity shows its record line and attributes. The page fetches\n"
     u"nothing; any current web browser opens it.\n"
     u"\n"
     u"  --mode 1|2|3   1 colour (the default), 2 line type, 3 both (or /2, /3)\n"
     u"  -o OUT.html    the page's file; \"-o -\" for standard output\n"
     u"  --gap G        the near-miss gap in drawing units (as explain)\n"
     u"  -h, --help     show this help\n",
     u"使い方: tomarigi-cli view [--mode 1|2|3] 入力 -o 出力.html [--gap G]\n"
     u"\n"
     u"入力の選択図形を実行前と実行後で切り替えて見られる HTML のページを1つ書きます。ドラッグで\n"
     u"移動し、ホイールか + と \u2212 で拡大縮小します。横の一覧には指示点が並び、クリックすると\n"
     u"その区間へ拡大して説明を表示します。図形にマウスを重ねると、ファイルの行と属性を表示し\n"
     u"ます。ページは何も読み込まず、今のブラウザならどれでも開けます。\n"
     u"\n"
     u"  --mode 1|2|3   1 線色（既定）、2 線種、3 両方（/2、/3 とも書けます）\n"
     u"  -o 出力.html   ページのファイル。-o - なら標準出力に書きます\n"
     u"  --gap G        届かない交差とみなすすき間（図面の単位。explain と同じ）\n"
     u"  -h, --help     この使い方を表示します\n"},
    {Msg::kViewNeedsOutput, u"-o OUT.html is missing", u"-o 出力.html を指定してください"},
};
// clang-format on

constexpr bool InOrder() {
  // Each row's id must equal its index. Two rows exchanged, one given twice or one left out in the
  // middle all show up as a mismatch: without row 3, the row with id 4 would stand at index 3 and
  // the check would fail there.
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (static_cast<std::size_t>(kEntries[i].id) != i) return false;
  }
  // The loop cannot notice rows missing at the end, because the rows that are there still match.
  // Comparing the size with kCount finds them, provided that kCount stays the last enumerator.
  return std::size(kEntries) == static_cast<std::size_t>(Msg::kCount);
}
// A message added to Msg without its row at the same place here, or a row without its message,
// stops the build instead of shifting every later text by one.
static_assert(InOrder(), "the catalogue holds every Msg once, in its order");

}  // namespace

// Returns a view into the catalogue, so the call allocates nothing and the result stays valid for
// the whole run. Placeholders are still in it: a text that has "{1}" needs Format, while plain
// words such as "none" can be used as they come.
std::u16string_view Text(Lang lang, Msg id) {
  const auto i = static_cast<std::size_t>(id);
  // Reached by kCount itself, or by a number cast to Msg from outside the enumeration; a negative
  // one turns into a huge index and is caught as well. The empty view makes Format return an empty
  // string.
  if (i >= std::size(kEntries)) return {};
  // Japanese is the one language tested for, so any other value of Lang reads the English column.
  return lang == Lang::kJapanese ? kEntries[i].ja : kEntries[i].en;
}

// Replaces placeholders by number and not by position, so the two languages may order or repeat
// them differently: kUsageLine names the command twice with "{1}". The text is gone through once
// and what is inserted is not looked at again, so a file called "{2}.txt" appears under its own
// name. The result is a string of its own, so the arguments need to live no longer than the call.
std::u16string Format(Lang lang, Msg id, std::initializer_list<std::u16string_view> args) {
  const std::u16string_view text = Text(lang, id);
  std::u16string out;
  // Room for the text without its arguments; the string grows by itself when they are longer than
  // the placeholders they replace.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "{k}" for k from 1 to 9; any other brace stands for itself.
    if (text[i] == u'{' && i + 2 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9' &&
        text[i + 2] == u'}') {
      // Placeholders count from 1 and arguments from 0, so "{1}" takes the first argument and
      // "{3}" the one at index 2.
      const auto k = static_cast<std::size_t>(text[i + 1] - u'1');
      // A placeholder with no argument vanishes without an error: with two arguments, "{3}" leaves
      // nothing in the result. Arguments that the text does not ask for are ignored, which
      // ProblemLine relies on.
      if (k < args.size()) out += *(args.begin() + k);
      // Together with the loop's own step this passes the three characters of the placeholder.
      i += 2;
      continue;
    }
    // Text is copied one UTF-16 unit at a time, which keeps surrogate pairs whole as their halves
    // follow each other. "{0}", "{10}" and a brace close to the end fail the test above and arrive
    // here unchanged.
    out.push_back(text[i]);
  }
  return out;
}

// Converts after the arguments are in place, since they are UTF-16 like the catalogue. It serves
// callers that collect their output as UTF-8 bytes and would otherwise need a string in between.
std::string FormatUtf8(Lang lang, Msg id, std::initializer_list<std::u16string_view> args) {
  std::string out;
  platform::Utf16ToUtf8(Format(lang, id, args), out);
  return out;
}

// Types 1 to 9 have a name of their own; any other number is shown as a number. The result is an
// owned string because the second case has to be put together, while the first merely copies from
// the catalogue.
std::u16string LineTypeName(Lang lang, int32_t n) {
  // These bounds keep the sum below within the nine names. Without them, 0 or 10 would pick
  // whichever message happens to stand next to them in the enumeration.
  if (n >= 1 && n <= 9) {
    // Needs kLineType1 to kLineType9 to be consecutive in Msg. For n = 5 the sum is kLineType1 +
    // 4, which is kLineType5, "dash-dot" in English. A message put between them would shift the
    // names after it, and InOrder would not notice as long as the catalogue had the same order.
    return std::u16string(
        Text(lang, static_cast<Msg>(static_cast<int32_t>(Msg::kLineType1) + n - 1)));
  }
  std::string digits = std::to_string(n);
  // Gives "line type 12" for 12, and takes 0 and negative numbers in the same way. Digits and the
  // minus sign are ASCII, so widening them one by one is enough.
  return Format(lang, Msg::kLineTypeOther, {std::u16string(digits.begin(), digits.end())});
}

// Gives the word for people in the chosen language, as a view into the catalogue that the caller
// need not keep alive. The JSON takes its kinds from KindName, which has no language, so
// translating a word here leaves that output as it is.
std::u16string_view KindWord(Lang lang, int32_t kind) {
  switch (kind) {
    case tomarigi::kKindLine: return Text(lang, Msg::kKindLine);
    case tomarigi::kKindCircle: return Text(lang, Msg::kKindCircle);
    case tomarigi::kKindArc: return Text(lang, Msg::kKindArc);
    // A kind without a word of its own still gets a readable one, so a message about it does not
    // end up with a hole.
    default: return Text(lang, Msg::kKindOther);
  }
}

// Works in three steps: settle which text fits, choose advice to go with it, then put file, text
// and advice into one line. A file a.txt that fails to open for reading because it is missing
// gives "tomarigi-cli: a.txt: no such file (check the name and the folder)" in English. The line
// comes back without a newline at its end.
std::u16string ProblemLine(Lang lang, const Problem& problem) {
  using Kind = platform::SystemError::Kind;
  // A copy, since the two tests below may replace it while the problem itself stays as the caller
  // gave it.
  Msg what = problem.what;
  // The system's word wins over the guess made before it was asked.
  if (problem.system.kind == Kind::kMissing && what == Msg::kCannotRead) what = Msg::kNoSuchFile;
  // Replaces any text, whether the failure came in reading or in writing, because the advice is
  // the same: name a file. It stands before the switch, which chooses the advice by the text
  // settled here.
  if (problem.system.kind == Kind::kIsFolder) what = Msg::kIsFolder;
  // Stays empty when there is nothing useful to advise; the line then ends after the message.
  std::optional<Msg> todo;
  // The text decides first, and the system's kind is asked where the text alone does not say what
  // to do. A missing folder thus gets its advice even when the system error carries no kind.
  switch (what) {
    case Msg::kNoSuchFile:
    case Msg::kNoSuchFolder: todo = Msg::kDoCheckName; break;
    case Msg::kIsFolder: todo = Msg::kDoNameFile; break;
    default:
      switch (problem.system.kind) {
        // Still reached for a missing file, although the test above turns kCannotRead into
        // kNoSuchFile: other texts, such as kCannotWrite, keep their wording and find their advice
        // here.
        case Kind::kMissing: todo = Msg::kDoCheckName; break;
        case Kind::kDenied: todo = Msg::kDoCheckPermission; break;
        case Kind::kNoSpace: todo = Msg::kDoFreeSpace; break;
        // Advises another folder where a full disk gets another disk or more room: freeing space
        // does not help with a place that cannot be written to.
        case Kind::kReadOnly: todo = Msg::kDoOtherFolder; break;
        // Kinds without advice fall through to here, and the system's own message, where the text
        // has a place for it, is all that the user is told.
        default: break;
      }
  }
  // The system's message is passed in every case. "cannot be read: {1}" shows it, while "no such
  // file" has no placeholder and drops it.
  const std::u16string told = Format(lang, what, {problem.system.message});
  // The brackets, and the space before them in English, belong to kDoWrap, because Japanese uses
  // full-width brackets without a space. That is why kFileLine sets {2} and {3} side by side: with
  // no advice the third argument is empty and no stray space is left at the end.
  const std::u16string wrap = todo ? Format(lang, Msg::kDoWrap, {Text(lang, *todo)}) : u"";
  return Format(lang, Msg::kFileLine, {problem.file, told, wrap});
}

// Matches the exact lower-case word: "JA" and "ja-JP" are refused like any other word.
std::optional<Lang> LangFromWord(std::u16string_view word) {
  if (word == u"ja") return Lang::kJapanese;
  if (word == u"en") return Lang::kEnglish;
  // An unknown word is not replaced by a default here, so the caller can tell it from a real
  // choice and report it, as kLangInvalid does with the word in its text.
  return std::nullopt;
}

// Asks the platform one question, whether the user reads Japanese, so every other system language
// ends in English. It knows nothing of --lang, so a caller that honours the option has to look at
// it before using this result.
Lang SystemLang() { return platform::UserReadsJapanese() ? Lang::kJapanese : Lang::kEnglish; }

}  // namespace tomarigi::cli
