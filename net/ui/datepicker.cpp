/*
 * Sets a date picker's display format from one shared pattern.
 */
#include "datepicker.h"

#include <QDateEdit>

QString WindowDateFormat() {
    return QStringLiteral("MM/dd/yy");
}

void UseWindowDateFormat(QDateEdit& picker) {
    picker.setDisplayFormat(WindowDateFormat());
}
