/*
 * Keeps full records in FFull and their translated display texts in the model, matched by index
 * alone. An insertion or deletion goes to the model first, then to FFull, then to the observer,
 * which therefore sees both lists already changed. Most calls pass through Check, which compares
 * the whole of both lists when verification is on. The model and the observer are held as plain
 * pointers and must stay alive while they are set here.
 */
#include "kxstrings.h"

#include "kxlisterror.h"
#include "kxlistmodel.h"

#include <vector>

TKXStrings::TKXStrings(TKXListModel* plainText, TTranslator translator)
    : FPlain(plainText)
    , FTranslator(std::move(translator)) {
    // Both are tested once here, because the other methods use them without a test.
    if (!FPlain) throw EKXListError(QStringLiteral("KXStrings is missing PlainText property."));
    if (!FTranslator)
        throw EKXListError(QStringLiteral("KXStrings is missing Translator property."));
}

void TKXStrings::CheckIndex(int index, int count) const {
    if (index < 0 || index >= count) throw EKXListError(QStringLiteral("List Index Out of Bounds"));
}

int TKXStrings::Count() const {
    Check();
    return int(FFull.size());
}

QString TKXStrings::Get(int index) const {
    Check();
    CheckIndex(index, int(FFull.size()));
    return FFull[index];
}

int TKXStrings::Add(const QString& s, QObject* object) {
    Check();
    // An observer's index overrides the sorted place or the end: with a water mark of 5 the item
    // goes to row 5.
    const int redirect = FObserver ? FObserver->AddIndexOverride() : -1;
    if (redirect >= 0) return Insert(redirect, s, object);
    const int at = FPlain->Add(FTranslator(s), object);
    // The model chose the row, so the record must follow it to the same index or the two lists
    // fall out of step.
    FFull.insert(at, s);
    if (FObserver) FObserver->ItemInserted(at);
    return at;
}

void TKXStrings::AddStrings(const QStringList& lines) {
    for (const QString& line : lines)
        Add(line);
}

void TKXStrings::Assign(const QStringList& lines) {
    // On a long list Clear puts the water mark at 0 and each added line raises it, so the new
    // lines keep their order and form the short list.
    Clear();
    AddStrings(lines);
}

int TKXStrings::Insert(int index, const QString& s, QObject* object) {
    Check();
    // An index equal to the size is allowed and appends. The index asked for is tested, even if
    // the observer then redirects it.
    if (index < 0 || index > FFull.size())
        throw EKXListError(QStringLiteral("List Index Out of Bounds"));
    const int redirect = FObserver ? FObserver->AddIndexOverride() : -1;
    if (redirect >= 0) index = redirect;
    FPlain->Insert(index, FTranslator(s), object);
    FFull.insert(index, s);
    if (FObserver) FObserver->ItemInserted(index);
    return index;
}

void TKXStrings::Put(int index, const QString& s) {
    Check();
    CheckIndex(index, int(FFull.size()));
    FPlain->Put(index, FTranslator(s));
    FFull[index] = s;
}

void TKXStrings::Delete(int index) {
    Check();
    CheckIndex(index, int(FFull.size()));
    FPlain->Delete(index);
    FFull.removeAt(index);
    if (FObserver) FObserver->ItemDeleted(index);
}

void TKXStrings::Clear() {
    // Does not call Check, so lists that are out of step can still be emptied.
    FPlain->Clear();
    FFull.clear();
    if (FObserver) FObserver->ItemsCleared();
}

int TKXStrings::IndexOf(const QString& displayText) const {
    Check();
    return FPlain->IndexOf(displayText);
}

QObject* TKXStrings::Objects(int index) const {
    Check();
    CheckIndex(index, int(FFull.size()));
    return FPlain->Rec(index).UserObject;
}

void TKXStrings::SetObject(int index, QObject* object) {
    Check();
    CheckIndex(index, int(FFull.size()));
    FPlain->Rec(index).UserObject = object;
}

QStringList TKXStrings::ToStringList() const {
    Check();
    return FFull;
}

void TKXStrings::SetSorted(bool value) {
    std::vector<int> order;
    FPlain->SetSorted(value, &order);
    // Empty means the model moved nothing. Otherwise records c, a, b with the order 1, 2, 0 become
    // a, b, c.
    if (order.empty()) return;
    QStringList full;
    full.reserve(FFull.size());
    for (int old : order)
        full.append(FFull[old]);
    FFull = std::move(full);
}

void TKXStrings::Retranslate() {
    for (int i = 0; i < FFull.size(); ++i) {
        const QString display = FTranslator(FFull[i]);
        // Unchanged texts are skipped, which spares the views a change signal for each.
        if (display != FPlain->Display(i)) FPlain->Put(i, display);
    }
}

void TKXStrings::Verify() const {
    // Reads FFull directly, because Count and Get call Check, which would lead back here without
    // end.
    const int kx = int(FFull.size()), plain = FPlain->Count();
    QString report;
    if (kx != plain) {
        report += QStringLiteral("\r\nM string count:") + QString::number(kx);
        report += QStringLiteral("\r\nPlain string count:") + QString::number(plain);
    }
    // Runs to the end of the longer list; a row present in only one of them is always reported,
    // with an empty text for the other.
    for (int i = 0; i < std::max(kx, plain); ++i) {
        const QString display = i < plain ? FPlain->Display(i) : QString();
        const QString translated = i < kx ? FTranslator(FFull[i]) : QString();
        if (i < kx && i < plain && display == translated) continue;
        // A difference in case only is repaired in the model; its sort order ignores case, so the
        // row can stay where it is.
        if (i < kx && i < plain && display.compare(translated, Qt::CaseInsensitive) == 0) {
            FPlain->Put(i, translated);
            continue;
        }
        report +=
            QStringLiteral("\r\nPlainText[") + QString::number(i) + QStringLiteral("]: ") + display;
        report += QStringLiteral("\r\nKXStrings[") + QString::number(i) + QStringLiteral("]: ") +
                  (i < kx ? FFull[i] : QString());
    }
    if (!report.isEmpty())
        throw EKXListError(QStringLiteral("KX strings are out of sync with plain text strings :") +
                           report);
}
