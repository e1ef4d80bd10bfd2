/*
 * Holds the process-wide registry of procedures and hooks and looks entries up for the server.
 * Registration fills it at start under the mutex; after that, lookups and hook runs read it
 * without a lock, so a late registration would race with them. TRequest's accessors give
 * procedures bounds-checked access to a call's parameters.
 */
#include "procedure.h"

#include "store.h"

#include <QMap>
#include <QSet>
#include <cstdio>
#include <mutex>

namespace {

struct TRegistry {
    std::mutex Mutex;
    QMap<QString, TProcedureDef> Procedures;
    std::vector<std::function<void(TStore&, const TSessionState&)>> SessionEndHooks;
    std::vector<std::function<void(TStore&)>> StartupHooks;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// List returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::pair<QString, QString>> kNoPairs;

} // namespace

QString TRequest::Literal(int i) const {
    if (i < 0 || i >= Count()) return {};
    return FParams[size_t(i)].Value;
}

const std::vector<std::pair<QString, QString>>& TRequest::List(int i) const {
    if (i < 0 || i >= Count()) return kNoPairs;
    return FParams[size_t(i)].Pairs;
}

void RegisterProcedure(TProcedureDef def) {
    auto& r = Registry();
    std::lock_guard lock(r.Mutex);
    // Filled in before storing, so RegisteredContexts finds a context on each InContext
    // definition.
    if (def.Access == TProcedureAccess::InContext && def.Contexts.isEmpty())
        def.Contexts << AnticoagulationContext;
    if (r.Procedures.contains(def.Name))
        std::fprintf(
            stderr,
            "halden-server: the procedure \"%s\" is registered twice; the later one is used\n",
            def.Name.toUtf8().constData());
    // Copied first because `def` is moved from in the same call that needs the key.
    const QString name = def.Name;
    r.Procedures.insert(name, std::move(def));
}

// Lookups happen after registration has finished (the server registers everything before it
// listens), so readers need no lock.
const TProcedureDef* FindProcedure(const QString& name) {
    // The result points into the map and stays valid only while no registration changes it.
    const auto& procedures = Registry().Procedures;
    const auto it = procedures.constFind(name);
    return it == procedures.cend() ? nullptr : &it.value();
}

QStringList RegisteredProcedureNames() {
    return Registry().Procedures.keys();
}

QStringList RegisteredContexts() {
    QSet<QString> contexts{AnticoagulationContext};
    for (const TProcedureDef& def : Registry().Procedures)
        for (const QString& c : def.Contexts)
            contexts.insert(c);
    // A QSet has no fixed order; sorting makes the list the same at each run.
    QStringList list(contexts.cbegin(), contexts.cend());
    list.sort();
    return list;
}

void RegisterSessionEndHook(std::function<void(TStore&, const TSessionState&)> hook) {
    auto& r = Registry();
    std::lock_guard lock(r.Mutex);
    r.SessionEndHooks.push_back(std::move(hook));
}

void RegisterStartupHook(std::function<void(TStore&)> hook) {
    auto& r = Registry();
    std::lock_guard lock(r.Mutex);
    r.StartupHooks.push_back(std::move(hook));
}

void RunSessionEndHooks(TStore& store, const TSessionState& session) {
    for (const auto& hook : Registry().SessionEndHooks) {
        try {
            hook(store, session);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "halden-server: session %d: a session-end hook failed: %s\n",
                         session.SessionId, e.what());
        } catch (...) {
            std::fprintf(stderr, "halden-server: session %d: a session-end hook failed\n",
                         session.SessionId);
        }
    }
}

// Nothing is caught here, so a throwing hook also keeps those after it from running.
void RunStartupHooks(TStore& store) {
    for (const auto& hook : Registry().StartupHooks)
        hook(store);
}
