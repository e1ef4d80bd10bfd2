#include "testenv.h"
#include "versioninfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kKeys[] = {u"FileVersion"_s,    u"ProductVersion"_s,  u"CompanyName"_s,
                         u"ProductName"_s,    u"FileDescription"_s, u"Comments"_s,
                         u"LegalCopyright"_s, u"InternalName"_s,    u"OriginalFilename"_s};

TEST(VersionValueTest, TheProgramCarriesItsValues) {
    const QString program = QCoreApplication::applicationFilePath();
    EXPECT_EQ(VersionValue(program, u"CompanyName"_s), u"Halden Clinical Systems"_s);
    EXPECT_EQ(VersionValue(program, u"ProductName"_s), u"Pellinor"_s);
    EXPECT_EQ(VersionValue(program, u"FileVersion"_s), QStringLiteral(PELLINOR_VERSION));
    EXPECT_TRUE(VersionValue(program, u"LegalCopyright"_s).contains(u"\u00A9 20"));
    for (const QString& key : kKeys)
        EXPECT_FALSE(VersionValue(program, key).isEmpty()) << key.toStdString();
    EXPECT_EQ(VersionValue(program, u"NoSuchKey"_s), QString());
    EXPECT_EQ(VersionValue(program, u"companyname"_s), QString()); // keys are exact
}

TEST(VersionValueTest, AnyOtherFileHasNone) {
    QTemporaryFile other;
    ASSERT_TRUE(other.open());
    for (const QString& path : {other.fileName(), QString(), u"/no/such/file"_s})
        for (const QString& key : kKeys)
            EXPECT_EQ(VersionValue(path, key), QString()) << path.toStdString();
}

// Seconds between the link time stamped in this program and the moment its file was written;
// the stamp is taken as the link starts, so it may precede the writing by the link's duration.
constexpr qint64 kLongestLink = 60;

TEST(LinkTimeTest, IsWhenThisProgramWasLinked) {
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
        GTEST_SKIP() << "reproducible build: the stamp is SOURCE_DATE_EPOCH";
    const QDateTime linked = LinkDateTime();
    ASSERT_TRUE(linked.isValid());
    EXPECT_EQ(linked.timeSpec(), Qt::UTC);
    const QDateTime written =
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toUTC();
    // Whole seconds, taken before the linker wrote the file.
    EXPECT_LE(linked, written);
    EXPECT_LE(linked.secsTo(written), kLongestLink)
        << linked.toString(Qt::ISODate).toStdString() << " "
        << written.toString(Qt::ISODate).toStdString();
}

} // namespace
