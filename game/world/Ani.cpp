// Ani: frame names, loading the frames with their companions, playing and drawing.
#include "game/world/Ani.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/files/Archive.h"
#include "engine/graphics/Bitmap.h"
#include "engine/core/EngineLog.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/services/PictureSource.h"

namespace {

// Follows the Obj part of the record. On load another value makes Serialize return -1 before it
// reads any of the fields after it.
constexpr uint8_t kAniVersion = 1;
// Instances count frames in 16 bits; a count beyond that is a damaged element, not an animation.
constexpr int32_t kMaxFrames = INT16_MAX;

// The words of "Render"; the numbered modes 5, 7 and 8 come only through "RenderOp".
struct RenderWord {
  const char* word;
  int32_t render;
};
// Words are compared exactly, and one that matches no entry leaves Render as it was. Mode 2, which
// Reset sets, has no word either.
constexpr RenderWord kRenderWords[] = {{"off", 0}, {"normal", 1}, {"modulate", 3}, {"add", 4}, {"rotated", 6}};

// The anchor codes of "Offset": the frame's top-left corner as multiples of its half width and height.
struct AnchorCode {
  const char* code;
  int32_t halfWidths;
  int32_t halfHeights;
};
// A -1 takes off half a side and a -2 the whole side. For a 64 by 48 frame "bc" gives an Offset of
// (-32, -48), which puts the middle of the bottom edge on the draw point.
constexpr AnchorCode kAnchorCodes[] = {{"c", -1, -1}, {"bc", -1, -2}, {"tc", -1, 0},  {"br", -2, -2}, {"bl", 0, -2},
                                       {"tr", -2, 0}, {"tl", 0, 0},   {"cr", -2, -1}, {"cl", 0, -1}};

// Appends the decimal digits of value (at least minimumDigits of them) to text.
void AppendDigits(String& text, uint64_t value, int32_t minimumDigits) {
  // The largest uint64_t has 20 digits, so the value itself fits. Digits are collected from the
  // lowest up and appended in reverse: 7 with minimumDigits 3 becomes "007", and 0 with
  // minimumDigits 0 appends nothing.
  char digits[24];
  int32_t count = 0;
  while (value > 0) {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  while (count < minimumDigits && count < 24) digits[count++] = '0';
  while (count > 0) text += digits[--count];
}

bool Contains(const String& text, const char* part) { return text.Find(part, 0) >= 0; }

// A picture's size at low resolution, each side rounded up.
int32_t ScaledSide(int32_t side, float factor) {
  // Rounding up keeps a thin picture from vanishing: a side of 1 at factor 0.5 stays 1, and 65
  // becomes 33.
  return static_cast<int32_t>(std::ceil(double(side) * double(factor)));
}

// Shrinks a newly loaded picture for low resolution. A keyed sprite (top-left pixel 0) first grows its
// outline by a pixel on a copy, so that the resampled edge can be cut back to the sprite's own shape.
void ScaleForLowResolution(const FrameContext* frameContext, Bitmap& picture) {
  if (!frameContext || !frameContext->ScaleOn || !picture.pixels) return;
  const int32_t newWidth = ScaledSide(picture.width, frameContext->ScaleX);
  const int32_t newHeight = ScaledSide(picture.height, frameContext->ScaleY);
  // With a non-zero corner there is no outline to protect, so a plain resize is enough.
  if (picture.pixels[0] != 0) {
    picture.Resize(newWidth, newHeight, 0, 0);
    return;
  }
  // The passes need a source that does not change. Blitting the picture onto itself would spread
  // pixels laid down by the pass before and grow the outline by more than one pixel. If the copy
  // fails, the picture keeps its full size.
  Bitmap shape;
  if (!shape.Copy(picture)) return;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) picture.BlitKeyedAt(shape, dx, dy, 0);
  }
  picture.Resize(newWidth, newHeight, 0, 0);
  // Nearest sampling only picks existing pixels, so the zeros around the shape stay exactly zero.
  // The blit below needs that to know what to clear from the blended picture.
  shape.Resize(newWidth, newHeight, ResampleNearest, 0);
  picture.BlitRopAt(shape, 0, 0, BlitOp::ClearWhereZero);
}

