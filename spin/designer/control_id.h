// A form's control ids: a control's objectName is "id" + its id (id103), and the style dialog
// shows the id alone. Other names pass through unchanged both ways, as symbolic ids do.
#pragma once

#include <QString>

// "id103" -> "103"; "speedBar" -> "speedBar".
QString IdText(const QString& objectName);
// "103" (blanks around it allowed) -> "id103"; any other text, trimmed, is the name itself.
QString ObjectNameOfId(const QString& idText);
