#pragma once
// The patient's address ("KXPL3 PTADR": street 1-3 ^ city ^ state ^ postal code ^ bad-address
// flag ^ address type) and phones ("KXPL3 PTFONE": home ^ work) as the contact group shows them:
// four label texts with empty street lines closed up, the group caption (".121" is a temporary
// address) and whether the bad-address warning is due.

#include <QString>

struct TContactInfo {
    QString Street1, Street2, Street3, City, State, PostalCode;
    bool BadAddress = false;
    bool TemporaryAddress = false;
    QString HomePhone, WorkPhone;

    void ReadAddress(const QString& line);
    void ReadPhones(const QString& line);

    // The texts of lblSadr1, lblSadr2, lblSadr3 and lblCSZ, in that order.
    QString AddressLine(int index) const;
    QString CityLine() const;
    QString GroupCaption() const;
    QString HomePhoneText() const { return QStringLiteral("Home Phone: ") + HomePhone + u' '; }
    QString WorkPhoneText() const { return QStringLiteral("Work Phone: ") + WorkPhone + u' '; }
    // The new-patient form's first special-instruction line: both phones, trimmed at the right.
    QString NewPatientInstructionLine() const;
};

namespace ContactText {
inline const QString BadAddressCaption = QStringLiteral("Bad Address Indicator");
inline const QString BadAddress =
    QStringLiteral("Patient has a 'Bad Address Indicator' flag.\r\nPlease confirm his/her contact "
                   "information and\r\n"
                   "correct it if necessary.");
} // namespace ContactText
