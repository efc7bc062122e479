// UTF-8 decoding after the Unicode standard's definition of well-formed sequences.
#include "engine/core/Utf8.h"

namespace {

// Bits taken away from the lead byte, by number of trailing bytes.
constexpr uint32_t kLeadOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// Builds the value of a sequence already checked by IsLegalUtf8.
uint32_t SequenceValue(const uint8_t* bytes, int extra) {
  // Every byte is added whole, marker bits included, and the six-bit shifts overlap them; the
  // table entry then takes the summed markers off in one subtraction. For E2 82 AC the sum is
  // 0xE412C, and less 0xE2080 that leaves 0x20AC. Sequences of up to four bytes stay well within
  // 32 bits.
  uint32_t value = 0;
  for (int i = 0; i <= extra; ++i) {
    value += bytes[i];
    if (i < extra) value <<= 6;
  }
  return value - kLeadOffsets[extra];
}

}  // namespace

// Looks at the lead byte's range alone. Bytes 0x80 to 0xBF, which cannot start a character, also
// give 0, so callers still need IsLegalUtf8 to refuse them; 4 and 5 lead to lengths it refuses
// outright.
int Utf8TrailingBytes(uint8_t lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// Reads all length bytes, so the caller must first make sure that many remain in its buffer.
bool IsLegalUtf8(const uint8_t* bytes, int length) {
  if (length < 1 || length > 4) return false;
  const uint8_t lead = bytes[0];
  if (length >= 3) {
    for (int i = 2; i < length; ++i)
      if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
  }
  if (length >= 2) {
    const uint8_t second = bytes[1];
    if (second > 0xBF) return false;
    switch (lead) {
      // E0 followed by less than A0 would spell a value below 0x800, which fits in two bytes; each
      // value may have only its shortest form.
      case 0xE0:
        if (second < 0xA0) return false;
        break;
      case 0xED:
        if (second > 0x9F) return false;
        break;
      // The same rule for four bytes: F0 8F BF BF would be 0xFFFF, which fits in three.
      case 0xF0:
        if (second < 0x90) return false;
        break;
      case 0xF4:
        if (second > 0x8F) return false;
        break;
      default:
        if (second < 0x80) return false;
        break;
    }
  }
  // 80 to BF are trailing bytes, and C0 and C1 could only spell values below 0x80, as C1 BF would
  // 0x7F.
  if (lead >= 0x80 && lead < 0xC2) return false;
  return lead <= 0xF4;
}

bool IsLegalUtf8Text(const uint8_t* start, const uint8_t* end) {
  while (start < end) {
    const int length = Utf8TrailingBytes(*start) + 1;
    // The remaining size is tested first, so the check never reads past end. An empty range skips
    // the loop and counts as legal.
    if (length > end - start || !IsLegalUtf8(start, length)) return false;
    start += length;
  }
  return true;
}

namespace {

// The loop both conversions share: each well-formed sequence is decoded and handed to store, which writes it
// and returns false (with the result set) to stop. Stopping leaves source and target at the failing sequence.
template <typename Unit, typename Store>
int32_t ConvertUtf8(const uint8_t** source, const uint8_t* sourceEnd, Unit** target, Unit* targetEnd, Store store) {
  const uint8_t* in = *source;
  Unit* out = *target;
  int32_t result = Utf8Ok;
  while (in < sourceEnd) {
    const int extra = Utf8TrailingBytes(*in);
    // A sequence takes extra + 1 bytes, so E2 with only one byte after it stops here. This comes
    // before the legality check to keep reads inside the input; a cut-off sequence therefore
    // reports exhaustion even if its bytes are also malformed.
    if (extra >= sourceEnd - in) {
      result = Utf8SourceExhausted;
      break;
    }
    if (!IsLegalUtf8(in, extra + 1)) {
      result = Utf8SourceIllegal;
      break;
    }
    const uint32_t value = SequenceValue(in, extra);
    // Guarantees store room for one unit; a store that writes more must check for the rest itself.
    if (out >= targetEnd) {
      result = Utf8TargetExhausted;
      break;
    }
    // The store advances out by reference, while in moves only after it succeeds, so a refused
    // sequence can be converted again with a fresh target.
    if (!store(value, out, targetEnd, result)) break;
    in += extra + 1;
  }
  *source = in;
  *target = out;
  return result;
}

}  // namespace

int32_t Utf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target, uint16_t* targetEnd,
                    int32_t mode) {
  return ConvertUtf8(source, sourceEnd, target, targetEnd,
                     [mode](uint32_t value, uint16_t*& out, uint16_t* end, int32_t& result) {
                       if (value <= 0xFFFF) {
                         if (value >= 0xD800 && value <= 0xDFFF) {
                           if (mode == Utf8Strict) {
                             result = Utf8SourceIllegal;
                             return false;
                           }
                           *out++ = uint16_t(kReplacement);
                         } else {
                           *out++ = uint16_t(value);
                         }
                       } else if (value > kMaxCodePoint) {
                         if (mode == Utf8Strict) {
                           result = Utf8SourceIllegal;
                           return false;
                         }
                         *out++ = uint16_t(kReplacement);
                       } else {
                         // A surrogate pair needs two units. With just one left nothing is
                         // written, so the output never ends in half a pair.
                         if (out + 1 >= end) {
                           result = Utf8TargetExhausted;
                           return false;
                         }
                         // The 20 bits left after the subtraction are split ten and ten: 0x1F600
                         // gives 0xF600, hence D83D and DE00.
                         const uint32_t above = value - 0x10000;
                         *out++ = uint16_t(0xD800 + (above >> 10));
                         *out++ = uint16_t(0xDC00 + (above & 0x3FF));
                       }
                       return true;
                     });
}

int32_t Utf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, uint32_t** target, uint32_t* targetEnd,
                    int32_t mode) {
  // Each value takes exactly one unit here, so the shared loop's room check is enough and the end
  // pointer goes unused.
  return ConvertUtf8(source, sourceEnd, target, targetEnd,
                     [mode](uint32_t value, uint32_t*& out, uint32_t*, int32_t& result) {
                       if (value >= 0xD800 && value <= 0xDFFF) {
                         if (mode == Utf8Strict) {
                           result = Utf8SourceIllegal;
                           return false;
                         }
                         *out++ = kReplacement;
                       } else if (value > kMaxCodePoint) {
                         // Decoding goes on past a value that no code point can hold.
                         *out++ = kReplacement;
                         result = Utf8SourceIllegal;
                       } else {
                         *out++ = value;
                       }
                       return true;
                     });
}

uint32_t NextUtf8Character(const uint8_t** cursor, const uint8_t* end, bool* wellFormed) {
  const uint8_t* in = *cursor;
  const int extra = Utf8TrailingBytes(*in);
  // The size test must come first, since IsLegalUtf8 reads every byte of the sequence.
  if (extra < end - in && IsLegalUtf8(in, extra + 1)) {
    *cursor = in + extra + 1;
    *wellFormed = true;
    return SequenceValue(in, extra);
  }
  *cursor = in + 1;
  *wellFormed = false;
  // Only one byte is consumed, so reading picks up again at the very next one: C3 41 gives 0xC3
  // with the flag cleared, then 0x41 with it set. The returned value alone cannot show the
  // failure, as 0xC3 is also a valid code point.
  return *in;
}
