// The option menu: pages and items, stepping bound values, selection, drawing, the mouse and the HTML export.
#include "engine/gui/OptionMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

namespace {

// A Choice item names at most this many texts; a range beyond it is a broken definition.
constexpr int kMaxChoices = 4096;

// Longest shown value.
constexpr int kMaxShownValue = 255;

// The backing behind the rows (panel 2) and the soft bar of the selected row (style 4).
constexpr uint32_t kPanelColour = 0x0A1A2C;
constexpr Opacity kPanelOpacity = 180;
constexpr uint32_t kPanelRim = 0xB0C8E0;
constexpr Opacity kPanelRimOpacity = 110;
constexpr uint32_t kBarColour = 0x4A80B8;
constexpr Opacity kBarOpacity = 150;
constexpr uint32_t kBarRim = 0xD8E8F8;
constexpr Opacity kBarRimOpacity = 140;

// Formats one value with an item's format, which IsValueFormat has approved, or with the plain fallback.
template <typename Value>
String FormatValue(const String& format, Value value, bool isFloat, const char* fallback) {
  // Longer output is cut by snprintf to 255 characters and still ends with a zero.
  char buffer[kMaxShownValue + 1];
  // The format is checked on each call because a bad one stays stored in the item.
  const char* used = IsValueFormat(format.Text(), isFloat) ? format.Text() : fallback;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int length = std::snprintf(buffer, sizeof buffer, used, value);
#pragma GCC diagnostic pop
  // A negative length means that formatting failed, and the value is then shown as empty text.
  return length < 0 ? String() : String(buffer);
}

// The flag must agree with the type passed on, false for int and true for double, because snprintf
// reads the argument as the conversion letter says.
String FormatInt(const String& format, int value) { return FormatValue(format, value, false, "%d"); }

String FormatFloat(const String& format, double value) { return FormatValue(format, value, true, "%g"); }

// Moves p over the digits there; false when there are more than `most`.
bool SkipDigits(const char*& p, int most) {
  // No digit at all is fine, since width and precision are optional. The pointer moves past the
  // whole run even when it is too long.
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  return digits <= most;
}

}  // namespace

// A format passes when it has exactly one conversion that fits the value. "%d%%" passes for an
// int; "%s" fails, and so does "%d of %d", whose second conversion would read an argument that
// isn't passed. "%ld" and "%*d" fail too, as the letter after flags and digits must be the
// conversion itself.
bool IsValueFormat(const char* format, bool isFloat) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    // A doubled percent sign prints one and takes no argument, so it isn't counted.
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    // Width and precision take at most two digits each: "%.999999999f" would cost seconds and
    // gigabytes on every draw.
    if (!SkipDigits(p, 2)) return false;
    if (*p == '.') {
      ++p;
      if (!SkipDigits(p, 2)) return false;
    }
    // The end of the string needs its own test: strchr also finds the terminating zero, so a
    // format ending in "%" would pass and the loop would then step beyond the string.
    if (*p == '\0' || std::strchr(isFloat ? "fFeEgGaA" : "diouxXc", *p) == nullptr) return false;
    ++conversions;
  }
  // Text without a conversion is refused as well, because it would hide the value.
  return conversions == 1;
}

OptionMenu::OptionMenu() : on("ON"), off("OFF") {}

OptionMenu::~OptionMenu() { DestroyPages(); }

// The menu owns its pages and each page's items, but not the variables the items are bound to.
void OptionMenu::DestroyPages() {
  for (OptionPage* page : pages) {
    for (OptionItem* item : page->items) delete item;
    delete page;
  }
  pages.Clear();
}

// The captions go back to their defaults, while the callback, the layout and the selection stay as
// they are.
void OptionMenu::Clear() {
  DestroyPages();
  on = "ON";
  off = "OFF";
}

// Toggles hold a copy of their caption in shownValue, so the items are refreshed here and their
// measured widths dropped; otherwise the old words would stay on screen.
void OptionMenu::SetCaptions(const char* onText, const char* offText) {
  on = onText;
  off = offText;
  for (int page = 0; page < pages.Count(); ++page)
    for (int index = 0; index < pages[page]->items.Count(); ++index) {
      pages[page]->items[index]->widestValue = -1;
      RefreshItemText(page, index);
    }
}

