/*
 * Decides, one typed character at a time, whether an entry field accepts it. The filters that
 * depend on the field's content build the text the key would leave through TKeyTarget::WithKey and
 * judge that; the others look at the character alone. Nothing is kept between calls, and the
 * decimal separator is read from the default locale each time.
 */
#include "numerickeys.h"

#include <QLocale>
#include <cmath>

namespace {

QChar DecimalPoint() {
    return QLocale().decimalPoint().front();
}

bool IsDigit(QChar key) {
    return key >= u'0' && key <= u'9';
}

// Backspace, a digit or the decimal separator, never a character above 127.
bool IsNumberKey(QChar key) {
    if (key.unicode() > 127) return false;
    return key == NumericKeys::Backspace || IsDigit(key) || key == DecimalPoint();
}

} // namespace

QString TKeyTarget::WithKey(QChar key) const {
    // Start and length are clamped to the text, so a selection past the end cannot break the
    // replacement: for "12", start 5 and length 3 become 2 and 0, and the key is appended.
    const qsizetype start = qBound(qsizetype(0), qsizetype(SelectionStart), Text.size());
    const qsizetype length = qBound(qsizetype(0), qsizetype(SelectionLength), Text.size() - start);
    QString result = Text;
    result.replace(start, length, key);
    return result;
}

namespace NumericKeys {

bool DayFieldKey(const TKeyTarget& field, QChar key) {
    if (!IsNumberKey(key)) return false;
    if (key != DecimalPoint()) return true;
    // The separator the key would replace does not count against it.
    return field.WithKey(key).count(DecimalPoint()) < 2;
}

bool NumericKeyFilter(const TKeyTarget& field, QChar key, int decimals) {
    // Backspace must pass before WithKey is used, which would insert it into the text as a
    // character.
    if (key == Backspace) return true;
    if (!IsNumberKey(key)) return false;
    const QString result = field.WithKey(key);
    const QChar point = DecimalPoint();
    if (result != point) {
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        // "5," on the way to "5,5" is a number too.
        const double value = locale.toDouble(result.endsWith(point) ? result + u'0' : result, &ok);
        if (!ok || !std::isfinite(value)) return false;
    }
    const qsizetype at = result.indexOf(point);
    // With a point as separator and 2 decimals, "2.55" gives 4 - 1 - 1 = 2 and passes, while
    // "2.555" gives 3 and is refused.
    return at < 0 || result.size() - at - 1 <= decimals;
}

bool LabLocationKey(QChar key) {
    if (key.unicode() > 127) return false;
    return key == Backspace || key.isLetterOrNumber() || key == u' ' || key == u',';
}

QString LabLocationText(const QString& text) {
    QString kept = text;
    kept.remove(u'\r');
    kept.replace(u'\n', u' ');
    return kept;
}

bool LabPhoneKey(QChar key) {
    if (key.unicode() > 127) return false;
    return key == Backspace || IsDigit(key) || QStringLiteral("()-Xx").contains(key);
}

bool GoalKey(QChar key) {
    if (key.unicode() > 127) return false;
    return IsNumberKey(key) || key == Enter || key == u'-' || key == u'O' || key == u'o';
}

bool GoalLimitKey(QChar key) {
    return IsNumberKey(key);
}

} // namespace NumericKeys
