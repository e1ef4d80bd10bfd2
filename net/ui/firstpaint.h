#pragma once
// With the program's time marks on (TimeTrace), notes "painted" once `window` has been painted
// for the first time after it is shown, and writes the marks out. Without them it does nothing.

class QWidget;

void MarkFirstPaint(QWidget& window);
