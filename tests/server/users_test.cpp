// Codes are kept only as slow salted hashes; the demo users' codes, keys and divisions.

#include "codehash.h"
#include "demo.h"
#include "servertestutil.h"
#include "users.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CodeHashTest, AHashVerifiesItsCodeOnlyWhateverTheLetterCase) {
    // The count is a setting shared by every later call to Hash, which writes it into the second
    // field of the stored string; that is where the 1000 in the expected prefix comes from.
    CodeHash::SetIterations(1000);
    const QString stored = CodeHash::Hash(QStringLiteral("PLN1DEMO!!"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("PLN1DEMO")));
    EXPECT_TRUE(CodeHash::Verify(QStringLiteral("PLN1DEMO!!"), stored));
    EXPECT_TRUE(CodeHash::Verify(QStringLiteral("pln1demo!!"), stored));
    // One exclamation mark short: the whole code has to match, not just its beginning.
    EXPECT_FALSE(CodeHash::Verify(QStringLiteral("PLN1DEMO!"), stored));
    // Because equal codes give different stored strings, comparing two stored strings says nothing
    // about the codes; a check has to go through Verify.
    EXPECT_NE(CodeHash::Hash(QStringLiteral("PLN1DEMO!!")), stored)
        << "every hash has its own salt";
}

// Stored text is parsed before anything is hashed against it, so a count that is no number, empty
// salt and hash fields, another scheme name and a count too big for 32 bits each have to end in a
// plain refusal.
TEST(CodeHashTest, MalformedStoredHashesNeverVerify) {
    for (const char* bad : {"", "plain", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$1000$$",
                            "md5$1$a$b", "pbkdf2-sha256$99999999999$AAAA$AAAA"})
        EXPECT_FALSE(CodeHash::Verify(QStringLiteral("X"), QString::fromLatin1(bad))) << bad;
}

// A fixed stored string catches what a round trip through Hash and Verify cannot: a change made to
// both alike. The order of the fields, the base64 of salt and hash, and the upper-casing are all
// pinned here, and changing one would shut out codes already stored.
TEST(CodeHashTest, TheStoredFormIsStandardPbkdf2Sha256) {
    // Computed independently (Python's hashlib.pbkdf2_hmac) for the upper-cased code.
    const QString stored =
        QStringLiteral("pbkdf2-sha256$1000$") +
        QString::fromLatin1(QByteArray("0123456789abcdef").toBase64()) + u'$' +
        QString::fromLatin1(
            QByteArray::fromHex("da10b9fb99ab43a7881c02391784868a29f144b0a9682578702a351b93ed944c")
                .toBase64());
    EXPECT_TRUE(CodeHash::Verify(QStringLiteral("pln1demo!!"), stored));
    EXPECT_FALSE(CodeHash::Verify(QStringLiteral("PLN1DEMO!"), stored));
}

// Gives each test its own freshly seeded database, so a test may change codes or add users without
// affecting the next. The seeded hashes take whatever iteration count is set at that moment.
class UsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreOnce();
        FPath = FDir.path() + QStringLiteral("/users.db");
        FStore = TStore::Open(FPath);
        SeedDemoUsers(*FStore);
    }
    // Declared before the store on purpose: members are destroyed in reverse order, so the store
    // goes before the folder holding its file is removed.
    QTemporaryDir FDir;
    QString FPath;
    std::unique_ptr<TStore> FStore;
};

TEST_F(UsersTest, TheDatabaseFileHoldsNoCodeInClear) {
    // The store is let go first, so that the files are read after it has finished with them.
    FStore.reset();
    QByteArray bytes;
    // SQLite may keep recent writes in the "-wal" file beside the database, so both are searched;
    // one that does not exist is skipped.
    for (const char* suffix : {"", "-wal"}) {
        QFile f(FPath + QString::fromLatin1(suffix));
        if (f.open(QIODevice::ReadOnly)) bytes += f.readAll();
    }
    // Without this, files that could not be read would let every search below pass.
    ASSERT_FALSE(bytes.isEmpty());
    // Searching for PLN1DEMO also finds the verify code PLN1DEMO!!, which begins with it.
    for (const char* code : {"PLN1DEMO", "PLN2DEMO", "DEMOSIG1", "DEMOSIG2", "PLN3DEMO"})
        EXPECT_FALSE(bytes.contains(code)) << code;
}

