// The installer's three dialogs, built in code: the welcome dialog ("1", the main window), the
// copy progress ("2", modeless) and the disk prompt ("3"). Each dialog's objectName is its
// template name and each control's is "id" + its control id, so tests find them by name.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Control ids.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdCopyTo = 101;
constexpr int kIdDiskLabel = 102;
constexpr int kIdFileName = 104;
constexpr int kIdSourcePath = 105;

QString ControlName(int id);
// "ICON_1", "ICON_3": the installer's icons, drawn for it.
QIcon SetupIcon(const QString& name);

// The progress meter: a bar that takes a total and an amount done. It repaints only when what it
// shows changes, so that a copy of small chunks is not slowed by painting.
class TMeter final : public QWidget {
 public:
  explicit TMeter(QWidget* parent = nullptr);
  void SetTotal(uint32_t total);
  void SetDone(uint32_t done);
  uint32_t Total() const { return total_; }
  uint32_t Done() const { return done_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int Percent() const;
  int FilledWidth() const;
  void Refresh(int oldPercent, int oldWidth);

  uint32_t total_ = 0;
  uint32_t done_ = 0;
};

// A dialog whose Escape key and close button run `onCancel` instead of closing it.
class TSetupDialog : public QDialog {
 public:
  explicit TSetupDialog(const QString& templateName, QWidget* parent = nullptr);
  void SetOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }
  void reject() override;

 private:
  std::function<void()> onCancel_;
};

// Dialog 1: the destination; OK only while it is not empty.
class TWelcomeDialog final : public TSetupDialog {
 public:
  explicit TWelcomeDialog(const QString& defDir);
  QLineEdit* CopyTo() const { return copyTo_; }
  QPushButton* Ok() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLineEdit* copyTo_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Dialog 2: the file being copied, its meter, the meter of all files, and Cancel.
class TCopyDialog final : public TSetupDialog {
 public:
  explicit TCopyDialog(QWidget* parent);
  QLabel* FileName() const { return fileName_; }
  TMeter* FileMeter() const { return fileMeter_; }
  TMeter* FilesMeter() const { return filesMeter_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QLabel* fileName_;
  TMeter* fileMeter_;
  TMeter* filesMeter_;
  QPushButton* cancel_;
};

// Dialog 3: the label of the disk needed and the folder to read it from; OK only while the
// folder is not empty. OK accepts, Cancel rejects.
class TDiskDialog final : public QDialog {
 public:
  TDiskDialog(QWidget* parent, const QString& label, const QString& sourcePath);
  QLineEdit* SourcePath() const { return sourcePath_; }
  QPushButton* Ok() const { return ok_; }

 private:
  QLineEdit* sourcePath_;
  QPushButton* ok_;
};
