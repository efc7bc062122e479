// Row kernels written once over a vector type; each instruction set's source file instantiates them for itself.
// Included inside an anonymous namespace after the vector type `Vec` is defined.

// The standard blend of four (or eight) pixels. In 16-bit lanes, 256 x d + (s - d) x a lies in 0..65280, so the
// wrapped low product of the difference is exact and the high byte of the sum is the blended channel.
inline typename Vec::V BlendVector(typename Vec::V s, typename Vec::V d, typename Vec::V amountRedBlue,
                                   typename Vec::V amountGreen) {
  const typename Vec::V lowBytes = Vec::Set1(0x00FF00FF);
  const typename Vec::V highBytes = Vec::Set1(0xFF00FF00);
  const typename Vec::V dRedBlue = Vec::And(d, lowBytes);
  const typename Vec::V sRedBlue = Vec::And(s, lowBytes);
  const typename Vec::V dGreenTop = Vec::template Shr16<8>(d);
  const typename Vec::V sGreenTop = Vec::template Shr16<8>(s);
  const typename Vec::V redBlue = Vec::template Shr16<8>(
      Vec::Add16(Vec::template Shl16<8>(dRedBlue), Vec::Mul16(Vec::Sub16(sRedBlue, dRedBlue), amountRedBlue)));
  // The top byte's lane has amount 0, so it comes out as the destination's.
  const typename Vec::V greenTop = Vec::And(
      Vec::Add16(Vec::And(d, highBytes), Vec::Mul16(Vec::Sub16(sGreenTop, dGreenTop), amountGreen)), highBytes);
  return Vec::Or(redBlue, greenTop);
}

void CopyKeyedRow(uint32_t* destination, const uint32_t* source, int count, uint32_t key) {
  const typename Vec::V keyVector = Vec::Set1(key);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V isKey = Vec::Eq32(s, keyVector);
    if (Vec::AllSet(isKey)) continue;
    Vec::Store(destination + i, Vec::Select(isKey, Vec::Load(destination + i), s));
  }
  for (; i < count; ++i)
    if (source[i] != key) destination[i] = source[i];
}

void BlendRow(uint32_t* destination, const uint32_t* source, int count, uint32_t amount) {
  const typename Vec::V amountRedBlue = Vec::Set1(amount | (amount << 16));
  const typename Vec::V amountGreen = Vec::Set1(amount);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes)
    Vec::Store(destination + i,
               BlendVector(Vec::Load(source + i), Vec::Load(destination + i), amountRedBlue, amountGreen));
  for (; i < count; ++i) destination[i] = StandardBlend(source[i], destination[i], amount);
}

void BlendKeyedRow(uint32_t* destination, const uint32_t* source, int count, uint32_t amount, uint32_t key) {
  const typename Vec::V amountRedBlue = Vec::Set1(amount | (amount << 16));
  const typename Vec::V amountGreen = Vec::Set1(amount);
  const typename Vec::V keyVector = Vec::Set1(key);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V isKey = Vec::Eq32(s, keyVector);
    if (Vec::AllSet(isKey)) continue;
    const typename Vec::V d = Vec::Load(destination + i);
    Vec::Store(destination + i, Vec::Select(isKey, d, BlendVector(s, d, amountRedBlue, amountGreen)));
  }
  for (; i < count; ++i)
    if (source[i] != key) destination[i] = StandardBlend(source[i], destination[i], amount);
}

void Blend3of8Row(uint32_t* destination, const uint32_t* source, int count) {
  const typename Vec::V mask3F = Vec::Set1(0x3F3F3F);
  const typename Vec::V mask1F = Vec::Set1(0x1F1F1F);
  const typename Vec::V mask7F = Vec::Set1(0x7F7F7F);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V d = Vec::Load(destination + i);
    const typename Vec::V fromSource =
        Vec::Add32(Vec::And(Vec::template Shr32<2>(s), mask3F), Vec::And(Vec::template Shr32<3>(s), mask1F));
    const typename Vec::V fromDestination =
        Vec::Add32(Vec::And(Vec::template Shr32<3>(d), mask1F), Vec::And(Vec::template Shr32<1>(d), mask7F));
    Vec::Store(destination + i, Vec::Add32(fromSource, fromDestination));
  }
  for (; i < count; ++i) destination[i] = Blend3of8(source[i], destination[i]);
}

