#pragma once
// Text with pixel tab stops, as the lists and the item tip draw it. A negative stop right-aligns
// the column that follows it at the stop's absolute position. Stateless; GUI thread (fonts).

#include <QList>
#include <QString>

class QFont;
class QPainter;
class QPointF;

namespace TabbedText {
// Width the text takes with the stops, in pixels (rounded up).
int Width(const QFont& font, const QString& text, const QList<int>& stops);
// Draws the text from `origin` (top-left of the first line).
void Draw(QPainter& painter, const QPointF& origin, const QString& text, const QList<int>& stops);
} // namespace TabbedText
