/*
 * Runs Qt's file dialog with the program's own checks between the user's press of Open or Save and
 * the closing. Free functions build one TFileNameDialog per purpose, differing in template name,
 * caption, check, start name, help context and formats. Choose runs it; accept then puts the name
 * through Passes, and a refused name leaves the dialog open for another try. For imports and
 * exports the caller afterwards turns the list's chosen text back into a format, using the same
 * table that filled the list.
 */
#include "app/gui/file_name_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "app/gui/user_dialogs.h"

namespace {

constexpr int idFormat = 105;

// The list shows the formats in this order, and ChosenImportFormat walks the same table to map the
// chosen text back.
constexpr TImportFormat kImportFormats[] = {TImportFormat::Contree, TImportFormat::OldTrevisk,
                                            TImportFormat::Hennig86, TImportFormat::Nexus,
                                            TImportFormat::Phylip};
constexpr TExportFormat kExportFormats[] = {TExportFormat::Nexus, TExportFormat::Hennig86,
                                            TExportFormat::NexusTreesBlock, TExportFormat::Freqpars,
                                            TExportFormat::Phylip};

bool IsPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// A file can be made there: tried, and the trial removed.
bool PathValid(const QString& name) {
  // NewOnly makes the open fail when the file exists, so neither the trial nor the remove below
  // can touch a file that was there before.
  QFile probe(name);
  if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}

}  // namespace

TFileNameDialog::TFileNameDialog(QWidget* parent, TUserDialogs& user, const QString& templateName,
                                 const QString& caption, TFileCheck check, const QString& startName,
                                 int helpContext)
    : QFileDialog(parent, caption), user_(user), check_(check), help_context_(helpContext) {
  setObjectName(templateName);
  // Qt's own dialog, so that the checks below run before it closes and tests can drive it.
  setOption(QFileDialog::DontUseNativeDialog);
  // Passes asks about overwriting itself, or for SavePath leaves the question to the caller;
  // without this option Qt would ask a second time.
  setOption(QFileDialog::DontConfirmOverwrite);
  // AnyFile lets names through that do not exist yet, which the open dialog needs too: with
  // TFileCheck::None a new name is a valid answer.
  setFileMode(QFileDialog::AnyFile);
  const bool saving = check == TFileCheck::Save || check == TFileCheck::SavePath;
  setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);

  const QFileInfo start(startName);
  // A bare name or pattern such as "*.NEX" has no folder and leaves the dialog where it starts;
  // "/data/a.nex" moves it to /data and proposes a.nex.
  if (startName.contains(u'/')) setDirectory(start.absolutePath());
  if (IsPattern(start.fileName())) {
    // The first filter is the active one, so the list opens showing the pattern's matches; the
    // second lets the user see everything.
    setNameFilters({start.fileName(), tr("All files (*)")});
  } else if (!startName.isEmpty()) {
    selectFile(start.fileName());
  }

  if (helpContext != 0) {
    // The button box is a child of Qt's widget dialog, so this search relies on the native dialog
    // being switched off above.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
      QPushButton* help = WithId(buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole), idHelp);
      connect(help, &QPushButton::clicked, this, [this] { ShowDialogHelp(user_, help_context_); });
    }
  }
}

void TFileNameDialog::SetFormats(const QStringList& formats, const QString& chosen) {
  // The list is made on the first call only; a later call replaces its entries and selection.
  if (formats_ == nullptr) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    formats_ = WithId(new QComboBox(this), idFormat);
    auto* label = new QLabel(tr("F&ormat:"), this);
    label->setBuddy(formats_);
    if (grid != nullptr) {
      // Rows count from 0, so rowCount is the first free row: with rows 0 to 3 it is 4, and the
      // list lands below Qt's own controls.
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(formats_, row, 1);
    }
  }
  formats_->clear();
  formats_->addItems(formats);
  // indexOf gives -1 for a text that is not in the list; the first entry is then selected.
  formats_->setCurrentIndex(std::max(0, static_cast<int>(formats.indexOf(chosen))));
}

QStringList TFileNameDialog::Formats() const {
  QStringList entries;
  if (formats_ == nullptr) return entries;
  for (int i = 0; i < formats_->count(); ++i) entries << formats_->itemText(i);
  return entries;
}

QString TFileNameDialog::Format() const { return formats_ != nullptr ? formats_->currentText() : QString(); }

// value(0) gives an empty string when nothing is selected, where at(0) would be out of range.
QString TFileNameDialog::FileName() const { return selectedFiles().value(0); }

std::optional<QString> TFileNameDialog::Choose() {
  if (user_.Run(*this) != QDialog::Accepted) return std::nullopt;
  return FileName();
}

void TFileNameDialog::accept() {
  const QString name = FileName();
  // An empty name leaves the dialog open without a message.
  if (name.isEmpty()) return;
  // A folder is opened by Qt's dialog, not chosen.
  if (QFileInfo(name).isDir() || Passes(name)) QFileDialog::accept();
}

