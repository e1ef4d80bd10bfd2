// Fuzzes one connection of the reference server: the input is the byte stream a client sends,
// cut into receives. The first byte chooses the session's starting state (connect command sent,
// signed on, in the anticoagulation context) and the size of the receives, so the fuzzer reaches
// the procedures as well as the reader. Invariants checked on every step: each answer is one
// well-formed response, and the core never buffers more than the limit plus one receive. The
// request framer, fed the same receives, must end the first request exactly where
// Wire::ParseRequest reads it whole, and call bytes unreadable exactly when it does.

#include "clinical/clinical.h"
#include "codehash.h"
#include "coreprocedures.h"
#include "coreschema.h"
#include "demo.h"
#include "procedure.h"
#include "requestframe.h"
#include "scrambler.h"
#include "server.h"
#include "sessioncore.h"
#include "store.h"
#include "users.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kLimit = 8192;

struct THarness {
    QTemporaryDir Dir;
    std::unique_ptr<TServer> Server;
    std::unique_ptr<TStore> Store;

    THarness() {
        // A valid table: every row an arrangement of the 94 printable characters.
        QString base;
        for (char16_t c = 33; c <= 126; ++c)
            base += QChar(c);
        QString text;
        for (int r = 0; r < TScrambleTable::RowCount; ++r)
            text += base.mid(r * 7) + base.left(r * 7) + u'\n';
        QString error;
        InstallScrambleTable(*TScrambleTable::FromText(text, &error));
        CodeHash::SetIterations(1);
        RegisterCoreSchema();
        RegisterCoreProcedures();
        RegisterClinicalProcedures();
        TServerOptions o;
        o.DbPath = Dir.path() + QStringLiteral("/fuzz.db");
        o.MaxMessageBytes = kLimit;
        o.MaxParams = 64;
        o.MaxListEntries = 256;
        // The throttle would make sign-on inputs wait and soon lock every code out.
        o.SignOnDelayMs = 0;
        o.SignOnLockoutFailures = 1'000'000;
        o.SignOnAddressFailures = 1'000'000;
        Server = std::make_unique<TServer>(o);
        Store = TStore::Open(o.DbPath);
        RunStartupHooks(*Store);
        Store->Write([&] {
            SeedDemoUsers(*Store);
            SeedDemoClinic(*Store);
        });
    }
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// The framer's verdict after the receives equals the parser's on all the bytes.
void CheckFrame(QByteArrayView bytes, size_t chunk) {
    TRequestFrame frame;
    TRequestFrame::TStatus status = TRequestFrame::TStatus::NeedMore;
    for (qsizetype seen = std::min<qsizetype>(qsizetype(chunk), bytes.size());;
         seen = std::min<qsizetype>(seen + qsizetype(chunk), bytes.size())) {
        status = frame.Scan(bytes.first(seen));
        if (status != TRequestFrame::TStatus::NeedMore || seen == bytes.size()) break;
    }
    const Wire::TParseResult whole = Wire::ParseRequest(bytes);
    switch (status) {
    case TRequestFrame::TStatus::Complete:
        Check(whole.Status == Wire::TParseStatus::Complete && whole.Consumed == frame.End());
        break;
    case TRequestFrame::TStatus::Invalid:
        Check(whole.Status == Wire::TParseStatus::Invalid);
        break;
    case TRequestFrame::TStatus::NeedMore:
        Check(whole.Status == Wire::TParseStatus::NeedMore);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static THarness harness;
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;

    TSessionState state;
    state.SessionId = 1;
    TSessionCore core(*harness.Server, *harness.Store, state);
    if (mode & 1) {
        core.Append(Wire::BuildConnectMessage(QStringLiteral("127.0.0.1"), QStringLiteral("fuzz")));
        (void)core.Next();
    }
    if (mode & 2) {
        const std::vector<Wire::TWireParam> noParams;
        const TRequest none(noParams);
        TCallEnv env{state, *harness.Store, *harness.Server, none};
        SignOnSession(env, *FindUser(*harness.Store, 101));
        if (mode & 4) state.Context = AnticoagulationContext;
    }
    const size_t chunk = 1 + (mode >> 3) * 37;
    CheckFrame(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), chunk);

    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        core.Append(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        Check(core.Buffered() <= kLimit + qsizetype(chunk));
        while (auto step = core.Next()) {
            if (step->Kind == TSessionStep::TKind::Drop || step->Kind == TSessionStep::TKind::Hang)
                return 0;
            const QByteArray& b = step->Bytes;
            // Two length-prefixed segments, data without 0x04, one final 0x04.
            Check(b.size() >= 3 && b.back() == '\x04');
            const int s = uchar(b[0]);
            Check(b.size() >= 2 + s + 1);
            const int a = uchar(b[1 + s]);
            Check(b.size() >= 2 + s + a + 1);
            Check(b.indexOf('\x04', 2 + s + a) == b.size() - 1);
            if (step->Kind == TSessionStep::TKind::SendAndClose) return 0;
        }
    }
    return 0;
}