// Clears the pixels of a new shadow that its frame covers, so the shadow is never drawn under the frame.
void OptimizeShadowUnder(Bitmap& shadow, const Bitmap* frame) {
  if (!frame || !frame->pixels || !shadow.pixels) return;
  // Pixels are paired by their index in the buffers, so positions match when both pictures have
  // the same width. Taking the smaller count keeps both accesses in bounds, and widening before
  // the multiplication avoids int overflow.
  const size_t frameCount = size_t(frame->width) * frame->height;
  const size_t shadowCount = size_t(shadow.width) * shadow.height;
  const size_t count = frameCount < shadowCount ? frameCount : shadowCount;
  for (size_t i = 0; i < count; ++i) {
    if (frame->pixels[i] != 0) shadow.pixels[i] = 0;
  }
}

}  // namespace

// Expands a printf-like pattern by hand, so text from an element never reaches a real printf. At
// most one d, i or u conversion is allowed, and "unit%04d.bmp" with 7 gives "unit0007.bmp". The
// text is built in a local, so name changes only on success.
int32_t FormatFrameName(const char* pattern, int32_t number, String& name) {
  if (!pattern) return E_INVALIDARG;
  String result;
  int32_t conversions = 0;
  for (const char* at = pattern; *at; ++at) {
    if (*at != '%') {
      result += *at;
      continue;
    }
    ++at;
    if (*at == '%') {
      result += '%';
      continue;
    }
    bool leftAlign = false, zeroPad = false, plusSign = false, blankSign = false;
    for (;; ++at) {
      if (*at == '-') {
        leftAlign = true;
      } else if (*at == '0') {
        zeroPad = true;
      } else if (*at == '+') {
        plusSign = true;
      } else if (*at == ' ') {
        blankSign = true;
      } else {
        break;
      }
    }
    // Widths and precisions past the name limit cannot give a usable name; the cap keeps the count small.
    int32_t width = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      if (width <= kMaxFrameNameLength) width = width * 10 + (*at - '0');
    }
    // -1 means no precision was given, which differs from the 0 of "%.d": the first prints at
    // least one digit and leaves zero padding possible.
    int32_t precision = -1;
    if (*at == '.') {
      ++at;
      precision = 0;
      for (; *at >= '0' && *at <= '9'; ++at) {
        if (precision <= kMaxFrameNameLength) precision = precision * 10 + (*at - '0');
      }
    }
    const char conversion = *at;
    // Refuses other letters, "*" and length prefixes, and also a lone "%" at the end, where
    // conversion is the terminating zero. The count goes up only for an accepted letter, so
    // "%d_%d" fails at its second conversion.
    if ((conversion != 'd' && conversion != 'i' && conversion != 'u') || ++conversions > 1) return E_INVALIDARG;

    String sign;
    String digits;
    uint64_t magnitude;
    if (conversion == 'u') {
      // An unsigned conversion shows the same 32 bits: -1 prints as 4294967295.
      magnitude = static_cast<uint32_t>(number);
    } else {
      // Widened before the negation, because INT32_MIN has no positive counterpart in 32 bits.
      magnitude = number < 0 ? uint64_t(-int64_t(number)) : uint64_t(number);
      if (number < 0) {
        sign = "-";
      } else if (plusSign) {
        sign = "+";
      } else if (blankSign) {
        sign = " ";
      }
    }
    // As printf: a zero precision prints no digits for 0.
    if (precision != 0 || magnitude != 0) AppendDigits(digits, magnitude, precision < 0 ? 1 : precision);
    // A width only adds, it never cuts. For -42 and width 6 the pad is 3, so "%6d" gives three
    // blanks and "-42", while "%06d" gives "-00042".
    const int32_t pad = width > sign.length + digits.length ? width - sign.length - digits.length : 0;
    String field;
    if (leftAlign) {
      field = sign + digits + String(' ').Repeated(pad);
    } else if (zeroPad && precision < 0) {
      field = sign + String('0').Repeated(pad) + digits;
    } else {
      field = String(' ').Repeated(pad) + sign + digits;
    }
    result += field;
    if (result.length > kMaxFrameNameLength) return E_INVALIDARG;
  }
  if (result.length > kMaxFrameNameLength) return E_INVALIDARG;
  name = result;
  return S_OK;
}

