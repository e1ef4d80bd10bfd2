#pragma once
// Names of the server procedures the client calls, the application context they run in and the
// security keys it asks about, so a misspelt name fails to compile instead of failing on the
// server. Plain constants; safe to use anywhere after static initialisation.

#include <QString>

namespace Rpc {

// The application context every procedure below runs in.
inline const QString AnticoagulationContext = QStringLiteral("KXPL ANTICOAGULATION CONTEXT");

// Patient session and chart lock.
inline const QString KxplPatient = QStringLiteral("KXPL PATIENT");
inline const QString KxplProvider = QStringLiteral("KXPL PROVIDER");
inline const QString Kxpl1Ptcheck = QStringLiteral("KXPL1 PTCHECK");
inline const QString Kxpl1Lock = QStringLiteral("KXPL1 LOCK");
inline const QString Kxpl1Unlock = QStringLiteral("KXPL1 UNLOCK");
inline const QString Kxpl1Getpt = QStringLiteral("KXPL1 GETPT");
inline const QString KxwuHaskey = QStringLiteral("KXWU HASKEY");

// Clinic configuration and patient record.
inline const QString KxplsetGetclins = QStringLiteral("KXPLSET GETCLINS");
inline const QString KxplsetGet = QStringLiteral("KXPLSET GET");
inline const QString KxplsetIndics = QStringLiteral("KXPLSET INDICS");
// The clinic's usual goal ranges by diagnosis code.
inline const QString KxplsetUsualgoal = QStringLiteral("KXPLSET USUALGOAL");
inline const QString KxplHct = QStringLiteral("KXPL HCT");
inline const QString KxplInr = QStringLiteral("KXPL INR");
inline const QString Kxpl3Ptadr = QStringLiteral("KXPL3 PTADR");
inline const QString Kxpl3Ptfone = QStringLiteral("KXPL3 PTFONE");
inline const QString Kxpl1Acdata = QStringLiteral("KXPL1 ACDATA");
inline const QString Kxpl1Addtop = QStringLiteral("KXPL1 ADDTOP");

// Flowsheet and chart figures.
inline const QString Kxpl1Flowtt = QStringLiteral("KXPL1 FLOWTT");
inline const QString Kxpl1Outinr = QStringLiteral("KXPL1 OUTINR");
inline const QString Kxpl1Pcgoal = QStringLiteral("KXPL1 PCGOAL");
inline const QString Kxpl2Showrate = QStringLiteral("KXPL2 SHOWRATE");

// Filing a visit.
inline const QString Kxpl1Comptest = QStringLiteral("KXPL1 COMPTEST");
inline const QString Kxpl1Ptenter = QStringLiteral("KXPL1 PTENTER");
inline const QString Kxpl1Terase = QStringLiteral("KXPL1 TERASE");
inline const QString Kxpl1Filingstate = QStringLiteral("KXPL1 FILINGSTATE");
inline const QString KxplApptmtch = QStringLiteral("KXPL APPTMTCH");

// Notes, signature, co-signer, consults and orders.
inline const QString KxplSigcheck = QStringLiteral("KXPL SIGCHECK");
inline const QString NtqCreateRecord = QStringLiteral("NTQ CREATE RECORD");
inline const QString NtqUpdateRecord = QStringLiteral("NTQ UPDATE RECORD");
inline const QString NtqSignRecord = QStringLiteral("NTQ SIGN RECORD");
inline const QString NtqDeleteRecord = QStringLiteral("NTQ DELETE RECORD");
inline const QString NtqRequiresCosignature = QStringLiteral("NTQ REQUIRES COSIGNATURE");
inline const QString KxwtppGetcos = QStringLiteral("KXWTPP GETCOS");
inline const QString KxwtppGetdcos = QStringLiteral("KXWTPP GETDCOS");
inline const QString KxplxConsult = QStringLiteral("KXPLX CONSULT");
inline const QString KxplConcomp = QStringLiteral("KXPL CONCOMP");
inline const QString KxplOrder = QStringLiteral("KXPL ORDER");

// Reminders, complications, corrections.
inline const QString Kxpl2Remind = QStringLiteral("KXPL2 REMIND");
inline const QString Kxpl3Compent = QStringLiteral("KXPL3 COMPENT");
// The clinic's weekly dose protocol, for the dose suggestion.
inline const QString Kxpl3Doseprot = QStringLiteral("KXPL3 DOSEPROT");
inline const QString Kxpl1Log = QStringLiteral("KXPL1 LOG");
// Every version a corrected entry has had.
inline const QString Kxpl1Versions = QStringLiteral("KXPL1 VERSIONS");

// Clinic utility reports.
inline const QString Kxpl2Allgoal = QStringLiteral("KXPL2 ALLGOAL");
inline const QString Kxpl2Ptappt = QStringLiteral("KXPL2 PTAPPT");
inline const QString Kxpl2Noact = QStringLiteral("KXPL2 NOACT");
// The clinic's time in therapeutic range, this server's own.
inline const QString Kxpl3Clinttr = QStringLiteral("KXPL3 CLINTTR");

// Encounter data and diagnosis lookup.
inline const QString KxwevxScdis = QStringLiteral("KXWEVX SCDIS");
inline const QString KxwevxScsel = QStringLiteral("KXWEVX SCSEL");
inline const QString KxplxEvxset = QStringLiteral("KXPLX EVXSET");
inline const QString Kxwevx4Lex = QStringLiteral("KXWEVX4 LEX");
inline const QString KxwlexGeti10dx = QStringLiteral("KXWLEX GETI10DX");
inline const QString KxwlexGetfreq = QStringLiteral("KXWLEX GETFREQ");
inline const QString KxwevxLexcode = QStringLiteral("KXWEVX LEXCODE");

// Broker: keep-alive, context, broker information.
inline const QString QjnImHere = QStringLiteral("QJN IM HERE");
inline const QString QjnCreateContext = QStringLiteral("QJN CREATE CONTEXT");
inline const QString QjnGetBrokerInfo = QStringLiteral("QJN GET BROKER INFO");

// Sign-on.
inline const QString ZksSignonSetup = QStringLiteral("ZKS SIGNON SETUP");
inline const QString ZksIntroMsg = QStringLiteral("ZKS INTRO MSG");
inline const QString ZksAvCode = QStringLiteral("ZKS AV CODE");
inline const QString ZksAvHelp = QStringLiteral("ZKS AV HELP");
inline const QString ZksCvc = QStringLiteral("ZKS CVC");
inline const QString ZksDivisionGet = QStringLiteral("ZKS DIVISION GET");
inline const QString ZksDivisionSet = QStringLiteral("ZKS DIVISION SET");
inline const QString ZksGetUserInfo = QStringLiteral("ZKS GET USER INFO");
inline const QString ZksEssoValidate = QStringLiteral("ZKS ESSO VALIDATE");
inline const QString ZksIamBindUser = QStringLiteral("ZKS IAM BIND USER");

// Single sign-on and shared context.
inline const QString ZksGetCcowToken = QStringLiteral("ZKS GET CCOW TOKEN");
inline const QString ZksCcowVaultParam = QStringLiteral("ZKS CCOW VAULT PARAM");

// Security keys asked about with KxwuHaskey.
inline const QString KeyZkprogmode = QStringLiteral("ZKPROGMODE");
inline const QString KeyKxes = QStringLiteral("KXES");
inline const QString KeyKxelse = QStringLiteral("KXELSE");
inline const QString KeyProvider = QStringLiteral("PROVIDER");

} // namespace Rpc
