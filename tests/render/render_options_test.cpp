// The option table of vortelia-render: every option read into its own field in
// both the "--name value" and the "--name=value" form, the exact message of each
// usage error, the output name checked while the options are read, and the
// table (its names, defaults and ranges) and the scheme table against --help,
// the manual page and README.md.

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/version.h"
#include "engine/color_schemes.h"
#include "render/render_options.h"
#include "support/temp_dir.h"

namespace vortelia::render {
namespace {

// Checks the option parser and its table by running them, then holds the written documents to the
// same table. One test passes each argument list to ParseRenderOptions and asks a predicate about
// the result; another expects a thrown UsageError with a given text. The document tests load the
// manual page and the README, cut out the part that speaks of an option, and search it for whole
// words taken from the table's rows. Since the rows are the measure on both sides, a new row needs
// a read case as well as its entry in the documents.
struct ReadCase {
  std::vector<std::string> Arguments; // the "--name value" form
  // Judges the parsed options. Several predicates also ask that neighbouring fields stay unset, so
  // a value stored in the wrong field fails even where the right one is filled too.
  std::function<bool(const RenderOptions &)> Holds;
};

// Each case also in the "--name=value" form where its first argument is a long
// option with a value.
const std::vector<ReadCase> &ReadCases() {
  using O = RenderOptions;
  static const std::vector<ReadCase> cases{
      {{"--view", "saved.png"}, [](const O &o) { return o.ViewFile == "saved.png"; }},
      {{"--deep"}, [](const O &o) { return o.Deep && !o.XminText && !o.WidthText; }},
      // The deep model's texts are kept whole, every digit; checked when the view is built.
      {{"--center", "-0.75000000000000000000000001,1e-3", "--width", "2.5e-20"},
       [](const O &o) {
         // Compared as text on purpose: a double keeps about 17 significant digits, so the final 1
         // of the real part would be lost if the parser converted it on the way.
         return o.CenterReText == "-0.75000000000000000000000001" && o.CenterImText == "1e-3" &&
                o.WidthText == "2.5e-20" && !o.Deep;
       }},
      {{"--width", "abc", "--center", ","},
       [](const O &o) { return o.WidthText == "abc" && o.CenterReText == "" && o.CenterImText == ""; }},
      {{"--xmin", "-2"}, [](const O &o) { return o.XminText == "-2" && !o.XmaxText && !o.YminText; }},
      {{"--xmax", " 0.1"}, [](const O &o) { return o.XmaxText == " 0.1" && !o.XminText && !o.YmaxText; }},
      {{"--ymin", "1e-3"}, [](const O &o) { return o.YminText == "1e-3" && !o.YmaxText && !o.XminText; }},
      {{"--ymax", "abc"}, [](const O &o) { return o.YmaxText == "abc" && !o.YminText && !o.XmaxText; }},
      {{"--size", "64x40"}, [](const O &o) { return o.Width == 64 && o.Height == 40 && o.SizeGiven; }},
      // Kept as text: converted like the window's field when the view is built.
      {{"--limit", "abc"}, [](const O &o) { return o.LimitText == "abc"; }},
      {{"--scheme", "BL\u00c5-GR\u00d6N"}, [](const O &o) { return o.Scheme == 2; }},
      {{"--scheme", "4"}, [](const O &o) { return o.Scheme == 4; }},
      {{"--noise-state", "0x10"}, [](const O &o) { return o.NoiseState == 16u; }},
      {{"--noise-state", "18446744073709551615"}, [](const O &o) { return o.NoiseState == ~0ull; }},
      {{"--zoom", "1,2,3,4", "--zoom", "-5,6,70,80"},
       [](const O &o) {
         // A repeated --zoom adds to the list instead of replacing the earlier one, and the order
         // given is kept. The second text, "-5,6,70,80", is read in the order X1, Y1, X2, Y2.
         return o.Zooms.size() == 2 && o.Zooms[0].X1 == 1 && o.Zooms[0].Y2 == 4 && o.Zooms[1].X1 == -5 &&
                o.Zooms[1].Y1 == 6 && o.Zooms[1].X2 == 70 && o.Zooms[1].Y2 == 80;
       }},
      // Corners past the picture's top left, as a notch out of the window's wheel gives them.
      {{"--zoom=-95,-60,665,418"},
       [](const O &o) {
         // The value starts with a minus sign and is joined by hand here. The whole argument
         // counts as this case's name, so the test does not join it a second time, and the
         // separate --zoom case is what covers the option in the table.
         return o.Zooms.size() == 1 && o.Zooms[0].X1 == -95 && o.Zooms[0].Y1 == -60 && o.Zooms[0].X2 == 665 &&
                o.Zooms[0].Y2 == 418;
       }},
      {{"--repeat", "3"}, [](const O &o) { return o.Repeat == 3; }},
      {{"--engine", "reference"}, [](const O &o) { return o.Engine == RenderEngine::Reference; }},
      {{"--engine", "fast"}, [](const O &o) { return o.Engine == RenderEngine::Fast; }},
      {{"--threads", "256"}, [](const O &o) { return o.Threads == 256; }},
      {{"--kernel", "avx512"}, [](const O &o) { return o.Kernel == "avx512"; }},
      {{"--png-level", "0"}, [](const O &o) { return o.PngLevel == 0; }},
      // A movie's options, each with what it needs besides.
      {{"--movie-to", "end.png"}, [](const O &o) { return o.MovieToFile == "end.png" && o.Movie(); }},
      {{"--movie-to-bounds", "-1, 0.5,-0.25,abc"},
       [](const O &o) {
         // The bounds are split at the commas alone: the space before 0.5 stays, and "abc" is
         // accepted at this stage. With neither --frames nor --fps given, 300 frames are expected;
         // frames count from 0 and the range includes its last one, hence 299.
         return o.MovieToBounds == std::vector<std::string>{"-1", " 0.5", "-0.25", "abc"} && o.Movie() &&
                o.MovieFrames() == 300 && o.MovieRange().First == 0 && o.MovieRange().Last == 299;
       }},
      {{"--frames", "40", "--movie-to", "e.png"},
       [](const O &o) { return o.Frames == 40 && o.MovieFrames() == 40 && o.MovieRange().Last == 39; }},
      {{"--fps", "24", "--movie-to", "e.png"},
       [](const O &o) { return o.MovieFps() == 24 && o.MovieFrames() == 240; }},
      {{"--frames-range", "3-7", "--frames", "8", "--movie-to", "e.png"},
       [](const O &o) { return o.MovieRange().First == 3 && o.MovieRange().Last == 7; }},
      {{"--preset", "slow", "--movie-to", "e.png", "-o", "z.mp4"},
       [](const O &o) { return o.Preset == "slow" && o.OutputAs == OutputKind::Mp4; }},
      {{"--crf", "0", "--movie-to", "e.png", "-o", "z.MP4"},
       [](const O &o) { return o.Crf == 0 && o.OutputAs == OutputKind::Mp4; }},
      {{"-o", "frames/z-%05d.png", "--movie-to", "e.png"},
       [](const O &o) { return o.OutputAs == OutputKind::PngSequence && o.Output == "frames/z-%05d.png"; }},
      // Movies of the deep model: their end texts are read when the movie is set up.
      {{"--deep", "--movie-to", "end.png"}, [](const O &o) { return o.Deep && o.MovieToFile == "end.png"; }},
      {{"--movie-to-bounds", "0,1e-30,0,x", "--deep", "-o", "z.mp4"},
       [](const O &o) {
         return o.Deep && o.MovieToBounds == std::vector<std::string>{"0", "1e-30", "0", "x"} &&
                o.OutputAs == OutputKind::Mp4;
       }},
      {{"--print-bounds"}, [](const O &o) { return o.PrintBounds && !o.Stats; }},
      {{"--stats"}, [](const O &o) { return o.Stats && !o.PrintBounds; }},
      {{"-o", "-"}, [](const O &o) { return o.Output == "-" && o.OutputAs == OutputKind::PpmStdout; }},
      {{"--output", "dir/a.png"},
       [](const O &o) { return o.Output == "dir/a.png" && o.OutputAs == OutputKind::Png; }},
      {{"--output", "A=B.PNG"},
       [](const O &o) { return o.Output == "A=B.PNG" && o.OutputAs == OutputKind::Png; }},
      {{"-o", "picture.ppm"}, [](const O &o) { return o.OutputAs == OutputKind::PpmFile; }},
      {{"-o", "PICTURE.PPM"}, [](const O &o) { return o.OutputAs == OutputKind::PpmFile; }},
      {{"-h"}, [](const O &o) { return o.Help && !o.Version; }},
      {{"--help"}, [](const O &o) { return o.Help && !o.Version; }},
      {{"--version"}, [](const O &o) { return o.Version && !o.Help; }},
  };
  return cases;
}

// Compares whole names, short ones included, with every row of the table; a row with an empty
// Value is a plain switch. A name the table lacks gives false, which makes the caller leave out
// the joined form.
bool TakesValue(const std::string &name) {
  for (const RenderOption &option : RenderOptionTable())
    for (const std::string &each : option.Names)
      if (each == name) return !option.Value.empty();
  return false;
}

TEST(RenderOptions, EveryOptionIsReadIntoItsFieldInBothForms) {
  // Collects the first argument of each case, to be held against the table after the loop. An
  // option that appears only further along in a case, as a companion, does not count as covered.
  std::set<std::string> read;
  for (const ReadCase &c : ReadCases()) {
    // Every case needs at least one argument, as front() on an empty vector is undefined.
    const std::string &name = c.Arguments.front();
    SCOPED_TRACE(name + " " + (c.Arguments.size() > 1 ? c.Arguments[1] : ""));
    read.insert(name);
    EXPECT_TRUE(c.Holds(ParseRenderOptions(c.Arguments)));
    // Short names are left out, so -o is tried only with its value as a separate argument.
    // Switches are left out too, because joining a value to one is a usage error.
    if (name.starts_with("--") && TakesValue(name)) {
      // Only the first option is joined: {"--frames", "40", "--movie-to", "e.png"} becomes
      // {"--frames=40", "--movie-to", "e.png"}. The same predicate must then hold as for the
      // separate form.
      std::vector<std::string> joined{name + "=" + c.Arguments[1]};
      // Skips the name and the value that were just joined. This relies on each case whose first
      // option takes a value having that value as its second argument; with fewer than two
      // arguments the iterator would pass the end.
      joined.insert(joined.end(), c.Arguments.begin() + 2, c.Arguments.end());
      EXPECT_TRUE(c.Holds(ParseRenderOptions(joined))) << "as " << joined.front();
    }
  }
  // A new option gets a case here.
  for (const RenderOption &option : RenderOptionTable())
    for (const std::string &name : option.Names)
      EXPECT_TRUE(read.count(name)) << name << " has no case";

  // Without options: the defaults, and no output.
  const RenderOptions none = ParseRenderOptions({});
  EXPECT_EQ(none.OutputAs, OutputKind::None);
  // Output is unset here, which differs from an empty name: "-o" with "" is a usage error.
  EXPECT_FALSE(none.Output);
  EXPECT_EQ(none.Repeat, 1);
  EXPECT_EQ(none.Engine, RenderEngine::Fast);
  EXPECT_EQ(none.PngLevel, 1);
}

struct ErrorCase {
  std::vector<std::string> Arguments;
  // The complete text of the exception, compared character by character, so rewording a message in
  // the parser means changing it here as well.
  const char *Message;
};

TEST(RenderOptions, UsageErrorsSayWhatIsWrong) {
  // Some neighbouring cases fix which check comes first. "10x99999999999a" is reported as no whole
  // number although its digits are also too many, while "10x99999999999" is a side out of range.
  // "0x239" is a width of 0 and a height of 239, not a hexadecimal number, whereas --noise-state
  // does read "0x10" as 16.
  const std::vector<ErrorCase> cases{
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=1"}, "unknown option '--frobnicate=1'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--xmin"}, "--xmin needs a value"},
      {{"-o"}, "-o needs a value"},
      {{"--size", "64x40", "--output"}, "--output needs a value"},
      {{"--stats=yes"}, "--stats takes no value"},
      {{"--help="}, "--help takes no value"},
      {{"--size", "64"}, "--size: expected WxH, got '64'"},
      {{"--size", "64xa"}, "--size: 'a' is not a whole number"},
      {{"--size=65537x1"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "0x239"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "380x0"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "-1x5"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "1x65537"}, "--size: each side must be from 1 to 65536"},
      // Digits beyond the type's range are a side out of range too, not something else.
      {{"--size", "10x99999999999"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "99999999999x10"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "10x-99999999999"}, "--size: each side must be from 1 to 65536"},
      {{"--size", "10x99999999999a"}, "--size: '99999999999a' is not a whole number"},
      {{"--threads", "99999999999"}, "--threads: must be from 1 to 256"},
      {{"--repeat", "99999999999"}, "--repeat: must be 1 or more"},
      {{"--png-level", "-99999999999"}, "--png-level: must be from 0 to 9"},
      {{"--scheme", "pastel"},
       "--scheme: 'pastel' is neither 0..4 nor one of \"Pastell\" \"R\u00f6d-svart\" \"Bl\u00e5-gr\u00f6n\" "
       "\"Bl\u00e5-r\u00f6d\" \"Weirdo\""},
      {{"--noise-state", "-1"}, "--noise-state: '-1' is no whole number from 0 to 2^64 - 1"},
      {{"--noise-state=0x"}, "--noise-state: '0x' is no whole number from 0 to 2^64 - 1"},
      {{"--zoom", "1,2,3"}, "--zoom: expected X1,Y1,X2,Y2, got '1,2,3'"},
      {{"--zoom", "1,2,3,4,5"}, "--zoom: expected X1,Y1,X2,Y2, got '1,2,3,4,5'"},
      {{"--repeat", "0"}, "--repeat: must be 1 or more"},
      {{"--repeat", "1.5"}, "--repeat: '1.5' is not a whole number"},
      {{"--engine", "slow"}, "--engine: expected reference or fast, got 'slow'"},
      {{"--threads", "0"}, "--threads: must be from 1 to 256"},
      {{"--threads=257"}, "--threads: must be from 1 to 256"},
      {{"--kernel", "sse2"}, "--kernel: expected portable, avx2 or avx512, got 'sse2'"},
      {{"--png-level", "10"}, "--png-level: must be from 0 to 9"},
      {{"-o", "picture.jpg"}, "unknown picture format of picture.jpg: use .png, .ppm or -"},
      {{"--output=picture.Png"}, "unknown picture format of picture.Png: use .png, .ppm or -"},
      {{"-o", "picture.png.tmp"}, "unknown picture format of picture.png.tmp: use .png, .ppm or -"},
      {{"-o", "png"}, "unknown picture format of png: use .png, .ppm or -"},
      {{"-o", ""}, "unknown picture format of : use .png, .ppm or -"},
      {{"--center", "1"}, "--center: expected RE,IM, got '1'"},
      {{"--center", "1,2,3", "--width", "1"}, "--center: expected RE,IM, got '1,2,3'"},
      {{"--center", "1,2"}, "--center and --width give a view together: give both"},
      {{"--width", "1"}, "--center and --width give a view together: give both"},
      {{"--deep", "--center", "1,2", "--width", "1", "--ymax", "3"},
       "--center and --width: give the view either by them or by --xmin, --xmax, --ymin and --ymax"},
  };
  for (const ErrorCase &c : cases) {
    // Each argument is quoted in the trace so that an empty one, as in the case of "-o" with "",
    // can still be seen.
    std::string arguments;
    for (const std::string &argument : c.Arguments)
      arguments += " '" + argument + "'";
    SCOPED_TRACE(arguments);
    try {
      ParseRenderOptions(c.Arguments);
      // Reached only when the parser accepts the arguments. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "no usage error";
    } catch (const UsageError &error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
  }
}

// ---------------------------------------------------------------- the documents

// Whether `name` stands in `text` as a word of its own: not inside a longer
// option name ("-o" in "--output", "--png" in "--png-level").
bool NamesOption(const std::string &text, const std::string &name) {
  // The cast is needed because isalnum is undefined for negative values, which the bytes of UTF-8
  // letters become where char is signed. An equals sign is no part of a name, so "--size=64x40"
  // does name --size.
  const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // A hit inside a longer name must not end the search. In "--output -o" the first "-o" is at 1
  // and is refused for the hyphen before it; the search goes on from 2 and accepts the one at 9.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end]))) return true;
  }
  return false;
}

// The manual page's source with the escapes it uses read as the characters
// they stand for, and the font changes dropped.
std::string PlainManual(const std::string &page) {
  // Without the first pair no long option would be found where the page writes its hyphens as
  // "\-". The letters are needed for the scheme names, which are searched for as SchemeName spells
  // them. An escape missing from this list stays in the text as it is, so one newly used in the
  // page may need a pair here.
  const std::vector<std::pair<std::string, std::string>> escapes{
      {"\\-", "-"},         {"\\[:o]", "\u00f6"}, {"\\[oa]", "\u00e5"}, {"\\[:a]", "\u00e4"},
      {"\\[:O]", "\u00d6"}, {"\\[AO]", "\u00c5"}, {"\\[:A]", "\u00c4"}, {"\\fB", ""},
      {"\\fI", ""},         {"\\fR", ""},         {"\\fP", ""},         {"\\&", ""}};
  std::string text = page;
  // One pass over the text for each pair. The search resumes behind the inserted text, and where
  // that is empty at the same position, so two equal escapes in a row are both dropped.
  for (const auto &[escape, plain] : escapes)
    for (std::size_t at = text.find(escape); at != std::string::npos;
         at = text.find(escape, at + plain.size()))
      text.replace(at, escape.size(), plain);
  return text;
}

struct Document {
  std::string Name, Text;
};

// The order is relied on: other tests take [0] as the manual page and [1] as the README. Both
// files are read anew on each call.
std::vector<Document> Documents() {
  return {{"the manual page", PlainManual(::vortelia::testing::ReadWholeFile(VORTELIA_MANUAL_PATH))},
          {"README.md", ::vortelia::testing::ReadWholeFile(VORTELIA_README_PATH)}};
}

TEST(RenderDocuments, NameEveryOptionOfTheTable) {
  std::vector<Document> documents = Documents();
  documents.push_back({"--help", UsageText()});
  for (const Document &document : documents) {
    // Stops the test at an empty text, which would otherwise report every name in the table as
    // missing.
    ASSERT_FALSE(document.Text.empty()) << document.Name;
    for (const RenderOption &option : RenderOptionTable())
      for (const std::string &name : option.Names)
        EXPECT_TRUE(NamesOption(document.Text, name)) << document.Name << " does not name " << name;
  }
}

// Whether `word` stands in `text` as a whole: not as part of a longer word or
// number ("1" in "10", "1.25" or "-1").
bool HasWord(const std::string &text, const std::string &word) {
  const auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    // A hyphen or a point in front rules a hit out, so a range written as "0-9" or "0..9" in a
    // document does not count as giving the 9. The upper bound has to follow a space or some other
    // separating character.
    const bool before = at > 0 && (inWord(text[at - 1]) || text[at - 1] == '-' || text[at - 1] == '.');
    // A point behind the word matters only if a digit follows it: "1." at the end of a sentence is
    // the word 1, "1.25" is not.
    const bool after =
        end < text.size() && (inWord(text[end]) || (text[end] == '.' && end + 1 < text.size() &&
                                                    std::isdigit(static_cast<unsigned char>(text[end + 1]))));
    if (!before && !after) return true;
  }
  return false;
}

// What a document says of one option: the README's row of the option table,
// the manual page's entry (from its .TP to the next .TP or section), the
// --help lines the option shows or shares; empty when it says nothing.
std::string ReadmeEntry(const std::string &readme, const std::string &name) {
  std::istringstream lines(readme);
  // Only the first cell, up to the first " | " behind the opening bar, is searched for the name. A
  // row that merely mentions the option in its description is therefore not taken for the option's
  // own. The first matching row is returned whole.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("| `") && NamesOption(line.substr(0, line.find(" | ", 2)), name)) return line;
  return {};
}

std::string ManualEntry(const std::string &manual, const std::string &name) {
  std::istringstream lines(manual);
  std::string entry;
  // tag says that the line just read was a .TP, so the next one carries the option names; inEntry
  // says that those names included the wanted one.
  bool tag = false, inEntry = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".TP") || line.starts_with(".SH")) {
      // The next .TP or section closes the entry. An entry that ends the page has no such line and
      // is returned after the loop.
      if (inEntry) return entry;
      // A section heading sets this to false, so the line after it is not taken for a line of
      // option names.
      tag = line.starts_with(".TP");
      continue;
    }
    if (tag) inEntry = NamesOption(line, name);
    // Cleared after one line, so that a description naming another option can neither start nor
    // end an entry.
    tag = false;
    // The lines are joined by spaces, which lets a phrase such as "1 or more" be found even when
    // the page breaks it over two lines. The line with the names is part of the entry as well.
    if (inEntry) entry += line + " ";
  }
  return entry;
}

