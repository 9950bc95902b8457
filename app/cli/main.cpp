#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/runner.h"
#include "output/run_time_report.h"

int main(int argc, char** argv) {
  InstallRunTimeReport();
  InstallInterruptHandler();
  return CliMain(std::vector<std::string>(argv + 1, argv + argc), stdin, stdout, stderr);
}
