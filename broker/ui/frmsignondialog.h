#pragma once
// TfrmSignonDialog: the properties dialog's question window, "Configuration Selection
// Question" with the buttons "OK" and "NO".

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmSignonDialog : public QDialog {
    Q_OBJECT
public:
    TfrmSignonDialog(const QString& question, QWidget* parent = nullptr);

    QLabel* lblQuestion = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnNo = nullptr;
};

// True for OK, false for NO (or the window closed).
bool AskConfigurationQuestion(const QString& question, QWidget* parent);
