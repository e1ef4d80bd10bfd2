/*
 * Turns the bytes of one session into answers, without touching the socket. The caller adds bytes
 * with Append and then calls Next until it returns nothing; each step it returns says what to send
 * or how to end. Next finds the end of a request with FFrame, parses it and hands it to Command or
 * Call, whose answers mostly pass through Journaled. FBuffer, FFrame, FResyncFrom and FDiscarding
 * describe the same position, so removing bytes from the front of the buffer goes with resetting
 * the others.
 */
#include "sessioncore.h"

#include "journal.h"
#include "procedure.h"
#include "server.h"
#include "store.h"

#include <QStringList>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

const QString kU411 = QStringLiteral("U411");

// The leading mark is what sets an error apart from a result; ResultData blanks the same mark at
// the start of ordinary data so that the two cannot be confused.
QString ErrorData(const QString& text) {
    return QChar(char16_t(Wire::ServerErrorMark)) + text;
}

} // namespace

// Every line, the last included, ends in CR LF: "A" and "B" give "A\r\nB\r\n", six characters,
// which is also the size reserved. No lines give empty data.
QString ResultData(const QStringList& lines) {
    QString data;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    data.reserve(size);
    for (const QString& line : lines) {
        const qsizetype at = data.size();
        data += line;
        // An end mark inside the data would cut the answer short for the client, so it becomes a
        // space. Only the text just added is searched.
        for (qsizetype i = at; i < data.size(); ++i)
            if (data[i] == QChar(char16_t(Wire::EndOfMessage))) data[i] = u' ';
        data += QStringLiteral("\r\n");
    }
    if (!data.isEmpty() && data[0] == QChar(char16_t(Wire::ServerErrorMark))) data[0] = u' ';
    return data;
}

TSessionCore::TSessionCore(TServer& server, TStore& store, TSessionState& state)
    : FServer(server)
    , FStore(store)
    , FState(state) {
    // A positive time-out already in the state is kept; otherwise the server's option applies.
    if (FState.TimeoutSeconds <= 0) FState.TimeoutSeconds = server.Options().IdleTimeoutSeconds;
}

QString TSessionCore::UnknownProcedureText(const QString& name) {
    return QStringLiteral("Remote procedure \"%1\" doesn't exist on the server.").arg(name);
}

QString TSessionCore::NotSignedOnText(const QString& name) {
    return QStringLiteral("Not signed on: remote procedure \"%1\" runs only after sign-on.")
        .arg(name);
}

QString TSessionCore::NotInContextText(const QString& name, const QString& context) {
    if (context.isEmpty())
        return QStringLiteral(
                   "Application context has not been created: remote procedure \"%1\" is not "
                   "registered to any context of this session.")
            .arg(name);
    return QStringLiteral("Remote procedure \"%1\" is not registered to the option \"%2\".")
        .arg(name, context);
}

void TSessionCore::Append(QByteArrayView bytes) {
    // While a request is being discarded, bytes before its end are not even stored.
    if (FDiscarding && !bytes.contains(Wire::EndOfMessage)) return;
    FBuffer.append(bytes.data(), bytes.size());
}

