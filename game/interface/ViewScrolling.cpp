// The view's per-frame movement: scroll keys, screen edges, following an object, scripted glides and the
// test-mode camera.
#include <cmath>
#include <cstdlib>

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/OptionMenu.h"
#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// The virtual key of Shift, which speeds the scroll keys up fourfold.
constexpr uint32_t kShiftKey = 16;
constexpr float kShiftFactor = 4.0f;
// The screen-edge band when the layout gives none.
constexpr int32_t kDefaultScrollBorder = 10;
// The bottom centre where the panels lie, this wide, never scrolls.
constexpr int32_t kPanelZoneWidth = 1024;
constexpr int32_t kPanelZoneBottomMargin = 4;
// A glide runs at 300 pixels per second at its ends and 2300 halfway.
constexpr float kGlideBaseSpeed = 300.0f;
constexpr float kGlidePeakExtra = 2000.0f;
// The test-mode camera wakes after the user has left the view alone this long, and counts units that fired
// within the last seconds.
constexpr float kTestCameraStillSeconds = 10.0f;
constexpr float kRecentFireSeconds = 5.0f;

// How far the mouse at position (along one axis of a screen extent) pushes the view: -1 full speed toward 0, +1
// full speed away, fractions in the smooth bands, 0 elsewhere. The two smooth bands are not mirror images.
float EdgePush(int32_t position, int32_t extent, int32_t border, int32_t smoothBand) {
  if (position >= 0 && position < border) return -1.0f;
  if (position > extent - border && position < extent) return 1.0f;
  if (smoothBand <= 0) return 0.0f;
  const float band = float(smoothBand);
  if (position >= border && position < smoothBand) return -(1.0f - float(position - border) / band);
  if (position > extent - smoothBand && position < extent) return float(position - (extent - smoothBand)) / band;
  return 0.0f;
}

}  // namespace

Vector2D Interface::ViewHalfSize() const {
  const Rect& region = roles.layout.ViewRect;
  return Vector2D(float((region.right - region.left) / 2), float((region.bottom - region.top) / 2));
}

void Interface::UpdateView(float frameTime, bool testMode) {
  viewStillTime += frameTime;
  groupPressTime += frameTime;
  const OptionMenu* menu = frontEnd.GetOptionMenu();
  if ((menu && menu->GetCurrentPage() != 0) || roles.states.State() == GameScreen::TitleDemo) return;
  const GameSettings& settings = roles.settings;
  Vector2D& position = view.cameraOffset;
  const Vector2D before = position;
  const int32_t mouseMode = mouseDispatch.mouseMode;
  const bool blocked = mouseMode == kMouseResearchScreen || statisticsShown != 0 || scriptedViewMove != 0;
  const bool up = IsActionKeyHeld(kActionUp);
  const bool down = IsActionKeyHeld(kActionDown);
  const bool left = IsActionKeyHeld(kActionLeft);
  const bool right = IsActionKeyHeld(kActionRight);

  float step = 0.0f;
  if (settings.SmartphoneControls != 0) {
    const Rect& region = roles.layout.ViewRect;
    const int32_t tileWidth = world.tileWidth > 0 ? world.tileWidth : 1;
    const int32_t tileHeight = world.tileHeight > 0 ? world.tileHeight : 1;
    const int32_t centreX = (region.left + region.right) / 2;
    const int32_t centreY = (region.top + region.bottom) / 2;
    // The world point at the region's centre lands on a tile corner.
    position.x = float(tileWidth * (static_cast<int32_t>(float(centreX) + position.x) / tileWidth) - centreX);
    position.y = float(tileHeight * (static_cast<int32_t>(float(centreY) + position.y) / tileHeight) - centreY);
    step = float(tileWidth);
    smartphoneStepTimer += frameTime;
    if (mouseMode != kMouseResearchScreen && smartphoneStepTimer > settings.ScrollSpeedSmartphone && !blocked) {
      smartphoneStepTimer = 0.0f;
      if (up) position.y -= step;
      if (down) position.y += step;
      if (left) position.x -= step;
      if (right) position.x += step;
    }
  } else {
    step = settings.ScrollSpeed * frameTime;
    if (!blocked) {
      const float keyStep = keyTable.IsKeyDown(kShiftKey) ? step * kShiftFactor : step;
      if (view.tacticalMapShown) {
        if (up) view.tacticalOffsetY += keyStep;
        if (down) view.tacticalOffsetY -= keyStep;
        if (left) view.tacticalOffsetX += keyStep;
        if (right) view.tacticalOffsetX -= keyStep;
      } else {
        if (up) position.y -= keyStep;
        if (down) position.y += keyStep;
        if (left) position.x -= keyStep;
        if (right) position.x += keyStep;
      }
    }
  }

  ScrollAtScreenEdges(step);

  if (position.x != before.x || position.y != before.y) {
    // A move by the user ends a follow and a glide; a scripted glide takes its pause with it, or the game would
    // stay paused with the keys dead.
    viewStillTime = 0.0f;
    viewFollowObject = nullptr;
    EndViewMove();
  }

  if (viewFollowObject) {
    position = viewFollowObject->Pos - ViewHalfSize();
  } else if (viewMoveActive) {
    const Vector2D aim = viewMoveTarget - ViewHalfSize();
    const Vector2D toAim = aim - position;
    const float remaining = std::sqrt(toAim.x * toAim.x + toAim.y * toAim.y);
    if (!(remaining >= float(world.tileWidth)) || !(viewMoveDistance > 0)) {
      EndViewMove();
    } else {
      const float share = remaining / viewMoveDistance;
      const float speedUp = share < 0.5f ? 2.0f * share : 1.0f - 2.0f * (share - 0.5f);
      position += toAim / remaining * ((speedUp * kGlidePeakExtra + kGlideBaseSpeed) * frameTime);
    }
  }

  if (testMode && viewStillTime > kTestCameraStillSeconds) AimTestCamera(frameTime);
}

