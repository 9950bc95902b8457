#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/runner.h"
#include "output/run_time_report.h"

int main(int argc, char** argv) {
  // Reports of a hundred megabytes go to files and pipes in large writes; a terminal keeps its
  // line buffering, so that progress and text appear as they come.
  static char buffer[1 << 18];
  if (::isatty(::fileno(stdout)) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  InstallRunTimeReport();
  InstallInterruptHandler();
  return CliMain(std::vector<std::string>(argv + 1, argv + argc), stdin, stdout, stderr);
}