TEST_F(UsersTest, AccessAndVerifyCodesAreChecked) {
    // Starts at a value no check below expects, so the 101 must have been written by the call.
    qint64 duz = -1;
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("PLN1DEMO"), QStringLiteral("PLN1DEMO!!"), &duz),
        TCodeCheck::Valid);
    EXPECT_EQ(duz, 101);
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("pln2demo"), QStringLiteral("pln2demo!!"), &duz),
        TCodeCheck::Valid);
    EXPECT_EQ(duz, 102);
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("PLN1DEMO"), QStringLiteral("PLN2DEMO!!"), &duz),
        TCodeCheck::Invalid);
    // The call before left 102 here, so a refusal has to reset the number to 0 and not leave the
    // last user's standing.
    EXPECT_EQ(duz, 0);
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("NOBODY"), QStringLiteral("PLN1DEMO!!"), &duz),
        TCodeCheck::Invalid);
    EXPECT_EQ(CheckAccessVerify(*FStore, QString(), QString(), &duz), TCodeCheck::Invalid);
    // Expired is told apart from Invalid: both codes are right, and the user's number is still
    // handed back.
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("PLN4DEMO"), QStringLiteral("PLN4DEMO!!"), &duz),
        TCodeCheck::Expired);
    EXPECT_EQ(duz, 104);
}

TEST_F(UsersTest, SignatureCodes) {
    EXPECT_TRUE(CheckSignatureCode(*FStore, 101, QStringLiteral("DEMOSIG1")));
    // The code is a valid one, but it is user 102's: a signature code counts for its owner only.
    EXPECT_FALSE(CheckSignatureCode(*FStore, 101, QStringLiteral("DEMOSIG2")));
    EXPECT_TRUE(CheckSignatureCode(*FStore, 102, QStringLiteral("DEMOSIG2")));
    EXPECT_FALSE(CheckSignatureCode(*FStore, 104, QString())) << "104 has no signature code";
    EXPECT_FALSE(CheckSignatureCode(*FStore, 999, QStringLiteral("DEMOSIG1")));
    SetSignatureCode(*FStore, 104, QStringLiteral("NEWSIG44"));
    EXPECT_TRUE(CheckSignatureCode(*FStore, 104, QStringLiteral("NEWSIG44")));
}

// User 104 is the one whose right codes give Expired in the test above; after the change the new
// code gives Valid, and the old one is refused outright.
TEST_F(UsersTest, AVerifyCodeChangeClearsTheExpiry) {
    SetVerifyCode(*FStore, 104, QStringLiteral("NEWCODE4!!"));
    qint64 duz = 0;
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("PLN4DEMO"), QStringLiteral("NEWCODE4!!"), &duz),
        TCodeCheck::Valid);
    EXPECT_EQ(
        CheckAccessVerify(*FStore, QStringLiteral("PLN4DEMO"), QStringLiteral("PLN4DEMO!!"), &duz),
        TCodeCheck::Invalid);
}

TEST_F(UsersTest, KeysOptionsAndDivisionsOfTheDemoUsers) {
    // Compared as a list, so the alphabetical order of the keys is part of what is expected.
    EXPECT_EQ(UserKeys(*FStore, 101),
              (QStringList{QStringLiteral("KXELSE"), QStringLiteral("KXES"),
                           QStringLiteral("PROVIDER"), QStringLiteral("ZKPROGMODE")}));
    EXPECT_FALSE(HasKey(*FStore, 102, QStringLiteral("PROVIDER")));
    EXPECT_TRUE(HasKey(*FStore, 102, QStringLiteral("kxelse")));
    EXPECT_TRUE(MayUseOption(*FStore, 101, AnticoagulationContext));
    EXPECT_FALSE(MayUseOption(*FStore, 105, AnticoagulationContext));
    const auto divisions = UserDivisions(*FStore, 103);
    // Stops the test on a wrong count, as the lines below index both entries.
    ASSERT_EQ(divisions.size(), 2u);
    EXPECT_EQ(divisions[0].Station, QStringLiteral("500"));
    EXPECT_FALSE(divisions[0].IsDefault);
    // The default division comes second here, so code that takes the first entry as the default
    // would be wrong.
    EXPECT_EQ(divisions[1].Station, QStringLiteral("501"));
    EXPECT_TRUE(divisions[1].IsDefault);
    EXPECT_EQ(FindUser(*FStore, 101)->SelectedPatient, QStringLiteral("1001"));
    EXPECT_EQ(FindUserByNumberOrName(*FStore, QStringLiteral("praxis,anna"))->Duz, 101);
    EXPECT_FALSE(FindUserByNumberOrName(*FStore, QStringLiteral("NOBODY")).has_value());
}

