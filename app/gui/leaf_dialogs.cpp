/*
 * Sets up two variants of the move-list dialog from a profile's leaf lists and turns the user's
 * split back into command options. First fills the left list and Second the right; the base dialog
 * does the moving, and Options reads the right list.
 */
#include "app/gui/leaf_dialogs.h"

namespace {

QStringList Texts(const std::vector<std::string>& labels) {
  QStringList texts;
  for (const std::string& label : labels) texts.push_back(QString::fromStdString(label));
  return texts;
}

// Undoes Texts: both directions use UTF-8, so a valid label comes back with the same bytes and
// still matches its leaf.
std::vector<std::string> Labels(const QStringList& texts) {
  std::vector<std::string> labels;
  for (const QString& text : texts) labels.push_back(text.toStdString());
  return labels;
}

}  // namespace

TOutgroupDialog::TOutgroupDialog(QWidget* parent, TUserDialogs& dialogs, const TLeafLists& lists)
    : TMoveListDialog(parent, dialogs, "OUTGROUP_DIALOG", QStringLiteral("Trees Define Outgroup"), 297,
                      {QStringLiteral(" I&ngroup leaves:"), QStringLiteral(" O&utgroup leaves:"),
                       QStringLiteral("&Outgroup>>"), QStringLiteral("<<&Ingroup")},
                      Texts(lists.First), Texts(lists.Second), 2) {}

// The right list alone is the answer. The ingroup is implied by what is left, and an empty right
// list gives an empty label list.
TOutgroupOptions TOutgroupDialog::Options() const { return {Labels(Right())}; }

TDeleteRestoreDialog::TDeleteRestoreDialog(QWidget* parent, TUserDialogs& dialogs, const TLeafLists& lists)
    : TMoveListDialog(parent, dialogs, "DELETE_RESTORE_DIALOG", QStringLiteral("Trees Prune/Regraft Leaves"),
                      296,
                      {QStringLiteral(" &Unpruned leaves:"), QStringLiteral(" Pruned &leaves:"),
                       QStringLiteral(">>&Prune>>"), QStringLiteral("<<&Regraft<<")},
                      Texts(lists.First), Texts(lists.Second), 3) {}

TPruneOptions TDeleteRestoreDialog::Options() const { return {Labels(Right())}; }

std::unique_ptr<TOutgroupDialog> OutgroupDialog(QWidget* parent, TUserDialogs& dialogs,
                                                const TProfile& profile) {
  // The lists are taken when the dialog is made; later changes to the profile do not reach it.
  return std::make_unique<TOutgroupDialog>(parent, dialogs, profile.LeafListsForOutgroup());
}

std::unique_ptr<TDeleteRestoreDialog> DeleteRestoreDialog(QWidget* parent, TUserDialogs& dialogs,
                                                          const TProfile& profile) {
  return std::make_unique<TDeleteRestoreDialog>(parent, dialogs, profile.LeafListsForPruning());
}
