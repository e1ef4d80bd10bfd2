#pragma once
// TLexTreeNode: one node of the diagnosis tree with the lexicon fields of its term. The display
// text is the item's text in column 0. A VUID of "+" marks a category whose terms are fetched
// when it opens; the placeholder under an unopened category has an empty VUID.
//
// Nodes sort by display text in the user's locale. Owned by their tree; GUI thread only.

#include <QString>
#include <QTreeWidgetItem>

class TLexTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 12;

    TLexTreeNode()
        : QTreeWidgetItem(NodeType) {}

    QString Text() const { return text(0); }
    void SetText(const QString& value) { setText(0, value); }

    const QString& VUID() const { return FVUID; }
    void SetVUID(const QString& value) { FVUID = value; }
    const QString& Code() const { return FCode; }
    void SetCode(const QString& value) { FCode = value; }
    const QString& CodeSys() const { return FCodeSys; }
    void SetCodeSys(const QString& value) { FCodeSys = value; }
    const QString& CodeIEN() const { return FCodeIEN; }
    void SetCodeIEN(const QString& value) { FCodeIEN = value; }
    const QString& CodeDescription() const { return FCodeDescription; }
    void SetCodeDescription(const QString& value) { FCodeDescription = value; }
    const QString& TargetCodeSys() const { return FTargetCodeSys; }
    void SetTargetCodeSys(const QString& value) { FTargetCodeSys = value; }
    const QString& TargetCode() const { return FTargetCode; }
    void SetTargetCode(const QString& value) { FTargetCode = value; }
    const QString& TargetCodeIEN() const { return FTargetCodeIEN; }
    void SetTargetCodeIEN(const QString& value) { FTargetCodeIEN = value; }
    const QString& TargetCodeDescription() const { return FTargetCodeDescription; }
    void SetTargetCodeDescription(const QString& value) { FTargetCodeDescription = value; }
    const QString& ParentIndex() const { return FParentIndex; }
    void SetParentIndex(const QString& value) { FParentIndex = value; }
    const QString& ResultLine() const { return FResultLine; }
    void SetResultLine(const QString& value) { FResultLine = value; }

    bool IsCategory() const { return FVUID == u"+"; }

    bool operator<(const QTreeWidgetItem& other) const override {
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }

private:
    QString FVUID;
    QString FCode;
    QString FCodeSys;
    QString FCodeIEN;
    QString FCodeDescription;
    QString FTargetCodeSys;
    QString FTargetCode;
    QString FTargetCodeIEN;
    QString FTargetCodeDescription;
    QString FParentIndex;
    QString FResultLine;
};

// `item` as a lexicon node, or nullptr when it is none.
inline TLexTreeNode* AsLexNode(QTreeWidgetItem* item) {
    return item && item->type() == TLexTreeNode::NodeType ? static_cast<TLexTreeNode*>(item)
                                                          : nullptr;
}