// Both receivers may be set, and NotifyChange then calls the function before the listener. Null
// turns either one off.
void OptionMenu::SetCallback(OptionMenuCallback newCallback, void* newUserData, OptionMenuListener* newListener) {
  callback = newCallback;
  userData = newUserData;
  listener = newListener;
}

// AddItem fills the last page, so a page must be added before its items.
void OptionMenu::AddPage(const char* title, const char* subtitle) {
  OptionPage* page = new (std::nothrow) OptionPage;
  if (page == nullptr) return;
  page->title = title;
  page->subtitle = subtitle;
  if (!pages.Add(page)) delete page;
}

// AddItem and InsertItem share this. Texts are copied into the item, but the value stays a pointer
// to the caller's variable, which must outlive the item and have the kind's type: a byte for a
// toggle, an int for an int range or a choice, a float for a float range. False means that a
// choice could not be stored, and the caller then deletes the item.
bool OptionMenu::FillItem(OptionItem& item, const OptionItemRecord& record) {
  item.widestValue = -1;
  item.name = record.name;
  item.description = record.description;
  // Just the low eight bits are kept, so a link can name pages 0 to 255; 258 would become 2.
  item.targetPage = uint8_t(record.targetPage & 0xFF);
  item.kind = record.kind;
  item.value = record.value;
  item.min = record.min;
  item.max = record.max;
  item.step = record.step;
  item.format = record.format;
  // The misfit is logged once here, and the item is still accepted.
  if ((item.kind == OptionIntRange || item.kind == OptionFloatRange) &&
      !IsValueFormat(item.format.Text(), item.kind == OptionFloatRange))
    EngineLog("Menu item \"%s\": value format \"%s\" does not fit its value; a plain number is shown\n",
              item.name.Text() != nullptr ? item.name.Text() : "",
              item.format.Text() != nullptr ? item.format.Text() : "");
  if (item.kind != OptionChoice || record.choices == nullptr) return true;
  // The range names the texts; only those the caller really passed are copied.
  const float span = record.max - record.min + 1.0f;
  // A range from 0 to 3 names four texts. The bounds are tested before the conversion, because
  // turning a float beyond the int range into an int is undefined.
  const int wanted = span >= 1.0f && span <= float(kMaxChoices) ? int(span) : 0;
  int copied = 0;
  // Copying stops at the first null or at the given count, so a range wider than the caller's
  // array doesn't read past it.
  while (copied < wanted && copied < record.choiceCount && record.choices[copied] != nullptr) {
    if (!item.choices.Add(String(record.choices[copied]))) return false;
    ++copied;
  }
  // A span of exactly 0, such as min 0 and max -1, is an intentionally empty choice that AddChoice
  // can fill, so it isn't logged.
  if (copied < wanted || (wanted == 0 && span != 0.0f))
    EngineLog("Menu item \"%s\" wants %d choices, %d given\n", item.name.Text() != nullptr ? item.name.Text() : "",
              wanted, copied);
  return true;
}

bool OptionMenu::AddItem(const OptionItemRecord& record) {
  // Items always go to the last page, so without a page there is no place for one.
  if (pages.Count() == 0) return false;
  OptionItem* item = new (std::nothrow) OptionItem;
  if (item == nullptr) return false;
  OptionPage& page = *pages[pages.Count() - 1];
  // Until the page has taken the item, it belongs to this method and is deleted on either failure.
  if (!FillItem(*item, record) || !page.items.Add(item)) {
    delete item;
    return false;
  }
  // The text is made after the item was added, since RefreshItemText finds it by its page and
  // index.
  RefreshItemText(pages.Count() - 1, page.items.Count() - 1);
  return true;
}

