// The loading screen's layout and drawing.
#include "game/shell/LoadingScreen.h"

#include <algorithm>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/services/GuiLayout.h"

namespace {

// The backing behind text on the pictures: dark enough for light text on any of them.
constexpr uint32_t kBackingColour = 0x08121E;
constexpr Opacity kBackingOpacity = 190;
constexpr uint32_t kFrameColour = 0xB0C8E0;
constexpr Opacity kFrameOpacity = 140;

Rect Box(Point pos, Point size) { return Rect(pos.x, pos.y, pos.x + size.x, pos.y + size.y); }

// The heading's row right above a box.
Rect HeadingAbove(const Rect& box, int32_t spacing, int32_t headingHeight) {
  return Rect(box.left, box.top - spacing - headingHeight, box.right, box.top - spacing);
}

// Moves a heading and its box down so the heading starts at least at top; the box keeps its height.
void PushDown(Rect& heading, Rect& box, int32_t top) {
  const int32_t shift = top - heading.top;
  if (shift <= 0) return;
  heading.top += shift;
  heading.bottom += shift;
  box.top += shift;
  box.bottom += shift;
}

// Holds the box's bottom at the limit.
void HoldBottom(Rect& box, int32_t limit) { box.bottom = std::max(box.top, std::min(box.bottom, limit)); }

}  // namespace

LoadingScreenLayout LayOutLoadingScreen(const GuiLayout& layout, const LoadingScreenMeasures& m) {
  LoadingScreenLayout out;
  const int32_t s = std::max(layout.LoadingScreenSpacing, 1);
  const int32_t floor = static_cast<int32_t>(static_cast<float>(m.height) * kLoadingBarHeight) - s;

  // The left column: the unit above the technology.
  out.unitBox = Box(layout.LoadingUnitIntelPos, layout.LoadingUnitIntelSize);
  out.unitHeading = HeadingAbove(out.unitBox, s, m.headingHeight);
  PushDown(out.unitHeading, out.unitBox, s);
  out.techBox = Box(layout.LoadingTechIntelPos, layout.LoadingTechIntelSize);
  out.techHeading = HeadingAbove(out.techBox, s, m.headingHeight);
  PushDown(out.techHeading, out.techBox, out.unitBox.bottom + s);
  HoldBottom(out.unitBox, out.techHeading.top - s);

  // The right column: the picture, then the tip's heading below it.
  out.preview = Box(layout.LoadingLocationPos, layout.LoadingLocationSize);
  if (out.preview.top < s) {
    out.preview.bottom += s - out.preview.top;
    out.preview.top = s;
  }
  out.tipBox = Box(layout.LoadingDirectivesPos, layout.LoadingDirectivesSize);
  out.tipHeading = HeadingAbove(out.tipBox, s, m.headingHeight);
  PushDown(out.tipHeading, out.tipBox, out.preview.bottom + s);

  for (Rect* box : {&out.techBox, &out.tipBox, &out.preview}) HoldBottom(*box, floor);

  // The settings on their backing, in the picture's top left; a list longer than the picture is cut there.
  const int32_t left = out.preview.left + s;
  const int32_t top = out.preview.top + s;
  out.settingsBox = Rect(left, top, std::min(out.preview.right - s, left + m.settingsWidth + 2 * s),
                         std::min(out.preview.bottom - s, top + m.settingsLines * m.lineHeight + 2 * s));
  return out;
}

