// ButtonPanel: the clickable buttons of the current screen, built once per layout id, drawn with hover and hit-tested.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

class Bitmap;
class Font;

// Flag bits of a panel button.
enum PanelButtonFlags : int32_t {
  PanelNoHover = 1,    // no hover outline
  PanelFixedRect = 2,  // a fixed rectangle without picture
};

// One button: its id, rectangle (right and bottom exclusive for clicks), state and looks.
struct PanelButton {
  int id = 0;
  int pictureIndex = 0;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int enabled = 1;
  int hidden = 0;
  int flags = 0;
  uint32_t textColour = 0;  // 0 = the font's own colour
  // The panel's own copy, so a language change that frees the text table leaves it intact.
  String caption;
  const Bitmap* picture = nullptr;  // not owned
};

// Screens open a layout by number and add their buttons only when BeginLayout says the layout is new, so
// building the layout every frame costs almost nothing.
class ButtonPanel {
 public:
  ButtonPanel();
  ~ButtonPanel();
  ButtonPanel(const ButtonPanel&) = delete;
  ButtonPanel& operator=(const ButtonPanel&) = delete;

  void AddPicture(const Bitmap* picture);
  int GetPictureWidth(int index) const;
  int GetPictureHeight(int index) const;
  int GetPictureCount() const { return pictures.Count(); }

  // True when the layout is new (the buttons were removed and the caller adds its own); false keeps them.
  bool BeginLayout(int id);
  void ClearButtons();
  int GetLayoutId() const { return layoutId; }

  // With width and height both non-zero the button has that rectangle and the given picture; otherwise it
  // takes registered picture pictureIndex and its size. False (with a log line) for a picture index that
  // is not registered, and when memory runs out.
  bool AddButton(int id, int x, int y, int pictureIndex, const char* caption, int flags, int width, int height,
                 const Bitmap* picture);
  bool AddButtonPair(int idA, int idB, int x, int y, int gap, int pictureIndex, const char* captionA,
                     const char* captionB);

  // By id: each acts on the first button with the id and does nothing when there is none.
  void SetTextColour(int id, uint32_t colour);
  void SetCaption(int id, const char* text);
  void SetSize(int id, int width, int height);
  void MoveButton(int id, int x, int y);
  void SetEnabled(int id, int value);
  void SetHidden(int id, int value);
  bool HasButton(int id) const { return FindIndex(id) >= 0; }
  bool RemoveButton(int id);
  bool FindButton(int id, Rect& out) const;

  void FitToPicture(PanelButton& button);
  void FitAllToPictures();
  // Places the visible buttons side by side, centred in width; returns the x after the last.
  int CentreRow(int width, int gap);

  void Draw(Bitmap* target, Font* font, int mouseX, int mouseY);
  // The id of the first button at the point (hidden ones never, disabled ones only when asked); -1 for none.
  int HitTest(int x, int y, bool includeDisabled) const;

  int GetButtonCount() const { return buttons.Count(); }
  const PanelButton* GetButton(int index) const {
    return index >= 0 && index < buttons.Count() ? &buttons[index] : nullptr;
  }
  void SetHighlightColour(uint32_t colour) { highlightColour = colour; }
  void SetKeyColour(uint32_t colour) { keyColour = colour; }
  void SetDebugOutline(bool value) { debugOutline = value; }

 private:
  int FindIndex(int id) const;
  void DrawButton(Bitmap* target, const Bitmap* picture, Font* font, int left, int top, int right, int bottom,
                  const String& caption, bool hovered);

  Array<const Bitmap*> pictures;
  Array<PanelButton> buttons;
  int layoutId = 0;
  uint32_t highlightColour = 0x7FDEE8;
  uint32_t keyColour = 0xFF00FF;
  bool debugOutline = false;
};
