/*
 * Tests the About dialog in three ways: the text helpers on fixed inputs, a directly built form
 * against values worked out afresh from the running test program, and the modal dialog as
 * ShowAbout opens it. In the modal case a scripted handler reads the texts and closes the dialog,
 * since ShowAbout gives the test no form to look at. A last test measures the layout in enlarged
 * fonts.
 */
#include "frmabout.h"
#include "kxfn.h"
#include "modalrunner.h"
#include "testenv.h"
#include "textfit.h"
#include "versioninfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(AboutTextsTest, CompiledDateAndCrc) {
    EXPECT_EQ(CrcText(0), u"CRC: 00000000"_s);
    EXPECT_EQ(CrcText(0xab), u"CRC: 000000AB"_s);
    EXPECT_EQ(CrcText(0xDEADBEEF), u"CRC: DEADBEEF"_s);
    // Noon keeps the UTC instant on the same calendar day for zone offsets under twelve hours, so
    // the expected date does not hang on the machine's time zone there.
    const QDateTime local(QDate(2026, 3, 7), QTime(12, 0));
    EXPECT_EQ(CompiledText(local.toUTC()), u"Compiled 03/07/2026"_s);
}

TEST(AboutTest, ShowsTheProgramsValues) {
    TfrmAboutPLN form;
    const QString program = QCoreApplication::applicationFilePath();
    EXPECT_EQ(form.windowTitle(), u"About Pellinor"_s);
    EXPECT_EQ(form.lblCompanyName->text(), u"Developed by the Halden Clinical Systems"_s);
    EXPECT_EQ(form.lblProductName->text(), u"Pellinor"_s);
    EXPECT_EQ(form.lblFileVersion->text(), QStringLiteral(PELLINOR_VERSION));
    EXPECT_FALSE(form.lblInternalName->text().isEmpty());
    EXPECT_FALSE(form.lblOriginalFilename->text().isEmpty());
    EXPECT_FALSE(form.lblComments->text().isEmpty());
    EXPECT_TRUE(form.memLegalCopyright->toPlainText().startsWith(u"Copyright"));
    EXPECT_FALSE(form.memAccessibility->toPlainText().isEmpty());
    EXPECT_TRUE(QRegularExpression(u"^Compiled \\d\\d/\\d\\d/\\d{4}$"_s)
                    .match(form.lblCompiled->text())
                    .hasMatch())
        << form.lblCompiled->text().toStdString();
    // The day this program was linked.
    ASSERT_TRUE(LinkDateTime().isValid());
    // The expected date and checksum come from the running executable itself, so a rebuild needs
    // no new constants here.
    EXPECT_EQ(form.lblCompiled->text(), CompiledText(LinkDateTime()));
    EXPECT_EQ(form.lblCRC->text(), CrcText(FileCrc32(program)));
    // The comparison above would also hold if both sides were zero; this rules that out.
    EXPECT_NE(form.lblCRC->text(), CrcText(0));
    EXPECT_TRUE(form.btnOK->isDefault());
}

TEST(AboutTest, TwoOpeningsShowTheSameValues) {
    QStringList seen[2];
    TModalScript dialogs([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    for (QStringList& texts : seen) {
        dialogs.Expect(u"TfrmAboutPLN"_s, [&texts](QDialog& d) {
            for (const QLabel* label : d.findChildren<QLabel*>())
                texts << label->objectName() + u'=' + label->text();
            for (const QPlainTextEdit* box : d.findChildren<QPlainTextEdit*>()) {
                EXPECT_FALSE(box->textCursor().hasSelection());
                texts << box->objectName() + u'=' + box->toPlainText();
            }
            QTest::keyClick(&d, Qt::Key_Escape); // OK is also the cancel button
        });
        ShowAbout();
    }
    // Nothing pending means both handlers ran. Without this and the check for content, two empty
    // lists would compare as equal.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(seen[0].isEmpty());
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(AboutTest, EveryTextShowsWholeInLargerFonts) {
    TextFit::AtLargerFonts([](double scale) {
        TfrmAboutPLN form;
        form.show();
        // A dialog border: not resizable.
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        // Joining the clipped texts into one string makes a failure print the texts that do not
        // fit.
        EXPECT_EQ(TextFit::ClippedTexts(form).join(u'\n').toStdString(), "") << "font x" << scale;
    });
}

} // namespace
