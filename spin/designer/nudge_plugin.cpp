/*
 * Puts Nudge into Qt Designer and lets its style be edited there. Designer calls initialize, which
 * registers a factory with the extension manager; when a selected Nudge needs a task menu, the
 * factory makes a NudgeTaskMenu for it. The menu's action runs the style dialog and writes an
 * accepted result back to the widget's properties.
 */
#include "spin/designer/nudge_plugin.h"

#include <QPainter>
#include <QPixmap>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QExtensionManager>

#include "spin/designer/control_id.h"
#include "spin/nudge.h"
#include "spin/spin_style_dialog.h"

NudgePlugin::NudgePlugin(QObject* parent) : QObject(parent) {}

QString NudgePlugin::whatsThis() const {
  return "A spin button: its up and down halves step a value within a range, optionally wrapping "
         "around, and write it into a buddy line edit.";
}

// The palette picture: the control itself, centred on 24 x 24.
QIcon NudgePlugin::icon() const {
  Nudge nudge;
  nudge.resize(nudge.sizeHint());
  QPixmap picture(24, 24);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // The 17 x 25 hint gives the offset (3, 0): -1 / 2 truncates to 0, so the lowest row falls
  // outside the picture.
  nudge.render(&painter, QPoint((24 - nudge.width()) / 2, (24 - nudge.height()) / 2));
  return QIcon(picture);
}

QWidget* NudgePlugin::createWidget(QWidget* parent) { return new Nudge(parent); }

void NudgePlugin::initialize(QDesignerFormEditorInterface* core) {
  // A second call would register a second factory for the same interface.
  if (initialized_) return;
  QExtensionManager* manager = core->extensionManager();
  manager->registerExtensions(new NudgeTaskMenuFactory(manager), Q_TYPEID(QDesignerTaskMenuExtension));
  initialized_ = true;
}

QString NudgePlugin::domXml() const {
  return R"(<ui language="c++">
 <widget class="Nudge" name="nudge">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>17</width><height>25</height></rect>
  </property>
 </widget>
</ui>
)";
}

NudgeTaskMenu::NudgeTaskMenu(Nudge* nudge, QObject* parent)
    : QObject(parent), nudge_(nudge), editStyle_(new QAction("Spin Button Style...", this)) {
  connect(editStyle_, &QAction::triggered, this, &NudgeTaskMenu::EditStyle);
}

// Through the form's cursor, so that the change is one step of the form's undo history.
void NudgeTaskMenu::EditStyle() {
  // The QPointer is null once the widget has been deleted, which the menu object may outlive.
  if (!nudge_) return;
  QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(nudge_);
  if (!form) return;
  // The form is the dialog's parent, and the name id103 is shown as 103.
  TSpinStyleDialog dialog({IdText(nudge_->objectName()), static_cast<std::uint16_t>(nudge_->Style())}, form);
  if (dialog.exec() != QDialog::Accepted) return;
  const SpinStyle style = dialog.Result();
  form->cursor()->setWidgetProperty(nudge_, "objectName", ObjectNameOfId(style.IdText));
  // The property is declared uint, so the value is passed as that type.
  form->cursor()->setWidgetProperty(nudge_, "spinStyle", static_cast<uint>(style.Style));
}

QObject* NudgeTaskMenuFactory::createExtension(QObject* object, const QString& iid, QObject* parent) const {
  // The manager asks by interface name; null says that this factory has nothing for the object.
  if (iid != Q_TYPEID(QDesignerTaskMenuExtension)) return nullptr;
  if (auto* nudge = qobject_cast<Nudge*>(object)) return new NudgeTaskMenu(nudge, parent);
  return nullptr;
}
