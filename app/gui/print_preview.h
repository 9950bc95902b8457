// The print preview "Trees Print": the current page of a profile's trees on a page drawn to the
// printer's proportions, the page turned with "&Next" and "&Last", the layout, style and font of
// printed trees, and the current page or every page printed, copied as a picture or saved as a
// metafile.
#pragma once

#include <QWidget>

#include "app/gui/help_dialog.h"
#include "app/gui/printing.h"
#include "draw/tree_drawing.h"

class QPushButton;
class TProfile;

// Button ids of "TREE_PRINT_PREVIEW_DIALOG".
inline constexpr int idPrintPage = 181;
inline constexpr int idPrintAll = 185;
inline constexpr int idLastPage = 195;
inline constexpr int idNextPage = 196;
inline constexpr int idPreviewFont = 351;
inline constexpr int idPreviewStyle = 311;
inline constexpr int idPreviewLayout = 321;
inline constexpr int idPictureCopy = 353;
inline constexpr int idPictureWmf = 360;
inline constexpr int idPictureClose = 400;

// The page as the preview paints it: the workspace colour, the page with its shadow and the trees
// of the current page.
class TPreviewPageView : public QWidget {
  Q_OBJECT

 public:
  TPreviewPageView(QWidget* parent, const TPageGeometry& geometry, const TProfile& profile,
                   const TPrintSettings& settings, TPageLayout& page);
  QSize sizeHint() const override;
  // The page drawn on `painter` as paintEvent draws it; false when a tree could not be taken.
  bool Paint(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TPageGeometry& geometry_;
  const TProfile& profile_;
  const TPrintSettings& settings_;
  TPageLayout& page_;
  TPageWork work_;
};

class TPrintPreviewDialog : public THelpDialog {
  Q_OBJECT

 public:
  // The page is the one of the printer `printers` makes now (the PDF printer's without one).
  TPrintPreviewDialog(QWidget* parent, TUserDialogs& dialogs, const TProfile& profile,
                      TPrinterFactory printers);

  int CurrentPage() const;
  int Pages() const { return page_.Pages; }
  int FirstTree() const { return page_.FirstTree; }
  const TPrintSettings& Settings() const { return settings_; }
  const TPageGeometry& Geometry() const { return geometry_; }
  TPreviewPageView& View() const { return *view_; }

  void NextPage();
  void LastPage();
  void ChangeLayout();
  void ChangeStyle();
  void ChangeFont();
  void PrintPage();
  void PrintAll();
  void CopyPage();
  void SaveMetafile();

 private:
  void Turn(int by, QPushButton* pressed, QPushButton* other);
  void Print(const QString& documentName, int firstPage, int pages);
  // Draws the current page as the printer's page: for pictures.
  bool PaintPrinterPage(QPainter& painter, const TPageGeometry& geometry);
  void Unable(const QString& text);

  const TProfile& profile_;
  TPrinterFactory printers_;
  TPageGeometry geometry_;
  TPrintSettings settings_;
  TPageLayout page_;
  TPageWork work_;
  TPreviewPageView* view_;
  QPushButton* next_;
  QPushButton* last_;
};
