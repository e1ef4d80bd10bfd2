#pragma once
// TResultLines: the lines of a call's result as the one decoded text they were cut from and,
// per line, where it ends (32 bits), instead of a string per line: a result of megabytes of
// short lines stays a block the size of its text. Read like a string list: at() and the like
// hand out strings that share the block (no copy), view() a view for loops over many lines.
//
// The text is split at CR LF, lone CR or lone LF; a final break adds no line. Each line's end
// in the block is a terminating zero, so a line handed out reads as a string of its own; one
// that is changed takes a copy first, as any shared string does. Copies share the block;
// changing one (clear, append) leaves the others as they were. A view is valid while the object
// it came from is alive and unchanged.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <iterator>

class TResultLines {
public:
    TResultLines() = default;
    TResultLines(std::initializer_list<QString> lines);
    explicit TResultLines(const QStringList& lines);

    // The lines of `text`; its memory becomes the block (a text shared with others is copied
    // once first). Raises `Exception` for a text of 2^31 characters or more.
    static TResultLines FromText(QString text);

    qsizetype size() const { return FEnds.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return FEnds.isEmpty(); }

    QStringView view(qsizetype i) const {
        const qsizetype start = Start(i);
        return QStringView(FText.constData() + start, qsizetype(FEnds.at(i) & kOffset) - start);
    }
    // The line as a string sharing the block.
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    QString value(qsizetype i, const QString& fallback = {}) const {
        return i >= 0 && i < size() ? at(i) : fallback;
    }
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    qsizetype indexOf(QStringView line, qsizetype from = 0) const;
    bool contains(QStringView line) const { return indexOf(line) >= 0; }
    QString join(QStringView separator) const;
    QString join(QChar separator) const { return join(QStringView(&separator, 1)); }
    // Lines [pos, pos + length) (to the end for a negative length).
    TResultLines mid(qsizetype pos, qsizetype length = -1) const;
    // A list of strings that share the block, for readers that take a string list.
    QStringList toStringList() const;

    void clear();
    void append(const TResultLines& other);
    void append(QStringView line);
    TResultLines& operator<<(QStringView line) {
        append(line);
        return *this;
    }
    TResultLines& operator+=(const TResultLines& other) {
        append(other);
        return *this;
    }

    friend bool operator==(const TResultLines& a, const TResultLines& b);
    friend bool operator==(const TResultLines& a, const QStringList& b);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator() = default;
        const_iterator(const TResultLines* lines, qsizetype i)
            : FLines(lines)
            , FIndex(i) {}
        QString operator*() const { return FLines->at(FIndex); }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++FIndex;
            return before;
        }
        bool operator==(const const_iterator& other) const { return FIndex == other.FIndex; }

    private:
        const TResultLines* FLines = nullptr;
        qsizetype FIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Each entry: the line's end in the block, and in the top bit whether the break after it is
    // CR LF (two characters; any other break, or the zero after an added line, is one).
    static constexpr quint32 kCrLf = 0x80000000u;
    static constexpr quint32 kOffset = 0x7FFFFFFFu;

    qsizetype Start(qsizetype i) const {
        if (i == 0) return 0;
        const quint32 e = FEnds.at(i - 1);
        return qsizetype(e & kOffset) + ((e & kCrLf) ? 2 : 1);
    }
    // Where the next line would start: the block's end, after a final break or the last line's
    // terminating zero.
    qsizetype NextStart() const { return isEmpty() ? 0 : Start(size()); }
    // The block, unshared and ready for lines to be added at NextStart().
    char16_t* PrepareAppend(qsizetype extra);

    QString FText;
    QList<quint32> FEnds;
};

// The lines as a string list, each a string of its own that shares the text's memory (a text
// shared with others is copied once first).
QStringList SplitResultLines(QString text);
