/*
 * Checks how the program's arguments and its command scripts are parsed; no command is run. Most
 * tests pass one line of script through Only, which returns the single parsed command as a
 * variant, and std::get then takes out the expected options type. A wrong type throws
 * std::bad_variant_access, which GoogleTest reports as a failure of that test. Tests of faulty
 * scripts call ParseScript themselves and look for a piece of the error text. The last test reads
 * the README from disk and holds its command table, the CliCommands entries and UsageText to the
 * same wording. The tests share no state, so their order does not matter.
 */
#include "app/cli/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/cli/command_table.h"
#include "app/cli/drawing.h"
#include "compare/consensus_run.h"

namespace {

// One argument list and the parse it must give. In a row with error set, that text alone is
// checked: the source and script listed for "a.tvc b.tvc", for example, are not compared.
struct TArgumentsCase {
  std::vector<std::string> arguments;
  bool ascii;
  std::optional<std::string> echo;
  TScriptSource source;
  std::string script;
  std::string error;  // a part of the usage error, or empty
};

// Without arguments, or with "-", the script comes from standard input; a bare word names a script
// file and -e brings the commands themselves. Options may stand before or after the file. A second
// source is an error even if it is of another kind, as in "-e show -".
TEST(CommandLine, ArgumentsChooseTheScriptAndTheOutput) {
  const std::vector<TArgumentsCase> cases = {
      {{}, false, {}, TScriptSource::StandardInput, "", ""},
      {{"-"}, false, {}, TScriptSource::StandardInput, "", ""},
      {{"demo.tvc"}, false, {}, TScriptSource::File, "demo.tvc", ""},
      {{"--ascii", "-e", "open a.nex; show"}, true, {}, TScriptSource::Inline, "open a.nex; show", ""},
      {{"--echo", "LOG.OUT", "run.tvc"}, false, "LOG.OUT", TScriptSource::File, "run.tvc", ""},
      {{"run.tvc", "--ascii"}, true, {}, TScriptSource::File, "run.tvc", ""},
      {{"-e"}, false, {}, TScriptSource::StandardInput, "", "-e needs COMMANDS"},
      {{"--echo"}, false, {}, TScriptSource::StandardInput, "", "--echo needs a FILE"},
      {{"a.tvc", "b.tvc"}, false, {}, TScriptSource::File, "a.tvc", "give one of"},
      {{"-e", "show", "-"}, false, {}, TScriptSource::Inline, "show", "give one of"},
      {{"--colour"}, false, {}, TScriptSource::StandardInput, "", "unknown option --colour"},
  };
  for (const TArgumentsCase& c : cases) {
    // The checks below are the same lines for every row, so a failure must also print the
    // arguments to show which row it came from.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const TArgumentsParse parse = ParseArguments(c.arguments);
    if (!c.error.empty()) {
      EXPECT_NE(parse.Error.find(c.error), std::string::npos) << parse.Error;
      continue;
    }
    // Fatal on purpose of the checks that follow: the options mean something here once there is no
    // error. A failure ends the test, and the remaining rows are not tried.
    ASSERT_EQ(parse.Error, "");
    EXPECT_EQ(parse.Options.Ascii, c.ascii);
    // Both sides are optionals, so a row without --echo passes if EchoFile holds no value at all,
    // not if it holds an empty name.
    EXPECT_EQ(parse.Options.EchoFile, c.echo);
    EXPECT_EQ(parse.Options.Source, c.source);
    EXPECT_EQ(parse.Options.Script, c.script);
  }
}

// Help comes back as a flag beside an empty Error, which lets a caller tell a request for help
// from a usage error.
TEST(CommandLine, HelpIsNoError) {
  const TArgumentsParse parse = ParseArguments({"--help"});
  EXPECT_EQ(parse.Error, "");
  EXPECT_TRUE(parse.Options.Help);
}

// One command's text, parsed alone.
TCliCommand Only(const std::string& text) {
  const TScriptParse parse = ParseScript(text);
  // These are EXPECT checks because GoogleTest's ASSERT macros return without a value and so
  // cannot be used in a function that returns one. The parse therefore goes on after a failure.
  EXPECT_EQ(parse.Error, "") << text;
  EXPECT_EQ(parse.Commands.size(), 1u) << text;
  // front() on an empty vector is undefined, so a parse without commands yields a
  // TBufferClearCommand. A caller that asks std::get for another type then gets an exception,
  // after the expectations above have already printed the text.
  return parse.Commands.empty() ? TCliCommand{TBufferClearCommand{}} : parse.Commands.front().Command;
}

TEST(CommandLine, ScriptSplitsAtLineEndsAndSemicolonsAndDropsComments) {
  const TScriptParse parse = ParseScript(
      "# a comment line\n"
      "open 'two words.nex'  # the file\n"
      "\n"
      "show; tree 2 ;show compress\n"
      "echo \"on\"; echo on\n");
  // This check and the next are fatal because the lines below index Commands up to 5.
  ASSERT_EQ(parse.Error, "");
  ASSERT_EQ(parse.Commands.size(), 6u);
  EXPECT_EQ(parse.Commands[0].Line, 2);
  // Text is the command as written, quotes included, without the trailing comment and the spaces
  // before it. The parsed FileName below has lost its quotes.
  EXPECT_EQ(parse.Commands[0].Text, "open 'two words.nex'");
  EXPECT_EQ(std::get<TOpenOptions>(parse.Commands[0].Command).FileName, "two words.nex");
  EXPECT_EQ(parse.Commands[1].Line, 4);
  // Written as "tree 2 ;show compress": a space before the semicolon and none after it change
  // nothing.
  EXPECT_EQ(std::get<TTreeCommand>(parse.Commands[2].Command).Number, 2);
  EXPECT_EQ(parse.Commands[3].Text, "show compress");
  EXPECT_EQ(parse.Commands[3].Line, 4);
  // A quoted "on" is a file name, a bare one the switch.
  EXPECT_EQ(std::get<TEchoFileOptions>(parse.Commands[4].Command).FileName, "on");
  EXPECT_TRUE(std::get<TEchoSwitchCommand>(parse.Commands[5].Command).On);
  EXPECT_EQ(parse.Commands[5].Line, 5);
}

// Within quotes a semicolon does not end the command and a hash does not start a comment.
// Otherwise this text would break off inside the name, and Only would not see one command without
// an error.
TEST(CommandLine, SemicolonsAndHashesInsideQuotesBelongToTheName) {
  const TCliCommand command = Only("block \"a;b # c\"");
  EXPECT_EQ(std::get<TBlockCommand>(command).Name, "a;b # c");
}

// Pins what each command holds when the script gives just its required words. A changed default
// changes what existing short scripts do, even though they still parse.
TEST(CommandLine, CommandsStartAtTheDialogsInitialValues) {
  const TRandomOptions random = std::get<TRandomOptions>(Only("generate random"));
  EXPECT_EQ(random.Model, TRandomModel::Labeled);
  EXPECT_TRUE(random.Rooted);
  EXPECT_EQ(random.TreeTotal, 1);
  EXPECT_EQ(random.LeafTotal, 3);
  // No seed is kept as an absent value and not as a number, so it can be told apart from a seed
  // the script chose.
  EXPECT_FALSE(random.Seed.has_value());

  const TAllOptions all = std::get<TAllOptions>(Only("generate all"));
  EXPECT_EQ(all.Model, TAllModel::Labeled);
  EXPECT_TRUE(all.Rooted);
  EXPECT_EQ(all.LeafTotal, 3);

  EXPECT_EQ(std::get<TImportOptions>(Only("import x.tre")).Format, TImportFormat::Hennig86);
  EXPECT_EQ(std::get<TExportOptions>(Only("export x.nex")).Format, TExportFormat::Nexus);
  const TShowOptions show = std::get<TShowOptions>(Only("show"));
  // One expectation covers four fields: a bare show sets no bound and neither of the two flags.
  EXPECT_FALSE(show.From || show.To || show.Compress || show.IncludeInactive);
  EXPECT_TRUE(std::get<TOpenOptions>(Only("open x.nex")).Quick);
  // A save without a name is valid and leaves FileName absent, unlike open, export or import,
  // which are given a file here.
  EXPECT_FALSE(std::get<TSaveOptions>(Only("save")).FileName.has_value());
}

TEST(CommandLine, ArgumentsFillTheOptions) {
  // Command words, keys and choice words match in either case. 2147483646 is the largest seed
  // taken, and 100 the largest leaf total; the usage error test shows 2147483647 being refused.
  const TRandomOptions random = std::get<TRandomOptions>(
      Only("GENERATE Random MODEL=Unlabeled trees=250 leaves=100 unrooted seed=2147483646"));
  EXPECT_EQ(random.Model, TRandomModel::Unlabeled);
  EXPECT_FALSE(random.Rooted);
  EXPECT_EQ(random.TreeTotal, 250);
  EXPECT_EQ(random.LeafTotal, 100);
  EXPECT_EQ(random.Seed, 2147483646);
  // This model accepts the word rooted although it changes nothing, since rooted is the default;
  // with unrooted the same model is refused as always rooted.
  EXPECT_EQ(std::get<TRandomOptions>(Only("generate random model=markovian rooted")).Model,
            TRandomModel::LabeledDendrogram);

  // These are the upper limits for the four pairs of model and rooting: 7 and 8 labeled, 15 and 19
  // unlabeled, rooted first. One leaf more is an error in each case, as the usage error test
  // checks, so a limit must be changed in both places.
  for (const auto& [text, leaves] :
       std::vector<std::pair<std::string, int>>{{"generate all leaves=7", 7},
                                                {"generate all leaves=8 unrooted", 8},
                                                {"generate all model=unlabeled leaves=15", 15},
                                                {"generate all model=unlabeled leaves=19 unrooted", 19}}) {
    EXPECT_EQ(std::get<TAllOptions>(Only(text)).LeafTotal, leaves) << text;
  }
  const TAllOptions all = std::get<TAllOptions>(Only("generate all model=unlabeled leaves=7 unrooted"));
  EXPECT_EQ(all.Model, TAllModel::Unlabeled);
  EXPECT_FALSE(all.Rooted);
  EXPECT_EQ(all.LeafTotal, 7);

  const std::vector<std::pair<std::string, TImportFormat>> imports = {{"hennig86", TImportFormat::Hennig86},
                                                                      {"phylip", TImportFormat::Phylip},
                                                                      {"CONTREE", TImportFormat::Contree},
                                                                      {"nexus", TImportFormat::Nexus},
                                                                      {"old", TImportFormat::OldTrevisk}};
  for (const auto& [word, format] : imports) {
    // The format word is matched without regard to case, as CONTREE shows, but the file name must
    // keep the case it was written in.
    const TImportOptions options = std::get<TImportOptions>(Only("import Trees.TRE format=" + word));
    EXPECT_EQ(options.Format, format) << word;
    EXPECT_EQ(options.FileName, "Trees.TRE");
  }
  const std::vector<std::pair<std::string, TExportFormat>> exports = {
      {"nexus", TExportFormat::Nexus},
      {"trees", TExportFormat::NexusTreesBlock},
      {"hennig86", TExportFormat::Hennig86},
      {"phylip", TExportFormat::Phylip},
      {"freqpars", TExportFormat::Freqpars}};
  // The words differ from those of import: trees and freqpars exist for export alone, contree and
  // old for import alone.
  for (const auto& [word, format] : exports) {
    EXPECT_EQ(std::get<TExportOptions>(Only("export out format=" + word)).Format, format) << word;
  }

  // Options may come in any order. From 9 with To 4 parses without an error, so the parser does
  // not compare the two bounds, and code that uses them cannot count on From being the smaller.
  const TShowOptions show = std::get<TShowOptions>(Only("show to=4 from=9 inactive compress"));
  EXPECT_EQ(show.From, 9);
  EXPECT_EQ(show.To, 4);
  EXPECT_TRUE(show.Compress);
  EXPECT_TRUE(show.IncludeInactive);

  EXPECT_FALSE(std::get<TOpenOptions>(Only("open x.nex quick=no")).Quick);
  EXPECT_EQ(std::get<TSaveOptions>(Only("save \"new name.nex\"")).FileName, "new name.nex");
  EXPECT_EQ(std::get<TUseCommand>(Only("use 2")).Number, 2);
  // A bare number selects a block by Number, while other bare words are joined into a Name, as in
  // "BLOCK 2". Quotes make even a number a name, which is the way to reach a block called 2.
  EXPECT_EQ(std::get<TBlockCommand>(Only("block 3")).Number, 3);
  EXPECT_EQ(std::get<TBlockCommand>(Only("block BLOCK 2")).Name, "BLOCK 2");
  EXPECT_EQ(std::get<TBlockCommand>(Only("block '2'")).Name, "2");
  EXPECT_EQ(std::get<TBufferSaveOptions>(Only("buffer save run.out")).FileName, "run.out");
  EXPECT_TRUE(std::holds_alternative<TBufferClearCommand>(Only("buffer clear")));
  const TEchoFileOptions echo = std::get<TEchoFileOptions>(Only("echo LOG.OUT append"));
  EXPECT_EQ(echo.FileName, "LOG.OUT");
  EXPECT_TRUE(echo.Append);
  EXPECT_FALSE(std::get<TEchoFileOptions>(Only("echo LOG.OUT")).Append);
  // The bare switch word is recognised in capitals too, so a file called OFF has to be quoted, as
  // the quoted "on" is in the splitting test.
  EXPECT_FALSE(std::get<TEchoSwitchCommand>(Only("echo OFF")).On);
}

// Covers the commands that work on choices, ranges and labels. Fixed choice words match in either
// case; labels, ranges and notes are free text and are passed on without being judged here.
TEST(CommandLine, ProfileCommandsTakeTheirChoicesAndLabels) {
  EXPECT_TRUE(std::holds_alternative<TStatisticsCommand>(Only("Statistics")));
  EXPECT_TRUE(std::holds_alternative<TDuplicatesCommand>(Only("duplicates")));

  // One select command and its result. A lone bare all, in either case, sets the flag and leaves
  // ranges empty; other words are kept as range text.
  struct TSelectCase {
    std::string text;
    bool all;
    std::string ranges;
  };
  const std::vector<TSelectCase> selects = {
      {"select all", true, ""},
      {"select ALL", true, ""},
      {"select 1-10 15 20-.", false, "1-10 15 20-."},
      {"select '3 - 5'", false, "3 - 5"},
      {"select 'all'", false, "all"},  // quoted: a range text for the check to judge
      {"select 2 all", false, "2 all"},
  };
  for (const TSelectCase& c : selects) {
    // Both fields are compared in every row, so "2 all" proves that all counts as the flag only
    // when it stands alone: it gives All false and Ranges "2 all".
    const TSelectOptions options = std::get<TSelectOptions>(Only(c.text));
    EXPECT_EQ(options.All, c.all) << c.text;
    EXPECT_EQ(options.Ranges, c.ranges) << c.text;
  }

  const std::vector<std::pair<std::string, TOrderChoice>> orders = {{"input", TOrderChoice::Input},
                                                                    {"left", TOrderChoice::LadderizeLeft},
                                                                    {"Right", TOrderChoice::LadderizeRight},
                                                                    {"LLR", TOrderChoice::LeftLightRooted}};
  for (const auto& [word, method] : orders) {
    EXPECT_EQ(std::get<TOrderOptions>(Only("order " + word)).Method, method) << word;
  }
  const std::vector<std::pair<std::string, TRootingChoice>> rootings = {
      {"rooted", TRootingChoice::Rooted},
      {"UNROOTED", TRootingChoice::Unrooted},
      {"outgroup", TRootingChoice::Outgroup}};
  for (const auto& [word, rooting] : rootings) {
    EXPECT_EQ(std::get<TRootingOptions>(Only("rooting " + word)).Rooting, rooting) << word;
  }

  // Quotes keep a label with a space together, so this is two labels and not three. Their order is
  // kept.
  EXPECT_EQ(std::get<TOutgroupOptions>(Only("outgroup 'Macaca mulatta' Hylobates")).Labels,
            (std::vector<std::string>{"Macaca mulatta", "Hylobates"}));
  // An outgroup without labels is no usage error; it parses to an empty list, and so does prune
  // below.
  EXPECT_TRUE(std::get<TOutgroupOptions>(Only("outgroup")).Labels.empty());
  EXPECT_EQ(std::get<TPruneOptions>(Only("prune Homo \"Pan paniscus\"")).Labels,
            (std::vector<std::string>{"Homo", "Pan paniscus"}));
  EXPECT_TRUE(std::get<TPruneOptions>(Only("prune")).Labels.empty());

  // Three cases must stay distinct: no argument leaves Text absent, words give a text, and a pair
  // of quotes gives a text that is present but empty.
  EXPECT_FALSE(std::get<TNotesOptions>(Only("notes")).Text.has_value());
  // Bare words are joined with single spaces, so the double space is lost. The quoted form in the
  // next line keeps it, along with the semicolon and the hash.
  EXPECT_EQ(std::get<TNotesOptions>(Only("notes Apes and  a monkey")).Text, "Apes and a monkey");
  EXPECT_EQ(std::get<TNotesOptions>(Only("notes 'Apes and  a monkey; #1'")).Text, "Apes and  a monkey; #1");
  EXPECT_EQ(std::get<TNotesOptions>(Only("notes ''")).Text, "");
}

// Checks both the parsed fields and the numeric masks that ConsensusMethods and DistanceFlags
// build from them, so a word mapped to the wrong choice shows up as a wrong bit.
TEST(CommandLine, ComparisonCommandsBuildTheDialogsMasksAndFlags) {
  const TCompareTreeOptions plain = std::get<TCompareTreeOptions>(Only("compare-tree 3"));
  EXPECT_EQ(plain.With, 3);
  // Partitions is on here because no measure was named. Naming any, as in the command below,
  // replaces this default and does not add to it: there Partitions is off.
  EXPECT_TRUE(plain.Partitions);
  EXPECT_FALSE(plain.Triplets || plain.Quartets || plain.Nni || plain.Agreement);
  const TCompareTreeOptions three =
      std::get<TCompareTreeOptions>(Only("compare-tree 2 triplets NNI agreement"));
  EXPECT_TRUE(three.Triplets && three.Nni && three.Agreement);
  EXPECT_FALSE(three.Partitions || three.Quartets);

  const TConsensusOptions strict = std::get<TConsensusOptions>(Only("consensus"));
  EXPECT_EQ(ConsensusMethods(strict), cmStrict);
  EXPECT_TRUE(strict.FileName.empty());
  const TConsensusOptions all = std::get<TConsensusOptions>(
      Only("consensus strict majority semistrict nelson adams save='my trees.nex'"));
  // 31 is 0x1f, the five lowest bits together, for the five methods named. A bare consensus gives
  // cmStrict alone.
  EXPECT_EQ(ConsensusMethods(all), 31u);
  EXPECT_EQ(all.FileName, "my trees.nex");

  // Triplets and quartets combine a bit for the measure with one for the value: "distances
  // triplets" gives 2 | 0x40 = 0x42, and value=s turns that into 2 | 0x80 = 0x82. For nni the
  // variant selects one whole flag instead, 0x1000 when none is named. 0x8000 uses the top bit of
  // the 16, so the type must stay unsigned.
  const std::vector<std::pair<std::string, uint16_t>> distances = {
      {"distances partitions", 1},
      {"distances agreement", 0x8000},
      {"distances nni", 0x1000},
      {"distances nni variant=drs", 0x2000},
      {"distances nni variant=DUS", 0x4000},
      {"distances triplets", 2 | 0x40},
      {"distances triplets value=s", 2 | 0x80},
      {"distances quartets value=sd", 4 | 0x8},
      {"distances quartets value=sja", 4 | 0x800},
      {"distances quartets value=all", 4 | 0x400},
  };
  for (const auto& [text, flags] : distances) {
    EXPECT_EQ(DistanceFlags(std::get<TDistancesCommand>(Only(text)).Options.Choice), flags) << text;
  }
  EXPECT_EQ(std::get<TDistancesCommand>(Only("distances partitions histogram=d.txt")).HistogramFile, "d.txt");

  // Without further words the measure is partitions (flag 1), pairs are left out, and the
  // histogram is on but goes to no file.
  const TCompareWithCommand with = std::get<TCompareWithCommand>(Only("compare-with 2"));
  EXPECT_EQ(with.Options.Document, 2);
  EXPECT_EQ(DistanceFlags(with.Options.Choice), 1);
  EXPECT_FALSE(with.Options.Pairs);
  EXPECT_TRUE(with.Options.Histogram);
  EXPECT_TRUE(with.HistogramFile.empty());
  // histogram= has two uses: the word no switches the histogram off, while another word, as in
  // h.txt below, names its file and leaves it on. The measure is a key here, unlike in distances,
  // where it is a bare word.
  const TCompareWithCommand pairs =
      std::get<TCompareWithCommand>(Only("compare-with 1 measure=quartets value=sja pairs histogram=no"));
  EXPECT_EQ(DistanceFlags(pairs.Options.Choice), 4 | 0x800);
  EXPECT_TRUE(pairs.Options.Pairs);
  EXPECT_FALSE(pairs.Options.Histogram);
  const TCompareWithCommand nni =
      std::get<TCompareWithCommand>(Only("compare-with 3 measure=nni variant=dus histogram=h.txt"));
  EXPECT_EQ(DistanceFlags(nni.Options.Choice), 0x4000);
  EXPECT_TRUE(nni.Options.Histogram);
  EXPECT_EQ(nni.HistogramFile, "h.txt");
}

TEST(CommandLine, MappingCommandsTakeTheDialogsChoices) {
  EXPECT_TRUE(std::holds_alternative<TReconcileCommand>(Only("reconcile")));
  EXPECT_TRUE(std::holds_alternative<TPruneEachLeafCommand>(Only("prune-each-leaf")));
  EXPECT_TRUE(std::get<TMapAllCommand>(Only("map-all")).Options.AllBlocks);
  EXPECT_FALSE(std::get<TMapAllCommand>(Only("map-all blocks=current")).Options.AllBlocks);

  // Each setting has three states: true, false and not mentioned. A bare map-options must leave
  // both absent, so that code applying the choice can tell which settings to leave alone.
  const TMapOptionsChoice unchanged = std::get<TMapOptionsChoice>(Only("map-options"));
  EXPECT_FALSE(unchanged.AbsenceIsMissing.has_value());
  EXPECT_FALSE(unchanged.MapWidespread.has_value());
  const TMapOptionsChoice both =
      std::get<TMapOptionsChoice>(Only("map-options absence=absent widespread=no"));
  // An absent optional does not compare equal to false, so this also proves that the word set a
  // value. EXPECT_FALSE on the optional itself would pass for an absent one.
  EXPECT_EQ(both.AbsenceIsMissing, false);
  EXPECT_EQ(both.MapWidespread, false);
  EXPECT_EQ(std::get<TMapOptionsChoice>(Only("map-options absence=missing")).AbsenceIsMissing, true);

  // A bare search uses nni swapping, the leaves added criterion and all blocks. The two commands
  // below replace these defaults; the last one names no blocks.
  const TSearchOptions defaults = std::get<TSearchOptions>(Only("search"));
  EXPECT_EQ(defaults.Swapping, TSwapping::Nni);
  EXPECT_EQ(defaults.Criterion, TSearchCriterion::LeavesAdded);
  EXPECT_TRUE(defaults.AllBlocks);
  const TSearchOptions spr =
      std::get<TSearchOptions>(Only("search swap=spr criterion=duplications blocks=current"));
  EXPECT_EQ(spr.Swapping, TSwapping::Spr);
  EXPECT_EQ(spr.Criterion, TSearchCriterion::Duplications);
  EXPECT_FALSE(spr.AllBlocks);
  const TSearchOptions none = std::get<TSearchOptions>(Only("search swap=none criterion=losses"));
  EXPECT_EQ(none.Swapping, TSwapping::None);
  EXPECT_EQ(none.Criterion, TSearchCriterion::Losses);
}

// The print preview's initial values, and what draws: picture, print, and picture= on the
// commands whose histograms or reconciled tree the program prints.
TEST(CommandLine, DrawingCommandsTakeThePreviewsChoices) {
  const TPictureOptions plain = std::get<TPictureOptions>(Only("picture tree.pdf"));
  EXPECT_EQ(plain.FileName, "tree.pdf");
  // Without tree= no number is filled in, so the choice of tree is left to the code that draws.
  EXPECT_FALSE(plain.Tree.has_value());
  EXPECT_FALSE(plain.Style.Slanted);
  EXPECT_EQ(plain.Style.Face, "");
  EXPECT_EQ(plain.Style.Size, 6);
  EXPECT_FALSE(plain.Style.Bold);
  EXPECT_FALSE(plain.Style.Italic);
  EXPECT_EQ(plain.Style.LineWidth, 1);
  EXPECT_TRUE(plain.ShowNumbers);
  // The ending is accepted in capitals, a quoted value may follow the equals sign directly, and
  // bold and italic are bare words that can stand between keys.
  const TPictureOptions styled = std::get<TPictureOptions>(
      Only("picture T.WMF tree=3 style=slant font=\"DejaVu Serif\" size=10 bold italic width=2"));
  EXPECT_EQ(styled.Tree, 3);
  EXPECT_TRUE(styled.Style.Slanted);
  EXPECT_EQ(styled.Style.Face, "DejaVu Serif");
  EXPECT_EQ(styled.Style.Size, 10);
  EXPECT_TRUE(styled.Style.Bold);
  EXPECT_TRUE(styled.Style.Italic);
  EXPECT_EQ(styled.Style.LineWidth, 2);

  const TPrintOptions print = std::get<TPrintOptions>(Only("print all.pdf"));
  EXPECT_EQ(print.Columns, 1);
  EXPECT_EQ(print.Rows, 1);
  EXPECT_TRUE(print.ShowNumbers);
  // print accepts the ending .PDF in capitals as well, but no other format; width=3 is the
  // thickest line allowed.
  const TPrintOptions grid =
      std::get<TPrintOptions>(Only("print all.PDF columns=4 rows=3 numbers=no width=3"));
  EXPECT_EQ(grid.Columns, 4);
  EXPECT_EQ(grid.Rows, 3);
  EXPECT_FALSE(grid.ShowNumbers);
  EXPECT_EQ(grid.Style.LineWidth, 3);

  // The five commands that take picture= are tried with all four picture formats between them. The
  // name is stored as written.
  EXPECT_EQ(std::get<TStatisticsCommand>(Only("statistics picture=s.svg")).PictureFile, "s.svg");
  EXPECT_EQ(std::get<TDistancesCommand>(Only("distances partitions picture=d.png")).PictureFile, "d.png");
  EXPECT_EQ(std::get<TCompareWithCommand>(Only("compare-with 1 picture=c.pdf")).PictureFile, "c.pdf");
  EXPECT_EQ(std::get<TMapAllCommand>(Only("map-all picture=m.wmf")).PictureFile, "m.wmf");
  const TReconcileCommand reconcile = std::get<TReconcileCommand>(Only("reconcile picture=r.pdf"));
  EXPECT_EQ(reconcile.Picture.FileName, "r.pdf");
  EXPECT_EQ(reconcile.Picture.Thickness, 2);
  // thickness is one of 1, 2 and 5, with 2 as the default, and is accepted only along with
  // picture=; alone it is a usage error.
  EXPECT_EQ(std::get<TReconcileCommand>(Only("reconcile picture=r.pdf thickness=5")).Picture.Thickness, 5);

  for (const char* draws :
       {"picture a.png", "print a.pdf", "statistics picture=a.png", "reconcile picture=a.png",
        "distances partitions picture=a.png", "compare-with 1 picture=a.png", "map-all picture=a.png"}) {
    EXPECT_TRUE(CommandDraws(Only(draws))) << draws;
  }
  // The first five are the same commands that draw in the loop above when given picture=. The
  // answer therefore depends on the parsed options and not just on the kind of command.
  for (const char* plainCommand : {"statistics", "reconcile", "distances partitions", "compare-with 1",
                                   "map-all", "generate random", "show"}) {
    EXPECT_FALSE(CommandDraws(Only(plainCommand))) << plainCommand;
  }
}

TEST(CommandLine, UsageErrorsNameTheLineAndTheProblem) {
  // Each row pairs a script with a part of its message; rows that begin with "line" also pin the
  // line number, and the blank line in "show\n\nstatistic" counts towards it. Ranges in the
  // messages follow the other options: leaves=8 is refused for a rooted tree (3 to 7), though it
  // is valid unrooted (4 to 8).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"frobnicate", "line 1: unknown command \"frobnicate\""},
      {"show\n\nstatistic", "line 3: unknown command \"statistic\""},
      {"select", "\"select\" needs \"all\" or RANGES"},
      {"select all range=1-3", "\"select\" does not take range="},
      {"order", "\"order\" needs one of input|left|right|llr"},
      {"order ladderize", "\"order ladderize\": not one of input|left|right|llr"},
      {"order 'left'", "\"order left\": not one of"},
      {"order left right", "\"order\" does not take \"right\""},
      {"rooting", "\"rooting\" needs one of rooted|unrooted|outgroup"},
      {"rooting yes", "\"rooting yes\": not one of rooted|unrooted|outgroup"},
      {"statistics all", "\"statistics\" does not take \"all\""},
      {"duplicates 2", "\"duplicates\" does not take \"2\""},
      {"outgroup leaf=Homo", "\"outgroup\" does not take leaf="},
      {"prune 'Homo", "unterminated quote"},
      {"notes text=x", "\"notes\" does not take text="},
      {"open", "\"open\" needs a FILE"},
      {"open a.nex b.nex", "\"open\" does not take \"b.nex\""},
      {"show every", "\"show\" does not take \"every\""},
      {"show from=0", "from=0 is out of range"},
      {"show from=x", "from=x is not a number"},
      {"show from=1 from=2", "from= is given twice"},
      {"import x.tre format=newick", "format=newick is not one of hennig86|phylip|contree|nexus|old"},
      {"export x.tre format=svg", "format=svg is not one of nexus|trees|hennig86|phylip|freqpars"},
      {"generate", "\"generate\" needs \"random\" or \"all\""},
      {"generate random trees=10001", "trees=10001 is out of range (1 to 10000)"},
      {"generate random leaves=2", "leaves=2 is out of range (3 to 100)"},
      {"generate random seed=0", "seed=0 is out of range (1 to 2147483646)"},
      {"generate random seed=2147483647", "seed=2147483647 is out of range"},
      {"generate random model=markovian unrooted", "always rooted"},
      {"generate random rooted unrooted", "exclude each other"},
      {"generate all leaves=8", "leaves=8 is out of range (3 to 7)"},
      {"generate all leaves=3 unrooted", "leaves=3 is out of range (4 to 8)"},
      {"generate all leaves=9 unrooted", "leaves=9 is out of range (4 to 8)"},
      {"generate all model=unlabeled leaves=16", "leaves=16 is out of range (3 to 15)"},
      {"generate all model=unlabeled leaves=20 unrooted", "leaves=20 is out of range (4 to 19)"},
      {"generate all model=equiprobable", "model=equiprobable is not one of labeled|unlabeled"},
      {"generate all trees=3", "\"generate\" does not take trees="},
      {"use", "\"use\" needs a document number N"},
      {"use 0", "document 0 is out of range"},
      {"tree two", "tree two is not a number"},
      {"block 12", "block 12 is out of range"},
      {"buffer", "\"buffer\" needs \"save FILE\" or \"clear\""},
      {"buffer save", "\"buffer\" needs a FILE"},
      {"echo", "\"echo\" needs a FILE"},
      {"open 'a.nex", "unterminated quote"},
      {"x=1", "must begin with its word"},
      {"compare-tree", "\"compare-tree\" needs a tree number N"},
      {"compare-tree 2 splits", "\"compare-tree\" does not take \"splits\""},
      {"consensus strict loose", "\"consensus\" does not take \"loose\""},
      {"distances", "\"distances\" needs one of partitions|agreement|nni|triplets|quartets"},
      {"distances partitions value=d", "\"distances\" does not take value="},
      {"distances triplets variant=dra", "\"distances\" does not take variant="},
      {"distances quartets value=x", "value=x is not one of d|s|sd|sja|all"},
      {"compare-with", "\"compare-with\" needs a document number N"},
      {"compare-with 2 measure=quartets value=all", "value=all is not one of d|s|sd|sja"},
      {"map-all blocks=some", "blocks=some is not one of all|current"},
      {"map-options widespread=maybe", "widespread=maybe is not one of yes|no"},
      {"search swap=tbr", "swap=tbr is not one of nni|spr|none"},
      {"reconcile 2", "\"reconcile\" does not take \"2\""},
      {"picture", "\"picture\" needs a FILE"},
      {"picture tree.jpg", "tree.jpg: a picture is a .wmf, .svg, .pdf or .png file"},
      {"picture tree.pdf width=4", "width=4 is out of range (1 to 3)"},
      {"picture tree.pdf style=round", "style=round is not one of rectangle|slant"},
      {"picture tree.pdf columns=2", "\"picture\" does not take columns="},
      {"print trees.png", "trees.png: print writes a .pdf file"},
      {"print trees.pdf columns=11", "columns=11 is out of range (1 to 10)"},
      {"print trees.pdf numbers=maybe", "numbers=maybe is not one of yes|no"},
      {"statistics picture=s.txt", "s.txt: a picture is a .wmf, .svg, .pdf or .png file"},
      {"reconcile thickness=5", "\"reconcile\" does not take thickness="},
      {"reconcile picture=r.pdf thickness=3", "thickness=3 is not one of 1|2|5"},
  };
  for (const auto& [script, error] : cases) {
    const TScriptParse parse = ParseScript(script);
    EXPECT_NE(parse.Error.find(error), std::string::npos) << script << " gave: " << parse.Error;
    // With an error, Commands must be empty, which also holds for the scripts whose earlier
    // commands were correct, such as the show before statistic.
    EXPECT_TRUE(parse.Commands.empty()) << script;
  }
}

