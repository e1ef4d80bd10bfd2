/*
 * Creates a fresh lookup dialog per call, readies it, runs it modally and hands back the text it
 * ends with.
 */
#include "lexicondialog.h"

#include "formscaling.h"
#include "frmevxlex.h"
#include "modalrunner.h"

void PrepareLexiconDialog(TfrmEVXLex& dialog, int LexApp, bool I10Active, double Date) {
    ScaleFormToFont(dialog);
    dialog.SetLexApp(LexApp);
    dialog.SetDate(Date);
    dialog.SetI10Active(I10Active);
    // Reads the mode, so it must follow SetI10Active.
    dialog.ApplyICDVersion();
    // A diagnosis lookup starts as an extended search.
    dialog.SetExtend(true);
}

void ShowLexiconDialog(QString& Code, int LexApp, bool I10Active, double Date) {
    TfrmEVXLex dialog;
    PrepareLexiconDialog(dialog, LexApp, I10Active, Date);
    RunModal(dialog);
    // Overwrites the caller's text also after a cancel, which gives an empty one.
    Code = dialog.Code();
}

QString RunLexiconDialog(int lexApp, bool i10Active, double date) {
    QString code;
    ShowLexiconDialog(code, lexApp, i10Active, date);
    return code;
}