void BlendHalfRow(uint32_t* destination, const uint32_t* source, int count) {
  const typename Vec::V mask7F = Vec::Set1(0x7F7F7F);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V d = Vec::Load(destination + i);
    Vec::Store(destination + i,
               Vec::Add32(Vec::And(Vec::template Shr32<1>(d), mask7F), Vec::And(Vec::template Shr32<1>(s), mask7F)));
  }
  for (; i < count; ++i) destination[i] = BlendHalf(source[i], destination[i]);
}

void BlendAlphaRow(uint32_t* destination, const uint32_t* source, int count) {
  const typename Vec::V opaque = Vec::Set1(0xFF000000);
  const typename Vec::V zero = Vec::Set1(0);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V top = Vec::And(s, opaque);
    // Sprites are mostly fully clear or fully solid, so whole vectors of either skip the arithmetic.
    if (Vec::AllSet(Vec::Eq32(top, zero))) continue;
    const typename Vec::V isOpaque = Vec::Eq32(top, opaque);
    if (Vec::AllSet(isOpaque)) {
      Vec::Store(destination + i, s);
      continue;
    }
    const typename Vec::V alpha = Vec::template Shr32<24>(s);
    const typename Vec::V amountRedBlue = Vec::Or(alpha, Vec::template Shl32<16>(alpha));
    const typename Vec::V blended = BlendVector(s, Vec::Load(destination + i), amountRedBlue, alpha);
    Vec::Store(destination + i, Vec::Select(isOpaque, s, blended));
  }
  for (; i < count; ++i)
    if (source[i] >> 24) destination[i] = AlphaBlend(source[i], destination[i]);
}

void AddSaturateRow(uint32_t* destination, const uint32_t* source, int count) {
  const typename Vec::V colour = Vec::Set1(0x00FFFFFF);
  const typename Vec::V zero = Vec::Set1(0);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V d = Vec::Load(destination + i);
    Vec::Store(destination + i, Vec::Select(Vec::Eq32(s, zero), d, Vec::And(Vec::AddSat8(d, s), colour)));
  }
  for (; i < count; ++i)
    if (source[i] != 0) destination[i] = AddSaturate(destination[i], source[i]);
}

void SubtractSaturateRow(uint32_t* destination, const uint32_t* source, int count) {
  const typename Vec::V colour = Vec::Set1(0x00FFFFFF);
  const typename Vec::V zero = Vec::Set1(0);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V s = Vec::Load(source + i);
    const typename Vec::V d = Vec::Load(destination + i);
    Vec::Store(destination + i, Vec::Select(Vec::Eq32(s, zero), d, Vec::And(Vec::SubSat8(d, s), colour)));
  }
  for (; i < count; ++i)
    if (source[i] != 0) destination[i] = SubtractSaturate(destination[i], source[i]);
}

void FillBlendRow(uint32_t* destination, int count, uint32_t colour, uint32_t amount) {
  const typename Vec::V amountRedBlue = Vec::Set1(amount | (amount << 16));
  const typename Vec::V amountGreen = Vec::Set1(amount);
  const typename Vec::V s = Vec::Set1(colour);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes)
    Vec::Store(destination + i, BlendVector(s, Vec::Load(destination + i), amountRedBlue, amountGreen));
  for (; i < count; ++i) destination[i] = StandardBlend(colour, destination[i], amount);
}

// Copies the runs of a pixel-carrying run list whose every run lies inside a picture of `width` x `height` drawn
// unclipped at `origin`; stops at the end of the list or at the first run that is damaged or would leave the
// picture, and returns that entry so a clipped walk can take over from there.
const int32_t* CopyRuns(uint32_t* origin, int pitch, const int32_t* runs, int width, int height) {
  const int32_t* entry = runs;
  for (;;) {
    const int count = entry[0];
    if (count <= 0 || count > width) return entry;
    const int32_t x = entry[1], y = entry[2];
    if (unsigned(y) >= unsigned(height) || x < 0 || x > width - count) return entry;
    uint32_t* to = origin + size_t(y) * size_t(pitch) + x;
    const uint32_t* from = reinterpret_cast<const uint32_t*>(entry + 3);
    if (count > 64) {
      // Long runs go to memcpy, which uses the widest moves the processor has.
      std::memcpy(to, from, size_t(count) * sizeof(uint32_t));
    } else if (count >= Vec::Lanes) {
      // Whole vectors, then one last vector that may overlap the one before it.
      for (int i = 0; i < count - Vec::Lanes; i += Vec::Lanes) Vec::Store(to + i, Vec::Load(from + i));
      Vec::Store(to + count - Vec::Lanes, Vec::Load(from + count - Vec::Lanes));
    } else {
      for (int i = 0; i < count; ++i) to[i] = from[i];
    }
    entry += 3 + count;
  }
}

