#pragma once
// The combo boxes of the main window, configured as the window needs them, so the window only
// places them: the indication, the clinic, the tablet strength and the choice of a locked
// record. Each returns a new control owned by `parent`. All are short lists that complete from
// one typed character and treat "<" and ">" together as the synonym mark.

#include <QStringList>

class QWidget;
class TKXComboBox;

// The indications offered before the server's list replaces them.
QStringList DefaultIndications();
// The tablet strengths in milligrams.
QStringList PillStrengths();

// `cbxIndic`: drop-down, free text, shows field 1, looks up by field 1, ten rows.
TKXComboBox* MakeIndicationCombo(QWidget* parent);
// `cbxSite`: drop-down, list items only, sorted, shows field 1 (the clinic name).
TKXComboBox* MakeClinicCombo(QWidget* parent);
// `cboPS`: drop-down, list items only, at most 4 characters.
TKXComboBox* MakePillStrengthCombo(QWidget* parent);
// The locked-record choice: always-open list, fields 2 and 3 in columns at 5 and 45
// characters, sorted, with its caption for screen readers.
TKXComboBox* MakeLockedRecordsCombo(QWidget* parent);
