// Lab orders and the people who may sign for them: "KXPL ORDER", "KXWTPP GETDCOS",
// "KXWTPP GETCOS".
//
// Who may order: a user orders in their own name when they hold "KXES", or both "KXELSE" and
// "PROVIDER" (the same rule that tells the workstation whether to ask for a provider); an order
// in another person's name needs that person to hold "PROVIDER". The providers are the people
// who hold "PROVIDER"; they co-sign notes and sign orders placed in their name.

#include "clinicalrows.h"
#include "serverdate.h"
#include "users.h"

#include <QRegularExpression>

namespace Clinical {

namespace {

constexpr int CosignerPageLines = 44;
const QString ProviderKey = QStringLiteral("PROVIDER");

QStringList Refused(const QString& why) {
    return {Line({QStringLiteral("0"), Piece(why)})};
}

// "MM/DD/YYYY", optionally "@HH:MM".
QDateTime DrawDateTime(const QString& text) {
    const QDate day = ServerDate::ParseDateText(text);
    if (!day.isValid())
        throw EServerError(
            QStringLiteral("The draw date \"%1\" is not a date.").arg(text.left(40)));
    QTime time(0, 0);
    if (text.contains(QLatin1Char('@'))) {
        thread_local const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
        const auto m = clock.match(text.section(QLatin1Char('@'), 1).trimmed());
        time = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime();
        if (!time.isValid())
            throw EServerError(
                QStringLiteral("The draw time in \"%1\" is not HH:MM.").arg(text.left(40)));
    }
    return QDateTime(day, time, Qt::UTC);
}

// The clinic the encounter location belongs to, else the one following the patient.
std::optional<TRow> OrderingClinic(TStore& store, qint64 dfn, const QString& location) {
    if (!location.isEmpty())
        if (auto c = store.QueryOne(
                "SELECT id, name, inr_order_item, cbc_order_item FROM clinics WHERE active = 1 "
                "AND ? IN (face_to_face_location, phone_location, no_file_location) "
                "ORDER BY id LIMIT 1",
                {location}))
            return c;
    return store.QueryOne("SELECT c.id, c.name, c.inr_order_item, c.cbc_order_item FROM "
                          "ac_records r JOIN clinics c ON c.id = r.clinic_id WHERE "
                          "r.patient_id = ? AND c.active = 1",
                          {dfn});
}

QStringList PlaceOrder(TCallEnv& env) {
    TStore& store = env.Store;
    const qint64 dfn = PatientNumber(store, env.Request.Literal(0));
    RequireChartFree(env, dfn);
    const QString providerText = env.Request.Literal(1).trimmed();
    const QString location = env.Request.Literal(2).trimmed();
    const QString item = env.Request.Literal(3).trimmed();
    const QString drawText = env.Request.Literal(4).trimmed();
    if (item.isEmpty()) throw EServerError(QStringLiteral("No order item was given."));
    const QDateTime draw = DrawDateTime(drawText);

    const qint64 providerDuz = ParseRecordNumber(providerText);
    const auto provider = providerDuz > 0 ? FindUser(store, providerDuz) : std::nullopt;
    if (!provider)
        return Refused(QStringLiteral("Unknown provider \"%1\".").arg(providerText.left(20)));
    const qint64 user = env.Session.Duz;
    if (providerDuz == user) {
        const bool alone =
            HasKey(store, user, QStringLiteral("KXES")) ||
            (HasKey(store, user, QStringLiteral("KXELSE")) && HasKey(store, user, ProviderKey));
        if (!alone)
            return Refused(QStringLiteral("%1 may not place lab orders alone; choose a provider.")
                               .arg(provider->Name));
    } else if (!HasKey(store, providerDuz, ProviderKey)) {
        return Refused(
            QStringLiteral("%1 is not a provider who may sign orders.").arg(provider->Name));
    }

    const auto clinic = OrderingClinic(store, dfn, location);
    if (!clinic)
        return Refused(
            QStringLiteral("No clinic orders for the location \"%1\".").arg(location.left(40)));
    const QString inrItem = Piece((*clinic)[2]).trimmed(), cbcItem = Piece((*clinic)[3]).trimmed();
    const auto configured = [&](const QString& i) {
        return !i.isEmpty() && i != QLatin1String("0");
    };
    if (!((configured(inrItem) && item == inrItem) || (configured(cbcItem) && item == cbcItem)))
        return Refused(QStringLiteral("%1 is not a lab order item of %2.")
                           .arg(item.left(40), Piece((*clinic)[1])));

    store.Exec("INSERT INTO orders (patient_id, item, provider, entered_by, location, status, "
               "entered_dt, clinic_id, draw_date, draw_dt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {dfn, item, providerDuz, user, location,
                providerDuz == user ? QStringLiteral("ACTIVE") : QStringLiteral("UNSIGNED"),
                ServerDate::FromDateTime(ServerDate::Now()), (*clinic)[0], drawText,
                ServerDate::FromDateTime(draw)});
    return {Line({QStringLiteral("1"), QString::number(store.LastInsertId())})};
}

// The signed-on user's default co-signer while that person still holds the provider key; one
// empty line when there is none.
QStringList DefaultCosigner(TCallEnv& env) {
    const auto row = env.Store.QueryOne(
        "SELECT d.cosigner, u.name FROM default_cosigners d JOIN users u ON u.duz = d.cosigner "
        "JOIN user_keys k ON k.duz = d.cosigner AND k.key = ? WHERE d.duz = ?",
        {ProviderKey, env.Session.Duz});
    if (!row) return {QString()};
    return {Line({Piece((*row)[0]), Piece((*row)[1])})};
}

// One page of providers by name from the starting text on: DUZ ^ name ^ title. The signed-on
// user is not listed: nobody co-signs their own work.
QStringList Cosigners(TCallEnv& env) {
    const QString from = env.Request.Literal(0).trimmed().toUpper();
    const QString direction = env.Request.Literal(1).trimmed();
    if (!direction.isEmpty() && direction != QLatin1String("1"))
        throw EServerError(QStringLiteral("The list runs forward only (direction 1)."));
    const auto rows = env.Store.Query(
        "SELECT u.duz, u.name, COALESCE(u.title, '') FROM users u JOIN user_keys k ON k.duz = "
        "u.duz AND k.key = ? WHERE upper(u.name) >= ? AND u.duz <> ? "
        "ORDER BY upper(u.name), u.duz LIMIT ?",
        {ProviderKey, from, env.Session.Duz, CosignerPageLines});
    QStringList lines;
    for (const auto& r : rows)
        lines << Line({Piece(r[0]), Piece(r[1]), Piece(r[2])});
    return lines;
}

} // namespace

void RegisterOrderProcedures() {
    AddProcedure("KXPL ORDER", true, PlaceOrder);
    AddProcedure("KXWTPP GETDCOS", false, DefaultCosigner);
    AddProcedure("KXWTPP GETCOS", false, Cosigners);
}

} // namespace Clinical
