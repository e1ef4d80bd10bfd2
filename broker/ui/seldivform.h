#pragma once
// TSelDivForm: "Select Division", the user's divisions as sorted "(station) name" lines with
// the default preselected. OK (or a double click) with a line chosen closes with it; Cancel
// closes without a choice.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TSelDivForm : public QDialog {
    Q_OBJECT
public:
    // `lines` are shown in the order given (already sorted); `preselected` -1 for none.
    TSelDivForm(const QStringList& lines, int preselected, QWidget* parent = nullptr);

    // The chosen line after OK, empty text otherwise.
    QString Chosen() const { return FChosen; }

    QListWidget* DivListBox = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    void btnOKClick();
    void btnHelpClick();

private:
    QString FChosen;
};

// The division dialog as the broker asks for it: the chosen line, or empty text.
QString RunDivisionDialog(const QStringList& lines, int preselected);
