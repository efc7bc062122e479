// Offers and web links: share and order pages, the coupon and its request, and the order step of quitting.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "game/shell/WebServices.h"

struct GameSettings;
class ProfileTable;

// Where the order page was opened from, as the order page is told.
constexpr const char* kOrderSourceClosing = "closingad";
constexpr const char* kOrderSourceInGame = "ingame";

// The scrambled texts of the program: the four parameter names of the coupon request.
const char* CouponPlatformParam();
const char* CouponProductNumberParam();
const char* CouponProductCodeParam();
const char* CouponProfileParam();

// The share page of network 0 (the first) or any other value (the second), with the suffix appended as it is;
// false when no host is set.

bool BuildShareAddress(int32_t network, const char* suffix, String& address);
void OpenShareUrl(int32_t network, const char* suffix);

// The order page with the source and, when not null, the coupon (both percent-encoded); false without a host.
bool BuildOrderAddress(const char* source, const char* coupon, String& address);
// Opens the custom order link when one is set (unchanged), else the order page.
void OpenOrderUrl(const String& customOrderLink, const char* source, const char* coupon);

// A coupon is offered while its code is set and now is before its arrival plus its hours of validity.
bool IsCouponValid(const GameSettings& settings, int64_t nowSeconds);
// The order page with the stored coupon while it is valid: the part of Game::VisitOrderPage after the profile
// update.
void OpenOrderPage(const GameSettings& settings, const String& customOrderLink, const char* source, int64_t nowSeconds);

// The order page visit of quitting, which the Game reaches through its own VisitOrderPage.
class OrderPageVisitor {
 public:
  virtual ~OrderPageVisitor() = default;
  virtual void VisitOrderPage(const char* source) = 0;
};

// What Game::Quit does once its order-page step has run.
enum class QuitOutcome { EndProgram, ReturnToTitle };

// With visitOrderPageOnQuit set: logs, clears it, visits the order page from "closingad" and ends the program.
// Without it: the program ends only from the title demonstration; everywhere else it returns to the title.
QuitOutcome RunQuitOrderStep(bool& visitOrderPageOnQuit, bool inTitleDemo, OrderPageVisitor& visitor);

// Whether a coupon should be asked for: more than an hour played, no code stored, and more than seven days
// since the last failed request.
bool IsCouponRequestDue(const GameSettings& settings, int64_t nowSeconds);

// The check number "id" of a UTC date, a weighted sum of its month, day and year.
uint32_t CouponDateCheck(int64_t nowSeconds);

// The coupon request's address; false without a host. It carries the player's profile.
bool BuildCouponRequestAddress(int32_t hoursPlayed, const ProfileTable& profile, int64_t nowSeconds, String& address);

// Reads the order server's answer. True when "Result" is exactly "Ok" and the code (possibly empty) is no
// longer than kMaxCouponCodeLength: code set, and percent and hours set when present (percent held to 0-100,
// hours to what a 32-bit count of seconds holds). False leaves every output as it was.
bool ReadCouponAnswer(const char* text, String& code, int32_t& percent, int32_t& hours);

// The coupon request, run off the main thread. Start it at a game start when due; poll it from the frames.
class CouponRequest {
 public:
  enum class Status { Idle, Waiting, Granted, Refused };

  // Starts the request when the host is set and the player agreed to reports; false when nothing was sent.
  bool Start(int32_t hoursPlayed, const ProfileTable& profile, int32_t sendReports, int64_t nowSeconds);
  // Waiting while the answer is out. Granted stores the coupon and its arrival time in the settings; Refused
  // (a failed download or a bad answer) stores the time of the failure. Each result is reported once.
  Status Poll(GameSettings& settings, int64_t nowSeconds);
  // Waits up to the time for a running request.
  bool Wait(uint32_t milliseconds) { return request.Wait(milliseconds); }

 private:
  BackgroundRequest request;
};
