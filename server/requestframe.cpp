/*
 * A resumable state machine that finds where one request ends without storing its contents. Scan
 * repeats Step until the request is complete, broken or short of bytes; Step handles one element,
 * moves FPos past it and chooses the next phase. An element that has not fully arrived leaves FPos
 * alone, so a later Scan with a longer buffer takes it up again from its first byte. FCounted
 * belongs to the counted text at FPos and has to be cleared whenever FPos passes that text. Done
 * and Failed last until Reset.
 */
#include "requestframe.h"

#include "wirecodec.h"

namespace {

constexpr QByteArrayView kTag("[QJN]1");
constexpr qsizetype kHeader = 10; // the tag, kind, width and two fixed characters

} // namespace

// FExamined is left alone, so it adds up over all requests of the session. The width of 3 is a
// placeholder: the header sets FWidth before any count is read.
void TRequestFrame::Reset() {
    FPhase = TPhase::Tag;
    FPos = 0;
    FWidth = 3;
    FCall = false;
    FCounted = -1;
}

// The returned size includes the count digits. With a width of 3, "005hello" gives 3 + 5 = 8.
qsizetype TRequestFrame::CountedText(QByteArrayView bytes) {
    // The count is read once; while the text is still arriving only its size is compared.
    if (FCounted < 0) {
        // Waiting for all the digits means a count is never read in part and then again.
        if (bytes.size() - FPos < FWidth) return -1;
        qsizetype length = 0;
        for (int i = 0; i < FWidth; ++i) {
            const char d = bytes[FPos + i];
            ++FExamined;
            if (d < '0' || d > '9') return -2;
            // Cannot overflow: FWidth is at most 9 digits, so the length stays below
            // 1,000,000,000.
            length = length * 10 + (d - '0');
        }
        FCounted = FWidth + length;
    }
    // The text itself is skipped, not read.
    return bytes.size() - FPos < FCounted ? -1 : FCounted;
}

TRequestFrame::TStatus TRequestFrame::Scan(QByteArrayView bytes) {
    for (;;) {
        const TStatus status = Step(bytes);
        // The phase is tested before the status, because Complete from Step means only that one
        // element was passed. The loop ends because each such step moves FPos by at least one
        // byte.
        if (FPhase == TPhase::Done) return TStatus::Complete;
        if (FPhase == TPhase::Failed) return TStatus::Invalid;
        if (status == TStatus::NeedMore) return status;
    }
}

// Advances over one element when it is all here: Complete means "advanced", NeedMore "wait".
TRequestFrame::TStatus TRequestFrame::Step(QByteArrayView bytes) {
    const auto fail = [this] {
        FPhase = TPhase::Failed;
        return TStatus::Invalid;
    };
    const qsizetype left = bytes.size() - FPos;
    // Every element has at least one byte.
    if (left <= 0) return TStatus::NeedMore;
    switch (FPhase) {
    case TPhase::Tag: {
        // A partial header is checked as far as it goes, so a wrong first byte fails at once
        // instead of waiting for ten. FPos is still 0 here, which is why fixed indexes work.
        const qsizetype n = std::min(left, kHeader);
        FExamined += n;
        const qsizetype tag = std::min(n, kTag.size());
        if (bytes.sliced(0, tag) != kTag.first(tag)) return fail();
        if (n > 6 && bytes[6] != '0' && bytes[6] != '1') return fail();
        // Refusing a width of 0 keeps FWidth within 1 to 9, so a counted text always has at least
        // one byte.
        if (n > 7 && (bytes[7] < '1' || bytes[7] > '9')) return fail();
        if (n < kHeader) return TStatus::NeedMore;
        FCall = bytes[6] == '1';
        FWidth = bytes[7] - '0';
        FPos = kHeader;
        FPhase = FCall ? TPhase::Version : TPhase::Name;
        return TStatus::Complete;
    }
    case TPhase::Version:
    case TPhase::Name: {
        ++FExamined;
        // Through uchar a length byte of 200 gives 201; as a signed char it could be negative and
        // move FPos backwards.
        const qsizetype length = 1 + uchar(bytes[FPos]);
        if (left < length) return TStatus::NeedMore;
        FPos += length;
        FPhase = FPhase == TPhase::Version ? TPhase::Name : TPhase::Section;
        return TStatus::Complete;
    }
    case TPhase::Section: {
        ++FExamined;
        const char c = bytes[FPos++];
        if (c == Wire::EndOfMessage) {
            if (FCall) return fail(); // a call needs its parameter section
            FPhase = TPhase::Done;
            return TStatus::Complete;
        }
        if (c != '5') return fail();
        FPhase = TPhase::ParamType;
        return TStatus::Complete;
    }
    case TPhase::ParamType: {
        ++FExamined;
        const char c = bytes[FPos];
        if (c == Wire::EndOfMessage) {
            // Moving past the 0x04 makes End() include it.
            ++FPos;
            FPhase = TPhase::Done;
            return TStatus::Complete;
        }
        // The range is checked before the cast, so only the values 0 to 5 reach the switch.
        if (c < '0' || c > '5') return fail();
        ++FPos;
        switch (TParamType(c - '0')) {
        case TParamType::literal:
        case TParamType::reference:
        case TParamType::stream:
            FPhase = TPhase::Value;
            break;
        case TParamType::list:
        case TParamType::global:
            FPhase = TPhase::Subscript;
            break;
        default:
            FPhase = TPhase::EmptyEnd;
        }
        return TStatus::Complete;
    }
    case TPhase::Value:
    case TPhase::PairValue: {
        // The counted text and the mark after it form one element.
        const qsizetype length = CountedText(bytes);
        if (length == -2) return fail();
        // One byte more than the text is needed for the mark: a text of size 8 waits for 9 bytes.
        // FCounted survives the wait, so the digits are not read again.
        if (length < 0 || left < length + 1) return TStatus::NeedMore;
        ++FExamined;
        const char mark = bytes[FPos + length];
        if (FPhase == TPhase::Value) {
            if (mark != 'f') return fail();
            FPhase = TPhase::ParamType;
        } else if (mark == 'f') {
            FPhase = TPhase::ParamType;
        } else if (mark == 't') {
            FPhase = TPhase::Subscript;
        } else {
            return fail();
        }
        // Both change together; a size left in FCounted would be taken for that of the next text.
        FPos += length + 1;
        FCounted = -1;
        return TStatus::Complete;
    }
    case TPhase::Subscript: {
        const qsizetype length = CountedText(bytes);
        if (length == -2) return fail();
        if (length < 0) return TStatus::NeedMore;
        // An empty subscript followed by "f" ends the list; otherwise a value follows.
        if (length == FWidth) {
            if (left < length + 1) return TStatus::NeedMore;
            ++FExamined;
            if (bytes[FPos + length] == 'f') {
                FPos += length + 1;
                FCounted = -1;
                FPhase = TPhase::ParamType;
                return TStatus::Complete;
            }
        }
        FPos += length;
        FCounted = -1;
        FPhase = TPhase::PairValue;
        return TStatus::Complete;
    }
    case TPhase::EmptyEnd:
        ++FExamined;
        if (bytes[FPos++] != 'f') return fail();
        FPhase = TPhase::ParamType;
        return TStatus::Complete;
    case TPhase::Done:
    case TPhase::Failed:
        break;
    }
    return FPhase == TPhase::Done ? TStatus::Complete : TStatus::Invalid;
}
