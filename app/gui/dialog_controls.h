// Small builders for the option dialogs: buttons named by their control ids, and the group boxes
// that hold them, so that a dialog reads as the list of its controls.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <iterator>

#include "app/gui/control_id.h"

inline QRadioButton* RadioButton(QWidget* parent, const QString& text, int id) {
  return WithId(new QRadioButton(text, parent), id);
}

inline QCheckBox* CheckBox(QWidget* parent, const QString& text, int id, bool checked = false) {
  auto* box = WithId(new QCheckBox(text, parent), id);
  box->setChecked(checked);
  return box;
}

// A label that names `buddy` and carries its mnemonic.
inline QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// A titled box with `controls` one below the other.
inline QGroupBox* GroupBox(QWidget* parent, const QString& title, std::initializer_list<QWidget*> controls) {
  auto* group = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(group);
  for (QWidget* control : controls) layout->addWidget(control);
  return group;
}

// Radio buttons that exclude each other even where they share a box with other controls; each
// button's id in the group is its control id.
inline QButtonGroup* Exclusive(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
  auto* group = new QButtonGroup(parent);
  for (QRadioButton* button : buttons) group->addButton(button, button->objectName().mid(2).toInt());
  return group;
}

struct TRadioChoice {
  int Id;
  const char* Text;
};

// A titled box of radio buttons that exclude each other, each in `group` under its control id,
// the first one on. `choices` is a list of anything with an Id and a Text, such as a table that
// also says what each button chooses.
template <typename TChoices>
QGroupBox* RadioGroupBox(QWidget* parent, const QString& title, const TChoices& choices,
                         QButtonGroup*& group) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(parent);
  for (const auto& choice : choices) {
    QRadioButton* radio = RadioButton(box, QString::fromLatin1(choice.Text), choice.Id);
    group->addButton(radio, choice.Id);
    layout->addWidget(radio);
  }
  group->button(std::begin(choices)->Id)->setChecked(true);
  layout->addStretch();
  return box;
}

inline QGroupBox* RadioGroupBox(QWidget* parent, const QString& title,
                                std::initializer_list<TRadioChoice> choices, QButtonGroup*& group) {
  return RadioGroupBox<std::initializer_list<TRadioChoice>>(parent, title, choices, group);
}