std::optional<TSessionStep> TSessionCore::Next() {
    const qint64 limit = FServer.Options().MaxMessageBytes;
    // The answer to an oversized request is given only when its end mark arrives, so the client
    // gets one answer per request and in order. Whatever follows the mark stays as the start of
    // the next request.
    if (FDiscarding) {
        const qsizetype end = FBuffer.indexOf(Wire::EndOfMessage);
        if (end < 0) {
            FBuffer.clear();
            return std::nullopt;
        }
        FBuffer.remove(0, end + 1);
        FDiscarding = false;
        return TooLong();
    }
    if (FBuffer.isEmpty()) return std::nullopt;

    switch (FFrame.Scan(FBuffer)) {
    case TRequestFrame::TStatus::NeedMore:
        // A buffer of exactly the limit may still wait for more bytes; one byte beyond it gives
        // the request up.
        return FBuffer.size() > limit ? Oversized() : std::nullopt;
    case TRequestFrame::TStatus::Complete: {
        // The journal's time runs from here: the whole request has been received.
        const auto received = Clock::now();
        // Has to be read before Reset, which sets the position back to 0.
        const qsizetype end = FFrame.End();
        FFrame.Reset();
        FParsed += end;
        Wire::TParseResult parsed = Wire::ParseRequest(QByteArrayView(FBuffer).first(end));
        // Removed before the checks below, so that a refused request also leaves the buffer at the
        // start of the next one.
        FBuffer.remove(0, end);
        // A request can arrive whole and still be too long. Its end is known, so nothing needs
        // discarding.
        if (end > limit) return TooLong();
        // The framing and the parser have to agree on the length; if they do not, the request is
        // answered as unreadable.
        if (parsed.Status != Wire::TParseStatus::Complete || parsed.Consumed != end)
            return Unreadable(received);
        return Dispatch(parsed.Request, received);
    }
    case TRequestFrame::TStatus::Invalid:
        break;
    }
    // Unreadable: answered once its first 0x04 has arrived, and everything up to and including
    // that 0x04 is dropped (the search goes on where it stopped).
    const qsizetype end = FBuffer.indexOf(Wire::EndOfMessage, FResyncFrom);
    // A mark at index `limit` would make the request one byte too long, so it does not count as an
    // end here. With a limit of 100 and the mark at index 100, the buffer holds at least 101 bytes
    // and Oversized finds that mark.
    if (end < 0 || end >= limit) {
        FResyncFrom = FBuffer.size();
        return FBuffer.size() > limit ? Oversized() : std::nullopt;
    }
    const auto received = Clock::now();
    FBuffer.remove(0, end + 1);
    // Until this reset the frame stays Failed, so each Next in between comes back to the search
    // for the mark.
    FFrame.Reset();
    FResyncFrom = 0;
    return Unreadable(received);
}

// The request at the start of the buffer has grown past the limit: it is discarded up to the
// first 0x04 beyond the limit, now or when it arrives.
std::optional<TSessionStep> TSessionCore::Oversized() {
    // The search starts at the limit because, in a well-formed request, an earlier 0x04 lies
    // inside a value; Scan would have stopped at a real end.
    const qsizetype end = FBuffer.indexOf(Wire::EndOfMessage, FServer.Options().MaxMessageBytes);
    FFrame.Reset();
    FResyncFrom = 0;
    if (end < 0) {
        FBuffer.clear();
        // Nothing is answered yet: Next returns TooLong once the mark has arrived.
        FDiscarding = true;
        return std::nullopt;
    }
    FBuffer.remove(0, end + 1);
    return TooLong();
}

TSessionStep TSessionCore::Unreadable(Clock::time_point start) {
    return Journaled(Answer({}, kU411, {}), nullptr, nullptr, QStringLiteral("unreadable"), 0,
                     start);
}

TSessionStep TSessionCore::TooLong() {
    const auto start = Clock::now();
    return Journaled(
        Answer(
            {}, {},
            ErrorData(QStringLiteral("The request is longer than the %1 bytes this server reads.")
                          .arg(FServer.Options().MaxMessageBytes))),
        nullptr, nullptr, QStringLiteral("too long"), 0, start);
}

TSessionStep TSessionCore::Answer(const QString& security, const QString& application,
                                  const QString& data) const {
    TSessionStep step;
    step.Bytes = Wire::BuildResponse(security, application, data);
    // Only steps built here carry the configured delay; the Drop and Hang steps in Call are made
    // without it. ServeConnection does the waiting.
    step.DelayMs = FServer.Options().Faults.DelayMs;
    return step;
}

TSessionStep TSessionCore::Dispatch(const Wire::TWireRequest& request, Clock::time_point received) {
    return request.IsCommand ? Command(request, received) : Call(request, received);
}

TSessionStep TSessionCore::Command(const Wire::TWireRequest& request, Clock::time_point start) {
    if (request.Name == u"TCPConnect") {
        // A repeated connect command is accepted again without a second admission and without a
        // journal line.
        if (FConnected) return Answer({}, {}, QStringLiteral("accept"));
        if (const QString refusal = FServer.AdmitSession(FState.SessionId); !refusal.isEmpty()) {
            TSessionStep step = Answer({}, {}, ErrorData(refusal));
            // A refused connection is told the reason and then closed, and FConnected stays false.
            step.Kind = TSessionStep::TKind::SendAndClose;
            return Journaled(step, &request, nullptr, QStringLiteral("refused"), 0, start);
        }
        FConnected = true;
        return Answer({}, {}, QStringLiteral("accept"));
    }
    if (request.Name == u"#BYE#") {
        TSessionStep step = Answer({}, {}, QStringLiteral("#BYE#"));
        step.Kind = TSessionStep::TKind::SendAndClose;
        // Journaled so that a client's orderly ending can be told from a dropped connection.
        return Journaled(step, &request, nullptr, QStringLiteral("goodbye"), 0, start);
    }
    // At most 64 characters of the name are repeated, however long the one received was.
    return Answer(QStringLiteral("Unknown command \"%1\".").arg(request.Name.left(64)), {}, {});
}

