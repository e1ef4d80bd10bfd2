/*
 * Signs a user on by trying up to three routes in turn and then sets up the session. RunSignOn
 * first validates codes or a context handle, then a single-sign-on token, and last runs the
 * dialog; StratumLogIn, set again after a refusal, is what lets the next route run. ValidateSignOn
 * asks the server for its setup and picks the call by LogIn.Mode. After a success CompleteSignOn
 * reads the user's details and the pulse interval. The steps pass their results through the
 * broker's LogIn and User records, so their order matters.
 */
#include "signon.h"

#include "brokerhooks.h"
#include "exceptions.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "scrambler.h"
#include "sharedcontext.h"
#include "ssoisignon.h"

#include <algorithm>

namespace {

// Line n (1-based) of the results, empty when there is none.
QString Line(const QStringList& lines, int n) {
    return n >= 1 && n <= lines.size() ? lines[n - 1] : QString();
}

QString Piece(const QString& text, int n) {
    return text.section(u'^', n - 1, n - 1);
}

// Literals fill the parameters from index 0 upwards. The answer is returned as lines, which the
// callers read by number from 1.
QStringList Run(TRPCBroker& b, const char* procedure, const QStringList& literals = {}) {
    b.RemoteProcedure = QString::fromLatin1(procedure);
    for (qsizetype i = 0; i < literals.size(); ++i) {
        b.Param[int(i)].PType = TParamType::literal;
        b.Param[int(i)].Value = literals[i];
    }
    b.Call();
    return b.Results.toStringList();
}

void SetFailureText(TRPCBroker& b, const QStringList& answer, const QString& fallback) {
    if (Line(answer, 3) == u"1")
        b.LogIn.ErrorText = QStringLiteral("Expired Verify Code");
    else if (Line(answer, 1) != u"0")
        b.LogIn.ErrorText = Line(answer, 4);
    else
        b.LogIn.ErrorText = fallback;
}

} // namespace

bool SignOnWithCodes(TRPCBroker& b) {
    const QStringList answer =
        Run(b, "ZKS AV CODE", {ScrambleText(b.LogIn.AccessCode + u';' + b.LogIn.VerifyCode)});
    // A user number is a positive whole number, which sorts after "0" as text.
    if (QString::compare(Line(answer, 1), QStringLiteral("0")) > 0) {
        b.LogIn.DUZ = Line(answer, 1);
        // Asks ValidateSignOn to offer the divisions; the handle route sets this to false and
        // relies on a preset division instead.
        b.LogIn.PromptDivision = true;
        return true;
    }
    SetFailureText(b, answer, QStringLiteral("Invalid Access/Verify Codes"));
    return false;
}

bool SignOnWithHandle(TRPCBroker& b) {
    const QStringList answer = Run(b, "ZKS AV CODE", {b.LogIn.LogInHandle});
    const QString duz = Line(answer, 1);
    // Testing the first character for 1 to 9 refuses an empty line, "0" and a negative number
    // alike.
    if (!duz.isEmpty() && duz[0] >= u'1' && duz[0] <= u'9') {
        b.LogIn.DUZ = duz;
        b.LogIn.PromptDivision = false;
        return true;
    }
    SetFailureText(b, answer, QStringLiteral("Invalid Access/Verify Codes"));
    return false;
}

bool SignOnWithToken(TRPCBroker& b) {
    b.RemoteProcedure = QStringLiteral("ZKS ESSO VALIDATE");
    TParamRecord& p = b.Param[0];
    p.PType = TParamType::global;
    const QString& token = b.LogIn.LogInHandle;
    // Sends the token in pieces of 200 characters under the keys "0", "1" and so on. A token of
    // 450 characters becomes three entries of 200, 200 and 50.
    for (qsizetype at = 0, i = 0; at < token.size(); at += 200, ++i)
        p.Mult.SetValue(QString::number(i), token.mid(at, 200));
    b.Call();
    const QStringList answer = b.Results.toStringList();
    // As text, an empty line sorts before "0", so a missing answer counts as a refusal.
    if (QString::compare(Line(answer, 1), QStringLiteral("0")) > 0) {
        b.LogIn.DUZ = Line(answer, 1);
        b.LogIn.PromptDivision = true;
        return true;
    }
    SetFailureText(b, answer, QStringLiteral("Invalid 2-Factor Authentication"));
    return false;
}

bool ReadSignonSetup(TRPCBroker& b, const QStringList& answer) {
    b.LogIn.IsProductionAccount = false;
    b.LogIn.DomainName.clear();
    if (answer.size() > 7) {
        b.LogIn.DomainName = Line(answer, 7);
        b.LogIn.IsProductionAccount = Line(answer, 8) == u"1";
    }
    if (Line(answer, 6) != u"1") return false;
    FetchUserInfo(b);
    return true;
}

