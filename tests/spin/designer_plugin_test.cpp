// The Designer plugin as Designer loads it, and the id texts of its style dialog.
#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

#include "spin/designer/control_id.h"
#include "spin/nudge.h"

namespace {

TEST(DesignerPlugin, OffersNudge) {
  QPluginLoader loader(NUDGE_DESIGNER_PLUGIN);
  ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
  auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name(), "Nudge");
  EXPECT_EQ(plugin->includeFile(), "spin/nudge.h");
  EXPECT_FALSE(plugin->isContainer());
  EXPECT_TRUE(plugin->domXml().contains(R"(<widget class="Nudge")"));
  // value(0) gives an invalid QSize when the icon has no sizes, so an empty icon fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(plugin->icon().availableSizes().value(0), QSize(24, 24));
  QWidget form;
  // The parent owns the new widget and deletes it when form goes out of scope.
  QWidget* widget = plugin->createWidget(&form);
  EXPECT_NE(qobject_cast<Nudge*>(widget), nullptr);
  EXPECT_EQ(widget->parent(), &form);
}

struct IdCase {
  const char* objectName;
  const char* idText;
};

TEST(ControlId, ShowsTheIdOfAnIdName) {
  // Only "id" followed by plain digits up to 65535 is cut down to its number. Other names come
  // back whole, so id65536 and id+5 stay as they are.
  for (const IdCase& c :
       {IdCase{"id103", "103"}, IdCase{"id0", "0"}, IdCase{"id65535", "65535"}, IdCase{"id65536", "id65536"},
        IdCase{"idle", "idle"}, IdCase{"id", "id"}, IdCase{"id+5", "id+5"}, IdCase{"nudge", "nudge"}}) {
    EXPECT_EQ(IdText(c.objectName), c.idText) << c.objectName;
  }
}

TEST(ControlId, NamesAControlByItsId) {
  // Blanks around the number and leading zeros are dropped, so "007" gives id7. Text that is no
  // 16-bit number becomes the name unchanged.
  for (const IdCase& c :
       {IdCase{"id103", "103"}, IdCase{"id103", " 103 "}, IdCase{"id7", "007"}, IdCase{"spinner", "spinner"},
        IdCase{"id70000", "id70000"}, IdCase{"70000", "70000"}}) {
    EXPECT_EQ(ObjectNameOfId(c.idText), c.objectName) << c.idText;
  }
}

}  // namespace