QString TSessionCore::LimitProblem(const Wire::TWireRequest& request) const {
    const TServerOptions& o = FServer.Options();
    if (qsizetype(request.Params.size()) > o.MaxParams)
        return QStringLiteral("The call has %1 parameters; this server reads at most %2.")
            .arg(request.Params.size())
            .arg(o.MaxParams);
    // Entries are summed over all parameters: lists of 3 and 4 pairs count as 7. A call exactly at
    // a limit passes.
    qsizetype entries = 0;
    for (const Wire::TWireParam& p : request.Params)
        entries += qsizetype(p.Pairs.size());
    if (entries > o.MaxListEntries)
        return QStringLiteral("The call has %1 list entries; this server reads at most %2.")
            .arg(entries)
            .arg(o.MaxListEntries);
    return {};
}

// An empty text means the call is allowed. Sign-on is tested before the context, so a user who is
// not signed on is told that first.
QString TSessionCore::AccessProblem(const TProcedureDef& def, const QString& name) const {
    if (def.Access == TProcedureAccess::BeforeSignOn) return {};
    if (!FState.SignedOn) return NotSignedOnText(name);
    if (def.Access == TProcedureAccess::AnyContext) return {};
    // The empty context is tested on its own, so a session without one is refused whatever the
    // procedure's list holds.
    if (FState.Context.isEmpty() || !def.Contexts.contains(FState.Context))
        return NotInContextText(name, FState.Context);
    return {};
}

