#pragma once
// The two small interfaces the list controls share with the screen-reader support and with the
// program's colour schemes. IQZDynamicProperty hands out named texts by number; the only one is
// the caption (DynaPropCaption). Every control of this library answers true for the caption and
// false otherwise, and gives an empty text for anything it does not support.

#include <QString>

constexpr int DynaPropCaption = 1;

class IQZDynamicProperty {
public:
    virtual ~IQZDynamicProperty() = default;
    virtual bool SupportsDynamicProperty(int PropertyID) const = 0;
    virtual QString GetDynamicProperty(int PropertyID) const = 0;
};

// Controls that switch to images drawn for a black background.
class IKXBlackColorModeCompatible {
public:
    virtual ~IKXBlackColorModeCompatible() = default;
    virtual void SetBlackColorMode(bool Value) = 0;
};