// Puts a blank and the letter before the frame number, or before ".bmp" when not numbered: "tank
// 0007.bmp" with 's' becomes "tank s 0007.bmp", and "rock.bmp" becomes "rock s.bmp". Without
// ".bmp" it returns false and leaves companion alone.
bool CompanionName(const String& frameName, bool numbered, char letter, String& companion) {
  int32_t at = frameName.FindLast(".bmp", frameName.length);
  if (at < 0) return false;
  if (numbered) {
    const char* text = frameName.Text();
    while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
    if (at > 0 && text[at - 1] == ' ') --at;
  }
  companion = frameName.Mid(0, at);
  companion += ' ';
  companion += letter;
  companion += frameName.Mid(at, String::kToEnd);
  return true;
}

// Moves the position on by delta frames and wraps or holds it at the end. With 8 frames, a
// position of 7.5 and a delta of 10 reach 17.5; with autoReset and no loopFor that counts two
// plays and leaves 1.5.
void AdvanceFramePosition(float& framePos, int32_t& plays, uint8_t& playing, float delta, int32_t count,
                          uint8_t autoReset, int32_t loopFor) {
  framePos += delta;
  // A position that is not a finite number (an absurd time step or speed) starts over instead of looping.
  if (!std::isfinite(framePos)) framePos = 0;
  // Also keeps a count of 0 away from the division and fmod below.
  if (count <= 0 || framePos < count) return;
  if (!autoReset) {
    // Holds the last frame instead of wrapping. With a loopFor of 1 the animation thus plays once
    // and rests there.
    framePos = float(count - 1);
    ++plays;
  } else {
    // Whole passes are counted at once, so a large step never spins through them one by one.
    const double passes = std::floor(double(framePos) / count);
    // Limits the plays counted in one step to those still due. With loopFor 3, two plays done and
    // five passes in this step, one is taken and plays ends at exactly 3.
    const double remaining = loopFor != 0 ? double(loopFor) - plays : passes;
    const double taken = remaining > 0 && remaining < passes ? remaining : passes;
    framePos = static_cast<float>(double(framePos) - taken * count);
    // Passes left over when playing stops early, and float rounding, never leave the position past the end.
    if (framePos >= count || framePos < 0) framePos = static_cast<float>(std::fmod(std::fabs(double(framePos)), count));
    // Added and capped as double, so an endless animation cannot overflow the counter.
    plays = static_cast<int32_t>(std::min<double>(double(plays) + taken, INT32_MAX));
  }
  // The counter goes back to 0 along with the stop. Left at loopFor, it would make Update return
  // early even after Play was set again.
  if (loopFor != 0 && plays >= loopFor) {
    plays = 0;
    playing = 0;
  }
}

Ani::Ani() { Frames.SetGrowBy(1); }

Ani::~Ani() = default;

// Since this is noexcept, a null return makes the new expression yield null without running the
// constructor. Callers have to test the result.
void* Ani::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->ani.Alloc(size) : nullptr;
}

void Ani::operator delete(void* object) noexcept { FreeObjectSlot(&ObjectPools::ani, "Ani", object); }

int32_t Ani::GetTypeId() const { return 43; }

// Without a random stream the lower bound is returned, so a random start becomes frame 0.
int32_t Ani::RandomRange(int32_t a, int32_t b) const { return Random ? Random->Range(a, b) : a; }

