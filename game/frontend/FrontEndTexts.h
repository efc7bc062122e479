// The built-in English defaults of the front end's own texts that the language files may replace.
#pragma once

// Text 605: the order command's caption (main menu item and title button).
inline constexpr const char* kOrderCaption = "Order Now";
// Text 607: the demonstration screen's button that leaves the game.
inline constexpr const char* kLeaveCaption = "Exit Demo";
// Texts 600 and 601: the notice lines under the menu when the chosen item has no description.
inline constexpr const char* kTitleNotice = "Tidefront - the full game";
inline constexpr const char* kTitleOrderNotice = "Order the full game for every campaign";
// Text 609: the demonstration screen's line while a language other than the first is chosen.
inline constexpr const char* kDemoNotice = "Tidefront: build, research and command your forces in real time";
// Text 154: the credits' closing line.
inline constexpr const char* kCreditsThanks = "Thank you for playing!";
