/*
 * Keeps the Yes and No boxes of the eight questions and applies the rules that tie them together.
 * InitAllow has to run first, because it stores the conditions and enables the boxes that
 * InitRelated then presets; GetRelated turns the boxes back into answers. A changed check runs
 * Click, which may change other boxes through SetChecked and so enter itself again.
 */
#include "visitrelatedrules.h"

namespace {

using R = TVisitRelatedRules;

// The exposure questions that a service-connected answer makes moot.
constexpr int kExposures[] = {R::AO, R::IR, R::EC, R::SHAD};

} // namespace

bool QuestionAllowed(const TSCConditions& c, int question) {
    switch (question) {
    case R::SC:
        return c.SCAllow;
    case R::AO:
        return c.AOAllow;
    case R::IR:
        return c.IRAllow;
    case R::EC:
        return c.ECAllow;
    case R::MST:
        return c.MSTAllow;
    case R::HNC:
        return c.HNCAllow;
    case R::CV:
        return c.CVAllow;
    case R::SHAD:
        return c.SHDAllow;
    default:
        return false;
    }
}

int QuestionAnswer(const TEVXData& a, int question) {
    switch (question) {
    case R::SC:
        return a.SCRelated();
    case R::AO:
        return a.AORelated();
    case R::IR:
        return a.IRRelated();
    case R::EC:
        return a.ECRelated();
    case R::MST:
        return a.MSTRelated();
    case R::HNC:
        return a.HNCRelated();
    case R::CV:
        return a.CVRelated();
    case R::SHAD:
        return a.SHADRelated();
    default:
        return -1;
    }
}

// Going through the setters means that writing back an equal answer does not mark the record
// changed.
void SetQuestionAnswer(TEVXData& a, int question, int value) {
    switch (question) {
    case R::SC:
        return a.SetSCRelated(value);
    case R::AO:
        return a.SetAORelated(value);
    case R::IR:
        return a.SetIRRelated(value);
    case R::EC:
        return a.SetECRelated(value);
    case R::MST:
        return a.SetMSTRelated(value);
    case R::HNC:
        return a.SetHNCRelated(value);
    case R::CV:
        return a.SetCVRelated(value);
    case R::SHAD:
        return a.SetSHADRelated(value);
    default:
        return;
    }
}

bool TVisitRelatedRules::IsBoxTag(int tag) {
    return (tag >= 1 && tag <= Questions) ||
           (tag >= NoTagOffset + 1 && tag <= NoTagOffset + Questions);
}

// Tags count from 1 and the arrays from 0: tag 1 is FYes[0], and NoTagOffset + 1 is FNo[0]. Any
// other tag gives null, which the callers test.
TVisitRelatedRules::TBox* TVisitRelatedRules::Box(int tag) {
    if (tag >= 1 && tag <= Questions) return &FYes[size_t(tag - 1)];
    if (tag >= NoTagOffset + 1 && tag <= NoTagOffset + Questions)
        return &FNo[size_t(tag - NoTagOffset - 1)];
    return nullptr;
}

const TVisitRelatedRules::TBox* TVisitRelatedRules::Box(int tag) const {
    // The cast selects the non-const overload; without it this function would call itself forever.
    return const_cast<TVisitRelatedRules*>(this)->Box(tag);
}

bool TVisitRelatedRules::Checked(int tag) const {
    const TBox* box = Box(tag);
    return box && box->Checked;
}

bool TVisitRelatedRules::Enabled(int tag) const {
    const TBox* box = Box(tag);
    return box && box->Enabled;
}

void TVisitRelatedRules::SetChecked(int tag, bool checked) {
    TBox* box = Box(tag);
    // Leaving when the value is unchanged is what ends the recursion between SetChecked and Click.
    if (!box || box->Checked == checked) return;
    box->Checked = checked;
    Click(tag);
}

void TVisitRelatedRules::SetEnabled(int tag, bool enabled) {
    // Enabling does not run Click or touch the check, so a disabled box can stay checked; Answer
    // ignores it.
    if (TBox* box = Box(tag)) box->Enabled = enabled;
}