bool OptionMenu::InsertItem(int pageIndex, int position, const OptionItemRecord& record) {
  OptionPage* page = GetPage(pageIndex);
  // The position must be that of an existing item, so this can't append or fill an empty page.
  if (page == nullptr || position < 0 || position >= page->items.Count()) return false;
  OptionItemRecord whole = record;
  // The limits and the step lose their fractions, toward zero: 2.7 becomes 2 and -1.5 becomes -1.
  whole.min = float(int(record.min));
  whole.max = float(int(record.max));
  whole.step = float(int(record.step));
  OptionItem* item = new (std::nothrow) OptionItem;
  if (item == nullptr) return false;
  // The item is appended before anything is moved, so a failure leaves the page's order untouched.
  if (!FillItem(*item, whole) || !page->items.Add(item)) {
    delete item;
    return false;
  }
  // The shift runs from the end so that no pointer is overwritten before it was copied. Inserting
  // X at 1 into A B C goes from A B C X to A B B C and then to A X B C.
  for (int i = page->items.Count() - 1; i > position; --i) page->items[i] = page->items[i - 1];
  page->items[position] = item;
  RefreshItemText(pageIndex, position);
  return true;
}

// The copy goes to the end of the last page and is bound to the same variable as its source, so
// stepping either one changes both values. Its shown text is taken over as it stands and follows a
// later change at its next refresh.
bool OptionMenu::CopyItem(int pageIndex, int index) {
  const OptionItem* source = GetItem(pageIndex, index);
  if (source == nullptr || pages.Count() == 0) return false;
  OptionItem* item = new (std::nothrow) OptionItem;
  if (item == nullptr) return false;
  item->name = source->name;
  item->description = source->description;
  item->shownValue = source->shownValue;
  item->format = source->format;
  item->targetPage = source->targetPage;
  item->value = source->value;
  item->min = source->min;
  item->max = source->max;
  item->step = source->step;
  item->kind = source->kind;
  if (!item->choices.Copy(source->choices) || !pages[pages.Count() - 1]->items.Add(item)) {
    delete item;
    return false;
  }
  return true;
}

bool OptionMenu::RemoveItem(int pageIndex, int index) {
  OptionPage* page = GetPage(pageIndex);
  if (page == nullptr || index < 0 || index >= page->items.Count()) return false;
  // The item is deleted first because RemoveRange takes out its pointer. Later items move down by
  // one, so indices kept elsewhere change their meaning.
  delete page->items[index];
  return page->items.RemoveRange(index, 1);
}

bool OptionMenu::AddChoice(int pageIndex, int index, const char* text) {
  OptionItem* item = GetItem(pageIndex, index);
  if (item == nullptr || item->kind != OptionChoice) return false;
  // The count before the addition is the new text's index: the third text sets max to 2. This fits
  // a choice whose min is 0.
  item->max = float(item->choices.Count());
  // The new text may be the widest, so the kept measurement is dropped.
  item->widestValue = -1;
  return item->choices.Add(String(text));
}

// The first match wins. Items without a name are passed over, even when the name asked for is
// empty.
int OptionMenu::FindItem(int pageIndex, const char* name) const {
  const OptionPage* page = GetPage(pageIndex);
  if (page == nullptr || name == nullptr) return -1;
  for (int i = 0; i < page->items.Count(); ++i)
    if (page->items[i]->name == name && !page->items[i]->name.IsEmpty()) return i;
  return -1;
}

// The other methods reach items through this check, so a selection of -1 simply yields null and
// they do nothing.
OptionItem* OptionMenu::GetItem(int pageIndex, int index) const {
  const OptionPage* page = GetPage(pageIndex);
  if (page == nullptr || index < 0 || index >= page->items.Count()) return nullptr;
  return page->items[index];
}

const char* OptionMenu::GetItemDesc(int pageIndex, int index) const {
  const OptionItem* item = GetItem(pageIndex, index);
  return item != nullptr ? item->description.Text() : nullptr;
}

// This is the text of the last refresh, not a fresh reading of the bound variable.
const char* OptionMenu::GetItemValueText(int pageIndex, int index) const {
  const OptionItem* item = GetItem(pageIndex, index);
  return item != nullptr ? item->shownValue.Text() : nullptr;
}

const char* OptionMenu::GetCurrentTitle() const {
  const OptionItem* item = GetItem(currentPage, currentItem);
  return item != nullptr ? item->name.Text() : nullptr;
}

