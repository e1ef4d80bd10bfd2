// The drafts on disk: named by a hash, for the user alone, replaced whole or not at all, written
// by the writer thread with the newest draft winning, refused when they are not a draft of their
// owner, and removed with the filing steps beside them.

#include "draftstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const TDraftOwner kOwner{u"127.0.0.1:9200"_s, u"101"_s, u"1001"_s};

TVisitDraft Draft(const QString& comments) {
    TVisitDraft d;
    d.Owner = kOwner;
    d.Started = QDateTime::currentDateTimeUtc();
    d.Comments = comments;
    return d;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DraftStoreTest : public ::testing::Test {
protected:
    QString Folder() const { return FDir.path() + u"/data/drafts"_s; }
    QString Path() const { return DraftPath(Folder(), kOwner); }
    QTemporaryDir FDir;
};

TEST_F(DraftStoreTest, PathIsAHashOfTheOwnerInsideTheFolder) {
    const QString path = Path();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(Folder()).absolutePath());
    EXPECT_EQ(path, DraftPath(Folder(), kOwner));
    // No outside text becomes part of the name.
    const TDraftOwner hostile{u"../../etc:1"_s, u"/x"_s, u"..\\1001"_s};
    const QString other = DraftPath(Folder(), hostile);
    EXPECT_EQ(QFileInfo(other).absolutePath(), QDir(Folder()).absolutePath());
    EXPECT_FALSE(QFileInfo(other).fileName().contains(u".."_s));
    // Each part counts on its own: moving a character between parts is another owner.
    EXPECT_NE(DraftPath(Folder(), {u"a"_s, u"bc"_s, u"d"_s}),
              DraftPath(Folder(), {u"ab"_s, u"c"_s, u"d"_s}));
    EXPECT_NE(DraftPath(Folder(), kOwner),
              DraftPath(Folder(), {kOwner.Server, u"102"_s, kOwner.Patient}));
    EXPECT_EQ(DraftStepsPath(path), path + u".steps"_s);
}

TEST_F(DraftStoreTest, FolderAndFileAreTheUsersAlone) {
    // Even a folder that was left open is narrowed.
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QFile::setPermissions(Folder(), QFileDevice::Permissions(0x7777));
    QString error;
    ASSERT_TRUE(WriteDraftFile(Path(), WriteVisitDraft(Draft(u"a"_s)), &error))
        << error.toStdString();
    EXPECT_EQ(QFileInfo(Folder()).permissions() & 0x0777, 0x0700);
    EXPECT_EQ(QFileInfo(Path()).permissions() & 0x0777, 0x0600);
    // A file someone widened is narrowed by the next write too.
    QFile::setPermissions(Path(), QFileDevice::Permissions(0x6644));
    ASSERT_TRUE(WriteDraftFile(Path(), WriteVisitDraft(Draft(u"b"_s))));
    EXPECT_EQ(QFileInfo(Path()).permissions() & 0x0777, 0x0600);
}

// The file size limit makes the next write fail half-way, as a full disk does.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(DraftStoreTest, AFailedWriteLeavesTheOldDraftWhole) {
    const QByteArray old = WriteVisitDraft(Draft(u"the old visit"_s));
    ASSERT_TRUE(WriteDraftFile(Path(), old));
    const QByteArray longer = WriteVisitDraft(Draft(QString(100000, u'n')));
    QString error;
    {
        const TFileSizeLimit limit(4096);
        EXPECT_FALSE(WriteDraftFile(Path(), longer, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(Path()), old);
    // Nothing half written is left beside it.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QFileInfo(Path()).fileName()});
    // And the next good write replaces it.
    ASSERT_TRUE(WriteDraftFile(Path(), longer));
    EXPECT_EQ(ReadFile(Path()), longer);
}

TEST_F(DraftStoreTest, LoadReadsTheOwnersDraftAndRefusesAnythingElse) {
    EXPECT_EQ(LoadDraft(Path(), kOwner).State, TDraftLoad::Absent);

    const TVisitDraft draft = Draft(u"typed"_s);
    ASSERT_TRUE(WriteDraftFile(Path(), WriteVisitDraft(draft)));
    const TDraftLoad read = LoadDraft(Path(), kOwner);
    ASSERT_EQ(read.State, TDraftLoad::Read);
    EXPECT_EQ(*read.Draft, draft);

    struct TCase {
        const char* Name;
        QByteArray Text;
    };
    TVisitDraft foreign = draft;
    foreign.Owner.User = u"102"_s;
    const TCase cases[] = {
        {"damaged", "{\"format\":\"pellinor-visit-draft\",\"vers"},
        {"another user's draft", WriteVisitDraft(foreign)},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(WriteDraftFile(Path(), c.Text));
        const TDraftLoad load = LoadDraft(Path(), kOwner);
        EXPECT_EQ(load.State, TDraftLoad::Refused) << c.Name;
        EXPECT_FALSE(load.Draft) << c.Name;
        EXPECT_FALSE(load.Error.isEmpty()) << c.Name;
        // Set aside, never offered again, kept for a look.
        EXPECT_FALSE(QFile::exists(Path())) << c.Name;
        EXPECT_EQ(ReadFile(load.RefusedPath), c.Text) << c.Name;
        EXPECT_EQ(LoadDraft(Path(), kOwner).State, TDraftLoad::Absent) << c.Name;
    }
}

TEST_F(DraftStoreTest, WriterWritesTheNewestAndDiscardRemovesTheStepsToo) {
    TDraftWriter writer;
    for (int i = 0; i < 200; ++i)
        writer.Submit(Path(), Draft(u"typed "_s + QString::number(i)));
    writer.Flush();
    EXPECT_TRUE(writer.LastError().isEmpty());
    // Drafts handed over while one was written were replaced by newer ones, and the last one is
    // on disk.
    EXPECT_LE(writer.Written(), 200);
    const TDraftLoad load = LoadDraft(Path(), kOwner);
    ASSERT_EQ(load.State, TDraftLoad::Read);
    EXPECT_EQ(load.Draft->Comments, u"typed 199"_s);

    QFile steps(DraftStepsPath(Path()));
    ASSERT_TRUE(steps.open(QIODevice::WriteOnly));
    steps.write("step\n");
    steps.close();
    writer.Submit(Path(), Draft(u"after"_s));
    writer.Discard(Path());
    writer.Flush();
    EXPECT_FALSE(QFile::exists(Path()));
    EXPECT_FALSE(QFile::exists(DraftStepsPath(Path())));
}

TEST_F(DraftStoreTest, WriterFinishesThePendingDraftWhenItGoes) {
    {
        TDraftWriter writer;
        writer.Submit(Path(), Draft(u"last words"_s));
    }
    const TDraftLoad load = LoadDraft(Path(), kOwner);
    ASSERT_EQ(load.State, TDraftLoad::Read);
    EXPECT_EQ(load.Draft->Comments, u"last words"_s);
}

} // namespace
