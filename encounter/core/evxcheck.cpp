/*
 * Looks for a question that the server asked and that still holds -1. All eight tests are
 * evaluated while the table is built, and the loop then returns the texts of the first one that
 * failed. The order of the rows therefore decides which message the user sees when several answers
 * are missing.
 */
#include "evxcheck.h"

std::optional<TMissingAnswer> FirstMissingAnswer(const TSCConditions& c, const TEVXData& a,
                                                 bool scYesChecked) {
    // The four exposure rows also test scYesChecked. With AOAllow set and AORelated at -1, the row
    // fails while the box is off and passes while it is on; an unanswered MST fails either way. An
    // answer of 0 is a valid No and passes.
    const struct {
        bool Fails;
        const char* Text;
        const char* Title;
    } checks[] = {
        {c.SCAllow && a.SCRelated() == -1,
         "Need to choose Yes or No for Service Connected Condition to receive EVX credit.",
         "Service Connection Required"},
        {c.AOAllow && a.AORelated() == -1 && !scYesChecked,
         "Need to choose Yes or No for Agent Orange Exposure to receive EVX credit.",
         "Agent Orange Exposure Required"},
        {c.IRAllow && a.IRRelated() == -1 && !scYesChecked,
         "Need to choose Yes or No for Ionizing Radiation to receive EVX credit.",
         "Ionizing Radiation Required"},
        {c.ECAllow && a.ECRelated() == -1 && !scYesChecked,
         "Need to choose Yes or No for Southwest Asia Condition to receive EVX credit.",
         "Southwest Asia Condition Required"},
        {c.MSTAllow && a.MSTRelated() == -1,
         "Need to choose Yes or No for MST to receive EVX credit.", "MST Required"},
        {c.HNCAllow && a.HNCRelated() == -1,
         "Need to choose Yes or No for Head and/or Neck Cancer to receive EVX credit.",
         "Head and/or Neck Cancer Required"},
        // The combat question carries the service-connection title.
        {c.CVAllow && a.CVRelated() == -1,
         "Need to choose Yes or No for Combat Veteran to receive EVX credit.",
         "Service Connection Required"},
        {c.SHDAllow && a.SHADRelated() == -1 && !scYesChecked,
         "Need to choose Yes or No for Shipboard Hazard and Defence to receive EVX credit.",
         "Shipboard Hazard and Defence Required"},
    };
    for (const auto& check : checks)
        if (check.Fails)
            return TMissingAnswer{QString::fromLatin1(check.Text),
                                  QString::fromLatin1(check.Title)};
    return std::nullopt;
}