bool OptionMenu::IsAdjustable(int pageIndex, int index) const {
  const OptionItem* item = GetItem(pageIndex, index);
  return item != nullptr && item->kind != OptionPlain && item->kind != OptionPageLink;
}

bool OptionMenu::IsCurrentPage(const char* title) const {
  const OptionPage* page = GetPage(currentPage);
  return page != nullptr && page->title == title;
}

int OptionMenu::GetItemCount(int pageIndex) const {
  const OptionPage* page = GetPage(pageIndex);
  return page != nullptr ? page->items.Count() : 0;
}

// A page out of range moves to the nearest one, but an item out of range becomes -1, no selection.
// With three pages, page 7 becomes 2.
void OptionMenu::ClampSelection() {
  if (pages.Count() == 0) {
    currentPage = 0;
    currentItem = -1;
    return;
  }
  if (currentPage < 0) currentPage = 0;
  if (currentPage >= pages.Count()) currentPage = pages.Count() - 1;
  if (currentItem < 0 || currentItem >= pages[currentPage]->items.Count()) currentItem = -1;
}

// Bound variables can change while another page is shown, so the texts of the new page are made
// afresh.
void OptionMenu::SelectPage(int page) {
  currentPage = page;
  currentItem = -1;
  ClampSelection();
  for (int i = 0; i < GetItemCount(currentPage); ++i) RefreshItemText(currentPage, i);
}

void OptionMenu::SelectItem(int index) {
  currentItem = index;
  ClampSelection();
}

// On a page of three items the selection goes 0, 1, 2, then -1 for none, and then 0 again.
void OptionMenu::NextItem() {
  currentItem = currentItem < GetItemCount(currentPage) ? currentItem + 1 : 0;
  ClampSelection();
}

// From the first item, or from no selection, this goes to the last one. An empty page gives -1.
void OptionMenu::PrevItem() {
  currentItem = currentItem <= 0 ? GetItemCount(currentPage) - 1 : currentItem - 1;
  ClampSelection();
}

// Just the bound variable changes here; the shown text follows when RefreshItemText is called.
void OptionMenu::StepValue(int pageIndex, int index, bool up) {
  OptionItem* item = GetItem(pageIndex, index);
  if (item == nullptr) return;
  // Links are handled before the test for a bound variable because they need none.
  if (item->kind == OptionPageLink) {
    SelectPage(item->targetPage);
    return;
  }
  if (item->value == nullptr) return;
  switch (item->kind) {
    case OptionToggle: {
      uint8_t& flag = *static_cast<uint8_t*>(item->value);
      // Any nonzero byte counts as on and becomes 0.
      flag = flag == 0 ? 1 : 0;
      break;
    }
    case OptionIntRange:
    case OptionChoice: {
      int& number = *static_cast<int*>(item->value);
      // The sum is made in 64 bits, so stepping near the ends of the int range can't overflow
      // before it is compared.
      const int64_t s = int64_t(item->step);
      const int64_t lo = int64_t(item->min);
      const int64_t hi = int64_t(item->max);
      // Stepping past an end wraps to the other end, not by the remainder.
      const int64_t next = up ? number + s : number - s;
      // With min 0, max 10 and step 4 the value goes up 0, 4, 8 and then back to 0, since 12 is
      // past the end. Stepping down from 0 gives 10.
      number = int(up ? (next > hi ? lo : next) : (next < lo ? hi : next));
      break;
    }
    case OptionFloatRange: {
      float& number = *static_cast<float*>(item->value);
      const float next = up ? number + item->step : number - item->step;
      // The wrap works as for whole numbers: an end is reached exactly just when the steps land on
      // it.
      number = up ? (next > item->max ? item->min : next) : (next < item->min ? item->max : next);
      break;
    }
    default:
      break;
  }
}

