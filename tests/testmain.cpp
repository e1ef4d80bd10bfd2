/*
 * Runs all tests in one process, under a single offscreen application, with INI settings
 * redirected to a temporary folder that is deleted at the end. The two TestEnv functions depend on
 * what main sets up before the tests start.
 */
#include "testenv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
QTemporaryDir* gSettingsDir = nullptr;
}

QString TestEnv::SettingsDir() {
    return gSettingsDir ? gSettingsDir->path() : QString();
}
QString TestEnv::BinDir() {
    return QCoreApplication::applicationDirPath();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Widget tests need a QApplication; they run offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    gSettingsDir = &settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       settings.path() + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       settings.path() + QStringLiteral("/system"));
    const int rc = RUN_ALL_TESTS();
    // Cleared while the folder still exists, so SettingsDir never follows a pointer to a destroyed
    // local.
    gSettingsDir = nullptr;
    return rc;
}
