// Every window test starts with an empty drafts folder of its own, so a visit one test leaves
// unfiled is never offered to the next.

#include "draftstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TDraftFolderPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        FDir = std::make_unique<QTemporaryDir>();
        SetDraftFolder(FDir->filePath(QStringLiteral("drafts")));
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        SetDraftFolder({});
        FDir.reset();
    }
    std::unique_ptr<QTemporaryDir> FDir;
};

[[maybe_unused]] const bool Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TDraftFolderPerTest);
    return true;
}();

} // namespace
