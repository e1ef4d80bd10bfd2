#pragma once
// A PDF read back as its text with pdftotext (poppler-utils), as a reader would copy it.

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of `pdf`, pages separated by form feeds; a null string when pdftotext failed.
inline QString PdfText(const QString& pdf, bool layout = false) {
    QProcess p;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout) args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text with every run of blanks and line breaks made one blank, so a wrapped sentence
// reads as one.
inline QString Flat(const QString& text) {
    return text.simplified();
}
