#pragma once
// The colours warfarin tablets come in by strength, read from the table the clinic keeps beside
// the letter templates ("tablet-colours.txt": one strength a line, milligrams, the colour's
// name, the colour as #rrggbb; blank lines and lines starting with "#" are skipped). The dosing
// calendar draws the tablets in them. Plain value; the one reader of that file.

#include <QList>
#include <QString>
#include <optional>

struct TTabletColour {
    double Strength = 0;
    QString Name;
    QString Rgb; // "#rrggbb"
};

class TTabletColours {
public:
    static inline const QString FileName = QStringLiteral("tablet-colours.txt");
    static inline const QString Unlisted = QStringLiteral("#d9d9d9");

    // The table in `text`; `file` names it in `fault` ("FILE, line N: what is wrong").
    static std::optional<TTabletColours> Parse(const QString& file, const QString& text,
                                               QString* fault);
    static std::optional<TTabletColours> Read(const QString& path, QString* fault);

    // The colour of that strength; light grey for a strength the table does not list.
    QString ColourFor(double strength) const;
    const QList<TTabletColour>& Items() const { return FItems; }

private:
    QList<TTabletColour> FItems;
};
