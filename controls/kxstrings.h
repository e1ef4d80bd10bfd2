#pragma once
// TKXStrings: the full record texts of a list, kept in the same order as the display texts of
// its TKXListModel (the "plain text" list). Add translates the record, lets the model place the
// display text (sorted or at the end) and stores the record at the same index; Insert, Put,
// Delete and Clear change both lists at one index. Get and Count read the full texts, IndexOf
// searches the display texts, objects are kept with the display texts.
//
// An optional observer may redirect additions (the short list of a long list goes to the water
// mark) and hears every insertion and deletion.
//
// Errors (EKXListError): a missing model or translator at construction; with Verification on,
// any access first compares the lists and throws a report of the differences.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TKXListModel;

class IKXStringsObserver {
public:
    virtual ~IKXStringsObserver() = default;
    // Where an Add should go instead of its normal place, or -1.
    virtual int AddIndexOverride() { return -1; }
    virtual void ItemInserted(int) {}
    virtual void ItemDeleted(int) {}
    virtual void ItemsCleared() {}
};

class TKXStrings {
public:
    using TTranslator = std::function<QString(const QString&)>;
    TKXStrings(TKXListModel* plainText, TTranslator translator);

    int Count() const;
    QString Get(int index) const;
    QString operator[](int index) const { return Get(index); }
    int Add(const QString& s, QObject* object = nullptr);
    void AddStrings(const QStringList& lines);
    void Assign(const QStringList& lines);
    // Returns where the item went (a long list's short list takes it at its water mark).
    int Insert(int index, const QString& s, QObject* object = nullptr);
    void Put(int index, const QString& s);
    void Delete(int index);
    void Clear();
    int IndexOf(const QString& displayText) const;
    QObject* Objects(int index) const;
    void SetObject(int index, QObject* object);
    QStringList ToStringList() const;

    // Reorders the full texts after the model sorted itself (old index per new row).
    void SetSorted(bool value);
    // Rebuilds every display text from its full text (Pieces, Delimiter or tabs changed).
    void Retranslate();

    bool Verification() const { return FVerification; }
    void SetVerification(bool value) { FVerification = value; }
    // Compares the lists; fixes differences of letter case only; throws on any other.
    void Verify() const;

    void SetObserver(IKXStringsObserver* observer) { FObserver = observer; }
    TKXListModel* PlainText() const { return FPlain; }

private:
    void Check() const {
        if (FVerification) Verify();
    }
    void CheckIndex(int index, int count) const;
    TKXListModel* FPlain;
    TTranslator FTranslator;
    QStringList FFull;
    IKXStringsObserver* FObserver = nullptr;
    bool FVerification = false;
};
