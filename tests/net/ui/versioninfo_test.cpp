#include "testenv.h"
#include "versioninfo.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kKeys[] = {u"FileVersion"_s,    u"ProductVersion"_s,  u"CompanyName"_s,
                         u"ProductName"_s,    u"FileDescription"_s, u"Comments"_s,
                         u"LegalCopyright"_s, u"InternalName"_s,    u"OriginalFilename"_s};

TEST(VersionValue, TheProgramCarriesItsValues) {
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

TEST(VersionValue, AnyOtherFileHasNone) {
    QTemporaryFile other;
    ASSERT_TRUE(other.open());
    for (const QString& path : {other.fileName(), QString(), u"/no/such/file"_s})
        for (const QString& key : kKeys)
            EXPECT_EQ(VersionValue(path, key), QString()) << path.toStdString();
}

TEST(VersionValue, BuildTimeIsAPlausibleUtcTime) {
    const QDateTime built = BuildDateTime();
    ASSERT_TRUE(built.isValid());
    EXPECT_EQ(built.timeSpec(), Qt::UTC);
    EXPECT_GE(built.date().year(), 2024);
    EXPECT_LE(built, QDateTime::currentDateTimeUtc().addDays(1));
}

} // namespace
