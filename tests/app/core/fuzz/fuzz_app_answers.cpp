// Any bytes, read as the lines of a server answer, through every reader of the window's plain
// classes: none may crash or read out of range.

#include "readallanswers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadAllAnswers(text.split(u'\n'));
    return 0;
}