// The mask rule of BlitMasked (Doubled: the source word shifted left first): mask 0x00FFFFFF copies, any other
// mask blends by its green byte, which for a mask of 0 leaves the destination exactly as it was.
template <bool Doubled>
void BlendMaskedRowOf(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  const typename Vec::V copyMask = Vec::Set1(0x00FFFFFF);
  const typename Vec::V byteMask = Vec::Set1(0xFF);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V m = Vec::Load(mask + i);
    typename Vec::V s = Vec::Load(source + i);
    if (Doubled) s = Vec::template Shl32<1>(s);
    const typename Vec::V amount = Vec::And(Vec::template Shr32<8>(m), byteMask);
    const typename Vec::V amountRedBlue = Vec::Or(amount, Vec::template Shl32<16>(amount));
    const typename Vec::V blended = BlendVector(s, Vec::Load(destination + i), amountRedBlue, amount);
    Vec::Store(destination + i, Vec::Select(Vec::Eq32(m, copyMask), s, blended));
  }
  for (; i < count; ++i) {
    const uint32_t m = mask[i];
    if (m == 0) continue;
    const uint32_t s = Doubled ? source[i] << 1 : source[i];
    destination[i] = m == 0x00FFFFFF ? s : StandardBlend(s, destination[i], (m >> 8) & 0xFF);
  }
}

void BlendMaskedRow(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  BlendMaskedRowOf<false>(destination, source, mask, count);
}

void BlendMaskedDoubledRow(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int count) {
  BlendMaskedRowOf<true>(destination, source, mask, count);
}

// One colour blended by each coverage word's byte at `shift` (8: green, 0: blue); coverage 0 changes nothing.
void PaintCoverageRow(uint32_t* destination, const uint32_t* coverage, int count, uint32_t colour, int shift) {
  const typename Vec::V byteMask = Vec::Set1(0xFF);
  const typename Vec::V s = Vec::Set1(colour);
  int i = 0;
  for (; i + Vec::Lanes <= count; i += Vec::Lanes) {
    const typename Vec::V c = Vec::Load(coverage + i);
    const typename Vec::V amount = Vec::And(shift ? Vec::template Shr32<8>(c) : c, byteMask);
    const typename Vec::V amountRedBlue = Vec::Or(amount, Vec::template Shl32<16>(amount));
    Vec::Store(destination + i, BlendVector(s, Vec::Load(destination + i), amountRedBlue, amount));
  }
  for (; i < count; ++i) destination[i] = StandardBlend(colour, destination[i], (coverage[i] >> shift) & 0xFF);
}

// CopyRuns for a draw mirrored left to right: picture column c lands on column width - 1 - c.
const int32_t* CopyRunsMirrored(uint32_t* origin, int pitch, const int32_t* runs, int width, int height) {
  const int32_t* entry = runs;
  for (;;) {
    const int count = entry[0];
    if (count <= 0 || count > width) return entry;
    const int32_t x = entry[1], y = entry[2];
    if (unsigned(y) >= unsigned(height) || x < 0 || x > width - count) return entry;
    // The run's first word lands on `last`; word i on last - i.
    uint32_t* last = origin + size_t(y) * size_t(pitch) + (width - 1 - x);
    const uint32_t* from = reinterpret_cast<const uint32_t*>(entry + 3);
    if (count >= Vec::Lanes) {
      for (int i = 0; i < count - Vec::Lanes; i += Vec::Lanes)
        Vec::Store(last - i - (Vec::Lanes - 1), Vec::Reverse(Vec::Load(from + i)));
      Vec::Store(last - (count - 1), Vec::Reverse(Vec::Load(from + count - Vec::Lanes)));
    } else {
      for (int i = 0; i < count; ++i) last[-i] = from[i];
    }
    entry += 3 + count;
  }
}
