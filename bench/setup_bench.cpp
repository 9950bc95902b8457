// The installer's copy against cp -r of the same files: a whole installation through the dialogs
// on the offscreen platform (meters, event dispatch between chunks, the desktop menu) and the
// same files copied by cp -r, alternating, into fresh folders on the same file system.
//
//   trevisk_setup_bench [--runs N] [--megabytes M] [DISTRIBUTION]
//
// DISTRIBUTION is a folder that scripts/dist wrote (disk1/, disk2/, ...); without it a
// distribution of about M megabytes (default 64) is made in a temporary folder: one large
// program, some libraries, many small files. Prints the median times and their ratio.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "setup/setup_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Answers everything at once: every message with its first button, the disk prompt with the
// folder of the disk its label ends with.
class TAutomaticPrompts final : public TSetupPrompts {
 public:
  explicit TAutomaticPrompts(fs::path dist) : dist_(std::move(dist)) {}
  TAnswer Ask(QWidget*, const TPrompt& prompt) override {
    if (prompt.Buttons != TButtons::Ok)
      std::fprintf(stderr, "unexpected question: %s\n", prompt.Text.c_str());
    return prompt.Buttons == TButtons::YesNo ? TAnswer::Yes : TAnswer::Ok;
  }
  int RunModal(QDialog& dialog) override {
    const QString label = dialog.findChild<QLabel*>("id102")->text();
    dialog.findChild<QLineEdit*>("id105")->setText(
        QString::fromStdString((dist_ / ("disk" + label.section(' ', -1).toStdString())).string()));
    dialog.accept();
    return dialog.result();
  }
  void Beep() override {}

 private:
  fs::path dist_;
};

void WriteFile(const fs::path& path, size_t size, std::mt19937_64& random) {
  fs::create_directories(path.parent_path());
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One disk: a program of a quarter of the size, libraries of a sixteenth, the rest in files of
// 64 KB, 4 KB and 1 KB.
void MakeDistribution(const fs::path& dist, size_t megabytes) {
  std::mt19937_64 random(42);
  const size_t total = megabytes << 20;
  std::string inf =
      "[Application]\nDefDir=~/app\nDefPMGroup=Bench\nSpaceNeeded=0\n[Disks]\n1=Bench disk 1\n[Files]\n";
  auto add = [&](const std::string& name, size_t size) {
    WriteFile(dist / "disk1" / name, size, random);
    inf += name + ",1,N,,N,\n";
  };
  add("program", total / 4);
  for (int i = 0; i < 4; ++i) add("lib" + std::to_string(i) + ".so", total / 16);
  const size_t rest = total - total / 4 - 4 * (total / 16);
  for (size_t i = 0; i < rest / 3 / 65536; ++i) add("data/big" + std::to_string(i), 65536);
  for (size_t i = 0; i < rest / 3 / 4096; ++i) add("data/mid" + std::to_string(i), 4096);
  for (size_t i = 0; i < rest / 3 / 1024; ++i) add("data/small" + std::to_string(i), 1024);
  inf += "[End]\n";
  std::ofstream(dist / "disk1/SETUP.INF") << inf;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double TimeInstallation(const fs::path& dist, const fs::path& home) {
  fs::create_directories(home);
  const TEnvironment environment = {home.string(), "", "", home.string()};
  const std::optional<TSetupInfo> info = LoadSetupInf((dist / "disk1/SETUP.INF").string());
  TAutomaticPrompts prompts(dist);
  TSetupProgram program(*info,
                        TInstallPlaces{(dist / "disk1").string() + "/", SettingsDir(environment),
                                       DataHome(environment), ConfigHome(environment)},
                        environment, ProbeDriveSpace, prompts);
  bool installed = false;
  program.SetOnEnd([&installed](bool done) { installed = done; });
  program.Show();
  program.Welcome().CopyTo()->setText(QString::fromStdString((home / "app").string()));
  QCoreApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  program.Welcome().Ok()->click();
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  if (!installed) std::fprintf(stderr, "the installation did not complete\n");
  return seconds;
}

// The files the installation copies, as hard links in one tree, so that cp -r reads the same
// inodes (and the same cached pages) as the installer.
void MirrorInstalledFiles(const fs::path& dist, const fs::path& mirror) {
  const std::optional<TSetupInfo> info = LoadSetupInf((dist / "disk1/SETUP.INF").string());
  for (const TFileRecord& file : info->Files) {
    fs::create_directories((mirror / file.Name).parent_path());
    fs::create_hard_link(dist / ("disk" + std::to_string(file.Disk)) / file.Name, mirror / file.Name);
  }
}

double TimeCopy(const fs::path& from, const fs::path& to) {
  const std::string source = (from / ".").string();
  const std::string target = to.string();
  std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>("-r"),
                             const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (::posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  ::waitpid(child, &status, 0);
  return Seconds(std::chrono::steady_clock::now() - start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  int runs = 7;
  size_t megabytes = 64;
  fs::path dist;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--megabytes" && i + 1 < argc) {
      megabytes = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
    } else {
      dist = argument;
    }
  }
  const fs::path work = fs::temp_directory_path() / ("trevisk_setup_bench_" + std::to_string(::getpid()));
  fs::create_directories(work);
  if (dist.empty()) {
    dist = work / "dist";
    MakeDistribution(dist, megabytes);
  }
  MirrorInstalledFiles(dist, work / "mirror");

  std::vector<double> installs;
  std::vector<double> copies;
  TimeCopy(work / "mirror", work / "warm");  // both read from the page cache
  for (int run = 0; run < runs; ++run) {
    installs.push_back(TimeInstallation(dist, work / "home"));
    fs::remove_all(work / "home");
    copies.push_back(TimeCopy(work / "mirror", work / "copy"));
    fs::remove_all(work / "copy");
  }
  fs::remove_all(work);
  const double install = Median(installs);
  const double copy = Median(copies);
  std::printf("%s: %d runs, medians: installation %.1f ms, cp -r %.1f ms, ratio %.2f\n",
              dist.string().c_str(), runs, install * 1000, copy * 1000, install / copy);
  return 0;
}
