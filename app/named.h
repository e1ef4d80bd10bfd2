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

// `object` named `name`.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

template <typename T> T* Named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}
