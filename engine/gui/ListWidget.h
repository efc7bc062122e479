// ListWidget: a scrolling list of numbered items with pictures, drawn plain or with scroll bars.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Bitmap;
class Font;

// One line per item (text, picture, value). The selection is kept visible while autoScroll is set.
class ListWidget {
 public:
  // HitTest results of the scroll-bar form's two bars.
  static constexpr int kHitUp = -2;
  static constexpr int kHitDown = -3;

  ListWidget();
  ~ListWidget();
  ListWidget(const ListWidget&) = delete;
  ListWidget& operator=(const ListWidget&) = delete;

  void SetLayout(Bitmap* newTarget, Font* newFont, int newX, int newY, int newWidth, int newHeight, int newTextDX,
                 int newTextDY);
  bool Reserve(int n);
  bool AddItem(const char* text, const Bitmap* picture, int value);
  void RemoveItem(int index);
  int GetCount() const { return texts.Count(); }
  const char* GetText(int index) const { return index >= 0 && index < texts.Count() ? texts[index].Text() : nullptr; }
  int GetValue(int index) const { return index >= 0 && index < values.Count() ? values[index] : 0; }

  void SetTopIndex(int index);
  int GetTopIndex() const { return topIndex; }
  void SetSelection(int index);
  int GetSelection() const { return selection; }
  void SelectPrevious();
  void SelectNext();

  // Numbered: the whole rectangle is the list; otherwise the first and last lines are scroll bars.
  void SetNumbered(bool value) { numbered = value ? 1 : 0; }
  void SetAutoScroll(bool value) { autoScroll = value ? 1 : 0; }
  void SetTextFlags(int flags) { textFlags = flags; }
  void SetPlainColours(uint32_t selected, uint32_t normal) {
    selectedColour = selected;
    normalColour = normal;
  }
  void SetColours(uint32_t background, uint32_t active, uint32_t selectionOutline) {
    backgroundColour = background;
    activeColour = active;
    selectionColour = selectionOutline;
  }

  void DrawPlain();
  void Draw();
  // The item at the point, which becomes the selection; kHitUp or kHitDown for the bars; -1 for nothing.
  int HitTest(int px, int py);

 private:
  int Rows() const;
  void DrawLine(int index, int lineY, bool numberedText);
  // With auto-scroll on, moves the top just far enough that the selection is among the rows shown.
  void ScrollToSelection(int rows);
  // A numbered line, boxed when it holds the selection.
  void DrawBoxedLine(int index, int lineY, int lineHeight);

  int topIndex = 0;
  int selection = -1;
  Array<String> texts;
  Array<int> values;
  Array<const Bitmap*> pictures;  // not owned, may be null
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int numbered = 0;
  int textDX = 0;
  int textDY = 0;
  Bitmap* target = nullptr;
  Font* font = nullptr;
  int textFlags = 0;
  int autoScroll = 1;
  uint32_t selectedColour = 0xFFFFFF;
  uint32_t normalColour = 0x808080;
  uint32_t backgroundColour = 0;
  uint32_t activeColour = 0;
  uint32_t selectionColour = 0;
};
