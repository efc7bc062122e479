// MessageDialog: the queue of pop-up boxes with their opening animation, buttons, paging and answers.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

// Flag bits of a pop-up.
enum DialogFlags : int32_t {
  DialogOk = 2,
  DialogYesNo = 4,
  DialogCorner = 8,
};

// Where boxes without a point go.
enum DialogPlacement : int32_t {
  DialogCentred = 0,
  DialogTopRight = 1,
  DialogBottomRight = 2,
};

// The answer a YES or NO click left for the pop-up with that id.
struct DialogAnswer {
  int32_t id = 0;
  int32_t answer = 0;  // 1 YES, 2 NO
};

// One pop-up of the queue with the box Layout computed for it.
struct DialogItem {
  Bitmap* screen = nullptr;
  String text;
  int x = -1;  // the point the bubble refers to, -1 and -1 for a placed box
  int y = -1;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;
  int flags = 0;
  float shownTime = 0.0f;  // counted up to the opening time
  float totalTime = 0.0f;
  int id = 0;
};

// Shows queued pop-ups one at a time; the player steps through them by clicking and YES or NO clicks leave
// answers that the game collects by id. Texts are shown as they are, never read as formats.
class MessageDialog {
 public:
  MessageDialog();
  ~MessageDialog();
  MessageDialog(const MessageDialog&) = delete;
  MessageDialog& operator=(const MessageDialog&) = delete;

  // False and nothing changed without a font.
  bool SetStyle(Font* newFont, Bitmap* newSkin, Bitmap* newButtonPicture, Bitmap* newTopTail, Bitmap* newBottomTail,
                int newButtonWidth, int newMaxWidth, int newMargin, Bitmap* newCornerPicture, int newPlacement);
  void SetCaptions(const char* yesText, const char* noText, const char* okText);
  void SetColours(const FontAppearance& appearance) { textAppearance = appearance; }

  // Appends a pop-up and lays it out; -1 sizes take the screen's own.
  void Add(Bitmap* screen, const char* text, int x, int y, int flags, int id, int screenWidth, int screenHeight);
  void Ask(Bitmap* screen, const char* text, int id, int x, int y);
  // The first answer left for the id, which is taken out; 0 when there is none.
  int TakeAnswer(int id);
  void Clear();
  int GetPendingCount() const { return items.Count() - current; }
  // Whether the "<" and ">" marks page through the queue: only while it holds more than one pop-up.
  bool ShowsPageMarks() const { return items.Count() > 1; }

  // Counts the shown pop-up's time; true exactly in the frame in which it finishes opening.
  bool Update(float seconds);
  bool SkipDelay();
  bool IsReady() const;
  void Next();
  int GetCurrentId() const;
  const String& GetCurrentText() const;
  const DialogItem* GetCurrentItem() const { return current < items.Count() ? items[current] : nullptr; }

  void Draw(Bitmap* target, Opacity opacity, int dx, int dy);
  DialogItem* HitItem(const Point& point);
  bool OnClick(const Point& point);
  void DrawOnce(Bitmap* target, const char* text, int x, int y, int flags, int id, int screenWidth, int screenHeight);
  void DrawFrameAt(Bitmap* target, int x, int y, int width, int height, int id);

  void Layout(DialogItem& item, int screenWidth, int screenHeight);

  int GetMaxWidth() const { return maxWidth; }
  float GetIdleTime() const { return idleTime; }
  float GetMinShowTime() const { return minShowTime; }
  void SetFrameMiddle(int middleWidth, int middleHeight) {
    frameMiddleWidth = middleWidth;
    frameMiddleHeight = middleHeight;
  }

 private:
  void DrawItem(Bitmap* target, DialogItem& item, Opacity opacity, int dx, int dy);
  void DrawButton(Bitmap* target, const String& caption, int left, int top, int right, int bottom, Opacity opacity);
  // The YES and NO buttons' left edges of a box.
  void YesNoLefts(const DialogItem& item, int& yesLeft, int& noLeft) const;
  // Whether the point lies on the corner picture of a box that shows one.
  bool InCorner(const DialogItem& item, const Point& point) const;
  int LineHeight() const { return font != nullptr ? font->GetLineHeight() : 0; }
  // Pixels the text column leaves free on its right for the paging marks "<" and ">", beyond the edge.
  int MarksReserve() const;

  Array<DialogAnswer> answers;
  Array<DialogItem*> items;
  Font* font = nullptr;
  Bitmap* skin = nullptr;
  // When it is the skin itself, buttons are small skin frames; otherwise this picture is drawn per button.
  Bitmap* buttonPicture = nullptr;
  Bitmap* topTail = nullptr;
  Bitmap* bottomTail = nullptr;
  Bitmap* cornerPicture = nullptr;
  int edgeWidth = 0;
  int edgeHeight = 0;
  int buttonWidth = 0;
  // The widest box; lowered for good to the width of a narrower screen.
  int maxWidth = 0;
  int margin = 0;
  int placement = DialogCentred;
  // Index of the shown pop-up; the item count once every pop-up has been shown.
  int current = 0;
  float minShowTime = 0.3f;
  float idleTime = 0.0f;
  String yes;
  String no;
  String ok;
  FontAppearance textAppearance;
  int frameMiddleWidth = 0;
  int frameMiddleHeight = 0;
};
