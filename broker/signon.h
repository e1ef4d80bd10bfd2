#pragma once
// The sign-on sequence run right after the connect handshake: codes given by the program, a
// login handle, a single-sign-on token, or the interactive dialog (through the installed
// TBrokerUi), then the user's details, the division and the keep-alive interval.
//
// Runs on the broker's thread inside its connect; failures are recorded in LogIn.ErrorText.

#include <QString>
#include <QStringList>

class TRPCBroker;

// True when the user was signed on; the broker closes the connection otherwise.
bool RunSignOn(TRPCBroker& broker);

bool ValidateSignOn(TRPCBroker& broker);
bool SignOnWithCodes(TRPCBroker& broker);
bool SignOnWithHandle(TRPCBroker& broker);
bool SignOnWithToken(TRPCBroker& broker);
void CompleteSignOn(TRPCBroker& broker);
void FetchUserInfo(TRPCBroker& broker);
// Reads the answer of "ZKS SIGNON SETUP" (every route asks it first): the domain and production
// flag go to LogIn; true when the server has the workstation's user signed on already, whose
// details are then fetched.
bool ReadSignonSetup(TRPCBroker& broker, const QStringList& answer);

// "ZKS DIVISION GET": keeps the answer in LogIn.DivList; returns the number of divisions.
int LoadDivisions(TRPCBroker& broker);
// "ZKS DIVISION SET" with the station number; true when accepted.
bool SetDivision(TRPCBroker& broker, const QString& station);
// Offers the divisions of LogIn.DivList; false (with "Invalid Division") when none was chosen.
bool ChooseDivision(TRPCBroker& broker);
// Loads the divisions and offers them; true without a choice when there are none.
bool SelectDivision(TRPCBroker& broker);

// The division list as offered: sorted "(station) name" lines and the index of the user's
// default (-1 when none). `divList` is the "ZKS DIVISION GET" answer, count line first.
struct TDivisionChoices {
    QStringList Lines;
    int Preselected = -1;
};
TDivisionChoices DivisionChoices(const QStringList& divList);
// The station number of a "(station) name" line.
QString StationOf(const QString& choiceLine);
