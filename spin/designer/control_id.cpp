/*
 * Converts object names to id texts and back, treating as an id only what IsId accepts.
 */
#include "spin/designer/control_id.h"

namespace {

// Control ids are 16-bit numbers.
bool IsId(const QString& text) {
  bool number = false;
  text.toUShort(&number);
  // toUShort also takes "+7" or leading blanks, which the digit test refuses.
  return number && !text.isEmpty() && text.front().isDigit();
}

}  // namespace

QString IdText(const QString& objectName) {
  if (objectName.startsWith("id") && IsId(objectName.mid(2))) return objectName.mid(2);
  return objectName;
}

QString ObjectNameOfId(const QString& idText) {
  const QString text = idText.trimmed();
  // The number is written afresh, so "0103" gives "id103".
  if (IsId(text)) return QString("id%1").arg(text.toUShort());
  return text;
}
