/*
 * Draws a TMessageBoxRequest as a QMessageBox and turns the pressed button back into the request's
 * answer number. Show maps answers to buttons with ButtonFor on the way in and compares with the
 * same mapping on the way out. InstallWidgetMessageBox registers the handler that does this.
 */
#include "messageboxui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconFor(int icon) {
    switch (icon) {
    case MsgBox::IconError:
        return QMessageBox::Critical;
    case MsgBox::IconQuestion:
        return QMessageBox::Question;
    case MsgBox::IconWarning:
        return QMessageBox::Warning;
    case MsgBox::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton ButtonFor(int answer) {
    switch (answer) {
    case MsgBox::IdCancel:
        return QMessageBox::Cancel;
    case MsgBox::IdYes:
        return QMessageBox::Yes;
    case MsgBox::IdNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

} // namespace

int TWidgetMessageBoxHandler::Show(const TMessageBoxRequest& request) {
    const QList<int> answers = request.Answers();
    QMessageBox box(IconFor(request.Icon()), request.Caption, request.Text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QMessageBox::StandardButtons buttons;
    for (const int answer : answers)
        buttons |= ButtonFor(answer);
    box.setStandardButtons(buttons);
    // Captions pair with answers by index; a missing or empty one keeps the standard caption. This
    // must follow setStandardButtons, as button() gives null for a button the box does not have.
    for (qsizetype i = 0; i < answers.size() && i < request.ButtonTexts.size(); ++i)
        if (!request.ButtonTexts[i].isEmpty())
            box.button(ButtonFor(answers[i]))->setText(request.ButtonTexts[i]);
    // The request must hold at least one answer, as constFirst and constLast need a non-empty
    // list.
    box.setDefaultButton(ButtonFor(answers.constFirst()));
    const int pressed = box.exec();
    for (const int answer : answers)
        if (pressed == ButtonFor(answer)) return answer;
    // Closed without a button: the box's way out (Cancel, else No, else OK).
    if (answers.contains(MsgBox::IdCancel)) return MsgBox::IdCancel;
    return answers.constLast();
}

void InstallWidgetMessageBox() {
    // Static, because the registered pointer must stay valid after this function returns.
    static TWidgetMessageBoxHandler handler;
    SetMessageBoxHandler(&handler);
}
