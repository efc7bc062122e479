// The key bindings: defaults and key names, "controls.xml", and the key-definition page's model and drawing.
#include "game/services/ControlSettings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Clamp.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/FileIO.h"
#include "engine/os/KeyCodes.h"
#include "engine/core/EngineLog.h"
#include "engine/core/NumberScan.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/text/Font.h"
#include "game/services/GameTexts.h"
#include "game/services/TextFormat.h"
#include "game/services/XmlFile.h"
#include "game/services/XmlValues.h"

namespace {

// An action of the fixed part of the list: its language text, English name and default key.
struct DefaultAction {
  int32_t textNumber;
  const char* english;
  int32_t key;
};

// Actions 0 to 31; the groups, icons and "Switch Tabs" follow them.
constexpr DefaultAction kFixedActions[] = {
    {619, "Action", 32},
    {620, "Set Selection", 16},
    {621, "Remove from Selection", 17},
    {622, "Clear Selection", 67},
    {623, "Center View on HQ", 36},
    {624, "Delete Units", 46},
    {625, "Game Speed", 83},
    {626, "Tactical Map", 87},
    {627, "Left", 37},
    {628, "Up", 38},
    {629, "Right", 39},
    {630, "Down", 40},
    {184, "Exit", 27},
    {317, "Minimize", 77},
    {631, "Screen shot", 120},
    {632, "Whole terrain shot", 121},
    {633, "Help", 72},
    {634, "Toggle full screen", 122},
    {635, "Change Orders", 79},
    {636, "Accelerate Build", 65},
    {637, "Create Another", 68},
    {638, "Auto Engage", 192},
    {639, "Select all Offensive", 84},
    {640, "Select all Land", 89},
    {641, "Select all Air", 85},
    {642, "Select all Sea", 73},
    {643, "Set Group Toggle", ControlMap::kNoKey},
    {644, "Pause Game", 80},
    {645, "Hide GUI", 71},
    {646, "Infinite Build", 88},
    {647, "Rotate Object", ControlMap::kNoKey},
    {648, "Lock View", 86},
};
static_assert(sizeof(kFixedActions) / sizeof(kFixedActions[0]) == kActionGroup1);

constexpr int32_t kGroupText = 140;
constexpr const char* kGroupEnglish = "Group %d";
constexpr int32_t kIconText = 28;
constexpr const char* kIconEnglish = "Icon %d";
constexpr DefaultAction kSwitchTabs = {649, "Switch Tabs", ControlMap::kNoKey};
// A numbered action's name is cut to this many characters.
constexpr int32_t kNumberedNameLimit = 255;
// The page button's caption is cut to this many characters.
constexpr int32_t kPageCaptionLimit = 31;

// The page's captions: the first text number and the English wording, by ControlSettings::Caption.
constexpr int32_t kFirstCaptionText = 650;
constexpr const char* kEnglishCaptions[ControlSettings::kCaptionCount] = {
    "Customize Controls",           "Action",  "Button",   "Press a button to define \"%s\".",
    "Or click screen to unassign.", "Page %d", "Defaults", "Done",
};

// Key codes that are shown by name rather than as their character or number; the names are not translated.
// The joystick's codes come first, so they keep their names; then every key the keyboard delivers that is not a
// letter or a digit, since the fallback would show Home as "$" and a keypad key as a lower-case letter.
struct KeyName {
  int32_t code;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {193, "Button 1"},
    {194, "Button 2"},
    {195, "Button 3"},
    {196, "Button 4"},
    {197, "Button 5"},
    {134, "Dir pad"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_DELETE, "Delete"},
    {VK_NEXT, "Page Down"},
    {VK_SPACE, "Space"},
    {VK_RETURN, "Enter"},
    {VK_ESCAPE, "Escape"},
    {VK_BACK, "Backspace"},
    {VK_TAB, "Tab"},
    {VK_CAPITAL, "Capslock"},
    {VK_SHIFT, "Shift"},
    {VK_CONTROL, "Control"},
    {VK_F1, "F1"},
    {VK_F2, "F2"},
    {VK_F3, "F3"},
    {VK_F4, "F4"},
    {VK_F5, "F5"},
    {VK_F6, "F6"},
    {VK_F7, "F7"},
    {VK_F8, "F8"},
    {VK_F9, "F9"},
    {VK_F10, "F10"},
    {VK_F11, "F11"},
    {VK_F12, "F12"},
    {VK_OEM_3, "~"},
    {ControlMap::kNoKey, "Unassigned"},
    {VK_CLEAR, "Clear"},
    {VK_MENU, "Alt"},
    {VK_PAUSE, "Pause"},
    {VK_PRIOR, "Page Up"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_SELECT, "Select"},
    {VK_EXECUTE, "Execute"},
    {VK_SNAPSHOT, "Print Screen"},
    {VK_INSERT, "Insert"},
    {VK_HELP, "Help"},
    {VK_LWIN, "Left Windows"},
    {VK_RWIN, "Right Windows"},
    {VK_APPS, "Menu"},
    {VK_SLEEP, "Sleep"},
    {VK_NUMPAD0, "Num 0"},
    {VK_NUMPAD1, "Num 1"},
    {VK_NUMPAD2, "Num 2"},
    {VK_NUMPAD3, "Num 3"},
    {VK_NUMPAD4, "Num 4"},
    {VK_NUMPAD5, "Num 5"},
    {VK_NUMPAD6, "Num 6"},
    {VK_NUMPAD7, "Num 7"},
    {VK_NUMPAD8, "Num 8"},
    {VK_NUMPAD9, "Num 9"},
    {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},
    {VK_SEPARATOR, "Num ,"},
    {VK_SUBTRACT, "Num -"},
    {VK_DECIMAL, "Num ."},
    {VK_DIVIDE, "Num /"},
    {VK_NUMLOCK, "Num Lock"},
    {VK_SCROLL, "Scroll Lock"},
    {VK_BROWSER_BACK, "Browser Back"},
    {VK_BROWSER_FORWARD, "Browser Forward"},
    {VK_BROWSER_REFRESH, "Browser Refresh"},
    {VK_BROWSER_STOP, "Browser Stop"},
    {VK_BROWSER_SEARCH, "Browser Search"},
    {VK_BROWSER_FAVORITES, "Favorites"},
    {VK_BROWSER_HOME, "Browser Home"},
    {VK_VOLUME_MUTE, "Mute"},
    {VK_VOLUME_DOWN, "Volume Down"},
    {VK_VOLUME_UP, "Volume Up"},
    {VK_MEDIA_NEXT_TRACK, "Next Track"},
    {VK_MEDIA_PREV_TRACK, "Previous Track"},
    {VK_MEDIA_STOP, "Stop"},
    {VK_MEDIA_PLAY_PAUSE, "Play/Pause"},
    {VK_LAUNCH_MAIL, "Mail"},
    {VK_LAUNCH_MEDIA_SELECT, "Media"},
    {VK_LAUNCH_APP1, "Computer"},
    {VK_LAUNCH_APP2, "Calculator"},
    {VK_OEM_1, ";"},
    {VK_OEM_PLUS, "="},
    {VK_OEM_COMMA, ","},
    {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},
    {VK_OEM_4, "["},
    {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
    {VK_OEM_102, "<"},
};

// Code 58, the character after '9', which the tenth group and icon once had by default; no key gives it.
constexpr int32_t kOldTenthKey = 58;

// The page covers the whole screen in an even grey, so nothing of the screen it was opened from shows through.
constexpr uint32_t kPageColour = 0x808080;
// Page colours: the option menu's dark backing, light rim and soft bar, so the page looks like the menus.
constexpr uint32_t kPanelColour = 0x0A1A2C;
constexpr Opacity kPanelOpacity = 200;
constexpr uint32_t kPanelRim = 0xB0C8E0;
constexpr uint32_t kBarColour = 0x4A80B8;
constexpr Opacity kBarOpacity = 150;
constexpr uint32_t kWhite = 0xFFFFFF;
// The prompt's box stands out from the list it lies over.
constexpr uint32_t kPromptColour = 0x14304C;
constexpr Opacity kPromptOpacity = 240;
// A dimmed button is darkened by half.
constexpr Opacity kDimOpacity = 128;

const char* TextOf(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

// A button in the menus' look: the dark backing with a light rim and the caption centred, drawn as it is.
void DrawMenuButton(Bitmap& target, Font& font, const Rect& box, const char* caption, bool dim) {
  target.FillRect(box.left, box.top, box.right, box.bottom, kPanelColour, kPanelOpacity);
  target.DrawRect(box.left, box.top, box.right, box.bottom, kPanelRim, 255);
  font.DrawString(&target, (box.left + box.right) / 2, (box.top + box.bottom - font.GetLineHeight()) / 2, TextCentre,
                  caption);
  if (dim) target.FillRect(box.left, box.top, box.right + 1, box.bottom + 1, 0, kDimOpacity);
}

// A decimal int32 with optional blanks around it and an optional sign; false for anything else, so a damaged
// value can never turn into a key.
bool ParseWholeNumber(const char* text, int32_t& value) {
  if (text == nullptr) return false;
  // Only spaces and tabs may stand before the number and after it; the scanner alone would take line breaks too.
  while (*text == ' ' || *text == '\t') ++text;
  if (*text != '-' && *text != '+' && (*text < '0' || *text > '9')) return false;
  const char* end = nullptr;
  int32_t number = 0;
  if (!ScanWholeNumber(text, number, &end, RangeRule::Refuse)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = number;
  return true;
}

}  // namespace

ControlSettings::ControlSettings() {
  for (const char* caption : kEnglishCaptions) captions.Add(String(caption));
}

const char* ControlSettings::Text(int32_t number, const char* english) const {
  if (texts == nullptr) return english;
  const char* text = texts->GetText(number, english);
  return text != nullptr ? text : english;
}

int32_t ControlSettings::FillKeyNames() {
  map.ClearKeyNames();
  for (const KeyName& key : kKeyNames) map.SetKeyName(key.code, String(key.name));
  return 0;
}

int32_t ControlSettings::SetDefaults() {
  map.ClearActions();
  for (int32_t k = 0; k < kCaptionCount && k < captions.Count(); ++k)
    captions[k] = String(Text(kFirstCaptionText + k, kEnglishCaptions[k]));
  for (const DefaultAction& action : kFixedActions)
    map.AddAction(String(Text(action.textNumber, action.english)), action.key, 0);
  // Group 10 and Icon 10 take the '0' key, which follows '9' on the keyboard's top row.
  const struct {
    int32_t textNumber;
    const char* english;
  } numbered[] = {{kGroupText, kGroupEnglish}, {kIconText, kIconEnglish}};
  for (const auto& series : numbered) {
    for (int32_t n = 1; n <= 10; ++n) {
      String name = FillTextNumber(Text(series.textNumber, series.english), series.english, n);
      if (name.length > kNumberedNameLimit) name = name.Mid(0, kNumberedNameLimit);
      map.AddAction(name, n == 10 ? '0' : '0' + n, 0);
    }
  }
  map.AddAction(String(Text(kSwitchTabs.textNumber, kSwitchTabs.english)), kSwitchTabs.key, 0);
  return 0;
}

String ControlSettings::GetFileName() const {
  const char* folder = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (folder == nullptr) return String("controls.xml");
  return String(folder) + String("controls.xml");
}

int32_t ControlSettings::Load() {
  const String path = GetFileName();
  TiXmlDocument document;
  XmlFileFailure failure;
  if (Failed(ReadXmlFile(TextOf(path), XmlFileKind::User, document, failure, TIXML_ENCODING_UTF8))) {
    // No file is the usual first start; a file that is there and refused says why.
    if (!failure.missing) {
      EngineLog("Key bindings: %s refused (%s); the bindings stay\n", TextOf(path), TextOf(failure.reason));
    }
    return 1;
  }
  const TiXmlElement* root = document.FirstChildElement("controls");
  if (root == nullptr) {
    EngineLog("Key bindings: %s has no \"controls\" element; the bindings stay\n", TextOf(path));
    return E_FAIL;
  }

  const int32_t count = map.BoundKeyCount();
  int32_t entryNumber = 0;
  // Each ignored entry is told up to a point; a file of thousands of them gets a count, not a log of megabytes.
  constexpr int32_t kMaxLoggedEntries = 20;
  int32_t ignored = 0;
  for (const TiXmlElement* entry = root->FirstChildElement("control"); entry != nullptr;
       entry = entry->NextSiblingElement("control")) {
    ++entryNumber;
    const char* name = GetXmlProperty(entry, "name");
    const char* valueText = GetXmlProperty(entry, "value");
    const char* indexText = GetXmlProperty(entry, "index");
    int32_t key = 0;
    if (!ParseWholeNumber(valueText, key)) {
      if (++ignored <= kMaxLoggedEntries)
        EngineLog("Key bindings: entry %d of %s has no numeric value (\"%.32s\"); it is ignored\n", entryNumber,
                  TextOf(path), valueText != nullptr ? valueText : "");
      continue;
    }
    // The index names the action whatever the language; the name only serves files written without one.
    int32_t action = -1;
    if (indexText != nullptr) {
      int32_t index = -1;
      if (ParseWholeNumber(indexText, index) && index >= 0 && index < count) action = index;
      if (action < 0) {
        if (++ignored <= kMaxLoggedEntries)
          EngineLog("Key bindings: entry %d of %s has the action index \"%.32s\", which is no action; it is ignored\n",
                    entryNumber, TextOf(path), indexText);
        continue;
      }
    } else if (name != nullptr) {
      for (int32_t i = 0; i < count && action < 0; ++i) {
        const String* actionName = map.GetActionName(i);
        if (actionName != nullptr && std::strcmp(TextOf(*actionName), name) == 0) action = i;
      }
    }
    if (action < 0) {
      if (++ignored <= kMaxLoggedEntries)
        EngineLog("Key bindings: entry %d of %s names no action (\"%.64s\"); it is ignored\n", entryNumber,
                  TextOf(path), name != nullptr ? name : "");
      continue;
    }
    // A file from before the tenth group and icon had the '0' key holds a code no key can give.
    const bool tenth = action == kActionGroup1 + 9 || action == kActionIcon1 + 9;
    if (tenth && key == kOldTenthKey) key = '0';
    map.GetBoundKey(action) = key;
  }
  if (ignored > kMaxLoggedEntries)
    EngineLog("Key bindings: %d more entries of %s are ignored\n", ignored - kMaxLoggedEntries, TextOf(path));
  return 0;
}

int32_t ControlSettings::Save() {
  TiXmlDocument document;
  TiXmlElement* root = new TiXmlElement("controls");
  document.LinkEndChild(root);
  for (int32_t i = 0; i < map.BoundKeyCount(); ++i) {
    TiXmlElement* entry = new TiXmlElement("control");
    const String* name = map.GetActionName(i);
    entry->SetAttribute("name", name != nullptr ? TextOf(*name) : "");
    entry->SetAttribute("value", map.GetBoundKey(i));
    entry->SetAttribute("index", i);
    root->LinkEndChild(entry);
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  const String path = GetFileName();
  const int32_t written = WriteFileAtomic(TextOf(path), printer.CStr(), printer.Size());
  if (Failed(written)) {
    EngineLog("Key bindings: cannot write %s (%s); the file keeps its old bindings\n", TextOf(path), LastFileError());
    return written;
  }
  return 0;
}

int32_t ControlSettings::NextPage() {
  // Before the first drawing there are no pages to step through.
  if (rowsPerPage <= 0) return 1;
  ++page;
  if (map.ActionCount() / rowsPerPage < page) page = 0;
  return 0;
}

void ControlSettings::MoveCursor(int32_t step) {
  const int32_t count = map.ActionCount();
  cursorRow = count > 0 ? Clamp(cursorRow + step, 0, count - 1) : 0;
  // Before the first drawing the page size is unknown; the page then stays where it is.
  if (rowsPerPage > 0) page = cursorRow / rowsPerPage;
}

int32_t ControlSettings::AssignCapturedKey(int32_t key) {
  if (awaitingRow < 0) return 1;
  map.GetBoundKey(awaitingRow) = key;
  awaitingRow = -1;
  return Save();
}

int32_t ControlSettings::OnPageKeyDown(int32_t key, bool smartphoneControls) {
  if (awaitingRow >= 0) {
    AssignCapturedKey(key);
    return 0;
  }
  if (IsKeyFor(kActionUp, key)) {
    MoveCursor(-1);
  } else if (IsKeyFor(kActionDown, key)) {
    MoveCursor(1);
  } else if (IsKeyFor(kActionLeft, key) || IsKeyFor(kActionRight, key) || IsKeyFor(kActionAction, key)) {
    if (cursorRow >= 0 && cursorRow < map.ActionCount()) awaitingRow = cursorRow;
  } else if (IsKeyFor(kActionExit, key)) {
    open = false;
  } else if (smartphoneControls) {
    // Without a mouse the digits stand for the three buttons under the list.
    if (key == '1') {
      SetDefaults();
      Save();
    } else if (key == '2') {
      if (NextPage() == 0) cursorRow = page * rowsPerPage;
    } else if (key == '3') {
      open = false;
    }
  }
  return 0;
}

int32_t ControlSettings::OnPageClick(int32_t x, int32_t y) {
  // While a key is awaited, a click anywhere unbinds the action.
  if (awaitingRow != -1) {
    AssignCapturedKey(ControlMap::kNoKey);
    return 0;
  }
  const Point point{x, y};
  if (rowsPerPage > 0 && pageButton.Contains(point)) {
    NextPage();
    return 0;
  }
  if (defaultsButton.Contains(point)) {
    SetDefaults();
    Save();
    return 0;
  }
  if (doneButton.Contains(point)) {
    open = false;
    return 0;
  }
  if (rowHeight <= 0) return 0;
  const int32_t first = page * rowsPerPage;
  int32_t row = (y - listTop) / rowHeight + first;
  if (row < first || row >= first + rowsPerPage || row >= map.ActionCount() || row < 0) row = -1;
  awaitingRow = row;
  return 0;
}

int32_t ControlSettings::DrawControlsPage(Bitmap& target, Font* titleFont, Font* textFont) {
  if (titleFont == nullptr || textFont == nullptr) return E_POINTER;
  const int32_t W = target.width;
  const int32_t H = target.height;
  const int32_t hT = titleFont->GetLineHeight();
  const int32_t h = textFont->GetLineHeight();
  const int32_t v = h / 2;

  const bool wide = W > 320;
  const int32_t f = wide ? 100 : 70;
  const int32_t d = wide ? 16 : 8;
  const int32_t e = wide ? 12 : 4;
  const int32_t g = (W - 3 * f - 2 * e) / 2;
  defaultsButton = Rect(g, H - d - h - 4, g + f, H - d);
  pageButton = Rect(defaultsButton, f + e, 0);
  doneButton = Rect(pageButton, f + e, 0);

  int32_t t = d;
  int32_t u = W - 2 * d;
  if (W > 480) {
    u = 480 - 2 * d;
    t = (W - u) / 2;
  }
  const int32_t y0 = d + e + hT;
  const int32_t yB = H - d - e - h - 4;

  target.FillRect(0, 0, W, H, kPageColour, 255);
  titleFont->DrawString(&target, W / 2, d, TextCentre, TextOf(captions[kCaptionTitle]));
  target.FillRect(t, y0, t + u, yB, kPanelColour, kPanelOpacity);
  target.DrawRect(t, y0, t + u, yB, kPanelRim, 255);

  // Every text is drawn as it is: translations are never read as formats.
  textFont->DrawString(&target, t + v, y0 + v, 0, TextOf(captions[kCaptionAction]));
  textFont->DrawString(&target, t + u - v, y0 + v, TextRight, TextOf(captions[kCaptionButton]));
  target.DrawLine(t + v, y0 + v + h, t + u - v, y0 + v + h, kPanelRim);

  listTop = y0 + 2 * v + h;
  rowHeight = h;
  // A font without height lays out no rows, so nothing later divides by the row count.
  rowsPerPage = h > 0 ? (yB - y0 - 2 * v - h) / h : 0;

  const int32_t count = map.ActionCount();
  if (h > 0) {
    int32_t y = listTop;
    for (int32_t i = rowsPerPage * page; i < count; ++i) {
      if (i == awaitingRow) {
        target.FillRect(t + v / 2, y, t + u - v / 2, y + h, kBarColour, kBarOpacity);
        target.DrawRect(t + v / 2, y, t + u - v / 2, y + h, kWhite, 255);
      }
      if (i == cursorRow) target.DrawRect(t + v / 2, y, t + u - v / 2, y + h, kPanelRim, 255);
      const String* name = map.GetActionName(i);
      textFont->DrawString(&target, t + v, y, 0, name != nullptr ? TextOf(*name) : "");
      const int32_t key = map.GetBoundKey(i);
      String keyName = map.GetKeyName(key);
      if (keyName.IsEmpty()) keyName = String(static_cast<int>(key));
      textFont->DrawString(&target, t + u - v, y, TextRight, TextOf(keyName));
      y += h;
      if (y + h > yB) break;
    }
  }

  if (awaitingRow >= 0) {
    const String* name = map.GetActionName(awaitingRow);
    const String prompt = FillTextArgument(TextOf(captions[kCaptionPressKey]), kEnglishCaptions[kCaptionPressKey],
                                           name != nullptr ? TextOf(*name) : "");
    // The prompt gets a box of its own, so it never reads into the rows behind it.
    const int32_t boxWidth =
        std::max(textFont->GetTextWidth(TextOf(prompt)), textFont->GetTextWidth(TextOf(captions[kCaptionOrClick]))) +
        2 * h;
    const Rect box(W / 2 - boxWidth / 2, H / 2 - v, W / 2 + boxWidth / 2, H / 2 + 2 * h + v);
    target.FillRect(box.left, box.top, box.right, box.bottom, kPromptColour, kPromptOpacity);
    target.DrawRect(box.left, box.top, box.right, box.bottom, kWhite, 255);
    textFont->DrawString(&target, W / 2, H / 2, TextCentre, TextOf(prompt));
    textFont->DrawString(&target, W / 2, H / 2 + h, TextCentre, TextOf(captions[kCaptionOrClick]));
  }

  // The page button names the page it leads to, as NextPage steps.
  const int32_t lastPage = rowsPerPage > 0 ? count / rowsPerPage : 0;
  const int32_t nextPage = page + 1 > lastPage ? 0 : page + 1;
  String pageCaption = FillTextNumber(TextOf(captions[kCaptionPage]), kEnglishCaptions[kCaptionPage], nextPage + 1);
  if (pageCaption.length > kPageCaptionLimit) pageCaption = pageCaption.Mid(0, kPageCaptionLimit);
  const bool dim = awaitingRow >= 0;
  DrawMenuButton(target, *textFont, defaultsButton, TextOf(captions[kCaptionDefaults]), dim);
  DrawMenuButton(target, *textFont, pageButton, TextOf(pageCaption), dim);
  DrawMenuButton(target, *textFont, doneButton, TextOf(captions[kCaptionDone]), dim);
  return 0;
}
