#pragma once
// The windowed program's message box: `TWidgetMessageBoxHandler` draws every `TopMessageBox`
// as a modal, always-on-top QMessageBox with the requested icon and buttons, the first button
// being the default. Text is shown as plain text. User-interface thread only.

#include "messagebox.h"

class TWidgetMessageBoxHandler final : public TMessageBoxHandler {
public:
    int Show(const TMessageBoxRequest& request) override;
};

// Installs one process-wide widget handler; call once a QApplication exists.
void InstallWidgetMessageBox();
