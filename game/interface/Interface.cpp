// The interface's input handlers, GUI commands and picture helpers.
#include "game/interface/Interface.h"

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/view/WorldView.h"
#include "game/world/World.h"

// Answers the mouse switchboard's questions about the camera and layout by passing them to the
// WorldView and the stored roles, so no view state is copied here. Members are initialised in
// declaration order, so mouseDispatch is built before this object's own roles, view and world are
// bound; it gets the constructor's parameters for that reason.
Interface::Interface(FrontEndClicks& frontEnd, const GameRoles& roles, WorldView& view, World& world,
                     const Application& keyTable, ControlSettings& controls, MessageList* messages)
    : mouseDispatch(frontEnd, *this, roles),
      roles(roles),
      frontEnd(frontEnd),
      view(view),
      world(world),
      keyTable(keyTable),
      controls(controls),
      messages(messages) {}

int32_t Interface::OnKeyUp(int32_t, uint32_t) { return S_OK; }

Rect Interface::GetWorldViewRegion() const { return roles.layout.ViewRect; }

Vector2D Interface::GetViewPosition() const { return view.cameraOffset; }

Vector2D Interface::MouseToWorld(Point point) const { return view.MouseToWorld(point); }

bool Interface::IsGuiHidden() const { return view.guiHidden != 0; }

bool Interface::IsTacticalMapShown() const { return view.tacticalMapShown != 0; }

float Interface::GetTacticalZoom() const { return view.tacticalZoom; }

void Interface::ZoomView(Point point, int32_t notches) {
  if (view.tacticalMapShown) view.OnMouseWheel(point.x, point.y, notches);
}

void Interface::ScalePictureToHeight(Bitmap* picture, int32_t height) {
  if (!picture || picture->height == 0 || height <= 0 || picture->height == height) return;
  // The product is formed in 64 bits so large pictures can't overflow it. A 64 by 48 picture
  // scaled to height 24 becomes 32 wide.
  const int64_t width = static_cast<int64_t>(picture->width) * height / picture->height;
  // A very narrow picture can round down to no width, such as 1 by 100 at height 50; it then keeps
  // its size.
  if (width <= 0) return;
  picture->Resize(static_cast<int>(width), height, 0, 0xFF00FF);
}
