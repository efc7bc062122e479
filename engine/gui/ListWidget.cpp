// The list widget: items, selection and scrolling, the plain and scroll-bar drawings, and the hit test.
#include "engine/gui/ListWidget.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

// Holds the items in three parallel arrays joined by index, so adding and removing must touch all
// three. SetLayout supplies the target, font and rectangle that drawing and hit testing depend on.
// Drawing also moves state: with auto-scroll on, DrawPlain and Draw shift topIndex to bring the
// selection into view. HitTest turns a point back into an item through that same topIndex, so its
// answer matches the last drawing as long as nothing has scrolled since.
ListWidget::ListWidget() = default;

ListWidget::~ListWidget() {
  topIndex = 0;
  selection = -1;
}

void ListWidget::SetLayout(Bitmap* newTarget, Font* newFont, int newX, int newY, int newWidth, int newHeight,
                           int newTextDX, int newTextDY) {
  target = newTarget;
  font = newFont;
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  textDX = newTextDX;
  textDY = newTextDY;
}

bool ListWidget::Reserve(int n) {
  if (n <= texts.Capacity()) return true;
  return texts.Resize(n, true) && values.Resize(n, true) && pictures.Resize(n, true);
}

bool ListWidget::AddItem(const char* text, const Bitmap* picture, int value) {
  // The three arrays stay the same length: a failed append takes back the ones that succeeded.
  if (!texts.Add(String(text))) return false;
  if (!values.Add(value)) {
    texts.SetCount(texts.Count() - 1);
    return false;
  }
  if (!pictures.Add(picture)) {
    texts.SetCount(texts.Count() - 1);
    values.SetCount(values.Count() - 1);
    return false;
  }
  return true;
}

void ListWidget::RemoveItem(int index) {
  if (index < 0 || index >= texts.Count()) return;
  texts.RemoveRange(index, 1);
  values.RemoveRange(index, 1);
  pictures.RemoveRange(index, 1);
  const int count = texts.Count();
  // An empty list needs its own case, because clamp requires its upper bound, here count - 1, not
  // to be below the lower one.
  if (count == 0) {
    topIndex = 0;
    selection = -1;
    return;
  }
  // Indices are kept where possible, so removing the selected item selects the one that follows
  // it. Removing the last of five while it is selected moves the selection from 4 to 3.
  selection = std::clamp(selection, 0, count - 1);
  topIndex = std::clamp(topIndex, 0, count - 1);
}

void ListWidget::SetTopIndex(int index) {
  const int count = texts.Count();
  topIndex = count == 0 ? 0 : std::clamp(index, 0, count - 1);
}

// The index is stored as given unless the list is empty, so callers keep it in range.
void ListWidget::SetSelection(int index) { selection = texts.Count() == 0 ? -1 : index; }

// Stepping back from the first item, or from no selection, wraps to the last. On an empty list
// this passes -1, which SetSelection keeps.
void ListWidget::SelectPrevious() { SetSelection(selection <= 0 ? texts.Count() - 1 : selection - 1); }

void ListWidget::SelectNext() { SetSelection(selection >= texts.Count() - 1 ? 0 : selection + 1); }

int ListWidget::Rows() const {
  const int lineHeight = font != nullptr ? font->GetLineHeight() : 0;
  // A partly visible line does not count: height 100 with lines of 16 gives 6 rows. Without a font
  // or line height the result is 0, which avoids dividing by zero.
  return lineHeight > 0 ? height / lineHeight : 0;
}

void ListWidget::DrawLine(int index, int lineY, bool numberedText) {
  const Bitmap* picture = pictures[index];
  int textX = x + 3;
  if (picture != nullptr) {
    target->BlitAt(*picture, x + 3, lineY + 1);
    textX = x + picture->width + 6;
  }
  if (!numberedText) {
    font->DrawString(target, textX, lineY + textDY, textFlags, texts[index].Text());
    return;
  }
  // The item's text is an argument here, never the format.
  char line[1024];
  // Passing null for %s is undefined, hence the empty string. Text too long for the buffer is cut
  // off, still terminated.
  std::snprintf(line, sizeof line, "%d. %s", index + 1, texts[index].Text() != nullptr ? texts[index].Text() : "");
  font->DrawString(target, textX, lineY + textDY, textFlags, line);
}