// A row without help lines shares those of the next row that has some. If rows A and B have none
// and C has two lines, asking for A gives C's two lines joined. The result is empty for an unknown
// name, or when no row from the named one onwards has any lines.
std::string HelpEntry(const std::string &name) {
  bool named = false;
  for (const RenderOption &option : RenderOptionTable()) {
    // Once true it stays true, which carries the match forward over rows without help lines.
    named = named || std::find(option.Names.begin(), option.Names.end(), name) != option.Names.end();
    if (option.Help.empty()) continue;
    if (named) {
      std::string text;
      for (const std::string &line : option.Help)
        text += line + " ";
      return text;
    }
  }
  return {};
}

// The documents give each option's default and range as its row holds them;
// --help where it speaks of a default (its facts are put in from the row).
TEST(RenderDocuments, GiveTheDefaultAndRangeOfEveryOption) {
  const std::vector<Document> documents = Documents();
  for (const RenderOption &option : RenderOptionTable()) {
    const std::string &name = option.Names.front();
    // Rows with neither a default nor a range have nothing to compare, so they may lack an entry
    // as far as this test goes.
    if (option.Default.empty() && !option.Range) continue;
    // The indexes follow the order in which Documents() returns its texts.
    const std::vector<std::pair<std::string, std::string>> entries{
        {"README.md", ReadmeEntry(documents[1].Text, name)},
        {"the manual page", ManualEntry(documents[0].Text, name)}};
    for (const auto &[document, entry] : entries) {
      SCOPED_TRACE(document + ", " + name + ": " + entry);
      // A missing entry ends the whole test, not just this option, so later rows go unchecked
      // until it is there.
      ASSERT_FALSE(entry.empty());
      if (!option.Default.empty()) {
        EXPECT_TRUE(HasWord(entry, "default")) << "no default";
        EXPECT_TRUE(HasWord(entry, option.Default)) << "not the default " << option.Default;
      }
      if (option.Range) {
        // The numbers are searched for as plain digits: a document that writes 65,536 does not
        // give 65536. For a range without an upper bound the words are fixed as well, so a lower
        // bound of 1 has to appear as "1 or more".
        EXPECT_TRUE(HasWord(entry, std::to_string(option.Range->Low))) << option.Range->Text();
        EXPECT_TRUE(option.Range->Bounded() ? HasWord(entry, std::to_string(option.Range->High))
                                            : HasWord(entry, std::to_string(option.Range->Low) + " or more"))
            << option.Range->Text();
      }
    }
    // May be empty or hold lines shared with other rows. Without the word "default" in it nothing
    // is required of the help text.
    const std::string help = HelpEntry(name);
    if (!option.Default.empty() && HasWord(help, "default")) {
      EXPECT_TRUE(HasWord(help, option.Default)) << name << ": " << help;
    }
  }
  // The facts were put into every help line.
  EXPECT_EQ(UsageText().find('{'), std::string::npos) << UsageText();
  const std::string help = UsageText();
  // The spacing of the columns and the line break right behind the default are part of the search,
  // so a change to the layout of the help text has to be made here too.
  EXPECT_NE(help.find("--limit N           iteration limit, a whole number from " + std::to_string(MinLimit) +
                      " to " + std::to_string(MaxLimit) + " (default " + std::to_string(DefaultLimit) +
                      ")\n"),
            std::string::npos)
      << help;
}

