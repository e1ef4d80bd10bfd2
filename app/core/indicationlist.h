#pragma once
// The indications the user may choose, read from "KXPLSET INDICS" (name ^ code per line). The
// clinic's automatic primary and secondary diagnoses are filed with every visit, so they are not
// offered again; "Other" always ends the list. A line 1 of "0" means the server's parameter is
// broken: Read returns false and the list keeps what it held (at first the design-time list).

#include <QString>
#include <QStringList>

class TIndicationList {
public:
    // The list the choice is designed with.
    TIndicationList();

    bool Read(const QStringList& lines, const QString& autoPrimaryCode,
              const QString& autoSecondaryCode);

    // Items as the choice holds them: "name^code", ending with "Other".
    const QStringList& Items() const { return FItems; }
    // The index of the item whose name is `name`; -1 when none.
    int IndexOfName(const QString& name) const;

private:
    QStringList FItems;
};

namespace IndicationText {
inline const QString CorruptCaption = QStringLiteral("Configuration Required");
inline const QString Corrupt =
    QStringLiteral("KXPL INDICATIONS FOR CARE Parameter is corrupt.\r\nContact IRM.");
} // namespace IndicationText
