#pragma once
// TTreeGridFrame: a tree of lexicon terms with a detail panel below it that shows the selected
// term's description, code and target code, each row a title on the left and a read-only memo on
// the right. Each row is as high as its text needs when wrapped to the memo's width; a collapsed
// row is one pixel high, and the title column is as wide as the widest shown title plus
// HorizPanelSpace.
//
// Two loaders fill the tree: LoadLexiconReply (a search reply, each category with a placeholder
// child until it is opened) and SetColumnTreeModel (a column result set). Every node is a
// TLexTreeNode created by the frame. GUI thread only.

#include "lextreenode.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeWidget>

class QLabel;

// A borderless read-only memo showing its value in the lines the frame wrapped it to.
class TDetailMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDetailMemo(QWidget* parent = nullptr);
    const QString& Value() const { return FValue; }
    void SetValue(const QString& value) { FValue = value; }
    const QStringList& Lines() const { return FLines; }
    void ShowLines(const QStringList& lines);

private:
    QString FValue;
    QStringList FLines;
};

class TTreeGridFrame : public QFrame {
    Q_OBJECT
public:
    explicit TTreeGridFrame(QWidget* parent = nullptr);

    TLexTreeNode* SelectedNode() const;
    void SetSelectedNode(TLexTreeNode* node);

    bool ShowDescription() const { return fShowDesc; }
    void SetShowDescription(bool value);
    bool ShowCode() const { return fShowCode; }
    void SetShowCode(bool value);
    bool ShowTargetCode() const { return fShowTargetCode; }
    void SetShowTargetCode(bool value);

    QString Title() const;
    void SetTitle(const QString& value);
    QString DescTitle() const;
    void SetDescTitle(const QString& value);
    QString CodeTitle() const;
    void SetCodeTitle(const QString& value);
    QString TargetTitle() const;
    void SetTargetTitle(const QString& value);

    int HorizPanelSpace() const { return fHorizPanelSpace; }
    void SetHorizPanelSpace(int value);
    int VertPanelSpace() const { return fVertPanelSpace; }
    void SetVertPanelSpace(int value);
    int SeparatorSpace() const;
    void SetSeparatorSpace(int value);

    // The first node, depth first, whose text up to any " *" equals `AValue` (letter case
    // ignored); it is made visible and selected. nullptr when none matches.
    TLexTreeNode* FindNode(const QString& AValue);
    // Empties the tree, collapses the three rows and clears the selection.
    void ClearData();
    // Rebuilds the tree from a column result set (nullptr or empty: ClearData), then sorts,
    // enables and focuses the tree.
    void SetColumnTreeModel(const QStringList* ResultSet);

    // Empties the tree; the panel then shows no node.
    void ClearTree();
    // Rebuilds the tree from a search reply, then sorts it.
    void LoadLexiconReply(const QStringList& reply);
    // Replaces the children of `node` by the terms of `reply` (their parent field is not read),
    // then sorts the whole tree.
    void ReplaceChildren(TLexTreeNode* node, const QStringList& reply);
    void SortTree();
    // Every node, depth first.
    QList<TLexTreeNode*> Nodes() const;

    QFrame* pnlTop = nullptr;
    QLabel* stTitle = nullptr;
    QTreeWidget* tv = nullptr;
    QFrame* pnlHint = nullptr;
    QFrame* pnlDesc = nullptr;
    QLabel* pnlDescText = nullptr;
    TDetailMemo* mmoDesc = nullptr;
    QFrame* pnlCode = nullptr;
    QLabel* pnlCodeSys = nullptr;
    TDetailMemo* mmoCode = nullptr;
    QFrame* pnlTarget = nullptr;
    QLabel* pnlTargetCodeSys = nullptr;
    TDetailMemo* mmoTargetCode = nullptr;
    QWidget* pnlSpace = nullptr;

signals:
    // The selection changed and the detail panel shows it.
    void SelectionChanged();

public:
    void tvChange();
    void pnlTopResize();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        QFrame* Panel;
        QLabel* Title;
        TDetailMemo* Memo;
        bool Shown;
    };
    TLexTreeNode* NewNode(TLexTreeNode* parent, int index);
    void AddPlaceholder(TLexTreeNode* node);
    void RefreshDetail();
    void LayoutHint();

    int fHorizPanelSpace = 0;
    int fVertPanelSpace = 0;
    bool fShowDesc = true;
    bool fShowCode = true;
    bool fShowTargetCode = true;
    int FSelectionSignals = 0;
};