// This copies the bound value into the text that Draw shows, so it must be called after the game
// changes a variable by itself on the visible page.
void OptionMenu::RefreshItemText(int pageIndex, int index) {
  OptionItem* item = GetItem(pageIndex, index);
  if (item == nullptr || item->value == nullptr) return;
  switch (item->kind) {
    case OptionToggle:
      item->shownValue = *static_cast<const uint8_t*>(item->value) != 0 ? on : off;
      break;
    case OptionIntRange:
      item->shownValue = FormatInt(item->format, *static_cast<const int*>(item->value));
      break;
    case OptionFloatRange:
      item->shownValue = FormatFloat(item->format, double(*static_cast<const float*>(item->value)));
      break;
    case OptionChoice: {
      // Choices are counted from min, so with min 1 the value 3 shows the text at index 2. A value
      // without a text leaves the earlier one in place.
      const int64_t choice = int64_t(*static_cast<const int*>(item->value)) - int64_t(item->min);
      if (choice >= 0 && choice < item->choices.Count()) item->shownValue = item->choices[int(choice)];
      break;
    }
    default:
      break;
  }
}

// The value steps up when direction and side differ, so (1, -1) goes up and (1, 1) goes down,
// while the receivers hear the direction alone. After a page link the selection is -1, so the
// refresh does nothing and nobody is notified.
void OptionMenu::ChangeCurrent(int direction, int side) {
  StepValue(currentPage, currentItem, direction != side);
  RefreshItemText(currentPage, currentItem);
  NotifyChange(direction);
}

void OptionMenu::NotifyChange(int direction) {
  if (currentItem < 0) return;
  const OptionPage* page = GetPage(currentPage);
  const char* subtitle = page != nullptr ? page->subtitle.Text() : nullptr;
  // The variable and its text are already updated, so the receivers can read the new value.
  if (callback != nullptr) callback(this, userData, direction, currentPage, subtitle, currentItem);
  if (listener != nullptr) listener->OnMenuSelect(this, userData, direction, currentPage, subtitle, currentItem);
}

// These values serve DrawDefault, DrawQuestion and OnMouseDefault. Draw and OnMouse take theirs as
// arguments, but both also read the full-width setting stored here.
void OptionMenu::SetLayout(Bitmap* newTarget, Font* newItemFont, Font* newDescFont, int newOffset, int newInset,
                           bool newFullWidthHighlight, int newPanel, int newDescY, int newHighlightStyle) {
  target = newTarget;
  itemFont = newItemFont;
  descFont = newDescFont;
  offset = newOffset;
  inset = newInset;
  fullWidthHighlight = newFullWidthHighlight ? 1 : 0;
  panel = newPanel;
  descY = newDescY;
  highlightStyle = newHighlightStyle;
}