TSessionStep TSessionCore::Call(const Wire::TWireRequest& request, Clock::time_point start) {
    const TFaultOptions& faults = FServer.Options().Faults;
    const QString& name = request.Name;
    // Counted before any check, so refused calls count towards the fault switches below as well;
    // commands do not.
    ++FState.CallCount;

    if (!FConnected) {
        return Journaled(
            Answer(QStringLiteral("The connect command must come before any call."), {}, {}),
            &request, nullptr, QStringLiteral("refused"), 0, start);
    }
    // With a value of 2, calls 1 and 2 go on and the third is dropped. Zero drops the first call,
    // and a negative value turns the switch off.
    if (faults.DropAfter >= 0 && FState.CallCount > faults.DropAfter) {
        TSessionStep step;
        step.Kind = TSessionStep::TKind::Drop;
        return Journaled(step, &request, nullptr, QStringLiteral("drop"), 0, start);
    }
    if (FState.CallCount <= faults.U411) {
        return Journaled(Answer({}, kU411, {}), &request, nullptr, QStringLiteral("u411"), 0,
                         start);
    }
    // Looked up before the name-based fault switches so that their journal entries also know the
    // procedure's secret parameters. It may be null here: those switches work for unknown names
    // too, and Journaled accepts null.
    const TProcedureDef* def = FindProcedure(name);
    if (faults.Hang.contains(name)) {
        TSessionStep step;
        step.Kind = TSessionStep::TKind::Hang;
        return Journaled(step, &request, def, QStringLiteral("hang"), 0, start);
    }
    if (faults.Error.contains(name)) {
        return Journaled(
            Answer(
                {}, {},
                ErrorData(
                    QStringLiteral("Fault switch: \"%1\" answers with a server error.").arg(name))),
            &request, def, QStringLiteral("error"), 0, start);
    }
    // The prepared lines replace the procedure, which is not run; neither the limits nor the
    // access rules are checked.
    if (const auto answer = faults.Answer.constFind(name); answer != faults.Answer.cend()) {
        return Journaled(Answer({}, {}, ResultData(*answer)), &request, def,
                         QStringLiteral("answer"), int(answer->size()), start);
    }
    if (const QString problem = LimitProblem(request); !problem.isEmpty()) {
        return Journaled(Answer({}, {}, ErrorData(problem)), &request, def, QStringLiteral("error"),
                         0, start);
    }
    if (!def) {
        return Journaled(Answer(UnknownProcedureText(name.left(80)), {}, {}), &request, def,
                         QStringLiteral("refused"), 0, start);
    }
    if (const QString problem = AccessProblem(*def, name); !problem.isEmpty()) {
        return Journaled(Answer(problem, {}, {}), &request, def, QStringLiteral("refused"), 0,
                         start);
    }

    const TRequest params(request.Params);
    TCallEnv env{FState, FStore, FServer, params};
    QStringList lines;
    QString failure;
    QString refusal;
    try {
        // The handlers stand outside Write, so an exception from a writing procedure passes
        // through Write before it is turned into an answer.
        if (def->Writes)
            FStore.Write([&] { lines = def->Run(env); });
        else
            lines = def->Run(env);
    } catch (const ERefusal& e) {
        // The substitute text is needed because the code below recognises a refusal by its text
        // not being empty. Without it, a refusal with no text would be answered as a success with
        // no lines.
        refusal = e.Text.isEmpty() ? QStringLiteral("\"%1\" was refused.").arg(name) : e.Text;
    } catch (const EServerError& e) {
        failure =
            e.Text.isEmpty() ? QStringLiteral("\"%1\" failed on the server.").arg(name) : e.Text;
    } catch (const EStoreError& e) {
        // The database's own message goes to the error output; the client gets only a general
        // sentence.
        std::fprintf(stderr, "halden-server: session %d: \"%s\": database error: %s\n",
                     FState.SessionId, name.toUtf8().constData(), e.what());
        failure = QStringLiteral("\"%1\" failed: the database could not complete it.").arg(name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halden-server: session %d: \"%s\" failed: %s\n", FState.SessionId,
                     name.toUtf8().constData(), e.what());
        failure = QStringLiteral("\"%1\" failed on the server.").arg(name);
    } catch (...) {
        std::fprintf(stderr, "halden-server: session %d: \"%s\" failed\n", FState.SessionId,
                     name.toUtf8().constData());
        failure = QStringLiteral("\"%1\" failed on the server.").arg(name);
    }
    // A refusal goes into the security part of the answer, while a failure goes into the data
    // behind the error mark.
    if (!refusal.isEmpty()) {
        return Journaled(Answer(refusal, {}, {}), &request, def, QStringLiteral("refused"), 0,
                         start);
    }
    if (!failure.isEmpty()) {
        return Journaled(Answer({}, {}, ErrorData(failure)), &request, def, QStringLiteral("error"),
                         0, start);
    }
    TSessionStep step = Answer({}, {}, ResultData(lines));
    // The answer is still sent in full; only then does the connection close.
    if (FState.CloseAfterAnswer) step.Kind = TSessionStep::TKind::SendAndClose;
    return Journaled(step, &request, def, QStringLiteral("ok"), int(lines.size()), start);
}

// Journals the call once its answer is built. The time ends here, before the journal line is
// written and the bytes are sent: sending belongs to the round trip, not to the server's work.
TSessionStep TSessionCore::Journaled(TSessionStep step, const Wire::TWireRequest* request,
                                     const TProcedureDef* def, const QString& outcome, int lines,
                                     Clock::time_point start) const {
    const auto spent = Clock::now() - start;
    TJournal& journal = FServer.Journal();
    if (!journal.IsOpen()) {
        // The note is cleared even when nothing is written, or it would turn up in the entry of a
        // later call.
        FState.JournalNote.clear();
        return step;
    }
    TJournalEntry e;
    e.Session = FState.SessionId;
    e.User = FState.Duz;
    e.Outcome = outcome;
    e.Lines = lines;
    // Both figures come from the same measurement and are cut, not rounded: 1999 microseconds give
    // 1 millisecond and 1999 microseconds.
    e.Milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(spent).count();
    e.Microseconds = std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
    e.Note = FState.JournalNote;
    FState.JournalNote.clear();
    if (request) {
        e.Procedure = request->Name;
        // Points into the request instead of copying it, so the entry has to be written before the
        // request goes away.
        e.Params = &request->Params;
        // The built-in secret positions are joined with those of the procedure, without repeats.
        // Where no definition was found, the built-in ones alone apply.
        e.SecretParams = TJournal::BuiltInSecrets(request->Name);
        if (def)
            for (int i : def->SecretParams)
                if (!e.SecretParams.contains(i)) e.SecretParams << i;
    }
    journal.Write(e);
    return step;
}