void FetchUserInfo(TRPCBroker& b) {
    // A short answer leaves the remaining fields empty, because each one is overwritten from its
    // line.
    const QStringList a = Run(b, "ZKS GET USER INFO");
    THaldenUser& u = b.User;
    u.DUZ = Line(a, 1);
    u.Name = Line(a, 2);
    u.StandardName = Line(a, 3);
    u.Division = Line(a, 4);
    u.Title = Line(a, 5);
    u.ServiceSection = Line(a, 6);
    u.Language = Line(a, 7);
    u.DTime = Line(a, 8);
    u.Vpid = Line(a, 9);
}

void CompleteSignOn(TRPCBroker& b) {
    try {
        FetchUserInfo(b);
    } catch (const Exception&) {
        // The sign-on stands; the user's details stay as the server left them.
    }
    b.IPprotocol = b.Connection().IPprotocol;
    try {
        const QStringList a = Run(b, "QJN GET BROKER INFO");
        bool ok = false;
        const double timeout = Line(a, 1).trimmed().toDouble(&ok);
        // A timeout of 180 gives 180 * 10 * 45 = 81000. A value of 14 or less, or text that is no
        // number, leaves the interval as it was.
        if (ok && timeout > 14) b.SetPulseInterval(int(timeout * 10 * 45));
    } catch (const EBrokerError& e) {
        TopMessageBox(QStringLiteral("A problem was encountered getting Broker information.  ") +
                          e.Message(),
                      QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
    }
}

int LoadDivisions(TRPCBroker& b) {
    b.LogIn.DivList = Run(b, "ZKS DIVISION GET");
    // A missing or non-numeric count line converts to 0, which the callers take as no divisions.
    return Line(b.LogIn.DivList, 1).toInt();
}

bool SetDivision(TRPCBroker& b, const QString& station) {
    return Line(Run(b, "ZKS DIVISION SET", {station}), 1) == u"1";
}

TDivisionChoices DivisionChoices(const QStringList& divList) {
    // The count line is not relied on alone: a count of 5 with only three entries behind it gives
    // 3, and a negative count gives 0, so the loop stays inside the list.
    const int count =
        std::clamp(Line(divList, 1).toInt(), 0, int(std::max<qsizetype>(divList.size() - 1, 0)));
    QStringList lines;
    QString preferred;
    for (int i = 0; i < count; ++i) {
        const QString& d = divList[i + 1];
        // An entry "7^Main^500^1" is offered as "(500) Main", and the "1" in its fourth piece
        // makes it the preselected one. The first entry so marked wins.
        const QString line = u'(' + Piece(d, 3) + QStringLiteral(") ") + Piece(d, 2);
        lines << line;
        if (Piece(d, 4) == u"1" && preferred.isEmpty()) preferred = line;
    }
    lines.sort(Qt::CaseInsensitive);
    // The index is looked up after sorting, since sorting may move the preferred line.
    return {lines, preferred.isEmpty() ? -1 : int(lines.indexOf(preferred))};
}

// Takes the text between the first "(" and the next ")", so "(500) Main (East)" still gives "500".
// A line without such a pair gives empty text.
QString StationOf(const QString& choiceLine) {
    const qsizetype open = choiceLine.indexOf(u'(');
    const qsizetype close = choiceLine.indexOf(u')', open + 1);
    return open < 0 || close < 0 ? QString() : choiceLine.mid(open + 1, close - open - 1);
}

namespace {

// Offers the loaded divisions; true when one was chosen (a refused station only records
// "Invalid Division").
bool OfferDivisions(TRPCBroker& b) {
    const TDivisionChoices choices = DivisionChoices(b.LogIn.DivList);
    const QString chosen = BrokerUi().ChooseDivision(choices.Lines, choices.Preselected);
    if (chosen.isEmpty()) return false;
    const QString station = StationOf(chosen);
    // Replaces the division that FetchUserInfo may have read. When ValidateSignOn made the offer,
    // CompleteSignOn reads the user's details again afterwards.
    if (SetDivision(b, station))
        b.User.Division = station;
    else
        b.LogIn.ErrorText = QStringLiteral("Invalid Division");
    return true;
}

} // namespace

bool ChooseDivision(TRPCBroker& b) {
    if (OfferDivisions(b)) return true;
    b.LogIn.ErrorText = QStringLiteral("Invalid Division");
    return false;
}

// Unlike ChooseDivision it sets no error text when nothing is chosen; RunSignOn supplies its own.
bool SelectDivision(TRPCBroker& b) {
    if (LoadDivisions(b) <= 0) return true;
    return OfferDivisions(b);
}

bool ValidateSignOn(TRPCBroker& b) {
    bool result = false;
    try {
        // The setup call comes before the user is validated by any route. When its answer says
        // that the user is signed on already, the login mode and the division steps are skipped.
        if (ReadSignonSetup(b, Run(b, "ZKS SIGNON SETUP", {QString(), QStringLiteral("1")})))
            return true;
        switch (b.LogIn.Mode) {
        case TLoginMode::lmSSOi:
            result = SignOnWithToken(b);
            break;
        case TLoginMode::lmAVCodes:
            result = SignOnWithCodes(b);
            break;
        case TLoginMode::lmAppHandle:
            result = SignOnWithHandle(b);
            break;
        }
        // A sign-on through a contextor chooses no division here.
        if (result && !b.Contextor && b.LogIn.Mode != TLoginMode::lmSSOi) {
            // Must run before ChooseDivision, which offers the list that LoadDivisions stores in
            // LogIn.DivList.
            b.LogIn.MultiDivision = LoadDivisions(b) >= 1;
            if (b.LogIn.MultiDivision) {
                if (b.LogIn.PromptDivision) {
                    result = ChooseDivision(b);
                } else if (!b.LogIn.Division.isEmpty()) {
                    // The handle route ends here: a division named beforehand is set without
                    // asking, and its refusal fails the sign-on.
                    result = SetDivision(b, b.LogIn.Division);
                } else {
                    b.LogIn.ErrorText = QStringLiteral("No Division Selected");
                    result = false;
                }
            }
        }
    } catch (const Exception&) {
        // A failed step means not signed on: the caller reports LogIn.ErrorText or RPCBError.
    }
    return result;
}

bool RunSignOn(TRPCBroker& b) {
    bool signedOn = false;
    THaldenLogin& login = b.LogIn;
    if (!b.AccessVerifyCodes.isEmpty()) {
        // Splits at the first ";" only, so "abc;d;e" gives the access code "abc" and the verify
        // code "d;e". Without a ";" the whole text is the access code.
        const qsizetype semi = b.AccessVerifyCodes.indexOf(u';');
        login.AccessCode = semi < 0 ? b.AccessVerifyCodes : b.AccessVerifyCodes.left(semi);
        login.VerifyCode = semi < 0 ? QString() : b.AccessVerifyCodes.mid(semi + 1);
        login.Mode = TLoginMode::lmAVCodes;
        b.StratumLogIn = false;
    }
    // Does nothing once StratumLogIn is false, so codes given by the program take precedence over
    // the context.
    UseContextAtSignOn(b);

    if (!b.StratumLogIn) {
        signedOn = ValidateSignOn(b);
        if (signedOn) {
            CompleteSignOn(b);
        } else {
            // After a refusal the token route below gets its turn. While the contextor stays
            // unset, PublishSignedOnUser does nothing for this broker.
            b.StratumLogIn = true;
            login.Mode = TLoginMode::lmSSOi;
            b.Contextor = nullptr;
        }
    }

    bool tokenObtained = false;
    if (!signedOn && b.StratumLogIn) {
        const QString token = TakeSignOnToken(b);
        tokenObtained = !token.isEmpty();
        if (tokenObtained) {
            login.LogInHandle = token;
            login.Mode = TLoginMode::lmSSOi;
            b.StratumLogIn = false;
        }
        // Holds once a token was obtained above. Without one StratumLogIn stays true and control
        // goes on to the dialog.
        if (login.Mode == TLoginMode::lmSSOi && !b.StratumLogIn) {
            signedOn = ValidateSignOn(b);
            if (signedOn) {
                CompleteSignOn(b);
                BrokerUi().ShowSignonMessage(b);
                if (!SelectDivision(b)) {
                    signedOn = false;
                    // Keeps the dialog below from running: a user who declines the division is not
                    // asked to sign on a second time.
                    b.StratumLogIn = false;
                    login.ErrorText = QStringLiteral("Failed to select Division");
                }
            } else {
                // A refused token leads to the dialog, with access and verify codes as the mode.
                b.StratumLogIn = true;
                login.Mode = TLoginMode::lmAVCodes;
                b.Contextor = nullptr;
            }
        }
    }

    if (!signedOn && b.StratumLogIn) {
        // A token left in the process would make PublishSignedOnUser skip the user who signs on
        // here.
        ClearContextLoginToken();
        bool shown = false;
        signedOn = BrokerUi().RunSignonDialog(b, &shown);
        if (signedOn) {
            CompleteSignOn(b);
            if (!SelectDivision(b)) {
                signedOn = false;
                login.ErrorText = QStringLiteral("Failed to select Division");
            }
        }
        // With a token obtained, this point is reached only if the server refused it above. The
        // production flag is the one ReadSignonSetup takes from the setup answer.
        if (tokenObtained && !login.IsProductionAccount) BindIAMUser(b);
    }
    return signedOn;
}
