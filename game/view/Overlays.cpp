// The overlays over the world view: the fog of war, the radar blips and the tile debug view.
#include "game/view/WorldView.h"

void WorldView::DrawFogOverlay() {}

void WorldView::DrawRadarBlips() {}

void WorldView::DrawTileDebug() {}
