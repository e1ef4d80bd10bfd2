#pragma once
// The server's users: who they are, their codes (only as slow salted hashes, see codehash.h),
// keys, application options and divisions. Every function takes the calling session's store;
// writers must run inside TStore::Write when they are part of a larger change.
//
// Access codes are found through the access_index table: the HMAC of the code under a secret key
// kept in the database. A verification always costs one slow hash, also when the access code is
// unknown, so the answer time does not tell whether an access code exists.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TStore;

struct TUser {
    qint64 Duz = 0;
    QString Name;         // "FAMILY,GIVEN"
    QString StandardName; // "Given Family"
    QString Title;
    QString Service;
    QString Language;
    int TimeoutSeconds = 0; // DTime; 0 = the server's default
    QString Vpid;
    bool VerifyExpired = false;
    QString SelectedPatient; // the patient selected in Tollan
};

struct TDivision {
    qint64 Ien = 0;
    QString Name;
    QString Station;
    bool IsDefault = false;
};

// Everything needed to create a user; codes are given in clear and stored hashed.
struct TNewUser {
    TUser User;
    QString AccessCode;
    QString VerifyCode;
    QString SignatureCode; // empty: none
    QStringList Keys;
    QStringList Options;                  // application contexts the user may create
    QList<QPair<qint64, bool>> Divisions; // division ien, is the default
};

std::optional<TUser> FindUser(TStore& store, qint64 duz);
// By number ("101") or by name, letter case ignored.
std::optional<TUser> FindUserByNumberOrName(TStore& store, const QString& text);

// The access code's index key (never the code): the same for every spelling of one code, and
// made for unknown codes as for known ones. The sign-on throttle counts failures by it.
QString AccessCodeKey(TStore& store, const QString& access);

enum class TCodeCheck { Valid, Invalid, Expired };
// Checks an access/verify pair; `duz` receives the user for Valid and Expired.
TCodeCheck CheckAccessVerify(TStore& store, const QString& access, const QString& verify,
                             qint64* duz);
bool CheckVerifyCode(TStore& store, qint64 duz, const QString& verify);
bool CheckSignatureCode(TStore& store, qint64 duz, const QString& code);
// True when the access code is in use by another user than `duz`.
bool AccessCodeTaken(TStore& store, const QString& access, qint64 duz);

// Why `newCode` cannot become the user's verify code; empty when it can.
QString VerifyCodeProblem(const QString& newCode, const QString& oldCode);
// The rules VerifyCodeProblem applies, for "ZKS AV HELP".
QString VerifyCodeRules();
// Stores a new verify code and clears the expired flag.
void SetVerifyCode(TStore& store, qint64 duz, const QString& verify);
void SetSignatureCode(TStore& store, qint64 duz, const QString& code);

bool HasKey(TStore& store, qint64 duz, const QString& key);
QStringList UserKeys(TStore& store, qint64 duz);
bool MayUseOption(TStore& store, qint64 duz, const QString& option);
// The user's divisions, ordered by ien.
std::vector<TDivision> UserDivisions(TStore& store, qint64 duz);

void CreateDivision(TStore& store, qint64 ien, const QString& name, const QString& station);
// Creates the user in one transaction (joins an outer one).
void CreateUser(TStore& store, const TNewUser& user);
