#pragma once
// TKXColumns: how a list turns a full record ("42^CLINIC A^ROOM 3") into the text it shows. It
// holds the chosen fields (Pieces), the field delimiter and the tab positions, parses their
// comma-separated forms and translates records. No widgets: the pixel width of an average
// character is handed in by the list that owns the font.
//
// Errors: SetTabPositions throws EKXListError("Tab positions must be in ascending order") and
// keeps the old positions.

#include <QChar>
#include <QList>
#include <QString>

class QFontMetrics;

class TKXColumns {
public:
    static constexpr int MaxEntries = 40;
    static constexpr int TipTabCount = 41;

    QString Pieces() const { return FPiecesText; }
    void SetPieces(const QString& text);
    const QList<int>& PieceList() const { return FPieces; }

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }

    QString TabPositions() const { return FTabText; }
    void SetTabPositions(const QString& text);
    // The positions as given (characters or pixels, negative = right-aligned column).
    const QList<int>& TabList() const { return FTabs; }
    bool TabPosInPixels() const { return FInPixels; }
    void SetTabPosInPixels(bool value) { FInPixels = value; }

    // The display text of a full record: the chosen fields each followed by a tab (with tab
    // positions) or a blank, trailing blanks and tabs removed; the whole record without Pieces.
    QString Translate(const QString& full) const;
    // Tab stops in pixels, keeping the sign of each position.
    QList<int> PixelTabs(int avgCharWidth) const;

    // Field n (from 1) of a record cut at `delimiter`; empty when missing.
    static QString Piece(const QString& text, QChar delimiter, int n);
    // Width of the 52 Latin letters / 52, truncated, plus one pixel.
    static int AverageCharWidth(const QFontMetrics& metrics);
    // The 41 stops of an item tip: 1, then each list stop less one (keeping the sign), then
    // further stops at a regular interval beyond the last list stop.
    static QList<int> TipTabStops(const QList<int>& listPixelTabs, int avgCharWidth);

private:
    QString FPiecesText, FTabText;
    QList<int> FPieces, FTabs;
    QChar FDelimiter = u'^';
    bool FInPixels = false;
};
