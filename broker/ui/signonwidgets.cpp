/*
 * Supplies helpers for the broker's dialogs: masked code boxes, conversion between stored
 * appearance values and Qt colours and fonts, link markup and named buttons. ConfigureCodeEdit
 * builds on ConfigureStarEcho, SettingsFromFont on NumberFromColor and AddOkCancelHelp on
 * AddNamedButton. The mask style is shared by the boxes; it is made on first use and needs a
 * QApplication.
 */
#include "signonwidgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QValidator>

namespace {

class TUpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Changes the text in place and accepts it all, so the validator refuses nothing typed or
        // pasted.
        input = input.toUpper();
        return Acceptable;
    }
};

// Echoes "*" whatever the platform's password character is.
class TStarMaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* StarMaskStyle() {
    // Owned by the application so that it outlives every code box.
    static QPointer<QStyle> style;
    // QWidget::setStyle does not take ownership, so one style can serve many boxes. The QPointer
    // turns null when the application deletes it, and the next call makes a new one.
    if (!style) {
        style = new TStarMaskStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void ConfigureStarEcho(QLineEdit& edit) {
    edit.setEchoMode(QLineEdit::Password);
    edit.setStyle(StarMaskStyle());
}

void ConfigureCodeEdit(QLineEdit& edit) {
    ConfigureStarEcho(edit);
    edit.setValidator(new TUpperCaseValidator(&edit));
    edit.setContextMenuPolicy(Qt::NoContextMenu);
}

void ClearCodeEdit(QLineEdit& edit) {
    edit.clear();
    edit.setModified(false);
}

QColor ColorFromNumber(int number) {
    // Red is the low byte, then green, then blue: 33023 (0x0080FF) gives red 255, green 128, blue
    // 0.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

int NumberFromColor(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QFont FontFromSettings(const TSignonFont& s, const QFont& fallback) {
    QFont f = fallback;
    if (!s.Name.isEmpty()) f.setFamily(s.Name);
    if (s.PointSize > 0) f.setPointSize(s.PointSize);
    // Unlike name and size, the styles do not fall back: empty Styles turns bold off even when
    // `fallback` is bold.
    f.setBold(s.Styles.contains(u'B'));
    f.setItalic(s.Styles.contains(u'I'));
    f.setUnderline(s.Styles.contains(u'U'));
    f.setStrikeOut(s.Styles.contains(u'S'));
    return f;
}

TSignonFont SettingsFromFont(const QFont& f, const QColor& color) {
    // A font sized in pixels gives a point size of -1, which FontFromSettings ignores.
    return {f.family(), f.pointSize(),
            TSignonConfiguration::StyleLetters(f.bold(), f.italic(), f.underline(), f.strikeOut()),
            NumberFromColor(color)};
}

QString LinkifiedHtml(const QString& plain) {
    // The last character may not be punctuation, so a full stop ending the sentence stays outside
    // the link.
    static const QRegularExpression address(
        QStringLiteral(R"(\b(?:https?://|www\.)[^\s<>"]*[^\s<>".,;:!?)\]])"),
        QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype at = 0;
    for (auto it = address.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Escaping is done piece by piece after matching, as the match positions refer to the
        // plain text.
        html += plain.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString text = m.captured();
        const QString target = text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                   ? QStringLiteral("http://") + text
                                   : text;
        // The two-value arg() fills both places in one pass, so a "%20" within the address is not
        // taken for a place marker.
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(target.toHtmlEscaped(), text.toHtmlEscaped());
        at = m.capturedEnd();
    }
    html += plain.mid(at).toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + html +
           QStringLiteral("</div>");
}

QPushButton* AddNamedButton(QDialogButtonBox& box, const QString& text,
                            QDialogButtonBox::ButtonRole role, const char* name) {
    QPushButton* button = box.addButton(text, role);
    button->setObjectName(QLatin1String(name));
    return button;
}

TOkCancelHelp AddOkCancelHelp(QDialogButtonBox& box) {
    TOkCancelHelp b;
    b.OK = AddNamedButton(box, QStringLiteral("OK"), QDialogButtonBox::AcceptRole, "btnOK");
    b.OK->setDefault(true);
    b.Cancel =
        AddNamedButton(box, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, "btnCancel");
    b.Help = AddNamedButton(box, QStringLiteral("&Help"), QDialogButtonBox::HelpRole, "btnHelp");
    return b;
}
