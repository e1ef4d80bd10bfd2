/*
 * Resets the answers, writes them as filing text and stores single changes, with -1 standing for
 * no answer throughout.
 */
#include "evxdata.h"

void TEVXData::Clear() {
    FSCRelated = -1;
    FAORelated = -1;
    FIRRelated = -1;
    FECRelated = -1;
    FMSTRelated = -1;
    FHNCRelated = -1;
    FCVRelated = -1;
    FSHADRelated = -1;
}

// With service connection 1, Agent Orange 0 and the rest -1 the text is
// "^SC~1^AO~0^IR~^EC~^MST~^HNC~^CV~^SHAD~".
QString TEVXData::GetSCString() const {
    const struct {
        const char16_t* Prefix;
        int Answer;
    } segments[] = {
        {u"^SC~", FSCRelated}, {u"^AO~", FAORelated},     {u"^IR~", FIRRelated},
        {u"^EC~", FECRelated}, {u"^MST~", FMSTRelated},   {u"^HNC~", FHNCRelated},
        {u"^CV~", FCVRelated}, {u"^SHAD~", FSHADRelated},
    };
    QString text;
    for (const auto& segment : segments) {
        text += QString::fromUtf16(segment.Prefix);
        if (segment.Answer != -1) text += QString::number(segment.Answer);
    }
    return text;
}

void TEVXData::Store(int& field, int value) {
    // Changing 1 to 0 and back to 1 still leaves the mark set.
    if (field == value) return;
    field = value;
    FSCChanged = true;
}
