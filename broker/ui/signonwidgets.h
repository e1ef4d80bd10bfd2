#pragma once
// Small pieces the broker's dialogs share: the code boxes (upper case, echoed as "*", never
// copied), colour numbers and fonts of the appearance settings as Qt values, and the sign-on
// texts with their web addresses made into links.

#include "signonconfiguration.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QString>

class QLineEdit;

// A button added to `box` with its objectName, as every broker dialog names its buttons.
QPushButton* AddNamedButton(QDialogButtonBox& box, const QString& text,
                            QDialogButtonBox::ButtonRole role, const char* name);

// "OK" (the default), "Cancel" and "&Help", named btnOK, btnCancel and btnHelp, as the sign-on
// dialogs offer them.
struct TOkCancelHelp {
    QPushButton *OK, *Cancel, *Help;
};
TOkCancelHelp AddOkCancelHelp(QDialogButtonBox& box);

// Echoes "*" whatever the platform's password character is.
void ConfigureStarEcho(QLineEdit& edit);
// Upper-cases what is typed and echoes "*".
void ConfigureCodeEdit(QLineEdit& edit);
// Empties a code box (its undo history too).
void ClearCodeEdit(QLineEdit& edit);

QColor ColorFromNumber(int number);
int NumberFromColor(const QColor& color);
// The settings font as a QFont; `fallback` supplies what the settings leave empty.
QFont FontFromSettings(const TSignonFont& font, const QFont& fallback);
TSignonFont SettingsFromFont(const QFont& font, const QColor& color);

// Plain server text as HTML with "http://", "https://" and "www." addresses as links.
QString LinkifiedHtml(const QString& plain);
