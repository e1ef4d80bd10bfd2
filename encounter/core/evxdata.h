#pragma once
// The encounter's answers to the eight visit-related questions, in their fixed order: service
// connection, Agent Orange, ionizing radiation, Southwest Asia, MST, head and/or neck cancer,
// combat, shipboard hazard and defense. Each answer holds -1 (not answered or not asked), 0 (No)
// or 1 (Yes); the setters store any value and only a changed value marks the record changed.

#include <QString>

class TEVXData {
public:
    // Every answer -1, not changed.
    TEVXData() = default;

    // Every answer back to -1; Updated and the changed mark stay as they are.
    void Clear();

    // "^SC~", "^AO~", "^IR~", "^EC~", "^MST~", "^HNC~", "^CV~", "^SHAD~", each followed by its
    // answer in decimal unless the answer is -1. The filing call carries it as is.
    QString GetSCString() const;

    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }
    // True once a setter has changed an answer.
    bool SCChanged() const { return FSCChanged; }

    int SCRelated() const { return FSCRelated; }
    int AORelated() const { return FAORelated; }
    int IRRelated() const { return FIRRelated; }
    int ECRelated() const { return FECRelated; }
    int MSTRelated() const { return FMSTRelated; }
    int HNCRelated() const { return FHNCRelated; }
    int CVRelated() const { return FCVRelated; }
    int SHADRelated() const { return FSHADRelated; }

    void SetSCRelated(int value) { Store(FSCRelated, value); }
    void SetAORelated(int value) { Store(FAORelated, value); }
    void SetIRRelated(int value) { Store(FIRRelated, value); }
    void SetECRelated(int value) { Store(FECRelated, value); }
    void SetMSTRelated(int value) { Store(FMSTRelated, value); }
    void SetHNCRelated(int value) { Store(FHNCRelated, value); }
    void SetCVRelated(int value) { Store(FCVRelated, value); }
    void SetSHADRelated(int value) { Store(FSHADRelated, value); }

private:
    void Store(int& field, int value);

    bool FUpdated = false;
    bool FSCChanged = false;
    int FSCRelated = -1;
    int FAORelated = -1;
    int FIRRelated = -1;
    int FECRelated = -1;
    int FMSTRelated = -1;
    int FHNCRelated = -1;
    int FCVRelated = -1;
    int FSHADRelated = -1;
};
