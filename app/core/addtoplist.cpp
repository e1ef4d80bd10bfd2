/*
 * Lays the patient record out as nine numbered strings and sends them as one list parameter.
 * Pieces are joined with "^" and known by position alone, so adding, dropping or moving one shifts
 * all that follow. SendAddTop clears the shared broker's parameters before it fills its own.
 */
#include "addtoplist.h"

#include "kxnet.h"
#include "rpcbroker.h"
#include "rpcnames.h"

namespace {

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TAddTopList::TAddTopList(const TAddTopInput& in) {
    const bool reminder = in.ReminderState != 0;
    // Pieces 15 and 17 are empty to keep the later ones in place. For a discharged patient piece 4
    // is empty and piece 10 is 2, whatever Complexity holds.
    const QStringList main{
        in.PatientId,
        in.Goal,
        in.IndicationText + u'=' + in.IcdField,
        in.DischargedFromClinic ? QString() : in.NextDrawText,
        in.StartDate,
        in.StopDate,
        in.Duration,
        in.SignedAgreement ? QStringLiteral("Y") : QStringLiteral("N"),
        in.OrientationDate,
        QString::number(in.DischargedFromClinic ? 2 : in.Complexity),
        QString::number(in.MessagePermission),
        QString::number(in.MorningMeds),
        in.EntryStatus,
        QString::number(in.FeeBasis),
        QString(),
        in.UserId,
        QString(),
        reminder ? in.ReminderDate : QString(),
        QStringLiteral("0"),
        Flag(in.NextDayCallback),
    };
    // An unchanged memo still has its element, with an empty value. A ClinicId of "12;North" sends
    // "12".
    const QString values[9] = {
        in.PatientId,
        main.join(u'^'),
        in.InstructionsChanged ? in.SpecialInstructions.join(u'^') : QString(),
        in.RisksChanged ? in.Risks.join(u'^') : QString(),
        in.PeopleChanged ? in.MessagePeople.join(u'^') : QString(),
        reminder && !in.ReminderLines.isEmpty() ? in.ReminderLines.join(u'^') : QString(),
        Flag(in.Bridging),
        in.BridgingComments.join(u'^'),
        in.ClinicId.section(u';', 0, 0),
    };
    for (int i = 0; i < 9; ++i)
        FElements.append({QString::number(i), values[i]});
}

void SendAddTop(const TAddTopList& list) {
    TRPCBroker& broker = ProvideBroker();
    broker.SetClearParameters(true);
    broker.Param.Clear();
    broker.RemoteProcedure = Rpc::Kxpl1Addtop;
    broker.Param[0].PType = TParamType::list;
    for (const auto& [subscript, value] : list.Elements())
        broker.Param[0].Mult[subscript] = value;
    broker.Call();
}
