// The built-in English defaults of the front end's own texts that the language files may replace.
#pragma once

// Text 607: the demonstration screen's button that leaves the game (kept scrambled in the program).
const char* LeaveCaptionDefault();
// Texts 600 and 601: the notice lines under the menu when the chosen item has no description (scrambled).
const char* TitleNoticeDefault();
const char* TitleOrderNoticeDefault();
// Text 609: the demonstration and loading screens' line while another language than the first is chosen
// (scrambled).
const char* DemoNoticeDefault();
// Text 605: the order command's caption on the title and in the main menu (scrambled).
const char* OrderCaptionDefault();
// Text 154: the credits' closing line.
inline constexpr const char* kCreditsThanks = "Thank you for playing Tidefront!";