// The two correct lines before the faulty one are dropped too, so a mistake at the end of a script
// is found before any of it can take effect. The message is compared whole here, not in part.
TEST(CommandLine, AnErrorAnywhereRejectsTheWholeScript) {
  const TScriptParse parse = ParseScript("open a.nex\nshow\nshow sideways\n");
  EXPECT_EQ(parse.Error, "line 3: \"show\" does not take \"sideways\"");
  EXPECT_TRUE(parse.Commands.empty());
}

}  // namespace

namespace {

// The first cell of every row of the README's command table, its commands split at " · ".
std::vector<std::string> ReadmeCommands() {
  // TREVISK_EXAMPLES must name a directory directly below the one that holds README.md. If the
  // file cannot be opened, getline fails at once and the result is empty.
  std::ifstream readme(std::string(TREVISK_EXAMPLES) + "/../README.md");
  std::vector<std::string> commands;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    // rfind with position 0 can match only at the start of the line, so this is a test for a
    // prefix. The header's wording is what finds the table and must stay in step with the README.
    if (line.rfind("| command | what it does |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The rule under the header has to be skipped before the next test, which would take it for
    // the end of the table.
    if (line.rfind("| ---", 0) == 0) continue;
    // The first line that is not a row with a command in backticks ends the reading, so text and
    // tables further down are ignored.
    if (line.rfind("| `", 0) != 0) break;
    // The cell ends at the first "|" that is not written "\|".
    std::string cell;
    // Starts at 2 to step over the "| " that opens the row.
    for (std::size_t i = 2; i < line.size() && line[i] != '|'; ++i) {
      // Steps over the backslash so that the bar after it is copied and the loop condition never
      // sees it as the end of the cell: left\|right becomes left|right, the form in which the
      // usage texts are written.
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') ++i;
      cell.push_back(line[i]);
    }
    // Collects the text between pairs of backticks and ignores what lies between the pairs. In
    // "`use N` · `tree N`" the first pair is at 0 and 6, giving "use N"; the search goes on at 7
    // and finds the next opening backtick.
    for (std::size_t start = cell.find('`'); start != std::string::npos; start = cell.find('`', start)) {
      const std::size_t end = cell.find('`', start + 1);
      commands.push_back(cell.substr(start + 1, end - start - 1));
      start = end + 1;
    }
  }
  return commands;
}

// Keeps three lists in step: the command table, the usage text and the README. Changing the usage
// of a command means changing its README row too.
TEST(CommandTable, UsageAndTheReadmeNameTheSameCommands) {
  std::vector<std::string> table;
  for (const TCliCommandEntry& entry : CliCommands()) {
    // Compares addresses, so the lookup must return this very entry. Two entries with the same
    // word would fail here, since the lookup can give only one of them.
    ASSERT_EQ(FindCliCommand(entry.Word), &entry);
    for (std::string_view usage : entry.Usage) {
      EXPECT_EQ(usage.substr(0, entry.Word.size()), entry.Word);
      table.emplace_back(usage);
      // The two leading spaces and the line end are part of the search, so the usage must end its
      // line and cannot be just the beginning of a longer one.
      EXPECT_NE(UsageText().find("  " + std::string(usage) + "\n"), std::string::npos) << usage;
    }
  }
  // Compares order as well as content: a missing, additional or moved row in the README fails, as
  // does any difference in wording.
  EXPECT_EQ(ReadmeCommands(), table);
}

}  // namespace