bool TFileNameDialog::Passes(const QString& name) {
  const QString shown = QFileInfo(name).absoluteFilePath();
  switch (check_) {
    case TFileCheck::None:
      return true;
    case TFileCheck::Open: {
      // Opening tests for read permission as well as existence; the file closes again when it goes
      // out of scope.
      QFile file(name);
      if (file.open(QIODevice::ReadOnly)) return true;
      user_.Message(QStringLiteral("TREVISK"), QStringLiteral("File %1 not found.").arg(shown.toUpper()),
                    TMessageButtons::Ok, TMessageIcon::Exclamation);
      return false;
    }
    case TFileCheck::Save:
      if (QFileInfo::exists(name)) {
        // Only Yes passes; No and Cancel both return to the dialog. The answer returns at once
        // because PathValid, which needs a name not yet in use, would refuse the existing file.
        return user_.Message(QStringLiteral("TREVISK"), QStringLiteral("Overwrite existing ") + shown + " ?",
                             TMessageButtons::YesNoCancel, TMessageIcon::Question) == TAnswer::Yes;
      }
      break;
    case TFileCheck::SavePath:
      if (QFileInfo::exists(name)) return true;
      break;
  }
  // Reached only for Save and SavePath with a file that does not exist.
  if (PathValid(name)) return true;
  user_.Message(QStringLiteral("TREVISK"), QStringLiteral("Invalid file or path."), TMessageButtons::Ok,
                TMessageIcon::Exclamation);
  return false;
}

void TFileNameDialog::keyPressEvent(QKeyEvent* event) {
  // F1 is answered here even when the context is 0 and the dialog has no Help button.
  if (event->key() == Qt::Key_F1) {
    ShowDialogHelp(user_, help_context_);
    return;
  }
  QFileDialog::keyPressEvent(event);
}

std::unique_ptr<TFileNameDialog> FileOpenDialog(QWidget* parent, TUserDialogs& user,
                                                const QString& fileName) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("File Open"),
                                           QStringLiteral("File Open"), TFileCheck::None, fileName);
}

std::unique_ptr<TFileNameDialog> FileImportDialog(QWidget* parent, TUserDialogs& user) {
  auto dialog = std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("FILE_IMPORT_DIALOG"),
                                                  QStringLiteral("File Import"), TFileCheck::Open,
                                                  QStringLiteral("*.TRE"), 317);
  QStringList formats;
  for (TImportFormat format : kImportFormats) formats << ImportFormatText(format);
  dialog->SetFormats(formats, ImportFormatText(TImportFormat::Hennig86));
  return dialog;
}

TImportFormat ChosenImportFormat(const TFileNameDialog& dialog) {
  for (TImportFormat format : kImportFormats) {
    if (dialog.Format() == ImportFormatText(format)) return format;
  }
  // Also the entry FileImportDialog preselects, so a text that matches no format gives the
  // default.
  return TImportFormat::Hennig86;
}

std::unique_ptr<TFileNameDialog> LogSaveFileDialog(QWidget* parent, TUserDialogs& user) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("LOG_SAVE_FILE_DIALOG"),
                                           QStringLiteral("File Save Display Buffer"), TFileCheck::Save,
                                           QStringLiteral("*.out"));
}

std::unique_ptr<TFileNameDialog> LogFileDialog(QWidget* parent, TUserDialogs& user,
                                               const QString& outputFileName) {
  // An existing output file is replaced or appended to, which the command asks itself.
  return std::make_unique<TFileNameDialog>(
      parent, user, QStringLiteral("LOG_FILE_DIALOG"), QStringLiteral("File Output File"),
      TFileCheck::SavePath, outputFileName.isEmpty() ? QStringLiteral("LOG.OUT") : outputFileName);
}

std::unique_ptr<TFileNameDialog> ProfileSaveAsDialog(QWidget* parent, TUserDialogs& user,
                                                     const QString& fileName) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("PROFILE_SAVE_AS_DIALOG"),
                                           QStringLiteral("File Save As"), TFileCheck::Save,
                                           fileName.isEmpty() ? QStringLiteral("*.NEX") : fileName);
}

std::unique_ptr<TFileNameDialog> EditorSaveAsDialog(QWidget* parent, TUserDialogs& user,
                                                    const QString& fileName) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("File Save As"),
                                           QStringLiteral("File Save As"), TFileCheck::Save,
                                           fileName.isEmpty() ? QStringLiteral("*.NEX") : fileName);
}

std::unique_ptr<TFileNameDialog> SaveContreeDialog(QWidget* parent, TUserDialogs& user) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("SAVE_CONTREE_DIALOG"),
                                           QStringLiteral("Save Consensus Tree(s)"), TFileCheck::Save,
                                           QStringLiteral("*.NEX"));
}

std::unique_ptr<TFileNameDialog> TreesExportDialog(QWidget* parent, TUserDialogs& user, bool fullyResolved) {
  auto dialog = std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("TREES_EXPORT_DIALOG"),
                                                  QStringLiteral("Trees Save to File"), TFileCheck::Save,
                                                  QStringLiteral("*.NEX"), 295);
  QStringList formats;
  for (TExportFormat format : kExportFormats) {
    // With trees not fully resolved, the formats that need resolved trees are left out.
    // ChosenExportFormat compares texts, not positions, so a shortened list needs no adjustment
    // there.
    if (fullyResolved || !NeedsFullyResolved(format)) formats << ExportFormatText(format);
  }
  dialog->SetFormats(formats, ExportFormatText(TExportFormat::Nexus));
  return dialog;
}

TExportFormat ChosenExportFormat(const TFileNameDialog& dialog) {
  for (TExportFormat format : kExportFormats) {
    if (dialog.Format() == ExportFormatText(format)) return format;
  }
  return TExportFormat::Nexus;
}

std::unique_ptr<TFileNameDialog> WmfFileSaveDialog(QWidget* parent, TUserDialogs& user) {
  return std::make_unique<TFileNameDialog>(parent, user, QStringLiteral("WMF_FILE_SAVE_DIALOG"),
                                           QStringLiteral("Save Picture to Metafile"), TFileCheck::Save,
                                           QStringLiteral("*.WMF"));
}