TEST_F(UsersTest, AnAccessCodeBelongsToOneUser) {
    EXPECT_TRUE(AccessCodeTaken(*FStore, QStringLiteral("PLN1DEMO"), 102));
    // The number passed is the user the code is meant for, and a user's own code does not count as
    // taken.
    EXPECT_FALSE(AccessCodeTaken(*FStore, QStringLiteral("PLN1DEMO"), 101));
    TNewUser twin;
    twin.User.Duz = 200;
    twin.User.Name = QStringLiteral("TWIN,ONE");
    twin.AccessCode = QStringLiteral("PLN1DEMO");
    twin.VerifyCode = QStringLiteral("OTHER1!!X");
    EXPECT_THROW(CreateUser(*FStore, twin), EStoreError);
    EXPECT_FALSE(FindUser(*FStore, 200).has_value()) << "the failed creation left nothing behind";
}

TEST(VerifyCodeRulesTest, TheRulesOfTheHelpText) {
    EXPECT_TRUE(
        VerifyCodeProblem(QStringLiteral("GOOD2CODE!"), QStringLiteral("OLD1CODE!")).isEmpty());
    // Each refused code is meant to break one rule: this one has a digit and punctuation but only
    // six characters. The 21 letters plus "1!" below make 23, which is too long.
    EXPECT_FALSE(VerifyCodeProblem(QStringLiteral("SH0RT!"), {}).isEmpty());
    EXPECT_FALSE(VerifyCodeProblem(QStringLiteral("NODIGITS!!"), {}).isEmpty());
    EXPECT_FALSE(VerifyCodeProblem(QStringLiteral("NOPUNCT123"), {}).isEmpty());
    EXPECT_FALSE(VerifyCodeProblem(QStringLiteral("CARET^1234"), {}).isEmpty());
    EXPECT_FALSE(VerifyCodeProblem(QString(21, u'A') + QStringLiteral("1!"), {}).isEmpty());
    // The two differ in letter case only, which does not make a code new.
    EXPECT_EQ(VerifyCodeProblem(QStringLiteral("same1code!"), QStringLiteral("SAME1CODE!")),
              QStringLiteral("The new code is the same as the current one."));
}

} // namespace

namespace {

// A database seeded at one iteration count and served at another: refusing an unknown access
// code costs the iterations stored with the hashes, as a known code with a wrong verify code
// does, whatever the setting is now.
TEST(RefusalCostTest, AnUnknownAccessCodeCostsWhatAKnownOneCosts) {
    RegisterCoreOnce();
    QTemporaryDir dir;
    auto store = TStore::Open(dir.path() + QStringLiteral("/cost.db"));
    CodeHash::SetIterations(3000);
    SeedDemoUsers(*store);
    // Lowered after seeding, so that a refusal working at the current setting would show up as far
    // cheaper than one using the stored 3000.
    CodeHash::SetIterations(10);
    const auto cost = [&](const char* access, const char* verify) {
        // The counter is a running total, so the difference before and after is the cost of this
        // one check.
        const qint64 before = CodeHash::IterationsSpent();
        qint64 duz = 0;
        EXPECT_EQ(CheckAccessVerify(*store, QString::fromLatin1(access),
                                    QString::fromLatin1(verify), &duz),
                  TCodeCheck::Invalid)
            << access;
        return CodeHash::IterationsSpent() - before;
    };
    const qint64 known = cost("PLN1DEMO", "WRONG1!!");
    // Two hashings at the seeded 3000 iterations: 2 x 3000 = 6000. At the current setting it would
    // be 20.
    EXPECT_EQ(known, 6000);
    for (const char* unknown : {"NOSUCH1", "ANOTHER2", "X", ""})
        EXPECT_EQ(cost(unknown, "WRONG1!!"), known) << unknown;

    // A signature check for a user without a signature code costs as much as one with.
    const auto signatureCost = [&](qint64 duz) {
        const qint64 before = CodeHash::IterationsSpent();
        EXPECT_FALSE(CheckSignatureCode(*store, duz, QStringLiteral("NOTIT1")));
        return CodeHash::IterationsSpent() - before;
    };
    EXPECT_EQ(signatureCost(104), signatureCost(101));
    // Leaves the count at the 1000 the hash tests use, so tests that run later do not inherit 10.
    CodeHash::SetIterations(1000);
}

} // namespace
