/*
 * Holds the expected call names as one list, which a test compares whole with the server's
 * journal. Positions count too, because that test looks up parameters by index.
 */
#pragma once
// The procedures a completed start-up of the long-history demo patient calls, in order.

#include <QStringList>

// Inserting a call shifts the indexes after it.
inline const QStringList kStartupCalls{
    QStringLiteral("KXPL PATIENT"),     QStringLiteral("KXPL1 PTCHECK"),
    QStringLiteral("KXWU HASKEY"),      QStringLiteral("KXPL PROVIDER"),
    QStringLiteral("KXPLSET GETCLINS"), QStringLiteral("KXPLSET GET"),
    QStringLiteral("KXPLSET INDICS"),   QStringLiteral("KXPLSET USUALGOAL"),
    QStringLiteral("KXPL HCT"),         QStringLiteral("KXPL INR"),
    QStringLiteral("KXPL3 PTADR"),      QStringLiteral("KXPL3 PTFONE"),
    QStringLiteral("KXPL1 ACDATA"),     QStringLiteral("KXPL1 LOCK"),
    QStringLiteral("KXPL1 FLOWTT"),     QStringLiteral("KXPL1 OUTINR"),
    QStringLiteral("KXPL1 PCGOAL"),     QStringLiteral("KXPL2 SHOWRATE"),
};