void Ani::Reset() {
  // Forgets the pointers without giving the bitmaps back, so ReleaseFrames must do its loop before
  // calling here.
  Frames.Clear();
  Image = String();
  NumFrames = 0;
  FrameWidth = 0;
  FrameHeight = 0;
  StartAtRandomFrame = 0;
  ColorKeyColor = 0;
  Frame = 0;
  Plays = 0;
  Render = 2;
  LoopFor = 0;
  Play = 1;
  AutoReset = 1;
  FramePos = 0;
  FPS = 20;
  Offset = Vector2D(0, 0);
  DirectionalAnimation = 0;
  Direction = 0;
}

// Hands back each entry of Frames, matching the request LoadFrames made for it. Emptying the list
// afterwards keeps a second call from releasing them again.
void Ani::ReleaseFrames() {
  if (Pictures) {
    for (Bitmap* picture : Frames) Pictures->ReleaseBitmapObject(picture);
  }
  Reset();
}

void Ani::CopyFrom(const Ani& other) {
  if (this == &other) return;
  Assign(other);
  // Both animations now name the same bitmaps. The picture source is not asked for them again, so
  // the copy adds no requests of its own.
  Frames = other.Frames;
  ShadowFrames = other.ShadowFrames;
  TeamFrames = other.TeamFrames;
  Image = other.Image;
  NumFrames = other.NumFrames;
  FrameWidth = other.FrameWidth;
  FrameHeight = other.FrameHeight;
  StartAtRandomFrame = other.StartAtRandomFrame;
  ColorKeyColor = other.ColorKeyColor;
  Frame = other.Frame;
  Plays = other.Plays;
  Render = other.Render;
  LoopFor = other.LoopFor;
  Play = other.Play;
  AutoReset = other.AutoReset;
  FramePos = other.FramePos;
  FPS = other.FPS;
  Offset = other.Offset;
  DirectionalAnimation = other.DirectionalAnimation;
  Direction = other.Direction;
  Pictures = other.Pictures;
  Random = other.Random;
  // A copy draws its own start frame, so copies of one animation need not run in step. FramePos is
  // set too, because Update derives Frame from it.
  if (StartAtRandomFrame) {
    Frame = RandomRange(0, NumFrames > 0 ? NumFrames : 0);
    FramePos = float(Frame);
  }
}

// -1 stands for the current Frame. The index goes straight into the list, with no Direction added,
// and one out of range gives null.
Bitmap* Ani::GetFrame(int32_t index) const {
  if (index == -1) index = Frame;
  if (index < 0 || index >= Frames.Count()) return nullptr;
  return Frames[index];
}

int32_t Ani::ReadAttributes(FrameContext* frameContext, TiXmlElement* element, String& offsetText) {
  ReadObjAttributes(frameContext, element);
  GetStringProperty(element, "Image", Image);
  // Read here as text and below as a point. An anchor code can be worked out only once the frame
  // size is known, so LoadXml finishes it after loading.
  GetStringProperty(element, "Offset", offsetText);
  GetIntProperty(element, "NumFrames", NumFrames);
  GetIntProperty(element, "FrameWidth", FrameWidth);
  GetIntProperty(element, "FrameHeight", FrameHeight);
  GetIntProperty(element, "DirectionalAnimation", DirectionalAnimation);
  GetFloatProperty(element, "FPS", FPS);
  // Scaling is applied to a local, and only when a point was read. Otherwise an Offset kept from
  // before would be scaled a second time.
  Vector2D offset = Offset;
  if (GetPointProperty(element, "Offset", offset) == 0 && frameContext) frameContext->ScalePointRoundUp(offset);
  Offset = offset;
  GetByteProperty(element, "Play", Play);
  GetByteProperty(element, "AutoReset", AutoReset);
  GetIntProperty(element, "LoopFor", LoopFor);
  int32_t key = 0;
  if (GetIntProperty(element, "ColorKeyColor", key) == 0) ColorKeyColor = static_cast<uint32_t>(key);
  if (const char* word = GetProperty(element, "Render")) {
    for (const RenderWord& entry : kRenderWords) {
      if (std::strcmp(entry.word, word) == 0) Render = entry.render;
    }
  }
  // Read after "Render", so a number given here overrides the word.
  GetIntProperty(element, "RenderOp", Render);
  return 0;
}

