/*
 * Tracks which of three information panels is shown, one flag each, and supplies their texts.
 * Enter and Leave change the flags and Shown reads them; the two text functions depend on the
 * label alone.
 */
#include "utilitypanels.h"

// Entering a label shows its panel and hides certain others, not all: the clinic load and the
// percentage hide each other, and lost to follow-up hides the clinic load. The percentage and lost
// to follow-up can be shown together, for example when one is entered before the other was left.
void TUtilityPanels::Enter(TLabel label) {
    switch (label) {
    case TLabel::PercentInGoal:
        FPercent = true;
        FClinicLoad = false;
        break;
    case TLabel::ClinicLoad:
        FClinicLoad = true;
        FPercent = false;
        break;
    case TLabel::LostToFollowUp:
        FLost = true;
        FClinicLoad = false;
        break;
    }
}

// Clears only the label's own flag, so a Leave that arrives after the next Enter does not hide the
// new panel.
void TUtilityPanels::Leave(TLabel label) {
    switch (label) {
    case TLabel::PercentInGoal:
        FPercent = false;
        break;
    case TLabel::ClinicLoad:
        FClinicLoad = false;
        break;
    case TLabel::LostToFollowUp:
        FLost = false;
        break;
    }
}

bool TUtilityPanels::Shown(TLabel label) const {
    switch (label) {
    case TLabel::PercentInGoal:
        return FPercent;
    case TLabel::ClinicLoad:
        return FClinicLoad;
    case TLabel::LostToFollowUp:
        return FLost;
    }
    // Reached only by a value outside the enumerators handled above, as are the empty strings that
    // end the text functions.
    return false;
}

QString TUtilityPanels::LabelText(TLabel label) {
    switch (label) {
    case TLabel::PercentInGoal:
        return QStringLiteral("Percent in Goal last");
    case TLabel::ClinicLoad:
        return QStringLiteral("45 day clinic load: ");
    case TLabel::LostToFollowUp:
        return QStringLiteral("Pts lost to follow up");
    }
    return QString();
}

QString TUtilityPanels::PanelText(TLabel label) {
    switch (label) {
    case TLabel::PercentInGoal:
        return QStringLiteral("This looks for the last patient visit within the specified number "
                              "of DAYS and returns the percentage "
                              "of patients who were within the goal range on their last visit, as "
                              "well as the names of the patients "
                              "who were NOT in the goal, or had no INR at their last visit.");
    case TLabel::ClinicLoad:
        // The 45 days are also written in LabelText, so both texts have to change together.
        return QStringLiteral("Displays date and number of patients scheduled over the next 45 "
                              "days.  Missing days have no scheduled "
                              "patients");
    case TLabel::LostToFollowUp:
        return QStringLiteral("Displays 'active' patients with no flow sheet activity over last n "
                              "days (defaults to 30).");
    }
    return QString();
}
