#pragma once
// TfrmEntryHistory, "Flowsheet Entry History": the read-only list of every version a flowsheet
// entry has had, the one first filed first, with when, by whom and what each correction changed;
// the comments and complications of the version chosen show below the list. "&Close" (also
// Escape) closes it. User-interface thread only.

#include "entryhistory.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TfrmEntryHistory : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Flowsheet Entry History");

    explicit TfrmEntryHistory(QList<TEntryVersion> versions, QWidget* parent = nullptr);

    // The lines shown for a version: its comments, then its complications.
    static QStringList VersionLines(const TEntryVersion& version);

    QTableWidget* stgVersions = nullptr;
    QPlainTextEdit* memVersion = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void ShowVersion(int index);

    QList<TEntryVersion> FVersions;
};

// Shows the versions modally.
void ShowEntryHistory(const QList<TEntryVersion>& versions, QWidget* parent);