int32_t Ani::LoadXml(FrameContext* frameContext, TiXmlElement* element) {
  // A world object's random frames come from the world's stream, whoever draws in between.
  Random = frameContext ? frameContext->Random : nullptr;
  String offsetText;
  const int32_t result = ReadAttributes(frameContext, element, offsetText);
  if (result < 0) return result;
  Element = element;
  // A positive NumFrames, whether from the element or from an earlier load, skips the pictures and
  // the anchor codes.
  if (NumFrames > 0) return 0;
  const int32_t loaded = LoadFrames(frameContext, element);
  if (loaded < 0) return loaded;

  // Halves are integer divisions of the last frame's size.
  const auto corner = [](int32_t halves, int32_t size) { return halves == 0 ? 0 : halves == -1 ? -(size / 2) : -size; };
  // A matching code replaces a point read earlier. Text that matches none leaves that point in
  // place.
  for (const AnchorCode& anchor : kAnchorCodes) {
    if (offsetText == anchor.code) {
      Offset = Vector2D(float(corner(anchor.halfWidths, FrameWidth)), float(corner(anchor.halfHeights, FrameHeight)));
      break;
    }
  }
  return 0;
}

int32_t Ani::LoadFrames(FrameContext* frameContext, TiXmlElement* element) {
  int32_t frameStart = 0, loadAlpha = 1, frameEnd = 0, compile = 1, optimizeShadow = 1, numAngles = 0;
  GetIntProperty(element, "StartAtRandomFrame", StartAtRandomFrame);
  GetIntProperty(element, "FrameStart", frameStart);
  GetIntProperty(element, "LoadAlpha", loadAlpha);
  GetIntProperty(element, "FrameEnd", frameEnd);
  GetIntProperty(element, "Compile", compile);
  GetIntProperty(element, "OptimizeShadow", optimizeShadow);
  GetIntProperty(element, "NumAngles", numAngles);
  // The number of angles replaces "FrameEnd", so 32 angles from start 0 load frames 0 to 31.
  if (numAngles > 0) {
    frameEnd = numAngles;
    ClassFlags |= ClassFlag::SpriteRot;
    // The frames are angles, not time.
    if (DirectionalAnimation == 0) FPS = 0;
  }
  // The end is exclusive. Without one, a single frame is loaded: a "FrameStart" of 3 gives an end
  // of 4 and loads frame 3.
  if (frameEnd == 0) frameEnd = frameStart + 1;

  // Subtracted in 64 bits, so extreme values in the element cannot wrap into a plausible count.
  const int64_t count = int64_t(frameEnd) - frameStart;
  if (count <= 0 || count > kMaxFrames) {
    EngineLog("ERROR: animation %s: frames %d to %d give no usable frame count\n", Name.Text() ? Name.Text() : "",
              frameStart, frameEnd);
    return E_INVALIDARG;
  }
  if (!frameContext || !frameContext->Pictures) return E_POINTER;
  Pictures = frameContext->Pictures;
  NumFrames = static_cast<int32_t>(count);
  if (!Frames.Resize(NumFrames, true)) return E_OUTOFMEMORY;
  ShadowFrames.SetGrowBy(NumFrames);
  TeamFrames.SetGrowBy(NumFrames);

  // A single frame also counts as numbered if its name has a "%", because its companions then
  // carry the number as well.
  const bool numbered = NumFrames > 1 || Contains(Image, "%");
  const bool hasBmp = Contains(Image, ".bmp");
  bool shadowsOn = hasBmp && !Contains(Image, "effects\\") && !Contains(Image, " o ") && !Contains(Image, " o.") &&
                   !Contains(Image, "bldg ani") && !Contains(Image, "gui\\");
  // Starts from shadowsOn, so images barred from shadows get no team mask. A shadow file found
  // missing later does not switch the masks off.
  bool teamOn = shadowsOn && !Contains(Image, "rocks\\") && !Contains(Image, "plants\\");

  for (int32_t k = frameStart; k < frameEnd; ++k) {
    String frameName;
    if (FormatFrameName(Image.Text() ? Image.Text() : "", k, frameName) != S_OK) {
      EngineLog("ERROR: animation %s: the Image \"%s\" is not a frame name with at most one number\n",
                Name.Text() ? Name.Text() : "", Image.Text() ? Image.Text() : "");
      return E_INVALIDARG;
    }
    Bitmap* frame = nullptr;
    const int32_t got = Pictures->GetBitmap(frameName, &frame);
    if (got < 0) return got;
    if (!frame) return E_FAIL;
    // S_OK marks a bitmap this request loaded. Other successes return a shared one that has
    // already been prepared, and inverting or scaling its pixels again would spoil it.
    const bool newFrame = got == S_OK;

    if (newFrame && (Render == 5 || Render == 8) && loadAlpha) {
      const int32_t slash = frameName.FindLast("\\", frameName.length);
      if (slash >= 0) {
        // The mask sits beside the frame: fx\smoke.bmp looks for fx\A_smoke.bmp. It is applied
        // before the frame is scaled and released at once, and a missing one is not an error.
        String maskName = frameName.Mid(0, slash + 1) + "A_" + frameName.Mid(slash + 1, String::kToEnd);
        Bitmap* mask = nullptr;
        if (Pictures->GetBitmap(maskName, &mask) >= 0 && mask) {
          frame->SetAlphaFromGreen(*mask);
          Pictures->ReleaseBitmapObject(mask);
        }
      }
    }

    if (shadowsOn) {
      String shadowName;
      Bitmap* shadow = nullptr;
      const int32_t gotShadow =
          CompanionName(frameName, numbered, 's', shadowName) ? Pictures->GetBitmap(shadowName, &shadow) : E_FAIL;
      if (gotShadow < 0 || !shadow) {
        // The first missing shadow ends the search for the remaining frames. The list is therefore
        // an unbroken run from the first frame, and one index serves both lists; teamOn works the
        // same way.
        shadowsOn = false;
      } else {
        if (gotShadow == S_OK && shadow->pixels) {
          const size_t pixelCount = size_t(shadow->width) * shadow->height;
          // Turns white into empty and black into solid: 0x00FFFFFF becomes 0xFF000000, and 0 once
          // the top byte is masked off. This must come before the covered pixels are cleared, or
          // their zeros would be inverted to solid.
          for (size_t i = 0; i < pixelCount; ++i) shadow->pixels[i] = ~shadow->pixels[i];
          if (optimizeShadow) OptimizeShadowUnder(*shadow, frame);
          for (size_t i = 0; i < pixelCount; ++i) shadow->pixels[i] &= 0x00FFFFFF;
          ScaleForLowResolution(frameContext, *shadow);
          // Mode 6 draws its shadow from the rotated frame, so it needs no run list here.
          if (Render != 6) shadow->BuildRunList(0, 0);
        }
        if (!ShadowFrames.Add(shadow)) return E_OUTOFMEMORY;
      }
    }

    if (teamOn) {
      String teamName;
      Bitmap* team = nullptr;
      const int32_t gotTeam =
          CompanionName(frameName, numbered, 'c', teamName) ? Pictures->GetBitmap(teamName, &team) : E_FAIL;
      if (gotTeam < 0 || !team) {
        teamOn = false;
      } else {
        if (gotTeam == S_OK) {
          ScaleForLowResolution(frameContext, *team);
          if (team->pixels) {
            const size_t pixelCount = size_t(team->width) * team->height;
            for (size_t i = 0; i < pixelCount; ++i) {
              const uint32_t pixel = team->pixels[i];
              // Drops near-black pixels, so they are not painted in the team colour: 0x1F1F1F is
              // cleared, while 0x201F1F stays because its red is 32. Done after scaling, to catch
              // dark blends at the edges, and before the run list is built from the pixels.
              if (pixel != 0 && ((pixel >> 16) & 0xFF) < 32 && ((pixel >> 8) & 0xFF) < 32 && (pixel & 0xFF) < 32)
                team->pixels[i] = 0;
            }
          }
          team->BuildRunList(0, 0);
        }
        if (!TeamFrames.Add(team)) return E_OUTOFMEMORY;
      }
    }

    // The frame is shrunk last, because the alpha mask and the shadow above are matched against
    // its loaded size. Cropping and the run list then work on the final pixels.
    if (newFrame) {
      ScaleForLowResolution(frameContext, *frame);
      if (Render == 6) frame->CropToOpaque();
      if ((Render == 2 || Render == 4) && compile) frame->BuildRunList(ColorKeyColor, 0);
    }
    if (!Frames.Add(frame)) return E_OUTOFMEMORY;
    FrameWidth = frame->width;
    FrameHeight = frame->height;
  }

  // Modes 5 and 8 load alike, and Draw has a case only for 5.
  if (Render == 8) Render = 5;
  // From here NumFrames counts the frames of one direction, while Frames keeps them all: 64
  // pictures in 8 directions give 8. The random start below has to come after this, since Frame
  // counts within one direction.
  if (DirectionalAnimation > 0) NumFrames /= DirectionalAnimation;
  if (StartAtRandomFrame) {
    Frame = RandomRange(0, NumFrames);
    FramePos = float(Frame);
  }
  return 0;
}

