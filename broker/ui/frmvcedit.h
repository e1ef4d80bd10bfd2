#pragma once
// TfrmVCEdit: "Change Halden Verify Code" with the old, new and confirmation boxes. The rules
// are TVerifyCodeChange's; the dialog shows their messages, empties boxes and moves the focus.
// A broker error closes the dialog and is kept in Failure() for TVCEdit to report.

#include "exceptions.h"
#include "verifycodechange.h"

#include <QDialog>
#include <optional>

class TRPCBroker;
class QLineEdit;
class QPushButton;

class TfrmVCEdit : public QDialog {
    Q_OBJECT
public:
    // A non-empty `oldCode` is filled in and locked.
    TfrmVCEdit(TRPCBroker& broker, const QString& oldCode, QWidget* parent = nullptr);

    bool Changed() const { return FChanged; }
    const std::optional<EBrokerError>& Failure() const { return FFailure; }

    QLineEdit* edtOldVC = nullptr;
    QLineEdit* edtNewVC = nullptr;
    QLineEdit* edtConfirmVC = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateWidgets();
    void Close(bool changed);

    TVerifyCodeChange FRules;
    bool FOldKnown = false;
    bool FNewEdited = false;
    bool FChanged = false;
    bool FClosed = false;
    std::optional<EBrokerError> FFailure;
};
