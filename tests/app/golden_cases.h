// The scripts whose whole display-buffer text is kept in golden/<name>.txt, run in a copy of the
// examples folder under TREVISK_CLOCK=2026-12-21 12:05:00.
#pragma once

#include <vector>

// One script with its expected outcome. The name also picks the file of expected text, so two rows
// must not share one.
struct TGoldenCase {
  const char* name;
  // Commands separated by semicolons, run in order with the state carried along: in "save
  // copy.nex; save" the second save relies on the name given to the first. Names that contain a
  // space are put in single quotes.
  const char* script;
  // False marks a script in which a command is expected to fail.
  bool succeeds;  // every command runs without error
};

// The table is built on the first call and lives until the program ends, so the reference and the
// string literals in it stay valid. Being inline, the function shares one table among the sources
// that include it.
inline const std::vector<TGoldenCase>& GoldenCases() {
  // Scripts name their files without a folder and so need the copied examples as current folder.
  // Random rows fix a seed to repeat their trees; the one row without a seed can repeat only while
  // the clock is held. A reversed range is accepted by show (from=5 to=4) but fails in select
  // (3-1).
  static const std::vector<TGoldenCase> cases = {
      {"open_show", "open primates.nex; show", true},
      {"open_show_range", "open primates.nex; show from=5 to=4 compress", true},
      {"distribution_blocks", "open gophers.nex; block lice; show; block 'BLOCK 2'; tree 2; show from=2 to=2",
       true},
      {"import_hennig86", "import tread.tre format=hennig86; show", true},
      {"import_phylip", "import phylip.tre format=phylip; show compress", true},
      {"import_contree", "import contree.tre format=contree; show", true},
      {"import_old", "import old_format.tre format=old; show", true},
      {"import_nexus", "import trees_block.nex format=nexus; show", true},
      {"generate_random", "generate random model=markovian trees=3 leaves=5 seed=11; show", true},
      {"generate_random_unlabeled", "generate random model=unlabeled trees=2 leaves=6 unrooted seed=5; show",
       true},
      {"generate_random_clock_seed", "generate random trees=1 leaves=4", true},
      {"generate_all", "generate all model=unlabeled leaves=6; show compress", true},
      {"export", "open primates.nex; export p.nex; export p.tre format=hennig86; export t.nex format=trees",
       true},
      {"save_as_then_save", "import phylip.tre format=phylip; save copy.nex; save", true},
      {"statistics", "open primates.nex; statistics; open gophers.nex; statistics", true},
      {"duplicates", "open primates.nex; duplicates; statistics", true},
      {"select", "open primates.nex; select 1-3 5; statistics; select ALL", true},
      {"order", "open primates.nex; order right; show from=1 to=1; select 1-4; order llr; show from=4 to=4",
       true},
      {"rooting", "open gophers.nex; rooting unrooted; statistics; rooting rooted; statistics", true},
      {"outgroup",
       "open primates.nex; outgroup 'Macaca mulatta' Hylobates; rooting outgroup; show from=1 to=1; "
       "outgroup Homo Gorilla; statistics",
       true},
      {"prune",
       "open primates.nex; outgroup Homo; rooting outgroup; prune Homo 'Macaca mulatta'; statistics; prune; "
       "statistics",
       true},
      {"notes", "open primates.nex; notes; notes Apes and a monkey; notes", true},
      {"select_invalid_range", "open primates.nex; select 3-1", false},
      {"rooting_without_outgroup", "open primates.nex; rooting outgroup", false},
      {"open_missing", "open missing.nex", false},
      {"import_wrong_format", "import phylip.tre format=contree", false},
      {"open_syntax_error", "open tread.tre", false},
      {"generate_unrooted_three", "generate random leaves=3 unrooted", false},
  };
  return cases;
}
