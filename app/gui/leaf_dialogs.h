// The two dialogs that split the active leaves in two: the outgroup (at least 2 leaves stay in the
// ingroup) and the pruned leaves (at least 3 stay unpruned). Each is set up from the profile's
// lists and gives its command's labels.
#pragma once

#include <memory>

#include "app/commands/profile_commands.h"
#include "app/gui/move_list_dialog.h"
#include "profile/profile.h"

// OUTGROUP_DIALOG: the ingroup on the left, the outgroup on the right (LeafListsForOutgroup).
class TOutgroupDialog : public TMoveListDialog {
  Q_OBJECT

 public:
  TOutgroupDialog(QWidget* parent, TUserDialogs& dialogs, const TLeafLists& lists);
  TOutgroupOptions Options() const;
};

// DELETE_RESTORE_DIALOG: the unpruned leaves on the left, the pruned ones on the right
// (LeafListsForPruning).
class TDeleteRestoreDialog : public TMoveListDialog {
  Q_OBJECT

 public:
  TDeleteRestoreDialog(QWidget* parent, TUserDialogs& dialogs, const TLeafLists& lists);
  TPruneOptions Options() const;
};

std::unique_ptr<TOutgroupDialog> OutgroupDialog(QWidget* parent, TUserDialogs& dialogs,
                                                const TProfile& profile);
std::unique_ptr<TDeleteRestoreDialog> DeleteRestoreDialog(QWidget* parent, TUserDialogs& dialogs,
                                                          const TProfile& profile);