void TVisitRelatedRules::EnablePair(int question, bool enabled) {
    SetEnabled(YesTag(question), enabled);
    SetEnabled(NoTag(question), enabled);
}

void TVisitRelatedRules::Click(int senderTag) {
    // Unchecking a box leaves its partner alone, so a pair can have both boxes off.
    if (IsBoxTag(senderTag) && Checked(senderTag)) {
        const int partner =
            senderTag > NoTagOffset ? senderTag - NoTagOffset : senderTag + NoTagOffset;
        SetChecked(partner, false);
    }

    // Service connection Yes clears the exposure boxes as well as disabling them. Clearing the Yes
    // boxes also keeps the exposure test below from turning service connection back to No.
    if (Checked(YesTag(SC))) {
        for (const int q : kExposures) {
            SetChecked(YesTag(q), false);
            SetEnabled(YesTag(q), false);
        }
        for (const int q : kExposures) {
            SetChecked(NoTag(q), false);
            SetEnabled(NoTag(q), false);
        }
    } else {
        // The exposures become available again as the server allows, but their cleared checks are
        // not restored.
        for (const int q : {SC, AO, IR, EC, SHAD})
            EnablePair(q, QuestionAllowed(FSCCond, q));
    }

    for (const int q : {MST, HNC, CV})
        EnablePair(q, QuestionAllowed(FSCCond, q));

    bool exposure = false;
    for (const int q : kExposures)
        exposure = exposure || Checked(YesTag(q));
    // An exposure Yes implies service connection No, provided that question is asked. Unchecking
    // that No while Agent Orange is Yes therefore sets it again.
    if (exposure && FSCCond.SCAllow) {
        SetChecked(YesTag(SC), false);
        SetChecked(NoTag(SC), true);
    }
}

void TVisitRelatedRules::InitAllow(const TSCConditions& conditions) {
    FSCCond = conditions;
    // Only the enabled state changes here; checks stay, and the rules between questions wait for
    // the next Click.
    for (int q = 1; q <= Questions; ++q)
        EnablePair(q, QuestionAllowed(FSCCond, q));
}

void TVisitRelatedRules::PresetPair(int question, int answer) {
    // A pair disabled at this moment keeps its checks, so a stored answer to a question not asked
    // is not shown. Values other than -1, 0 and 1 also leave the pair as it is.
    if (Enabled(YesTag(question))) {
        switch (answer) {
        case -1:
            SetChecked(YesTag(question), false);
            SetChecked(NoTag(question), false);
            break;
        case 0:
            SetChecked(YesTag(question), false);
            SetChecked(NoTag(question), true);
            break;
        case 1:
            SetChecked(YesTag(question), true);
            SetChecked(NoTag(question), false);
            break;
        default:
            break;
        }
    }
    // Applies the rules even when no check changed and SetChecked therefore did not run them.
    Click(NoSender);
}

void TVisitRelatedRules::InitRelated(const TEVXData& answers) {
    for (int q = 1; q <= Questions; ++q)
        PresetPair(q, QuestionAnswer(answers, q));
    // Must follow the loop, which clears both combat boxes for -1. An unanswered combat question
    // thus starts as Yes, and GetRelated reports 1 unless the box is changed.
    if (FSCCond.CVAllow && answers.CVRelated() == -1) SetChecked(YesTag(CV), true);
}

int TVisitRelatedRules::Answer(int question) const {
    int value = -1;
    // A check counts only while its box is enabled. If both boxes counted, the second test would
    // win and give 0.
    if (Enabled(YesTag(question)) && Checked(YesTag(question))) value = 1;
    if (Enabled(NoTag(question)) && Checked(NoTag(question))) value = 0;
    return value;
}

void TVisitRelatedRules::GetRelated(TEVXData& answers) const {
    // All eight answers are overwritten: a question whose boxes are disabled becomes -1 even if it
    // held an answer before.
    for (int q = 1; q <= Questions; ++q)
        SetQuestionAnswer(answers, q, Answer(q));
}