TEST(RenderDocuments, ListEverySchemeWithItsIndex) {
  for (const Document &document : Documents())
    for (std::int32_t i = 0; i < SchemeCount; ++i) {
      // The documents must give the index, one space and then the name exactly as SchemeName has
      // it; markup between the two would break the match.
      const std::string scheme = std::to_string(i) + " " + std::string(SchemeName(i));
      EXPECT_NE(document.Text.find(scheme), std::string::npos)
          << document.Name << " does not list " << scheme;
    }
  // The table of the PNG's text chunks names the range of the scheme index.
  EXPECT_NE(Documents()[1].Text.find("index " + SchemeRangeText()), std::string::npos)
      << "README.md does not give the scheme index as " << SchemeRangeText();
  const std::string help = UsageText();
  // Checks the usage synopsis, and the next check the option's description; both are built from
  // the scheme table, so a scheme added there must show up in each.
  EXPECT_NE(help.find("[--scheme " + SchemeRangeText() + "|NAME]"), std::string::npos) << help;
  EXPECT_NE(help.find("colour scheme: " + SchemeListText() + "\n"), std::string::npos) << help;
}

TEST(RenderDocuments, ManualPageIsConfiguredWithTheVersion) {
  // Searched as it stands, without PlainManual. A hyphen in the title or in the version therefore
  // has to be a bare one, as "\-" would not match.
  const std::string page = ::vortelia::testing::ReadWholeFile(VORTELIA_MANUAL_PATH);
  EXPECT_NE(page.find(".TH VORTELIA-RENDER 1 "), std::string::npos);
  EXPECT_NE(page.find("\"Vortelia " + std::string(Version) + "\""), std::string::npos);
  // Finds placeholders made of capitals and underscores between two at signs, such as @NAME@. One
  // containing a digit or a small letter would not be noticed.
  EXPECT_FALSE(std::regex_search(page, std::regex("@[A-Z_]+@"))) << "a variable is left unconfigured";
}

} // namespace
} // namespace vortelia::render
