// Ani: a shared animation definition (its frame pictures with shadows and team masks, layout and drawing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/world/Obj.h"

class Bitmap;
class PictureSource;
class RandomStream;

// Longest picture name a frame pattern may produce, in characters.
inline constexpr int32_t kMaxFrameNameLength = 63;

// Formats a frame's picture name from an "Image" pattern from data: literal text with at most one integer
// conversion (%d, %i or %u with the flags - + blank 0, a width and a precision), "%%" for a per-cent sign.
// 0 with the name; E_INVALIDARG (nothing written) for any other conversion, a second conversion or a
// result longer than kMaxFrameNameLength. The pattern is never handed to printf.
int32_t FormatFrameName(const char* pattern, int32_t number, String& name);

// The shadow (letter 's') or team-colour mask (letter 'c') name of a frame: a blank and the letter go before
// the blank and digits of a numbered name ("tank s 0000.bmp") or before the ".bmp" of a single one ("tank
// s.bmp"). False when the name has no ".bmp".
bool CompanionName(const String& frameName, bool numbered, char letter, String& companion);

// Steps a frame position by delta frames over count frames: wraps (autoReset) or holds the last frame,
// counting passes; a pass count reaching loopFor (when non-zero) resets it to 0 and clears playing.
void AdvanceFramePosition(float& framePos, int32_t& plays, uint8_t& playing, float delta, int32_t count,
                          uint8_t autoReset, int32_t loopFor);

// The definition many instances share. Its pictures are borrowed from the picture cache, shared with every
// definition naming the same files; instances write their frame into it just before drawing.
class Ani : public Obj {
 public:
  Ani();
  ~Ani() override;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* object) noexcept;

  int32_t GetTypeId() const override;
  // Advances the frame by the frame context's time step; 0.
  int32_t Update(FrameContext* frameContext) override;
  // Draws the current frame at the context's draw position: 0 when drawn, 1 when there is nothing to draw.
  int32_t Draw(FrameContext* frameContext) override;
  // ReadAttributes, then the frame pictures through the context's picture source: 0 or a negative result.
  int32_t LoadXml(FrameContext* frameContext, TiXmlElement* element) override;
  // The Obj record, then the animation's own state: bytes moved or a negative result.
  int32_t Serialize(Archive& archive) override;

  // Copies every field, the picture lists by value (the pictures stay shared); then the random start frame.
  virtual void CopyFrom(const Ani& other);
  // Empties Frames and Image and restores every other field's default; the shadow and team lists stay.
  virtual void Reset();
  // Reads the attributes of the element; offsetText receives the raw "Offset" text. 0.
  virtual int32_t ReadAttributes(FrameContext* frameContext, TiXmlElement* element, String& offsetText);
  // Gives every frame picture back to the picture cache, then Reset.
  virtual void ReleaseFrames();

  // The frame picture at index (-1: the current Frame); null when out of range or there are no frames.
  Bitmap* GetFrame(int32_t index) const;

  Array<Bitmap*> Frames;        // the frame pictures, borrowed from the picture cache
  Array<Bitmap*> ShadowFrames;  // one shadow picture per frame, or none
  Array<Bitmap*> TeamFrames;    // one team-colour mask per frame, or none
  String Image;                 // the frame name pattern
  int32_t NumFrames = 0;        // frames per direction
  int32_t FrameWidth = 0;       // size of the last loaded frame
  int32_t FrameHeight = 0;
  int32_t StartAtRandomFrame = 0;
  uint32_t ColorKeyColor = 0;  // key colour of run lists and rotated drawing
  int32_t Frame = 0;
  int32_t Plays = 0;  // completed passes through the frames
  int32_t Render = 2;
  int32_t LoopFor = 0;  // passes before playing stops; 0 endless
  uint8_t Play = 1;
  uint8_t AutoReset = 1;  // 1 wraps to frame 0 after the last frame, 0 holds the last frame
  float FramePos = 0;
  float FPS = 20;
  Vector2D Offset{0, 0};             // top-left corner of the frame relative to the object's position
  int32_t DirectionalAnimation = 0;  // directions; 0 not directional
  int32_t Direction = 0;
  PictureSource* Pictures = nullptr;  // where the frames came from and go back to
  RandomStream* Random = nullptr;     // the stream of its random start frames, taken from the load's context:
                                      // the world's for the world's definitions, the shared one for the view's
                                      // and the interface's; null draws nothing, so no definition ever falls
                                      // back on a stream it was not given

  // A random integer from a up to b - 1 of the definition's stream (see Random); 0 when a equals b, a without
  // a stream.
  int32_t RandomRange(int32_t a, int32_t b) const;

 private:
  // Loads frames FrameStart..FrameEnd-1 with their companions (the steps after the attributes).
  int32_t LoadFrames(FrameContext* frameContext, TiXmlElement* element);
};

// An animation outside every world's pools, for the interface's own pictures: made on the heap (null when memory
// runs out) and destroyed only through DestroyInterfaceAni, as delete would give it to a pool.
Ani* MakeInterfaceAni();
void DestroyInterfaceAni(Ani* animation);

// The world's list of definitions: an Array of Ani* that owns them and deletes them when it goes. Their
// pictures stay in the picture cache, which owns those.
class AniList : public Array<Ani*> {
 public:
  AniList() = default;
  ~AniList() { DeleteAll(); }
  AniList(const AniList&) = delete;
  AniList& operator=(const AniList&) = delete;

  // Deletes every definition and empties the list.
  void DeleteAll() {
    for (Ani* definition : *this) delete definition;
    Clear();
  }
};