int32_t Ani::Update(FrameContext* frameContext) {
  // Written as !(FPS > 0) so that a NaN speed stops here too.
  if (!frameContext || !Play || !(FPS > 0) || (LoopFor != 0 && Plays >= LoopFor)) return 0;
  AdvanceFramePosition(FramePos, Plays, Play, frameContext->TimeStep * FPS, NumFrames, AutoReset, LoopFor);
  // The fraction is dropped, so 3.9 still shows frame 3. With no frames the first clamp gives -1
  // and the second brings it back to 0.
  Frame = NumFrames > 0 ? static_cast<int32_t>(FramePos) : 0;
  if (Frame >= NumFrames) Frame = NumFrames - 1;
  if (Frame < 0) Frame = 0;
  return 0;
}

// Returns 1 when nothing could be drawn and 0 after drawing.
int32_t Ani::Draw(FrameContext* frameContext) {
  if (!frameContext || !frameContext->Target || Frames.Count() == 0 || Render == 0) return 1;
  // Directions lie one after another in the list: direction 3 of 8 frames each, at Frame 2, is
  // entry 26. In 64 bits the product cannot wrap before the range check.
  const int64_t index = DirectionalAnimation > 0 ? int64_t(Direction) * NumFrames + Frame : Frame;
  if (index < 0 || index >= Frames.Count() || !Frames[int32_t(index)]) return 1;
  const int32_t at = static_cast<int32_t>(index);
  const Bitmap& frame = *Frames[at];
  Bitmap& target = *frameContext->Target;
  const int32_t x = static_cast<int32_t>(Offset.x + frameContext->DrawX);
  const int32_t y = static_cast<int32_t>(Offset.y + frameContext->DrawY);
  const Bitmap* shadow = at < ShadowFrames.Count() ? ShadowFrames[at] : nullptr;

  switch (Render) {
    case 1:
    case 2: {
      // Drawn first, so that the frame lands on top of it. A ShadowOp of 0 or less turns shadows
      // off.
      if (shadow && frameContext->ShadowOp > 0) {
        target.DrawRunListBlend(*shadow, static_cast<int32_t>(x + frameContext->ShadowDX),
                                static_cast<int32_t>(y + frameContext->ShadowDY), RunListOp(frameContext->ShadowOp));
      }
      if (frame.HasRunList()) {
        target.DrawRunList(frame, 0, 0, frame.width, frame.height, x, y, frameContext->Opacity, 0);
        if (frameContext->OverlayColor != 0) target.PaintRunListAt(frame, x, y, frameContext->OverlayColor);
      } else {
        target.BlitOpacityAt(frame, x, y, frameContext->Opacity);
      }
      // Painted last, over the frame and at the same place. A frame past the end of TeamFrames has
      // no mask and keeps its own colours.
      if (at < TeamFrames.Count() && TeamFrames[at]) {
        const Bitmap& team = *TeamFrames[at];
        if (team.HasRunList()) {
          target.PaintRunListAt(team, x, y, frameContext->TeamColor);
        } else {
          target.PaintThroughMaskAt(team, frameContext->TeamColor, x, y);
        }
      }
      break;
    }
    case 3:
      // The frame serves as its own mask.
      target.BlitMaskedAt(frame, frame, x, y);
      break;
    case 4:
      if (frame.HasRunList()) {
        target.DrawRunListBlend(frame, x, y, RunListOp::Add);
      } else {
        target.BlitRopAt(frame, x, y, BlitOp::Add);
      }
      break;
    case 5:
      target.BlitAlpha(frame, 0, 0, frame.width, frame.height, x, y);
      break;
    case 6: {
      const float radians = frameContext->Angle * 3.14159265f / 180.0f;
      const float cosine = std::cos(radians);
      const float sine = std::sin(radians);
      // ShadowFrames only tells whether there is a shadow; what is drawn is the frame itself,
      // turned by the same angle and displaced.
      if (ShadowFrames.Count() > 0 && frameContext->ShadowOp > 0) {
        target.BlitRotated(frame, static_cast<int32_t>(frameContext->DrawX + frameContext->ShadowDX - 5),
                           static_cast<int32_t>(frameContext->DrawY + frameContext->ShadowDY + 5), -Offset.x, -Offset.y,
                           cosine, sine, 1.0f, 255, ColorKeyColor, frameContext->ShadowOp);
      }
      // Here Offset is passed negated as a separate point instead of being added to the draw
      // position as in x and y: (-16, -16) goes in as (16, 16).
      target.BlitRotated(frame, static_cast<int32_t>(frameContext->DrawX), static_cast<int32_t>(frameContext->DrawY),
                         -Offset.x, -Offset.y, cosine, sine, 1.0f, 255, ColorKeyColor, 1);
      break;
    }
    case 7:
      target.BlitRopAt(frame, x, y, BlitOp::Subtract);
      break;
    default:
      return 1;
  }
  return 0;
}