namespace {

// The heading in its row, from the row's left.
void DrawHeading(Bitmap& target, Font* font, const Rect& row, const String& text) {
  if (!font || text.IsEmpty()) return;
  font->DrawString(&target, row.left, row.bottom - font->GetLineHeight(), 0, text.Text());
}

// A panel's box: a backing, then the title, the text and the facts, each below the last, cut at the box.
void DrawPanel(Bitmap& target, Font* font, const Rect& box, const LoadingPanel& panel, int32_t spacing) {
  if (box.bottom - box.top <= 2 * spacing) return;
  if (panel.described) {
    target.FillRect(box.left, box.top, box.right, box.bottom, kBackingColour, kBackingOpacity);
    return;
  }
  if (!font) return;
  if (panel.title.IsEmpty() && panel.text.IsEmpty()) return;
  const int32_t line = std::max(font->GetLineHeight(), 1);
  const int32_t width = std::max(box.right - box.left - 2 * spacing, 1);
  // The backing is as tall as what it holds, up to the box.
  int32_t widest = 0;
  const int32_t textLines = panel.text.IsEmpty() ? 0 : font->MeasureTextBox(panel.text.Text(), width, &widest) / line;
  const int32_t needed = 2 * spacing + (panel.title.IsEmpty() ? 0 : line + spacing / 2) + textLines * line +
                         (panel.facts.IsEmpty() ? 0 : line);
  const int32_t bottom = std::min(box.bottom, box.top + needed) - spacing;
  target.FillRect(box.left, box.top, box.right, bottom + spacing, kBackingColour, kBackingOpacity);
  int32_t y = box.top + spacing;
  if (!panel.title.IsEmpty() && y + line <= bottom) {
    font->DrawString(&target, box.left + spacing, y, 0, panel.title.Text());
    y += line + spacing / 2;
  }
  // The facts keep the last line; the text takes what lies between.
  const int32_t factsTop = panel.facts.IsEmpty() ? bottom : bottom - line;
  if (!panel.text.IsEmpty() && factsTop - y >= line) {
    // A wrapped line must end strictly above the box's bottom, so the box reaches a pixel past its last line.
    const int32_t lines = (factsTop - y) / line;
    font->DrawTextBox(&target, box.left + spacing, y, width, lines * line + 1, 0, panel.text.Text(), nullptr, nullptr,
                      -1);
  }
  if (!panel.facts.IsEmpty() && factsTop >= y)
    font->DrawString(&target, box.left + spacing, factsTop, 0, panel.facts.Text());
}

}  // namespace

LoadingScreenLayout DrawLoadingScreen(Bitmap& target, const GuiLayout& layout, const LoadingScreenFonts& fonts,
                                      const LoadingScreenContent& content) {
  if (content.background && content.background->pixels) {
    target.BlitAt(*content.background, 0, 0);
    target.BlitAt(*content.background, content.background->width, 0);
  }
  if (fonts.notice && !content.notice.IsEmpty()) {
    const int32_t line = fonts.notice->GetLineHeight();
    if (target.width > 240)
      fonts.notice->DrawString(&target, target.width / 2, line, TextCentre, content.notice.Text());
    else
      fonts.notice->DrawTextBox(&target, 10, line, target.width - 10, 2 * line, 0, content.notice.Text(), nullptr,
                                nullptr, -1);
  }

  LoadingScreenMeasures measures;
  measures.width = target.width;
  measures.height = target.height;
  measures.headingHeight = fonts.heading ? fonts.heading->GetLineHeight() : 0;
  measures.lineHeight = fonts.text ? fonts.text->GetLineHeight() : 0;
  for (const String& line : content.settings) {
    measures.settingsWidth = std::max(measures.settingsWidth, fonts.text ? fonts.text->GetTextWidth(line.Text()) : 0);
    ++measures.settingsLines;
  }
  const LoadingScreenLayout at = LayOutLoadingScreen(layout, measures);
  const int32_t s = std::max(layout.LoadingScreenSpacing, 1);

  DrawHeading(target, fonts.heading, at.unitHeading, content.unit.heading);
  DrawPanel(target, fonts.text, at.unitBox, content.unit, s);
  DrawHeading(target, fonts.heading, at.techHeading, content.tech.heading);
  DrawPanel(target, fonts.text, at.techBox, content.tech, s);

  const Rect& p = at.preview;
  // A layout without the picture's box shows neither the picture nor the settings.
  if (p.right - p.left <= 2 * s || p.bottom - p.top <= 2 * s) {
    DrawHeading(target, fonts.heading, at.tipHeading, content.tip.heading);
    DrawPanel(target, fonts.text, at.tipBox, content.tip, s);
    return at;
  }
  if (content.preview && content.preview->pixels) {
    target.BlitKeyed(*content.preview, content.previewOffset.x, content.previewOffset.y,
                     std::min(p.right - p.left, content.preview->width - content.previewOffset.x),
                     std::min(p.bottom - p.top, content.preview->height - content.previewOffset.y), p.left, p.top,
                     0xFF00FF);
  }
  target.DrawRect(p.left, p.top, p.right, p.bottom, kFrameColour, kFrameOpacity);
  const Rect& box = at.settingsBox;
  if (fonts.text && measures.settingsLines > 0 && box.bottom > box.top) {
    target.FillRect(box.left, box.top, box.right, box.bottom, kBackingColour, kBackingOpacity);
    const int32_t line = std::max(measures.lineHeight, 1);
    int32_t y = box.top + s;
    for (const String& text : content.settings) {
      if (y + line > box.bottom) break;
      fonts.text->DrawString(&target, box.left + s, y, 0, text.Text());
      y += line;
    }
  }

  DrawHeading(target, fonts.heading, at.tipHeading, content.tip.heading);
  DrawPanel(target, fonts.text, at.tipBox, content.tip, s);
  return at;
}
