#pragma once
// The explanatory panels of the Utilities page: resting the mouse on a query label shows its
// panel (and hides the one it would overlap), leaving the label hides it. The window shows the
// panels whose flags are set.

#include <QString>

class TUtilityPanels {
public:
    enum class TLabel { PercentInGoal, ClinicLoad, LostToFollowUp };

    void Enter(TLabel label);
    void Leave(TLabel label);
    bool Shown(TLabel label) const;

    static QString LabelText(TLabel label);
    static QString PanelText(TLabel label);

private:
    bool FPercent = false, FClinicLoad = false, FLost = false;
};
