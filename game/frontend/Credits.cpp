// The credits page: the makers' roles and names over the second title picture, the engine and version lines.
#include <cstdio>

#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/FrontEndTexts.h"

namespace {

// The makers, on the lines of the left column's roles (the second role's name shares the third line).
struct CreditLine {
  int32_t line;
  const char* name;
};
constexpr CreditLine kMakers[] = {
    {0, "Maren Alcott"}, {3, "Tobias Velm"}, {4, "Iris Kade"}, {5, "Jonah Brandt"}, {6, "Lena Ostrow"},
};

struct RoleLine {
  int32_t line;
  int32_t number;
  const char* role;
};
constexpr RoleLine kRoles[] = {
    {0, 146, "Executive Producer"},
    {2, 147, "Design, Art, Programming,"},
    {3, 148, "Game Engine, Sound Editing"},
    {4, 149, "3D Modelling"},
    {5, 150, "Voice Acting"},
    {6, 151, "Artwork"},
};

}  // namespace

void FrontEndScreens::DrawCredits() {
  Bitmap& target = host.GetBackBuffer();
  if (!DrawBackground("title2.jpg")) target.Clear();
  Font* font = host.FindFont("Credits");
  if (!font) return;
  const int32_t width = target.width;
  const int32_t height = target.height;
  const int32_t line = font->GetLineHeight();
  const int32_t x = roles.layout.MenuLayout.inset;
  const int32_t centre = width / 2;
  const bool small = height < 480;
  const int32_t top = (height - 16 * line) / 2 + (small ? 3 * line : 0);

  // Every role and line below is a language text: drawn as it stands.
  for (const RoleLine& role : kRoles)
    font->DrawString(&target, x, top + role.line * line, 0, roles.texts.GetText(role.number, role.role));
  for (const CreditLine& maker : kMakers)
    font->DrawString(&target, width - x, top + maker.line * line, TextRight, maker.name);

  int32_t next = top + 9 * line;
  if (width > 176 && height > 176) {
    font->DrawString(&target, centre, top + 9 * line, TextCentre,
                     roles.texts.GetText(152, "This game uses the Pellix Engine."));
    font->DrawString(&target, centre, top + 10 * line, TextCentre,
                     roles.texts.GetText(153, "A home brewed multiplatform pixel powerhouse."));
    next = top + (small ? 11 : 12) * line;
  }
  font->PrintfTo(&target, centre, next, TextCentre, "%s v%s %s - Played %.1f hrs", "Tidefront", "2.2", "TDFT",
                 static_cast<double>(roles.settings.TimePlayed) / 3600.0);
  next += (small ? 1 : 2) * line;
  font->DrawString(&target, centre, next, TextCentre, roles.texts.GetText(154, kCreditsThanks));
  // Nothing on the page is a button: the player is told how to get back.
  font->DrawString(&target, centre, height - 2 * line, TextCentre,
                   roles.texts.GetText(940, "Press any key or click to return."));

  if (input && input->creditsPicture) {
    Bitmap* picture = nullptr;
    const String name = ResPictureName("kitty.jpg");
    if (Succeeded(roles.pictures.GetBitmap(name, &picture)) && picture && picture->pixels) {
      target.BlitAt(*picture, (width - picture->width) / 2, (height - picture->height) / 2);
      roles.pictures.ReleaseBitmap(name);
    }
  }
  if (roles.settings.GodMode != 0) font->DrawString(&target, 4, 4, 0, "DEV");
  if (roles.settings.ShowStats == 1 && input && input->creditsReadout)
    font->PrintfTo(&target, 4, height - 2 * line, 0, "HP %.1f SLT %u",
                   static_cast<double>(roles.settings.TimePlayed) / 3600.0,
                   static_cast<unsigned>(roles.clock.GetTimeNow() - static_cast<int64_t>(roles.settings.TacticalSlow)));
}
