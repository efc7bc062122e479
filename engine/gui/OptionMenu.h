// OptionMenu: pages of menu items bound to the game's variables, drawn and stepped with the mouse.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

class Bitmap;
class Font;
class OptionMenu;

// What an item's value pointer points at and how a click changes it; other numbers are plain lines.
enum OptionKind : int32_t {
  OptionPlain = 0,
  OptionToggle = 1,      // a byte, 0 or not 0
  OptionIntRange = 2,    // an int from min to max in steps
  OptionFloatRange = 3,  // a float from min to max in steps
  OptionChoice = 4,      // an int from min to max naming one of the choices
  OptionPageLink = 5,    // opens targetPage
};

// Hears of every changed item; the game implements it.
class OptionMenuListener {
 public:
  virtual ~OptionMenuListener() = default;
  virtual void OnMenuSelect(OptionMenu* menu, void* userData, int direction, int page, const char* subtitle,
                            int item) = 0;
};

// The plain-function form of the change notice.
using OptionMenuCallback = void (*)(OptionMenu* menu, void* userData, int direction, int page, const char* subtitle,
                                    int item);

// One line of a page.
struct OptionItem {
  String name;
  String description;  // the help text shown while the item is selected
  String shownValue;   // the value as shown, rebuilt by RefreshItemText
  String format;       // printf format of an IntRange (one int) or FloatRange (one double) value
  Array<String> choices;
  uint8_t targetPage = 0;
  void* value = nullptr;  // the game's variable: uint8_t, int or float by kind
  float min = 0.0f;
  float max = 0.0f;
  float step = 0.0f;
  int kind = OptionPlain;
  // The widest text of any value the item can take, in widestFont; -1 until measured.
  int widestValue = -1;
  const Font* widestFont = nullptr;
};

// A page: its title, subtitle and items (owned).
struct OptionPage {
  String title;
  String subtitle;
  Array<OptionItem*> items;
};

// What AddItem is given. choices points at choiceCount texts (a null text ends them early).
struct OptionItemRecord {
  String name;
  String description;
  int targetPage = 0;
  int kind = OptionPlain;
  void* value = nullptr;
  float min = 0.0f;
  float max = 0.0f;
  float step = 0.0f;
  String format;
  const char* const* choices = nullptr;
  int choiceCount = 0;
};

// The game's menus. Names, help texts and choices come from the language file and are drawn as plain text;
// value formats are checked before use and replaced by a plain number format when they do not fit the value.
class OptionMenu {
 public:
  OptionMenu();
  ~OptionMenu();
  OptionMenu(const OptionMenu&) = delete;
  OptionMenu& operator=(const OptionMenu&) = delete;

  void Clear();
  void SetCaptions(const char* onText, const char* offText);
  void SetCallback(OptionMenuCallback newCallback, void* newUserData, OptionMenuListener* newListener);
  void AddPage(const char* title, const char* subtitle);
  bool AddItem(const OptionItemRecord& record);
  bool InsertItem(int page, int position, const OptionItemRecord& record);
  bool CopyItem(int page, int index);
  bool RemoveItem(int page, int index);
  bool AddChoice(int page, int index, const char* text);
  int FindItem(int page, const char* name) const;
  OptionItem* GetItem(int page, int index) const;
  const char* GetItemDesc(int page, int index) const;
  const char* GetItemValueText(int page, int index) const;
  const char* GetCurrentTitle() const;
  bool IsAdjustable(int page, int index) const;
  bool IsCurrentPage(const char* title) const;
  int GetPageCount() const { return pages.Count(); }
  int GetItemCount(int page) const;

  void SelectPage(int page);
  void SelectItem(int index);
  void NextItem();
  void PrevItem();
  void ClampSelection();
  int GetCurrentPage() const { return currentPage; }
  int GetCurrentItem() const { return currentItem; }

  void StepValue(int page, int index, bool up);
  void RefreshItemText(int page, int index);
  void RefreshCurrent() { RefreshItemText(currentPage, currentItem); }
  void ChangeCurrent(int direction, int side);
  void NotifyChange(int direction);

  // Drawing and mouse layout used by DrawDefault and OnMouseDefault.
  void SetLayout(Bitmap* newTarget, Font* newItemFont, Font* newDescFont, int newOffset, int newInset,
                 bool newFullWidthHighlight, int newPanel, int newDescY, int newHighlightStyle);
  void SetArrows(bool value) { arrows = value ? 1 : 0; }
  void SetItemColours(uint32_t normal, uint32_t selected) {
    normalColour = normal;
    selectedColour = selected;
  }
  // Panel 1 shades the rows across the offsets, panel 2 backs them between the insets; highlight style 0 inverts
  // the selected row, 1 and 2 shade it, 3 colours its text, 4 lays a soft bar under it.
  void Draw(Bitmap* target, Font* itemFont, Font* descFont, int offset, int inset, int panel, int descY,
            int highlightStyle, bool numbers);
  // The distance of the rows from the sides on the current page: the inset asked for, or less when the widest
  // name and the widest value any item can take would not fit beside each other with a gap, so a value never
  // touches its name and stepping a value never changes the box.
  int RowsInset(Font& font, int width, int wantedInset) const;
  // The widest text of any value the item can take in the font, measured once.
  int WidestValue(Font& font, OptionItem& item) const;
  void DrawDefault();
  // Draws a question centred on a backing right above the current page's rows (its answers), with the layout of
  // DrawDefault.
  void DrawQuestion(const char* text);
  // Hovering (action 0) selects the line under the point; a left click (action 1) steps it forward and a right
  // click (action 2) steps a value back, both wrapping. True when an item was stepped.
  bool OnMouse(Bitmap* target, Font* itemFont, const Point& point, int action, int offset, int inset);
  bool OnMouseDefault(const Point& point, int action);
  bool OnDigitKey(int code);
  void ExportHtml(String& out) const;

 private:
  OptionPage* GetPage(int page) const { return page >= 0 && page < pages.Count() ? pages[page] : nullptr; }
  bool FillItem(OptionItem& item, const OptionItemRecord& record);
  void DestroyPages();

  // Layout.
  Bitmap* target = nullptr;
  Font* itemFont = nullptr;
  Font* descFont = nullptr;
  int offset = 0;
  int inset = 0;
  int fullWidthHighlight = 0;
  int panel = 0;
  int descY = 0;
  int highlightStyle = 0;
  int arrows = 1;
  uint32_t normalColour = 0;
  uint32_t selectedColour = 0;

  Array<OptionPage*> pages;
  int currentPage = 0;
  int currentItem = -1;
  OptionMenuCallback callback = nullptr;
  void* userData = nullptr;
  String on;
  String off;
  OptionMenuListener* listener = nullptr;
};

// True when the format holds exactly one conversion, of an int (isFloat false) or of a double (isFloat true),
// with nothing but flags and a width and a precision of at most two digits each; "%%" may appear anywhere.
bool IsValueFormat(const char* format, bool isFloat);