// The rows come from the current page and their stored texts; the bound variables aren't read.
void OptionMenu::Draw(Bitmap* into, Font* font, Font* helpFont, int drawOffset, int drawInset, int drawPanel, int helpY,
                      int style, bool numbers) {
  const OptionPage* page = GetPage(currentPage);
  if (into == nullptr || font == nullptr || page == nullptr) return;
  const int W = into->width;
  const int H = into->height;
  const int m = font->GetLineHeight();
  const int L = font->GetLeading();
  const int n = page->items.Count();
  const int half = m / 2;
  const int lt = font->GetTextWidth(" < ");
  // The rows are centred two lines below the middle of the bitmap. With a height of 480, a line
  // height of 20, six items and no offset the first is at 240 + 40 - 60 = 220. OnMouse and
  // DrawQuestion repeat this sum, so all three must change together.
  const int firstY = drawOffset + H / 2 + 2 * m - n * m / 2;
  const int rowInset = RowsInset(*font, W, drawInset);

  // This backing follows the row inset and so widens with the rows, while panel 1 takes its side
  // margins from drawOffset.
  if (drawPanel == 2) {
    into->FillRect(rowInset - m, firstY - half, W - rowInset + m, firstY + n * m + half, kPanelColour, kPanelOpacity);
    into->DrawRect(rowInset - m, firstY - half, W - rowInset + m, firstY + n * m + half, kPanelRim, kPanelRimOpacity);
  }
  if (drawPanel == 1) {
    into->FillRect(drawOffset - half, firstY - half, W - drawOffset + half, firstY + n * m + half, 0, 128);
    into->DrawRect(drawOffset - half, firstY - half, W - drawOffset + half, firstY + n * m + half, 0xFFFFFF, 128);
  }
  // Style 3 recolours the font for each row, so the colour is saved here and put back after the
  // loop.
  const uint32_t savedColour = font->GetAppearance().colour;
  // Every text here is drawn as it is: names, help texts and choices come from the language file.
  for (int i = 0; i < n; ++i) {
    const OptionItem& item = *page->items[i];
    const int v = firstY + i * m;
    if (i == currentItem) {
      if (helpFont != nullptr && !item.description.IsEmpty()) {
        // The strip behind the help text is filled before the text, which would otherwise be
        // covered.
        if (drawPanel == 1) into->FillRect(0, helpY, W, helpY + helpFont->GetLineHeight(), 0, 255);
        // A help text that fits within the width less one line height is centred on one line, and
        // a longer one wraps.
        if (helpFont->GetTextWidth(item.description.Text()) < W - 2 * half)
          helpFont->DrawString(into, W / 2, helpY, TextCentre | TextPrintf, item.description.Text());
        else
          helpFont->DrawTextBox(into, half, helpY, W - half, H, TextPrintf, item.description.Text(), nullptr, nullptr,
                                -1);
      }
      // The highlight reaches half a line beyond the rows on each side, or across the whole
      // bitmap. It is drawn before the row's texts so that they lie on top.
      const int x0 = fullWidthHighlight != 0 ? 0 : rowInset - half;
      const int x1 = fullWidthHighlight != 0 ? W : W - rowInset + half;
      const int helpLeading = helpFont != nullptr ? helpFont->GetLeading() : 0;
      if (style == 0)
        into->InvertRect(x0, v - L / 2, x1 - x0, m);
      else if (style == 1)
        into->FillRect(x0 + 1, v - L / 2, x1 - helpLeading / 2 - 1, v + m + L / 2, 0xFFFFFF, 128);
      else if (style == 2)
        into->FillRect(x0 + 1, v - L / 2, x1 - helpLeading / 2 - 1, v + m + L / 2, 0, 200);
      else if (style == 4) {
        into->FillRect(x0 + 1, v - L / 2, x1 - 1, v + m - L / 2, kBarColour, kBarOpacity);
        into->DrawRect(x0 + 1, v - L / 2, x1 - 1, v + m - L / 2, kBarRim, kBarRimOpacity);
      }
    }
    if (style == 3) font->Appearance().colour = i == currentItem ? selectedColour : normalColour;
    // The test relies on the adjustable kinds standing together in the enum, from toggle to
    // choice. Such rows have their name at the left and their value at the right; the others are
    // centred.
    const bool adjustable = item.kind >= OptionToggle && item.kind <= OptionChoice;
    if (adjustable)
      font->DrawString(into, rowInset + lt, v, TextPrintf, item.name.Text());
    else
      font->DrawString(into, W / 2, v, TextCentre | TextPrintf, item.name.Text());
    if (!item.shownValue.IsEmpty())
      font->DrawString(into, W - lt - rowInset, v, TextRight | TextPrintf, item.shownValue.Text());
    if (numbers) {
      // The twelve labels follow the order of OnDigitKey, so " 0" marks the tenth row. Later rows
      // show their plain number, from 13 on, and have no key there.
      static const char* const kLabels[] = {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 0", " *", " #"};
      char label[16];
      if (i < 12)
        std::snprintf(label, sizeof label, "%s", kLabels[i]);
      else
        std::snprintf(label, sizeof label, " %d", i + 1);
      font->DrawString(into, drawInset, v, TextPrintf, label);
    } else if (arrows != 0 && item.kind >= OptionIntRange && item.kind <= OptionChoice) {
      // The arrows sit at drawInset even when the rows were moved further out. Toggles get none,
      // having just two states.
      font->DrawString(into, drawInset, v, TextPrintf, " <");
      font->DrawString(into, W - drawInset, v, TextRight | TextPrintf, "> ");
    }
  }
  font->Appearance().colour = savedColour;
}

// The result is stored in the item itself, although the menu is const here. FillItem, SetCaptions
// and AddChoice reset it to -1 to force a new measurement.
int OptionMenu::WidestValue(Font& font, OptionItem& item) const {
  // Measured once per font and kept: the box is as wide for every value the item can take, so stepping it never
  // moves the menu.
  if (item.widestFont == &font && item.widestValue >= 0) return item.widestValue;
  const auto width = [&font](const String& text) { return font.GetTextWidth(text.Text() ? text.Text() : ""); };
  int widest = width(item.shownValue);
  switch (item.kind) {
    case OptionToggle:
      widest = std::max({widest, width(on), width(off)});
      break;
    case OptionIntRange:
      // Just the two ends of the range are formatted and measured, together with the value shown
      // now, and not each step between them.
      widest = std::max(
          {widest, width(FormatInt(item.format, int(item.min))), width(FormatInt(item.format, int(item.max)))});
      break;
    case OptionFloatRange:
      widest = std::max({widest, width(FormatFloat(item.format, double(item.min))),
                         width(FormatFloat(item.format, double(item.max)))});
      break;
    case OptionChoice:
      for (const String& choice : item.choices) widest = std::max(widest, width(choice));
      break;
    default:
      break;
  }
  // The font is kept with the width, so drawing with another font measures again.
  item.widestFont = &font;
  item.widestValue = widest;
  return widest;
}

// Draw, OnMouse and DrawQuestion all ask here, which keeps the rows, their click area and the
// question box aligned.
int OptionMenu::RowsInset(Font& font, int width, int wantedInset) const {
  const OptionPage* page = GetPage(currentPage);
  if (page == nullptr) return wantedInset;
  // The names start after " < " and the values end before it; the gap between them is at least that wide too.
  const int margin = font.GetTextWidth(" < ");
  int widestName = 0;
  int widestValue = 0;
  for (int i = 0; i < page->items.Count(); ++i) {
    OptionItem& item = *page->items[i];
    // Plain rows and links are centred and have no value column, so they don't affect the inset.
    if (item.kind < OptionToggle || item.kind > OptionChoice) continue;
    widestName = std::max(widestName, font.GetTextWidth(item.name.Text() ? item.name.Text() : ""));
    widestValue = std::max(widestValue, WidestValue(font, item));
  }
  const int needed = 3 * margin + widestName + widestValue;
  if (width - 2 * wantedInset >= needed) return wantedInset;
  // With a width of 640, a wanted inset of 200, a margin of 20, names of 150 and values of 80, the
  // rows need 290 but would get 240. The inset drops to (640 - 290) / 2 = 175, and it stops at 0
  // on a bitmap that is too narrow.
  return std::max(0, (width - needed) / 2);
}

void OptionMenu::DrawDefault() { Draw(target, itemFont, descFont, offset, inset, panel, descY, highlightStyle, false); }

void OptionMenu::DrawQuestion(const char* text) {
  const OptionPage* page = GetPage(currentPage);
  if (target == nullptr || itemFont == nullptr || page == nullptr || text == nullptr || *text == '\0') return;
  Font& font = *itemFont;
  const int W = target->width;
  const int m = font.GetLineHeight();
  const int half = m / 2;
  // This is the top edge of the backing that Draw puts half a line above the first row.
  const int rowsTop = offset + target->height / 2 + 2 * m - page->items.Count() * m / 2 - half;
  // The question sits on its own backing right on top of its answers' box, never apart from it; a long one wraps.
  int widest = 0;
  const int width = std::max(W - 4 * m, 1);
  // The measured height is turned into a line count of at least 1, and the inner bound keeps a
  // font without height from dividing by zero.
  const int lines = std::max(font.MeasureTextBox(text, width, &widest) / std::max(m, 1), 1);
  const int rowInset = RowsInset(font, W, inset);
  // The box is as wide as the rows' backing or the question, whichever needs more. With a width of
  // 640, a line height of 20, a row inset of 175 and a question of 400, left is the smaller of 155
  // and 100, so the box runs from 100 to 540.
  const int left = std::min(rowInset - m, (W - widest) / 2 - m);
  const int right = W - left;
  // The extra line height is split into half a line above the text and half below it.
  const int top = rowsTop - lines * m - m;
  target->FillRect(left, top, right, rowsTop, kPanelColour, kPanelOpacity);
  target->DrawRect(left, top, right, rowsTop, kPanelRim, kPanelRimOpacity);
  // A wrapped line must end strictly above the box's bottom, so the box reaches a pixel past its last line.
  font.DrawTextBox(target, W / 2, top + half, width, lines * m + 1, TextCentre, text, nullptr, nullptr, -1);
}

bool OptionMenu::OnMouse(Bitmap* into, Font* font, const Point& point, int action, int mouseOffset, int mouseInset) {
  if (into == nullptr || font == nullptr) return false;
  // The selection is dropped first, so moving the mouse off the rows leaves none highlighted.
  SelectItem(-1);
  const int W = into->width;
  const int H = into->height;
  const int m = font->GetLineHeight();
  const int n = GetItemCount(currentPage);
  // A font without height is turned away before the division by m below.
  if (m <= 0) return false;
  // The top is raised by half the leading, as the highlight bars are in Draw, so the click strips
  // cover the bars.
  const int top = mouseOffset + 2 * m + H / 2 - n * m / 2 - font->GetLeading() / 2;
  const int rowInset = RowsInset(*font, W, mouseInset);
  const int left = fullWidthHighlight != 0 ? 0 : rowInset;
  const int right = fullWidthHighlight != 0 ? W : W - rowInset;
  if (point.x < left || point.x >= right || point.y < top || point.y >= top + n * m) return false;
  // With top at 218 and rows of 20, a click at y 265 gives 47 / 20 = 2, the third row. The range
  // test above keeps the index within the page.
  SelectItem((point.y - top) / m);
  // Hovering selects the row but returns false; true is kept for a click that was acted on.
  if (action != 1 && !(action == 2 && IsAdjustable(currentPage, currentItem))) return false;
  // A left click steps the value forward and a right click back, each wrapping at its end; a right click on a
  // line that holds no value does nothing. The listener hears direction 1 either way.
  ChangeCurrent(1, action == 1 ? -1 : 1);
  return true;
}

bool OptionMenu::OnMouseDefault(const Point& point, int action) {
  return OnMouse(target, itemFont, point, action, offset, inset);
}

bool OptionMenu::OnDigitKey(int code) {
  int index = -1;
  // Digits 1 to 9 pick the first nine rows and 0 the tenth. Codes 119 and 120 pick the rows that
  // Draw labels " *" and " #".
  if (code >= '1' && code <= '9')
    index = code - '1';
  else if (code == '0')
    index = 9;
  else if (code == 119)
    index = 10;
  else if (code == 120)
    index = 11;
  if (index < 0 || index >= GetItemCount(currentPage)) return false;
  SelectItem(index);
  // These arguments are those of a left click, so a key steps the value up or follows a link.
  ChangeCurrent(1, -1);
  return true;
}

// One table row per item is appended to whatever out already holds, with name, description and
// range as its cells. The surrounding table tags are left to the caller.
void OptionMenu::ExportHtml(String& out) const {
  for (const OptionPage* page : pages) {
    for (const OptionItem* item : page->items) {
      String range;
      if (item->kind == OptionToggle) {
        // The range of a toggle is this fixed text, whatever captions are set.
        range = "On Off";
      } else if (item->kind == OptionIntRange) {
        range = FormatInt(item->format, int(item->min));
        range += " to ";
        range += FormatInt(item->format, int(item->max));
      } else if (item->kind == OptionFloatRange) {
        range = FormatFloat(item->format, double(item->min));
        range += " to ";
        range += FormatFloat(item->format, double(item->max));
      } else if (item->kind == OptionChoice) {
        // The texts are listed in index order, and the last one is followed by a comma too.
        for (const String& choice : item->choices) {
          range += choice;
          range += ", ";
        }
      }
      out += "<tr><td>";
      out += item->name;
      out += "</td><td>";
      out += item->description;
      out += "</td><td>";
      out += range;
      out += "</td></tr>\n";
    }
    // Blank lines set the pages apart in the text; an empty page adds just these.
    out += "\n\n";
  }
}
