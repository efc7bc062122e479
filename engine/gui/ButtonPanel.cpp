// The button panel: layouts by id, buttons by id, drawing with hover outlines, and the hit test.
#include "engine/gui/ButtonPanel.h"

#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

ButtonPanel::ButtonPanel() = default;

ButtonPanel::~ButtonPanel() { layoutId = 0; }

void ButtonPanel::AddPicture(const Bitmap* picture) { pictures.Add(picture); }

// An index out of range or a null picture counts as width 0, so AddButtonPair can use the result
// without a check of its own.
int ButtonPanel::GetPictureWidth(int index) const {
  return index >= 0 && index < pictures.Count() && pictures[index] != nullptr ? pictures[index]->width : 0;
}

int ButtonPanel::GetPictureHeight(int index) const {
  return index >= 0 && index < pictures.Count() && pictures[index] != nullptr ? pictures[index]->height : 0;
}

// Returns false when this layout is already current, leaving its buttons untouched; true tells the
// caller that the list is now empty and must be filled. Pictures survive the change, so their
// indices stay valid.
bool ButtonPanel::BeginLayout(int id) {
  if (id == layoutId) return false;
  layoutId = id;
  buttons.Clear();
  pictures.SetGrowBy(8);
  buttons.SetGrowBy(32);
  return true;
}

void ButtonPanel::ClearButtons() {
  buttons.Clear();
  // Without this reset, the next BeginLayout with the same id would return false and leave the
  // panel empty.
  layoutId = 0;
}

// A non-zero width and height give an explicit rectangle, and pictureIndex is then stored
// unchecked. If either is 0, the size comes from the indexed picture, and a bad index adds
// nothing.
bool ButtonPanel::AddButton(int id, int x, int y, int pictureIndex, const char* caption, int flags, int width,
                            int height, const Bitmap* picture) {
  PanelButton button;
  button.id = id;
  button.pictureIndex = pictureIndex;
  button.left = x;
  button.top = y;
  button.flags = flags;
  button.caption = caption;
  if (width != 0 && height != 0) {
    button.right = x + width;
    button.bottom = y + height;
    button.picture = picture;
    // With no picture to measure, the flag makes MoveButton shift the rectangle instead of
    // refitting it, which would shrink it to nothing.
    if (picture == nullptr) button.flags |= PanelFixedRect;
  } else {
    if (pictureIndex < 0 || pictureIndex >= pictures.Count()) {
      EngineLog("ButtonPanel: button %d asks for picture %d of %d\n", id, pictureIndex, pictures.Count());
      return false;
    }
    button.picture = pictures[pictureIndex];
    FitToPicture(button);
  }
  return buttons.Add(button);
}

// The second button starts after the picture's width plus the gap: x 10, width 80 and gap 6 put it
// at 96. If adding it fails, the first one stays in the panel.
bool ButtonPanel::AddButtonPair(int idA, int idB, int x, int y, int gap, int pictureIndex, const char* captionA,
                                const char* captionB) {
  if (!AddButton(idA, x, y, pictureIndex, captionA, 0, 0, 0, nullptr)) return false;
  return AddButton(idB, x + GetPictureWidth(pictureIndex) + gap, y, pictureIndex, captionB, 0, 0, 0, nullptr);
}

// Ids are not checked for duplicates when added; the earliest added match is the one found.
int ButtonPanel::FindIndex(int id) const {
  for (int i = 0; i < buttons.Count(); ++i)
    if (buttons[i].id == id) return i;
  return -1;
}

// A colour of 0 makes Draw keep the font's own colour.
void ButtonPanel::SetTextColour(int id, uint32_t colour) {
  const int index = FindIndex(id);
  if (index >= 0) buttons[index].textColour = colour;
}

void ButtonPanel::SetCaption(int id, const char* text) {
  const int index = FindIndex(id);
  if (index >= 0) buttons[index].caption = text;
}

// The flags stay as they are, so without PanelFixedRect a later MoveButton goes back to the
// picture's size.
void ButtonPanel::SetSize(int id, int width, int height) {
  const int index = FindIndex(id);
  if (index < 0) return;
  buttons[index].right = buttons[index].left + width;
  buttons[index].bottom = buttons[index].top + height;
}

void ButtonPanel::MoveButton(int id, int x, int y) {
  const int index = FindIndex(id);
  if (index < 0) return;
  PanelButton& button = buttons[index];
  if ((button.flags & PanelFixedRect) != 0) {
    // The far edges move first, while left and top still hold the old position: left 10, right 50
    // and x 30 give right 70.
    button.right += x - button.left;
    button.bottom += y - button.top;
    button.left = x;
    button.top = y;
  } else {
    button.left = x;
    button.top = y;
    FitToPicture(button);
  }
}

void ButtonPanel::SetEnabled(int id, int value) {
  const int index = FindIndex(id);
  if (index >= 0) buttons[index].enabled = value;
}

void ButtonPanel::SetHidden(int id, int value) {
  const int index = FindIndex(id);
  if (index >= 0) buttons[index].hidden = value;
}

bool ButtonPanel::RemoveButton(int id) {
  const int index = FindIndex(id);
  return index >= 0 && buttons.RemoveRange(index, 1);
}