// With 5 rows, topIndex 0 and selection 7, the top becomes 3 and items 3 to 7 show. A selection
// already in view moves nothing.
void ListWidget::ScrollToSelection(int rows) {
  if (autoScroll == 0 || selection < 0) return;
  if (selection < topIndex)
    topIndex = selection;
  else if (selection >= topIndex + rows)
    topIndex = selection - rows + 1;
}

void ListWidget::DrawBoxedLine(int index, int lineY, int lineHeight) {
  DrawLine(index, lineY, true);
  if (index == selection) target->DrawRect(x, lineY, x + width, lineY + lineHeight, selectionColour, 255);
}

void ListWidget::DrawPlain() {
  if (target == nullptr || font == nullptr) return;
  font->SetTarget(target);
  const int rows = Rows();
  const int lineHeight = font->GetLineHeight();
  ScrollToSelection(rows);
  // The font's colour is changed for each line, so it is saved here and put back for whoever draws
  // with the font next.
  const uint32_t savedColour = font->GetAppearance().colour;
  for (int line = 0; line < rows && topIndex + line < texts.Count(); ++line) {
    const int index = topIndex + line;
    if (index < 0) continue;
    font->Appearance().colour = index == selection ? selectedColour : normalColour;
    DrawLine(index, y + line * lineHeight, false);
  }
  font->Appearance().colour = savedColour;
}

void ListWidget::Draw() {
  if (target == nullptr || font == nullptr) return;
  const int rows = Rows();
  const int lineHeight = font->GetLineHeight();
  const int right = x + width;
  const int bottom = y + height;
  if (numbered != 0) {
    target->FillRect(x, y, right, bottom, backgroundColour, 255);
    ScrollToSelection(rows);
    for (int line = 0; line < rows && topIndex + line < texts.Count(); ++line) {
      const int index = topIndex + line;
      if (index < 0) continue;
      DrawBoxedLine(index, y + line * lineHeight, lineHeight);
    }
    return;
  }

  // The two bars take one line each, leaving rows - 2 for items. ScrollToSelection counts all rows
  // as items, so the scrolling is worked out separately below: with 6 rows, topIndex 0 and
  // selection 5, the top becomes 2 and items 2 to 5 show.
  const int shown = std::max(rows - 2, 0);
  if (autoScroll != 0 && selection >= 0) {
    if (selection < topIndex)
      topIndex = selection;
    else if (selection > topIndex + rows - 3)
      topIndex = std::max(selection - rows + 3, 0);
  }
  const int downTop = bottom - lineHeight;
  const bool canScrollUp = topIndex > 0;
  // A bar takes the active colour while items lie hidden beyond its end of the list.
  const bool canScrollDown = topIndex + shown < texts.Count();
  target->FillRect(x, y, right, y + lineHeight, canScrollUp ? activeColour : backgroundColour, 255);
  target->FillRect(x, y + lineHeight, right, downTop, backgroundColour, 255);
  target->FillRect(x, downTop, right, bottom, canScrollDown ? activeColour : backgroundColour, 255);
  target->DrawRect(x, y, right, y + lineHeight, 0, 255);
  target->DrawRect(x, y + lineHeight, right, downTop, 0, 255);
  target->DrawRect(x, downTop, right, bottom, 0, 255);
  font->DrawString(target, x + width / 2, y, TextCentre, "/\\");
  font->DrawString(target, x + width / 2, downTop, TextCentre, "\\/");
  for (int line = 0; line < shown && topIndex + line < texts.Count(); ++line) {
    const int index = topIndex + line;
    // Items start one line down, below the upper bar; HitTest takes that line off again.
    DrawBoxedLine(index, y + (line + 1) * lineHeight, lineHeight);
  }
}

int ListWidget::HitTest(int px, int py) {
  if (font == nullptr || px < x || py < y || px > x + width || py > y + height) return -1;
  const int lineHeight = font->GetLineHeight();
  if (lineHeight <= 0) return -1;
  int line = (py - y) / lineHeight;
  const int count = texts.Count();
  if (numbered == 0) {
    const int rows = Rows();
    // The bars step the selection but keep it on an item.
    if (line == 0) {
      // Unlike SelectPrevious and SelectNext, the bars stop at the ends instead of wrapping.
      SetSelection(std::max(selection - 1, 0));
      return kHitUp;
    }
    if (line > rows - 2) {
      SetSelection(std::min(selection + 1, count - 1));
      return kHitDown;
    }
    line -= 1;
  }
  const int item = topIndex + line;
  // A click below the last item leaves the selection as it was.
  if (item >= count) return -1;
  selection = item;
  return item;
}
