#include "compare/consensus_run.h"

#include <memory>

#include "compare/adams.h"
#include "compare/compatibility.h"
#include "compare/consensus.h"
#include "files/nexus_writer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr unsigned kClusterTableMethods = cmStrict | cmMajorityRule | cmSemiStrict | cmNelson;
constexpr unsigned kMatrixMethods = cmSemiStrict | cmNelson;
constexpr unsigned kAllMethods = kClusterTableMethods | cmAdams;

const char* MethodName(unsigned method) {
  switch (method) {
    case cmStrict:
      return "Strict";
    case cmMajorityRule:
      return "Majority rule";
    case cmSemiStrict:
      return "Semi-strict";
    case cmNelson:
      return "Nelson";
    default:
      return "Adams";
  }
}

// Why the clique search could not be done, or nullptr. More than 240 clusters are reported by the
// matrix itself.
const char* CliqueSearchFailure(const TCompatibilityMatrix& matrix) {
  switch (matrix.Status) {
    case TCompatibilityMatrix::msNoTempFile:
      return "No temporary file for the clique search: semi-strict and Nelson consensus not computed";
    case TCompatibilityMatrix::msWriteFailed:
      return "Writing the clique search's temporary file failed: semi-strict and Nelson consensus not "
             "computed";
    default:
      return nullptr;
  }
}

// One run. Whatever way it ends, the cluster table and the matrix go, and the consensus tree file
// is either put in place (success, or the user stopped it after a tree was saved) or discarded
// with the previous file kept.
class TConsensusRun {
 public:
  TConsensusRun(TProfile& profile, unsigned methods, TTextSink& sink,
                std::vector<std::unique_ptr<TTree>>* trees)
      : profile_(profile), methods_(methods & kAllMethods), sink_(sink), trees_(trees) {}
  ~TConsensusRun() { profile_.FreeClusters(); }
  TConsensusRun(const TConsensusRun&) = delete;
  TConsensusRun& operator=(const TConsensusRun&) = delete;

  bool Run(const std::string& fileName) {
    Write(sink_, "\n");
    WriteLn(sink_, "COMMAND: Trees Consensus");
    WriteLn(sink_, "");
    if (!fileName.empty()) {
      file_ = std::make_unique<TNexusTreeFile>(fileName);
      const int code = file_->Open(profile_);
      if (code != kErrNone) {
        file_.reset();
        SetErrorCode(code);
        return false;
      }
    }
    if (!Prepare()) return End(false);
    for (unsigned method = cmStrict; method <= cmAdams; method <<= 1) {
      if ((methods_ & method) == 0) continue;
      if ((method & kMatrixMethods) != 0 && !matrix_usable_) continue;
      if (!RunMethod(method)) return End(false);
    }
    return End(true);
  }

 private:
  // Strict consensus asked for without another cluster-table method needs no table.
  bool StrictAlone() const { return (methods_ & kClusterTableMethods) == cmStrict; }

  // The cluster table and the matrix, with their reports. Only the mask of strict alone goes
  // without the table; strict with Adams still lists it, although neither method reads it.
  bool Prepare() {
    if ((methods_ & kClusterTableMethods) == 0 || methods_ == cmStrict) return true;
    if (!profile_.GetClusters()) return false;
    profile_.ClusterTable->Report(sink_, profile_.Selection.ActiveCount);
    if ((methods_ & kMatrixMethods) == 0) return true;
    ProgressText(piStatus, "Compatibility matrix");
    matrix_ = std::make_unique<TCompatibilityMatrix>();
    matrix_->Build(*profile_.ClusterTable);
    matrix_->Report(sink_);
    // The search runs with the matrix, so that a failing temp file is known before either method
    // that depends on the matrix runs; Nelson then reads the cliques already found.
    if ((methods_ & cmNelson) != 0 && matrix_->Status == TCompatibilityMatrix::msNormal) {
      ProgressText(piStatus, "Finding cliques");
      (void)matrix_->FindCliques();
    }
    if (const char* failure = CliqueSearchFailure(*matrix_)) {
      WriteLn(sink_, failure);
      WriteLn(sink_, "");
    }
    matrix_usable_ = matrix_->Status == TCompatibilityMatrix::msNormal;
    return true;
  }

  std::unique_ptr<TConsensus> MakeMethod(unsigned method) {
    switch (method) {
      case cmStrict:
        if (StrictAlone()) return std::make_unique<TStrictConsensus>(profile_);
        return std::make_unique<TMajorityRule>(profile_, 1.0);
      case cmMajorityRule:
        return std::make_unique<TMajorityRule>(profile_, 0.5);
      case cmSemiStrict:
        return std::make_unique<TSemiStrict>(profile_, *matrix_);
      case cmNelson:
        return std::make_unique<TNelson>(profile_, *matrix_);
      default:
        return std::make_unique<TAdams>(profile_);
    }
  }

  bool RunMethod(unsigned method) {
    std::unique_ptr<TConsensus> consensus = MakeMethod(method);
    ProgressText(piMethod, MethodName(method));
    ProgressText(piStatus, "Computing");
    if (!consensus->Compute(sink_) || CheckCancel()) return false;
    ProgressText(piStatus, "Saving tree");
    if (file_ != nullptr) {
      file_->Append(*consensus->Tree);
      ++trees_saved_;
    }
    if (trees_ != nullptr) trees_->push_back(std::move(consensus->Tree));
    return true;
  }

  bool End(bool ok) {
    profile_.FreeClusters();
    matrix_.reset();
    // A stopped run without a tree saved has nothing to keep: the previous file stays.
    if (file_ == nullptr || !(ok || (IsUserInterrupt() && trees_saved_ > 0))) return ok;
    const int code = file_->Close();
    file_.reset();
    if (code != kErrNone && ok) {
      SetErrorCode(code);
      return false;
    }
    return ok;
  }

  TProfile& profile_;
  unsigned methods_;
  TTextSink& sink_;
  std::unique_ptr<TNexusTreeFile> file_;
  std::unique_ptr<TCompatibilityMatrix> matrix_;
  bool matrix_usable_ = false;
  int trees_saved_ = 0;
  std::vector<std::unique_ptr<TTree>>* trees_;
};

}  // namespace

bool RunConsensus(TProfile& profile, unsigned methods, const std::string& fileName, TTextSink& sink,
                  std::vector<std::unique_ptr<TTree>>* trees) {
  TConsensusRun run(profile, methods, sink, trees);
  return run.Run(fileName);
}