bool ButtonPanel::FindButton(int id, Rect& out) const {
  const int index = FindIndex(id);
  if (index < 0) return false;
  const PanelButton& button = buttons[index];
  out.Set(button.left, button.top, button.right, button.bottom);
  return true;
}

void ButtonPanel::FitToPicture(PanelButton& button) {
  const int pictureWidth = button.picture != nullptr ? button.picture->width : 0;
  const int pictureHeight = button.picture != nullptr ? button.picture->height : 0;
  button.right = button.left + pictureWidth;
  button.bottom = button.top + pictureHeight;
}

void ButtonPanel::FitAllToPictures() {
  for (PanelButton& button : buttons) FitToPicture(button);
}

// Hidden buttons take no space. Width 200, gap 10 and visible buttons of 40 and 60 start at (200 -
// 10 - 100) / 2 = 45, then 95. The result, here 165, is one gap past the last button.
int ButtonPanel::CentreRow(int width, int gap) {
  int sum = 0;
  int visible = 0;
  for (const PanelButton& button : buttons) {
    if (button.hidden != 0) continue;
    sum += button.right - button.left;
    ++visible;
  }
  int x = (width - gap * (visible - 1) - sum) / 2;
  for (PanelButton& button : buttons) {
    if (button.hidden != 0) continue;
    const int buttonWidth = button.right - button.left;
    button.left = x;
    button.right = x + buttonWidth;
    x += buttonWidth + gap;
  }
  return x;
}

// The picture is drawn at its own size from left, top; right and bottom only place the caption.
void ButtonPanel::DrawButton(Bitmap* target, const Bitmap* picture, Font* font, int left, int top, int right,
                             int bottom, const String& caption, bool hovered) {
  if (picture != nullptr) {
    if (picture->HasRunList()) {
      target->DrawRunList(*picture, 0, 0, picture->width, picture->height, left, top, 255, 0);
      if (hovered) target->PaintRunListAt(*picture, left, top, 0xFFFFFF);
    } else {
      target->BlitKeyedAt(*picture, left, top, keyColour);
    }
  }
  if (font == nullptr || caption.IsEmpty()) return;
  // Captions are drawn as plain text: they come from the language file.
  const int w = right - left;
  const int h = bottom - top;
  // A caption that fits goes on one line; a wider one goes into a text box placed as if it had two
  // lines. With h 60, leading 2 and line height 16 the offsets are 23 and 12.
  if (font->GetTextWidth(caption.Text()) <= w)
    font->DrawString(target, left + w / 2, top + (h + font->GetLeading() - font->GetLineHeight()) / 2, TextCentre,
                     caption.Text());
  else
    font->DrawTextBox(target, left + w / 2 + 8, top + (h - 2 * (font->GetLeading() + font->GetLineHeight())) / 2, w, h,
                      TextCentre, caption.Text(), nullptr, nullptr, -1);
}

void ButtonPanel::Draw(Bitmap* target, Font* font, int mouseX, int mouseY) {
  if (target == nullptr) return;
  for (const PanelButton& button : buttons) {
    if (button.hidden != 0) continue;
    uint32_t savedColour = 0;
    // The font is shared by all buttons, so its colour is saved here and put back under the same
    // condition at the end of the pass.
    if (font != nullptr && button.textColour != 0) {
      savedColour = font->GetAppearance().colour;
      font->Appearance().colour = button.textColour;
    }
    const bool hovered = button.left < mouseX && mouseX < button.right && button.top < mouseY &&
                         mouseY < button.bottom && button.enabled == 1;
    const Bitmap* picture = (button.flags & PanelFixedRect) != 0 ? nullptr : button.picture;
    DrawButton(target, picture, font, button.left, button.top, button.right, button.bottom, button.caption, hovered);
    // PanelNoHover drops only these outlines; DrawButton has already had its own hover effect.
    if (hovered && (button.flags & PanelNoHover) == 0) {
      target->DrawRect(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1, highlightColour, 185);
      target->DrawRect(button.left + 2, button.top + 2, button.right - 2, button.bottom - 2, highlightColour, 115);
      target->DrawRect(button.left + 3, button.top + 3, button.right - 3, button.bottom - 3, highlightColour, 45);
    }
    // This comes after DrawButton so that it covers the caption as well as the picture.
    if (button.enabled == 0) {
      if (picture != nullptr && picture->HasRunList())
        target->PaintRunListAt(*picture, button.left, button.top, 0);
      else
        target->FillRect(button.left + 1, button.top + 1, button.right - 1, button.bottom - 1, 0, 64);
    }
    if (debugOutline) target->DrawRect(button.left, button.top, button.right, button.bottom, 0xFF0000, 255);
    if (font != nullptr && button.textColour != 0) font->Appearance().colour = savedColour;
  }
}

int ButtonPanel::HitTest(int x, int y, bool includeDisabled) const {
  for (const PanelButton& button : buttons) {
    if (button.hidden != 0 || (button.enabled == 0 && !includeDisabled)) continue;
    // Right and bottom are exclusive, so buttons sharing an edge never both match, and one of zero
    // size cannot be hit. Where buttons overlap, the earliest added wins.
    if (button.left <= x && x < button.right && button.top <= y && y < button.bottom) return button.id;
  }
  return -1;
}
