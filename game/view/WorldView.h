// The world view: drawing of the world, overlays, the camera and particles.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2D.h"
#include "engine/graphics/Bitmap.h"
#include "game/view/Emitters.h"
#include "game/view/ParticleList.h"
#include "game/view/UnitSounds.h"
#include "game/world/Definitions.h"

class Font;
class GameTexts;
class SoundCues;
class LoadingProgress;
class Obj;
class TerrainMap;
class Unit;
class World;
class TiXmlNode;
struct FrameContext;
struct GameSettings;

// The world view: drawing of the world, overlays, the camera and particles.
class WorldView final : private EffectLoadListener {
 public:
  // The view draws the world it is given, loads the schema's effects through the frame context's pictures and
  // reads the settings.
  WorldView(World& world, FrameContext& frameContext, const GameSettings& settings, TiXmlNode& schemaRoot);
  ~WorldView();
  WorldView(const WorldView&) = delete;
  WorldView& operator=(const WorldView&) = delete;

  // Has the world's definitions load the schema's effect animations and then the particle controllers, with the
  // view's frame context, loading bar and picture adjustments: with oneStep the next animation (1 while more
  // remain), else everything left; 0 once all are loaded; E_FAIL without the "animations" or
  // "particlecontrollers" element or for a controller naming an unknown animation, E_OUTOFMEMORY, or an
  // animation's own failure.
  int32_t LoadParticleControllers(int32_t oneStep);
  // The loading bar a whole load advances over its first tenth; null shows nothing.
  LoadingProgress* loadingProgress = nullptr;

  // The camera's offset in world pixels and the part of the screen the world is drawn into.
  Vector2D cameraOffset{0.0f, 0.0f};
  Rect viewRect{0, 0, 0, 0};