void Interface::ScrollAtScreenEdges(float step) {
  const int32_t mouseMode = mouseDispatch.mouseMode;
  if ((mouseMode != kMouseIdle && mouseMode != kMouseWorldDrag) || statisticsShown != 0 || scriptedViewMove != 0)
    return;
  const GuiLayout& layout = roles.layout;
  const Point mouse = mouseDispatch.mouse;
  if (mouse.x >= layout.MapPos.x && mouse.x < layout.MapPos.x + layout.MapSize.x && mouse.y >= layout.MapPos.y &&
      mouse.y < layout.MapPos.y + layout.MapSize.y)
    return;
  const ButtonPanel* buttons = frontEnd.GetButtonPanel();
  if (buttons && buttons->HitTest(mouse.x, mouse.y, false) != -1) return;
  // A drag pulls the world along with the mouse, so at the edge it scrolls the other way.
  if (mouseDispatch.IsDragBeyondThreshold() && mouseDispatch.tacticalPress == 0) step = -step;
  const int32_t width = view.screenWidth;
  const int32_t height = view.screenHeight;
  if (height / 2 <= mouse.y && mouse.y <= height - kPanelZoneBottomMargin && (width - kPanelZoneWidth) / 2 <= mouse.x &&
      mouse.x <= (width + kPanelZoneWidth) / 2)
    return;
  const int32_t border = layout.ScrollBorder > 0 ? layout.ScrollBorder : kDefaultScrollBorder;
  const int32_t smoothBand = roles.settings.SmoothScrollBorder * border;
  view.cameraOffset.x += step * EdgePush(mouse.x, width, border, smoothBand);
  view.cameraOffset.y += step * EdgePush(mouse.y, height, border, smoothBand);
}

void Interface::AimTestCamera(float frameTime) {
  Vector2D& position = view.cameraOffset;
  Vector2D aim = position;
  const Player* local = world.localPlayer;
  const Array<Unit*>* selected = local ? &local->Selection.Members : nullptr;
  if (selected && selected->Count() > 0) {
    const Unit* first = (*selected)[0];
    if (first && first->HasClassFlags(ClassFlag::Mobile)) aim = first->Pos - ViewHalfSize();
  } else {
    Vector2D sum(0.0f, 0.0f);
    int32_t fighting = 0;
    for (Unit* object : world.objects) {
      if (!object || !object->HasClassFlags(ClassFlag::Gun) || object->HasClassFlags(ClassFlag::Ammo) ||
          object->Attack == 0 || !(object->FireTimer < kRecentFireSeconds))
        continue;
      const bool friendly = local && object->Owner && (object->Owner == local || object->Owner == local->Ally);
      if (view.fogOfWar && !friendly) {
        if (!view.KnowsObject(object)) continue;
        view.NoteSeen(object);
      }
      sum += object->Pos;
      ++fighting;
    }
    if (fighting > 0) {
      aim = sum / float(fighting) - ViewHalfSize();
    } else if (local) {
      Vector2D weighted(0.0f, 0.0f);
      int32_t entries = 0;
      for (Unit* object : world.objects) {
        if (!object || object->Owner != local || !object->HasClassFlags2(ClassFlag2::Factory)) continue;
        const int32_t queued = object->BuildQueue.Count();
        weighted += object->Pos * float(queued);
        entries += queued;
      }
      if (entries > 0) aim = weighted / float(entries) - ViewHalfSize();
    }
  }
  position += (aim - position) * frameTime;
}

void Interface::StartViewMove(Vector2D point) {
  viewMoveTarget = point;
  const Vector2D offset = point - ViewHalfSize() - view.cameraOffset;
  viewMoveDistance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  viewMoveActive = 1;
}

void Interface::EndViewMove() {
  viewMoveTarget = Vector2D(0.0f, 0.0f);
  viewMoveActive = 0;
  if (scriptedViewMove == 0) return;
  scriptedViewMove = 0;
  roles.session.ClearPausedFlag();
}

void Interface::ReleaseViewLock(const Obj* object) {
  if (object && object == viewFollowObject) viewFollowObject = nullptr;
}

bool Interface::IsScriptedViewMove() const { return scriptedViewMove != 0; }

void Interface::MoveView(int32_t dx, int32_t dy) { view.cameraOffset += Vector2D(float(dx), float(dy)); }

void Interface::StopViewFollow() { viewFollowObject = nullptr; }

void Interface::ResetViewStillTime() { viewStillTime = 0.0f; }
