/*
 * Turns the table's text into a list of strengths and colours, all or nothing: the first faulty
 * line ends the parsing with a fault text. Read only fetches the text for Parse, and ColourFor
 * searches the list in file order.
 */
#include "tabletcolours.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

// `fault` must not be null: it is written on failure and left untouched on success.
std::optional<TTabletColours> TTabletColours::Parse(const QString& file, const QString& text,
                                                    QString* fault) {
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    TTabletColours table;
    int number = 0;
    for (const QString& raw : text.split(u'\n')) {
        // Skipped lines count too, so the number in a fault text matches the line in the file.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList p = line.split(QRegularExpression(QStringLiteral("\\s+")));
        bool ok = false;
        const double strength = p.value(0).toDouble(&ok);
        QString why;
        // The size is tested first because the branches below index p[0] and p[2].
        if (p.size() != 3)
            why = QStringLiteral("three entries expected");
        else if (!ok || !std::isfinite(strength) || strength <= 0 || strength > 100)
            why = QStringLiteral("\"") + p[0] + QStringLiteral("\" is not a strength in mg");
        else if (!rgb.match(p[2]).hasMatch())
            why = QStringLiteral("\"") + p[2] + QStringLiteral("\" is not a colour #rrggbb");
        if (!why.isEmpty()) {
            *fault = file + QStringLiteral(", line ") + QString::number(number) +
                     QStringLiteral(": ") + why;
            return std::nullopt;
        }
        table.FItems << TTabletColour{strength, p[1], p[2].toLower()};
    }
    return table;
}

std::optional<TTabletColours> TTabletColours::Read(const QString& path, QString* fault) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *fault = path + QStringLiteral(": the file cannot be read");
        return std::nullopt;
    }
    // At most 262144 bytes are read and parsed.
    return Parse(path, QString::fromUtf8(file.read(256 * 1024)), fault);
}

QString TTabletColours::ColourFor(double strength) const {
    // The tolerance absorbs rounding: 2.5004 finds the entry for 2.5, 2.502 does not. If a
    // strength is listed twice, the first line wins.
    for (const TTabletColour& c : FItems)
        if (std::fabs(c.Strength - strength) < 0.001) return c.Rgb;
    return Unlisted;
}
