#pragma once
// Scaling of forms to the user's font, for users who run with a larger font than the one the
// forms were designed in.
//
// The "new" font is the main window's font (registered with SetScalingMainForm), or the design
// font (the application's font when first asked) while there is no main window; the "old" font
// is the form's own. Horizontal measures scale by the ratio of the fonts' average character
// widths, vertical ones by the ratio of their heights, rounded to whole pixels. A scaled form is
// kept inside the work area of its screen. Forms built with layouts need only the font and the
// size; ScaleFormAndChildren also moves and sizes the children that no layout manages.
//
// User-interface thread only; keeps no state beyond the design font and the main window.

#include <QFont>
#include <QRect>

class QWidget;

struct TScaleRatio {
    double X = 1.0;
    double Y = 1.0;

    int ScaleX(int value) const;
    int ScaleY(int value) const;
    bool IsIdentity() const;
};

// The font forms are designed in.
QFont DesignFont();
// The window whose font forms follow; nullptr (the default) means the design font.
void SetScalingMainForm(QWidget* mainForm);
QWidget* ScalingMainForm();
QFont ScalingTargetFont();

// Average character width: the 52 letters A-Z a-z in `font`, divided by 52.
double AverageCharWidth(const QFont& font);
TScaleRatio ScaleRatio(const QFont& oldFont, const QFont& newFont);

// `rect` moved into `workArea`: shifted up or left when it passes the bottom or right edge,
// down or right when it starts above or left of it, then cut at the bottom and right edges.
QRect FitIntoWorkArea(const QRect& rect, const QRect& workArea);

// Scales the form's client size and gives it and its descendants of the old font size the new
// size; the children's places are left to the form's layouts.
void ScaleFormToFont(QWidget& form);
// As ScaleFormToFont, and scales the position and size of every child no layout manages,
// column widths of item views and the row height of tables.
void ScaleFormAndChildren(QWidget& form);
