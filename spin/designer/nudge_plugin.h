// Nudge in Qt Designer: the widget in the box of widgets, and "Spin Button Style..." in its
// context menu, which edits its id and SPNS_WRAP through the dialog of the library.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class Nudge;

// Describes the widget to Designer and creates it. The metadata makes the library loadable as a
// plugin, and Q_INTERFACES lets qobject_cast find the widget interface.
class NudgePlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
  Q_INTERFACES(QDesignerCustomWidgetInterface)

 public:
  explicit NudgePlugin(QObject* parent = nullptr);

  QString name() const override { return "Nudge"; }
  QString group() const override { return "TREVISK"; }
  QString toolTip() const override { return "Nudge"; }
  QString whatsThis() const override;
  // Generated form code includes this path, so it must match where the header is installed.
  QString includeFile() const override { return "spin/nudge.h"; }
  QIcon icon() const override;
  bool isContainer() const override { return false; }
  QWidget* createWidget(QWidget* parent) override;
  bool isInitialized() const override { return initialized_; }
  void initialize(QDesignerFormEditorInterface* core) override;
  QString domXml() const override;

 private:
  // Set once the factory is registered; initialize returns early from then on.
  bool initialized_ = false;
};

// The menu of one widget, offering a single action that is also the preferred edit action.
class NudgeTaskMenu : public QObject, public QDesignerTaskMenuExtension {
  Q_OBJECT
  Q_INTERFACES(QDesignerTaskMenuExtension)

 public:
  NudgeTaskMenu(Nudge* nudge, QObject* parent);

  QAction* preferredEditAction() const override { return editStyle_; }
  QList<QAction*> taskActions() const override { return {editStyle_}; }

 private:
  void EditStyle();

  // Guarded, not owned: it turns null when the form deletes the widget.
  QPointer<Nudge> nudge_;
  // Owned through its QObject parent, this menu.
  QAction* editStyle_;
};

// Makes menus for Nudge objects alone; the manager it is given as parent owns it.
class NudgeTaskMenuFactory : public QExtensionFactory {
  Q_OBJECT

 public:
  explicit NudgeTaskMenuFactory(QExtensionManager* parent) : QExtensionFactory(parent) {}

 protected:
  QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;
};
