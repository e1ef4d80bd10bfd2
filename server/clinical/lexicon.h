#pragma once
// The diagnosis lexicon: codes of three code systems (ICD-10-CM, ICD-9-CM and SNOMED CT
// concepts mapped to ICD-9-CM), each with one or more texts ("expressions"), a category tree by
// parent code, and a word index over the texts. This header is the loading side: the lexicon
// file format, its checks and the replacement of the stored lexicon. The searches and their
// procedures live in lexicon.cpp. Internal to halden_clinical.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class TStore;

namespace Lexicon {

inline const QString Icd10 = QStringLiteral("ICD-10-CM");
inline const QString Icd9 = QStringLiteral("ICD-9-CM");
inline const QString Snomed = QStringLiteral("SNOMED CT");

// A text has at most this many distinct words, so a search with more distinct words (none a
// prefix of another) matches no text by its words.
constexpr int kMaxWords = 64;
constexpr int kMaxTextLength = 250;

// A lexicon file that cannot be read, or one of its lines is malformed; the text names the file
// and the line.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of a lexicon file.
struct TCodeLine {
    QString System, Code, Parent, Target;
    qint64 ActiveDay = 0; // server date (integer part) from which the code is in use
    QStringList Texts;
    QString Source; // file name, for errors
    int Line = 0;
};

// The words of a text as the index keeps them: upper case, runs of letters and digits, each
// once, in order of appearance.
QStringList Words(const QString& text);

// Reads the lines of one file (UTF-8). Throws EFileError on the first malformed line.
std::vector<TCodeLine> ParseFile(const QByteArray& content, const QString& source);
// Reads the files in order (a file's codes may name parents and targets of earlier files).
std::vector<TCodeLine> ReadFiles(const QStringList& paths);
// Checks the lines together (no code twice, parents given before their children in the same
// code system, targets that are ICD-9-CM codes) and replaces the stored lexicon with them in one
// transaction. Throws EFileError and leaves the store as it was.
void Replace(TStore& store, const std::vector<TCodeLine>& lines);
// The demo lexicon compiled into the program (server/clinical/data).
void LoadDemo(TStore& store);

} // namespace Lexicon
