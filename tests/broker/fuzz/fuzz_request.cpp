// Wire::ParseRequest on arbitrary bytes: it must answer with a status and never read past the
// input; a complete request is complete on exactly the bytes it consumed.

#include "wirecodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Wire::TParseResult r = Wire::ParseRequest(bytes);
    if (r.Status == Wire::TParseStatus::Invalid && r.Error.isEmpty()) std::abort();
    if (r.Status != Wire::TParseStatus::Complete) return 0;
    if (r.Consumed <= 0 || r.Consumed > bytes.size()) std::abort();
    const Wire::TParseResult again = Wire::ParseRequest(bytes.first(r.Consumed));
    if (again.Status != Wire::TParseStatus::Complete || again.Consumed != r.Consumed) std::abort();
    if (again.Request.Name != r.Request.Name ||
        again.Request.Params.size() != r.Request.Params.size())
        std::abort();
    return 0;
}
