// The pop-up dialog queue: layout, the opening animation, drawing, clicks and answers.
#include "engine/gui/MessageDialog.h"

#include <algorithm>
#include <new>

#include "engine/gui/Frames.h"

namespace {

// The paging marks stand this far inside the box's right edge, and the text keeps this gap from them.
constexpr int kMarksInset = 8;
// Both constants enter MarksReserve, so a larger inset or gap narrows the text column and widens
// the boxes.
constexpr int kMarksGap = 4;

// The right and bottom edges are excluded, so two rectangles that share an edge can't both claim a
// point, and one without width or height holds no point.
bool Inside(const Point& point, int left, int top, int right, int bottom) {
  return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

// What a caller asks of a pop-up, whether it is queued or drawn once.
void SetRequest(DialogItem& item, Bitmap* screen, const char* text, int x, int y, int flags, int id) {
  // Just the request is filled in here: the box keeps its zero defaults until Layout runs, and the
  // times stay at 0.
  item.screen = screen;
  item.text = text;
  item.x = x;
  item.y = y;
  item.flags = flags;
  item.id = id;
}

}  // namespace

// This appearance replaces the font's own while DrawItem draws a box, provided that the font is in
// the keyed style.
MessageDialog::MessageDialog() : yes("YES"), no("NO"), ok("OK") {
  textAppearance.style = FontStyleKeyed;
  textAppearance.shadow = true;
  textAppearance.shadowX = 1;
  textAppearance.shadowY = 1;
  textAppearance.shadowColour = 0x67D6FF;
  textAppearance.colour = 0;
  textAppearance.fill = nullptr;
}

MessageDialog::~MessageDialog() { Clear(); }

// The font and pictures are kept as plain pointers and not deleted by the dialog, so they must
// outlive it. Boxes already in the queue keep the layout they got under the earlier style.
bool MessageDialog::SetStyle(Font* newFont, Bitmap* newSkin, Bitmap* newButtonPicture, Bitmap* newTopTail,
                             Bitmap* newBottomTail, int newButtonWidth, int newMaxWidth, int newMargin,
                             Bitmap* newCornerPicture, int newPlacement) {
  if (newFont == nullptr) return false;
  font = newFont;
  skin = newSkin;
  buttonPicture = newButtonPicture;
  topTail = newTopTail;
  bottomTail = newBottomTail;
  buttonWidth = newButtonWidth;
  maxWidth = newMaxWidth;
  margin = newMargin;
  cornerPicture = newCornerPicture;
  placement = newPlacement;
  // The skin is treated as a grid of three by three parts: a picture 48 pixels wide gives an edge
  // of 16. Without a skin both edges are 0 and the layout has no border.
  edgeWidth = skin != nullptr ? skin->width / 3 : 0;
  edgeHeight = skin != nullptr ? skin->height / 3 : 0;
  return true;
}

void MessageDialog::SetCaptions(const char* yesText, const char* noText, const char* okText) {
  yes = yesText;
  no = noText;
  ok = okText;
}

// The queue owns the new item until Clear deletes it. When memory runs out, nothing is queued and
// the caller isn't told.
void MessageDialog::Add(Bitmap* screen, const char* text, int x, int y, int flags, int id, int screenWidth,
                        int screenHeight) {
  DialogItem* item = new (std::nothrow) DialogItem;
  if (item == nullptr) return;
  SetRequest(*item, screen, text, x, y, flags, id);
  // A failed Add leaves the item with this method, which must delete it.
  if (!items.Add(item)) {
    delete item;
    return;
  }
  Layout(*item, screenWidth, screenHeight);
}

// The point comes after the id here, unlike in Add. Both sizes are passed as -1, so the box is
// fitted to the bitmap's own size.
void MessageDialog::Ask(Bitmap* screen, const char* text, int id, int x, int y) {
  Add(screen, text, x, y, DialogYesNo, id, -1, -1);
}

// Answers come out in click order. When an id was answered more than once, each call takes one of
// them.
int MessageDialog::TakeAnswer(int id) {
  for (int i = 0; i < answers.Count(); ++i) {
    if (answers[i].id != id) continue;
    // The answer is read before RemoveRange takes its entry out of the array.
    const int answer = answers[i].answer;
    answers.RemoveRange(i, 1);
    return answer;
  }
  return 0;
}

// Answers not yet collected stay, so TakeAnswer still finds them after the queue was emptied.
void MessageDialog::Clear() {
  for (DialogItem* item : items) delete item;
  items.Clear();
  current = 0;
}

// With an opening time of 0.3 and frames of 0.25 seconds, the first call returns false, the second
// reaches 0.5 and returns true, and later ones return false at the check before the addition. Idle
// time grows while no pop-up is shown and restarts at 0 with the next one.
bool MessageDialog::Update(float seconds) {
  DialogItem* item = current < items.Count() ? items[current] : nullptr;
  if (item != nullptr)
    idleTime = 0.0f;
  else
    idleTime += seconds;
  if (item == nullptr) return false;
  item->totalTime += seconds;
  if (item->shownTime >= minShowTime) return false;
  item->shownTime += seconds;
  return item->shownTime >= minShowTime;
}

// The result is true when there was nothing to skip. After a skip Update doesn't report the end of
// the opening, because the shown time already stands at the limit.
bool MessageDialog::SkipDelay() {
  if (current >= items.Count()) return true;
  items[current]->shownTime = minShowTime;
  return false;
}

bool MessageDialog::IsReady() const { return current >= items.Count() || items[current]->shownTime >= minShowTime; }

// The item stays in the array and just the index moves on, which is what lets the "<" mark page
// back to it.
void MessageDialog::Next() {
  if (current < items.Count()) ++current;
}

int MessageDialog::GetCurrentId() const { return current < items.Count() ? items[current]->id : -1; }

const String& MessageDialog::GetCurrentText() const {
  // The empty string is static because a reference to it is returned and must stay valid after the
  // call.
  static const String empty;
  return current < items.Count() ? items[current]->text : empty;
}

void MessageDialog::Layout(DialogItem& item, int screenWidth, int screenHeight) {
  // Without a bitmap, text or font there is nothing to measure, and the box keeps the values it
  // had.
  if (item.screen == nullptr || item.text.IsEmpty() || font == nullptr) return;
  const int sw = screenWidth == -1 ? item.screen->width : screenWidth;
  const int sh = screenHeight == -1 ? item.screen->height : screenHeight;
  if (maxWidth > item.screen->width) maxWidth = item.screen->width;

  const int lineHeight = LineHeight();
  const int marks = MarksReserve();
  int widest = 0;
  // This pass just measures: it returns the line count and puts the widest line into widest. The
  // lower bound of 1 keeps the column positive when edges and marks use up the whole width.
  const int lines = font->DrawTextBox(item.screen, 0, 0, std::max(maxWidth - 2 * edgeWidth - marks, 1), -1,
                                      TextMeasureOnly, item.text.Text(), nullptr, &widest, -1);
  // DrawItem takes the same parts off again to get its text column. With a widest line of 200,
  // edges of 16 and a reserve of 16 the width is 248, and 248 - 32 - 16 gives 200, so the lines
  // break where they were measured.
  item.width = widest + 2 * edgeWidth + marks;
  item.height = lines * lineHeight + 2 * edgeHeight;
  if ((item.flags & (DialogOk | DialogYesNo)) != 0) {
    // The button row needs a text line plus a frame edge above and below it. The minimum width
    // leaves room for two buttons with three gaps of edgeWidth, and a box with OK alone gets it
    // too.
    item.height += lineHeight + 2 * edgeHeight;
    item.width = std::max(item.width, 3 * edgeWidth + 2 * buttonWidth);
  }

  // Both coordinates must be -1 for a placed box. A single -1 counts as part of a real point.
  if (item.x == -1 && item.y == -1) {
    if (placement == DialogTopRight) {
      item.left = sw - margin - item.width;
      item.top = margin;
    } else if (placement == DialogBottomRight) {
      item.left = sw - margin - item.width;
      item.top = sh - margin - item.height - 150;
    } else {
      item.left = (sw - item.width) / 2;
      item.top = (sh - item.height) / 2;
    }
    item.right = item.left + item.width;
    item.bottom = item.top + item.height;
    return;
  }

  item.left = std::max(item.x - edgeWidth, margin);
  item.right = item.left + item.width;
  if (item.right > sw - margin) {
    item.right = sw - margin;
    item.left = item.right - item.width;
  }
  // The box is first tried above the point. With y 200, an edge of 16 and height 100 it spans 84
  // to 184 and stays. With y 60 and a margin of 10 it is pushed down to 10 to 110, would cover the
  // point, and moves below it to 76 to 176.
  item.top = std::max(item.y - edgeWidth - item.height, margin);
  item.bottom = item.top + item.height;
  if (item.bottom > sh - margin) {
    item.bottom = sh - margin;
    item.top = item.bottom - item.height;
  }
  // A box that cannot clear the point above it goes below the point instead.
  if (item.y < item.bottom + edgeWidth) {
    item.top = item.y + edgeWidth;
    item.bottom = item.top + item.height;
  }
}

int MessageDialog::MarksReserve() const {
  // The marks take two line heights at the top right; the text column ends short of them by what the right edge
  // does not already keep clear.
  const int reserve = 2 * LineHeight() + kMarksInset + kMarksGap - edgeWidth;
  // With a line height of 10 and an edge of 16 this is 20 + 8 + 4 - 16 = 16; a wide edge gives 0.
  // The space is kept even for a lone pop-up, since a later Add can bring the marks onto a box
  // that is already laid out.
  return reserve > 0 ? reserve : 0;
}

// DrawItem and OnClick share this, so the buttons are hit where they are drawn. A box 208 wide
// with buttons of 80 has gaps of 16: YES starts at 16 and NO at 112 from its left edge.
void MessageDialog::YesNoLefts(const DialogItem& item, int& yesLeft, int& noLeft) const {
  const int gap = (item.right - item.left - 2 * buttonWidth) / 3;
  yesLeft = item.left + gap;
  noLeft = item.left + 2 * gap + buttonWidth;
}

// The shift moves the drawing alone; HitItem and OnClick test the box as Layout left it.
void MessageDialog::Draw(Bitmap* target, Opacity opacity, int dx, int dy) {
  if (current < items.Count()) DrawItem(target, *items[current], opacity, dx, dy);
}

void MessageDialog::DrawButton(Bitmap* target, const String& caption, int left, int top, int right, int bottom,
                               Opacity opacity) {
  // Without a button picture the caption is left out as well.
  if (buttonPicture == nullptr) return;
  const int lineHeight = LineHeight();
  int captionY = top;
  if (buttonPicture == skin) {
    DrawSkinFrame(target, skin, nullptr, nullptr, left, top, right, bottom, -1, -1, opacity, 0, true, 0, 0);
    captionY = top + font->GetLeading() / 2 + edgeHeight / 2;
  } else {
    if (buttonPicture->HasRunList())
      target->DrawRunList(*buttonPicture, 0, 0, buttonPicture->width, buttonPicture->height, left, top, 255, 0);
    else
      target->BlitKeyedAt(*buttonPicture, left, top, 0xFF00FF);
    // The caption is centred on the picture's height: 30 pixels with a line height of 10 put it 10
    // below the top.
    captionY = top + (buttonPicture->height - lineHeight) / 2;
  }
  font->DrawString(target, left + (right - left) / 2, captionY, TextCentre, caption.Text());
}

void MessageDialog::DrawItem(Bitmap* target, DialogItem& item, Opacity opacity, int dx, int dy) {
  if (target == nullptr || font == nullptr) return;
  const int left = item.left + dx;
  const int top = item.top + dy;
  const int right = item.right + dx;
  const int bottom = item.bottom + dy;
  // While opening, the bare frame grows from the box's centre and fades in, without text, tails or
  // buttons. At a quarter of the time a box from 100 to 300 is drawn from 175 to 225 with a
  // quarter of the opacity.
  if (item.shownTime < minShowTime) {
    const float f = minShowTime > 0.0f ? item.shownTime / minShowTime : 1.0f;
    const float centreX = (left + right) / 2.0f;
    const float centreY = (top + bottom) / 2.0f;
    DrawSkinFrame(target, skin, nullptr, nullptr, int(centreX + f * (left - centreX)),
                  int(centreY + f * (top - centreY)), int(centreX + f * (right - centreX)),
                  int(centreY + f * (bottom - centreY)), -1, -1, Opacity(f * opacity), 0, true, frameMiddleWidth,
                  frameMiddleHeight);
    return;
  }
  // A placed box keeps having no tail however far the dialog is shifted.
  const bool hasPoint = item.x != -1 || item.y != -1;
  DrawSkinFrame(target, skin, topTail, bottomTail, left, top, right, bottom, hasPoint ? item.x + dx : -1,
                hasPoint ? item.y + dy : -1, opacity, 0, true, frameMiddleWidth, frameMiddleHeight);

  // The font belongs to the caller and may serve other texts, so its appearance is put back at the
  // end.
  const FontAppearance saved = font->GetAppearance();
  // A colorized strip keeps its own look: drawn in the keyed style it would show its black ground around every
  // word, and the dark text would not read on the frame.
  if (saved.style == FontStyleKeyed) font->SetAppearance(textAppearance);
  const int lineHeight = LineHeight();
  const int buttonTop = bottom - 2 * edgeHeight - lineHeight;
  const int buttonBottom = bottom - edgeHeight;
  if ((item.flags & DialogYesNo) != 0) {
    int yesLeft = 0;
    int noLeft = 0;
    YesNoLefts(item, yesLeft, noLeft);
    DrawButton(target, yes, yesLeft + dx, buttonTop, yesLeft + dx + buttonWidth, buttonBottom, opacity);
    DrawButton(target, no, noLeft + dx, buttonTop, noLeft + dx + buttonWidth, buttonBottom, opacity);
  }
  if ((item.flags & DialogOk) != 0) {
    const int okLeft = left + (right - left - buttonWidth) / 2;
    DrawButton(target, ok, okLeft, buttonTop, okLeft + buttonWidth, buttonBottom, opacity);
  }
  if ((item.flags & DialogCorner) != 0 && cornerPicture != nullptr)
    target->BlitKeyedOpacityAt(*cornerPicture, right - edgeWidth / 2 - cornerPicture->width / 2, top + edgeHeight / 2,
                               opacity, 0);
  // The paging marks step through the queue, so they show only while there is more than one pop-up to page to.
  if (ShowsPageMarks()) {
    // Each mark is centred in its click zone from OnClick. With right at 300 and a line height of
    // 10, "<" sits at 277 in the zone 272 to 282, and ">" at 287 in 282 to 292.
    font->DrawString(target, right - lineHeight / 2 - lineHeight - kMarksInset, top + 7, TextCentre, "<");
    font->DrawString(target, right - lineHeight / 2 - kMarksInset, top + 7, TextCentre, ">");
  }
  font->DrawTextBox(target, left + edgeWidth, top + edgeHeight,
                    std::max(item.width - 2 * edgeWidth - MarksReserve(), 1), -1, 0, item.text.Text(), nullptr, nullptr,
                    -1);
  font->SetAppearance(saved);
}

// The right and bottom edges count as inside here, unlike in Inside. The returned item still
// belongs to the queue.
DialogItem* MessageDialog::HitItem(const Point& point) {
  if (current >= items.Count()) return nullptr;
  DialogItem* item = items[current];
  const bool inside =
      point.x >= item->left && point.x <= item->right && point.y >= item->top && point.y <= item->bottom;
  return inside ? item : nullptr;
}

bool MessageDialog::InCorner(const DialogItem& item, const Point& point) const {
  if ((item.flags & DialogCorner) == 0 || cornerPicture == nullptr) return false;
  // The same position is computed in DrawItem, so the two must be changed together.
  const int cornerLeft = item.right - edgeWidth / 2 - cornerPicture->width / 2;
  const int cornerTop = item.top + edgeHeight / 2;
  return Inside(point, cornerLeft, cornerTop, cornerLeft + cornerPicture->width, cornerTop + cornerPicture->height);
}

// True means that the click was used. The opening time isn't consulted, so a click counts during
// the animation too.
bool MessageDialog::OnClick(const Point& point) {
  DialogItem* item = HitItem(point);
  if (item == nullptr) return false;
  const int lineHeight = LineHeight();
  // The paging marks come first, so a question in a queue can be paged past like any other pop-up.
  const int markTop = item->top + 8;
  if (ShowsPageMarks() &&
      Inside(point, item->right - 2 * lineHeight - 8, markTop, item->right - lineHeight - 8, markTop + lineHeight)) {
    // Nothing precedes the first pop-up, so the click is reported as unused.
    if (current == 0) return false;
    --current;
    return true;
  }
  if (ShowsPageMarks() && Inside(point, item->right - lineHeight - 8, markTop, item->right - 8, markTop + lineHeight)) {
    if (current >= items.Count()) return false;
    // Paging on from the last pop-up makes current equal to the count, which closes the dialog.
    ++current;
    return true;
  }
  if ((item->flags & DialogYesNo) != 0) {
    const int rowTop = item->bottom - 3 * edgeHeight - lineHeight;
    const int rowBottom = item->bottom - edgeHeight;
    int yesLeft = 0;
    int noLeft = 0;
    YesNoLefts(*item, yesLeft, noLeft);
    DialogAnswer answer;
    answer.id = item->id;
    if (Inside(point, yesLeft, rowTop, yesLeft + buttonWidth, rowBottom))
      answer.answer = 1;
    else if (Inside(point, noLeft, rowTop, noLeft + buttonWidth, rowBottom))
      answer.answer = 2;
    // The corner picture is the only way to close a box that has one, so it stays clickable here.
    else if (!InCorner(*item, point))
      return false;
    // A click on the corner picture leaves the answer at 0, so closing a question that way records
    // nothing.
    if (answer.answer != 0) answers.Add(answer);
  }
  const bool hasCorner = (item->flags & DialogCorner) != 0 && cornerPicture != nullptr;
  // Without a corner picture, a click that gets this far moves on. With one, YES or NO records its
  // answer but the box stays until the picture is clicked.
  if ((!hasCorner || InCorner(*item, point)) && current < items.Count()) ++current;
  return true;
}

void MessageDialog::DrawOnce(Bitmap* target, const char* text, int x, int y, int flags, int id, int screenWidth,
                             int screenHeight) {
  DialogItem item;
  SetRequest(item, target, text, x, y, flags, id);
  Layout(item, screenWidth, screenHeight);
  // The item lives just for this call, so the opening is skipped; at time 0 the frame would have
  // no size.
  item.shownTime = minShowTime;
  DrawItem(target, item, 255, 0, 0);
}

// The caller gives the box, so Layout isn't run. The point stays at -1 and -1, which means no
// tails.
void MessageDialog::DrawFrameAt(Bitmap* target, int x, int y, int width, int height, int id) {
  DialogItem item;
  item.screen = target;
  item.left = x;
  item.top = y;
  item.right = x + width;
  item.bottom = y + height;
  item.width = width;
  item.height = height;
  // This bit is none of the DialogFlags, so neither buttons nor a corner picture are drawn.
  item.flags = 1;
  item.id = id;
  item.shownTime = minShowTime;
  DrawItem(target, item, 255, 0, 0);
}