  // Camera and view (Camera.cpp). What the shell hands in: the back buffer's size; the map and tile size, the
  // local player and the tiles' visibility words (its VisibilityArray) come from the world.
  int32_t screenWidth = 640;
  int32_t screenHeight = 480;
  // Keeps the world view on the map's picture (a map smaller than the view sits in its middle) and derives the
  // view rectangles.
  void ClampCamera();
  // The tactical map's area: the view while the interface is hidden, else its own rectangle.
  Rect GetTacticalMapRect() const;
  // The world point under a screen point, in the world view or on the tactical map.
  Vector2D MouseToWorld(Point mouse) const;
  // The wheel: zooms the tactical map about the cursor, or opens it when turned toward the user. Always 0.
  int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches);
  // Opens or closes the tactical map with its zoom transition.
  void ToggleTacticalMap();
  // Whether the user sees the tile (always in GodMode); false outside the map.
  bool IsTileVisibleToPlayer(int32_t column, int32_t row) const;

  // Overlays over the world view, drawn into the frame context's target (the back buffer) once per Playing
  // frame: the fog of war after the world, the tile debug view after the placement preview, and the radar
  // blips after the objects' overlays. None is drawn while the tactical map is shown.
  void DrawFogOverlay();
  // Copies the terrain picture into the view; while fogFollows, it leaves out the inside of the unexplored tiles
  // that the fog paints black anyway (a pixel's margin of them is copied, so rounding never leaves a gap the fog
  // misses).
  void DrawExploredTerrain(Bitmap& target);
  // The fog overlay is drawn over this frame's world (the Playing frame sets it), so the terrain under the
  // unexplored tiles need not be copied first.
  bool fogFollows = false;
  // Whether the fog overlay that follows paints the tile at this place of the target (its left and top edge) and
  // its eight neighbours black: anything drawn within a pixel of the tile then never shows.
  bool FogBlackensAround(int32_t column, int32_t row, int32_t left, int32_t top) const;
  void DrawRadarBlips();
  void DrawTileDebug();
  // What the overlays read besides the world, handed in by the shell: the terrain map's fog mask sets, the
  // radar's blip and noise pictures, the "Radar" and "Debug" fonts (without one no text is written), the texts
  // for unit names, and the developer toggles of the tile debug view.
  const TerrainMap* terrainMap = nullptr;
  const Bitmap* radarBlip = nullptr;
  const Bitmap* radarDot = nullptr;
  Font* radarFont = nullptr;
  Font* debugFont = nullptr;
  const GameTexts* texts = nullptr;
  uint8_t debugTileFlags = 0;
  uint8_t debugTileWear = 0;
  Rect mapViewRect{0, 0, 640, 480};
  Rect viewWorldRect{0, 0, 0, 0};
  uint8_t guiHidden = 0;
  uint8_t fullScreenView = 0;
  uint8_t tacticalMapShown = 0;
  Rect tacticalRect{0, 0, 0, 0};  // left, top, width, height
  float tacticalZoom = 1.0f;
  float tacticalOffsetX = 0.0f;
  float tacticalOffsetY = 0.0f;
  uint8_t mouseDragging = 0;
  int32_t zoomMode = 0;  // 0 none, 1 returning to the world view, 2 opening the tactical map
  Vector2D zoomFromCentre{0.0f, 0.0f};
  Vector2D zoomToCentre{0.0f, 0.0f};
  float zoomFrom = 0.0f;
  float zoomTo = 0.0f;
  float zoomProgress = 0.0f;
  float zoomDuration = 0.0f;

  // Effects, particles and world drawing.
  // Creates the emitter of the object's controller for an effect kind: 0 made, 1 nothing to do (no object,
  // effects off, an off-screen projectile, trail or scorch, no controller named), E_OUTOFMEMORY when the
  // "Emitter" pool is full, E_FAIL when the byte names no controller.
  int32_t SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position);
  // Sets up an emitter taken from the pool by the caller (see Part::Init) and appends it; 0 or E_FAIL.
  int32_t AddEmitter(Part* emitter);
  // A fresh emitter from the "Emitter" pool, or null when it is full.
  Part* TakeEmitter();
  // Removes every emitter whose source is the object, with its tracked particle.
  void RemoveEmittersOf(const Obj* object);
  // The view's half of a game reset: every emitter back to its pool, the three lists emptied and their keep
  // rectangle set to the map of width x height world pixels.
  void ResetParticles(int32_t worldWidth, int32_t worldHeight);
  // The particle pass: every emitter, then the three lists, then their instances, by the game step (nothing
  // while it is 0).
  void UpdateParticles(float step);
  // Draws one list, newest first, fading each particle over its last tenth and hiding it in the fog.
  void RenderParticles(FrameContext& context, AnimatedParticleList& list);
  // Rebuilds the world's draw list from the cells around the view, in draw order.
  void BuildDrawList();
  // Draws the world view into the context's target: terrain, objects and particles bottom to top.
  void DrawWorld(FrameContext& context);
  // Whether the local player may know of another side's object: no fog, seen now, or discovered before.
  bool KnowsObject(const Unit* object) const;
  // A seen building or map object is discovered: it stays on the map under the fog.
  void NoteSeen(Unit* object);
  // The visibility, discovery and colour step for one object; false when it is not drawn as a sprite.
  bool PrepareObjectDraw(Unit* object, bool cloakTest, FrameContext& context);
  // Draws the draw list from index on while the layers are below the limit; index stops at the first not drawn.
  void DrawObjectLayers(FrameContext& context, int32_t& index, int32_t layerLimit);
  // Draws one object through its part tree: picks directions and draws; the update half advances the frames.
  void DrawUnit(Unit* root, Obj* part, FrameContext& context, Vector2D position, float angle);
  // The cloak mark over one of the player's own hidden units.
  void DrawCloakIcon(FrameContext& context, Unit* object);
  // Whether the object is hidden by its cloak: Invisible, not fired for 5 s, its owner with power to spare.
  static bool IsCloaked(const Unit* object);
  // The visibility word of the tile holding a world point, or all bits when it lies outside the array.
  uint32_t TileVisibility(float x, float y) const;

  // Beams, tracers, shields and the construction overlay (BeamsAndShields.cpp), drawn by DrawWorld; they read
  // the world and change nothing of it.
  // A shield's inner circle on screen: edges of other bubbles with an end inside it are not drawn.
  struct ShieldCircle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
  };
  // Every laser beam of the frame: stamped from the muzzle to the target while the beam is on.
  void DrawLasers(FrameContext& context);
  // Stamps the picture with its centre on every (gap + 1)-th point of the line from (x0, y0), the end excluded.
  static void StampAlongLine(Bitmap& target, const Bitmap& stamp, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             BlitOp op, int32_t gap);
  // One projectile's streak behind its screen position, along its flight.
  void DrawTracer(FrameContext& context, const Unit* object, Vector2D position);
  // Every shield bubble of the draw list: jittered rings that hide each other's edges where they overlap.
  void DrawShields(FrameContext& context);
  // One ring of segments edges from the start angle (degrees); nothing for a radius not above 0, at least 3
  // segments.
  static void DrawShieldBubble(Bitmap& target, int32_t centreX, int32_t centreY, int32_t radius, uint32_t colour,
                               int32_t segments, int32_t startAngle, const Array<ShieldCircle>& circles);
  // The grid over a building going up of the local side, its finished rows drawn from the bottom and sparks at
  // the boundary; the object itself is left as it is.
  void DrawConstructionOverlay(FrameContext& context, Unit* object);
  // How many jittered rings a shield shows: by its health, at least two for a small one, one when crowded.
  static int32_t ShieldBubbleCount(const Unit* object, bool crowded);
  // Whether every barrel that aims faces the point; reads only, so drawing never turns a turret.
  static bool IsAimedAt(const Unit* object, Vector2D point);
  // The tracer's look, from the GUI layout; the game's pause, handed in each frame (shields stop shimmering).
  float tracerLength = 15.0f;
  uint32_t tracerColor = 0xF0F096;
  uint32_t tracerEdgeColor = 0x646478;
  uint8_t paused = 0;

  // Water, weather and the screen effects (ScreenEffects.cpp).
  // The water surface over the water tiles of the view, with frame -1 the animation's current frame and the
  // scroll; another frame draws unscrolled. 0 when nothing was drawn, else 1.
  int32_t DrawWater(FrameContext& context, int32_t frameIndex);
  // Water tiles of the mask in the Deep colour, in runs or in the StippledWater style, and the blended coasts
  // around them; the origin is the view's top left in terrain-picture pixels. A water picture with a zero side
  // draws nothing.
  void DrawWaterTiles(FrameContext& context, Bitmap& target, const Bitmap& water, const Bitmap& mask, uint32_t deep,
                      int32_t originX, int32_t originY, int32_t scrollX, int32_t scrollY,
                      const Array<Bitmap*>& blendMasks);
  // The weather layer over the view, fixed to the ground and drifting; nothing while the weather is 0.
  void DrawWeather(FrameContext& context);
  // Switches a weather kind on or off: rain starts and stops its loop through the sound cues, thunder plays and
  // flashes once.
  void SetWeather(bool on, int32_t kind);
  // The camera's jolts while a shake lasts and the white flash over the back buffer, by the real frame time.
  void UpdateScreenShake(FrameContext& context);
  // Requests from the world and the missions: a shake of that many seconds (the longer one wins), a white flash
  // of that length starting now.
  void ShakeScreen(float seconds);
  void StartFlash(float seconds);
  // The weather kinds.
  enum WeatherKind : int32_t {
    WeatherNone = 0,
    WeatherRain = 1,
    WeatherClouds = 2,
    WeatherSnow = 3,
    WeatherThunder = 4,
    WeatherRainSound = 5,
  };
  // The sounds of the world's objects near the view, read after each step.
  UnitSounds unitSounds;
  int32_t weather = WeatherNone;
  float shakeTime = 0.0f;
  float shakeTick = 0.0f;
  float flashTime = 0.0f;
  float flashDuration = 0.0f;
  Vector2D waterScroll{0.0f, 0.0f};
  Vector2D weatherScroll{0.0f, 0.0f};
  // Handed in by the shell each frame: the frame's real length (0 while the game stands still), whether the
  // title's demonstration plays behind the menu; the sound cues rain and thunder play through.
  float realFrameTime = 0.0f;
  uint8_t titleDemo = 0;
  SoundCues* soundCues = nullptr;
  // Particle effects the world asks for (ParticleEffects.cpp); each draws from the shared stream.
  // Sparking arcs: count of them at random points of the disc of radius around centre (a point outside the disc
  // is drawn again), each of a random "Shock" animation living duration x 0.9 to 1.1 seconds; none without a
  // "Shock" animation, and none that the full pool cannot give.
  void AddShockParticles(Vector2D centre, float radius, int32_t count, float duration);
  // A weld spark at (x, y) from the camera over the object's construction, while the object is in the sound field
  // and the spark timer has run out; a player's sites share one rate. True when the spark's turn came (shown or
  // not, when no weld animation or instance was free): the caller plays the Weld sound for the object then.
  bool SpawnWeldEffect(const Unit* object, float x, float y);
  // Whether the voice that answers a mega unit's attack on the victim may play now: the victim is on screen and
  // the voice has rested; it then rests 5 to 60 s.
  bool TakeMegaVoice(const Unit* victim);
  // Counts the effects' timers down by the frame's game step.
  void AdvanceEffectTimers(float step);
  float weldTimer = 0;       // seconds until the next weld spark may show
  float megaVoiceTimer = 0;  // seconds until the mega unit's answer may be heard again

  Array<Part*> emitters;                    // every live emitter, from the "Emitter" pool
  AnimatedParticleList particles;           // drawn among the ground objects
  AnimatedParticleList underUnitParticles;  // drawn under the units
  AnimatedParticleList airborneParticles;   // drawn above everything
  const Bitmap* terrainPicture = nullptr;   // the painted map; pixel (0, 0) lies at world minus half a tile
  const Bitmap* cloakIcon = nullptr;
  uint8_t fogOfWar = 0;
  // Emissions of one emitter in one update at most, so an unlimited controller without an interval cannot
  // run away.
  static constexpr int32_t kMaxEmissionsPerUpdate = AnimatedParticleList::kPoolSize;

 private:
  // The world size of one tactical-map pixel across and down at a zoom.
  Vector2D TacticalScale(float zoom) const;
  // What the effects' load tells the view: the loading bar, water pictures darkened for the plain water style,
  // and a warning for a controller the emitters will hold back.
  void ShowEffectLoadProgress(float fraction) override;
  void OnEffectAnimationLoaded(Ani& animation) override;
  void OnParticleControllerLoaded(const ParticleController& controller) override;
  // The list an emitter emits into, by its controller and source.
  AnimatedParticleList& ListFor(const Part* emitter);
  // Takes the emitter's tracked particle out of whichever list holds it.
  void RemoveTrackedParticle(const Part* emitter);
  // Destroys the emitter at index, moves the last into its place and steps the index back.
  void ReleaseEmitterAt(int32_t& index);

  World& world;
  FrameContext& frame;
  const GameSettings& settings;
  TiXmlNode& schema;
  // The world's visibility words, one per tile; empty before a map exists.
  const Array<uint16_t>& VisibilityWords() const;

  // Draws the object as its finished (Idle) group shows it, whatever group shows now.
  void DrawFinishedUnit(Unit* object, FrameContext& context);
  void DrawPart(Unit* root, Obj* part, FrameContext& context, Vector2D position, float angle, bool forceShown);

  Array<int32_t> scratchCells;
  Array<ShieldCircle> shieldCircles;
  Array<Unit*> radarScratch;  // the user's radars, then the jammers
};
