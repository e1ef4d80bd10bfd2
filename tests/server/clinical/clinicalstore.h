#pragma once
// The clinical database opened in the test process itself, beside or without a server: the core
// and clinical schema parts are registered once, before the first store is opened.

#include "clinical.h"
#include "coreschema.h"
#include "store.h"

#include <memory>

inline void RegisterClinicalSchema() {
    static const bool registered = [] {
        RegisterCoreSchema();
        RegisterClinicalProcedures();
        return true;
    }();
    (void)registered;
}

inline std::unique_ptr<TStore> OpenClinicalStore(const QString& path) {
    RegisterClinicalSchema();
    return TStore::Open(path);
}