// Moves the playing state after the Obj part, in a fixed order that saving and loading share. The
// pictures, Image, FPS and LoopFor are not moved here, so they have to come from the element.
int32_t Ani::Serialize(Archive& archive) {
  const size_t before = archive.Done();
  int32_t result = Obj::Serialize(archive);
  if (result < 0) return result;
  uint8_t version = kAniVersion;
  if ((result = archive.TransferByte(version)) < 0) return result;
  if (version != kAniVersion) return -1;
  if ((result = archive.TransferInt32(Frame)) < 0) return result;
  if ((result = archive.TransferInt32(Plays)) < 0) return result;
  if ((result = archive.TransferInt32(Render)) < 0) return result;
  if ((result = archive.TransferFloat(FramePos)) < 0) return result;
  if ((result = archive.TransferFloat(Offset.x)) < 0) return result;
  if ((result = archive.TransferFloat(Offset.y)) < 0) return result;
  // before was taken ahead of the Obj part, so its bytes are included.
  return static_cast<int32_t>(archive.Done() - before);
}

// Takes memory from the global heap, not from a pool slot, so it works without ObjectPools. The
// result must go to DestroyInterfaceAni, because a plain delete would use the class's operator and
// treat it as a pool slot. Returns null when memory runs out.
Ani* MakeInterfaceAni() {
  void* memory = ::operator new(sizeof(Ani), std::nothrow);
  // The leading :: is needed, as the class's own operator new hides the placement form.
  return memory ? ::new (memory) Ani() : nullptr;
}

void DestroyInterfaceAni(Ani* animation) {
  if (!animation) return;
  // The destructor is called by hand so that the memory can go back to the global heap it came
  // from.
  animation->~Ani();
  ::operator delete(animation);
}
