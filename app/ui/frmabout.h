#pragma once
// TfrmAboutPLN, "About Pellinor": the program's version values (company, version, internal and
// original file name, copyright, product, comments), "Compiled " + the date the program was
// linked as mm/dd/yyyy, "CRC: " + the CRC-32 of the program file as 8 hexadecimal digits, the
// logo and the accessibility statement. The values are read when the box is created, so two
// openings of the same program show the same values. ShowAbout runs it modally.
// User-interface thread.

#include <QDate>
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLogoWidget;

// The texts the box shows, read from the running program.
struct TAboutValues {
    QString CompanyLine;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString OriginalFilename;
    QString ProductName;
    QString Comments;
    QString CompiledLine;
    QString CrcLine;

    static TAboutValues ForProgram(const QString& programPath);
};

// "Compiled mm/dd/yyyy" of the link time, in local time.
QString CompiledText(const QDateTime& buildTime);
// "CRC: " + 8 upper-case hexadecimal digits.
QString CrcText(quint32 crc);

class TfrmAboutPLN : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 337;
    static constexpr int ClientHeight = 493;

    explicit TfrmAboutPLN(QWidget* parent = nullptr);

    const TAboutValues& Values() const { return FValues; }

    TLogoWidget* imgLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblFileVersion = nullptr;
    QLabel* lblInternalName = nullptr;
    QLabel* lblOriginalFilename = nullptr;
    QLabel* lblComments = nullptr;
    QLabel* lblCompiled = nullptr;
    QLabel* lblCRC = nullptr;
    QPlainTextEdit* memLegalCopyright = nullptr;
    QPlainTextEdit* memAccessibility = nullptr;
    QPushButton* btnOK = nullptr;

    // Nothing selected in the two text boxes.
    void ClearSelections();

private:
    TAboutValues FValues;
};

void ShowAbout();
