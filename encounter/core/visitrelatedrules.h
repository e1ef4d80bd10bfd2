#pragma once
// The sixteen Yes/No boxes of the visit-related questions and the rules that link them, kept
// apart from the widgets: TfraVisitRelated shows these states and sends every change of a box
// through here.
//
// A box is named by its Tag: the Yes box of question n (1 to 8, in the fixed question order) is
// n, its No box n + 10. Changing a box's check state runs the linking rules with that box as the
// sender, also when the rules themselves make the change, so the rules run nested as they do for
// a click. A nested run changes a box only when its state differs from the one wanted, and the
// rules never want a state another rule undoes, so the runs settle.

#include "evxdata.h"
#include "scconditions.h"

#include <array>

class TVisitRelatedRules {
public:
    static constexpr int Questions = 8;
    // The Tag of a question's No box is its number plus this.
    static constexpr int NoTagOffset = 10;
    // The sender of a run that no box started (the frame itself).
    static constexpr int NoSender = 0;

    // Question numbers, in the fixed order.
    enum TQuestion { SC = 1, AO, IR, EC, MST, HNC, CV, SHAD };

    static constexpr int YesTag(int question) { return question; }
    static constexpr int NoTag(int question) { return question + NoTagOffset; }
    // True for 1-8 and 11-18.
    static bool IsBoxTag(int tag);

    // A box's states; an unknown Tag reads as unchecked and disabled.
    bool Checked(int tag) const;
    bool Enabled(int tag) const;

    // Stores the check state; when it changed, the linking rules run with the box as sender.
    void SetChecked(int tag, bool checked);

    // The linking rules, `senderTag` the box that changed (NoSender for none):
    // 1. a checked sender unchecks its partner;
    // 2. SC Yes checked unchecks and disables the AO, IR, EC and SHAD boxes, else SC, AO, IR, EC
    //    and SHAD follow their Allow flags;
    // 3. MST, HNC and CV follow their Allow flags;
    // 4. an exposure answered Yes, with SC asked, makes SC No.
    void Click(int senderTag);

    // Keeps the conditions and enables each pair by its Allow flag; check states stay.
    void InitAllow(const TSCConditions& conditions);
    // Presets each enabled pair from the record, each followed by one run of the rules; an
    // asked, unanswered combat question is then preset to Yes.
    void InitRelated(const TEVXData& answers);
    // The answer a pair reads as: 1 for an enabled checked Yes, 0 for an enabled checked No (No
    // wins), else -1. A disabled pair reads -1 whatever it shows.
    int Answer(int question) const;
    // Every pair's answer into the record, through its setters.
    void GetRelated(TEVXData& answers) const;

    const TSCConditions& Conditions() const { return FSCCond; }

private:
    struct TBox {
        bool Enabled = true;
        bool Checked = false;
    };

    TBox* Box(int tag);
    const TBox* Box(int tag) const;
    void SetEnabled(int tag, bool enabled);
    void EnablePair(int question, bool enabled);
    void PresetPair(int question, int answer);

    std::array<TBox, Questions> FYes{};
    std::array<TBox, Questions> FNo{};
    TSCConditions FSCCond;
};

// The Allow flag of question n (1 to 8); false for any other number.
bool QuestionAllowed(const TSCConditions& conditions, int question);
// The record's answer to question n (1 to 8); -1 for any other number.
int QuestionAnswer(const TEVXData& answers, int question);
// Stores an answer to question n (1 to 8) through its setter; other numbers change nothing.
void SetQuestionAnswer(TEVXData& answers, int question, int value);
