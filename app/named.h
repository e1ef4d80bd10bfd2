#pragma once
// Widgets carry their names as objectName(), so that tests and screen readers find them.

#include <QLatin1String>
#include <QString>
#include <utility>

// A new T built from `args`, named `name`.
template <typename T, typename... A> T* Named(const char* name, A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    object->setObjectName(QLatin1String(name));
    return object;
}

// The same with a name made at run time ("edtCT" + a day).
template <typename T, typename... A> T* Named(const QString& name, A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    object->setObjectName(name);
    return object;
}
