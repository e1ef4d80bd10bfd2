#pragma once
// The look of the fields a new patient must fill: the field is painted yellow and its caption
// gets the "* " mark once. Captions sit right-aligned before their fields, so the longer text
// grows to the left as the mark asks. Widget helpers, user-interface thread only.

class QGroupBox;
class QLabel;
class QWidget;

void PaintRequired(QWidget& field);
void MarkRequiredLabel(QLabel& label);
void MarkRequiredGroup(QGroupBox& group);
// The colours of the last-INR panel.
void PaintPanel(QWidget& panel, bool inGoal);
