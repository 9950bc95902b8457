// Controls are named by their ids, "id" followed by the number, so that tests and the help find
// them as the dialogs' templates number them.
#pragma once

#include <QString>
#include <QWidget>

inline QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

// Gives `widget` the name of control `id` and returns it, for building dialogs in one expression.
template <typename Widget>
Widget* WithId(Widget* widget, int id) {
  widget->setObjectName(ControlName(id));
  return widget;
}

// Control `id` of `parent` (searched among all its descendants), or nullptr.
template <typename Widget = QWidget>
Widget* Control(const QObject* parent, int id) {
  return parent->findChild<Widget*>(ControlName(id));
}
