// Share and order pages, the coupon's validity, request and answer, and the order step of quitting.
#include "game/shell/Offers.h"

#include <cstdlib>

#include "engine/core/EngineLog.h"
#include "engine/core/NumberScan.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/platform/TextFileHelpers.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"
#include "game/services/ScrambledText.h"
#include "game/services/UtcDate.h"
#include "game/shell/WebText.h"

namespace {

ScrambledText platformParam(1, "FCB!)");
ScrambledText productNumberParam(1, "A8cL-!,Zjr");
ScrambledText productCodeParam(1, "A8cL-ARo^h");
ScrambledText profileParam(1, "AoD^/!+ft\\");

// Weights of the date check number; the order server computes the same.
constexpr uint32_t kMonthWeight = 413;
// With month 3, day 15 and year 2024 the three weights give 3 * 413 + 15 * 37 + 2024 * 7 = 15962,
// the value CouponDateCheck returns.
constexpr uint32_t kDayWeight = 37;
constexpr uint32_t kYearWeight = 7;

constexpr int64_t kSecondsPerHour = 3600;
// Seven days, 7 * 24 * 3600. IsCouponRequestDue compares with a strict ">", so a request exactly
// that old is not yet due again.
constexpr int64_t kCouponRetrySeconds = 604800;

// Hours of validity whose seconds still fit 32 bits.
constexpr int32_t kMaxCouponHours = 2147483647 / 3600;

// The share and order pages take the code in lower case; the coupon request sends kProductCode
// with its case unchanged.
String LowerProductCode() {
  String code(kProductCode);
  code.MakeLower();
  return code;
}

// A decimal number of the answer, held to the range; false when the text does not begin with one.
bool ReadBoundedNumber(const String& text, int32_t low, int32_t high, int32_t& out) {
  // The empty test comes first so that the scanner is not handed the text of an empty string; in
  // that case out keeps the caller's value.
  return !text.IsEmpty() && ScanWholeNumber(text.Text(), out, nullptr, RangeRule::Clamp, low, high);
}

}  // namespace

const char* CouponPlatformParam() { return platformParam.Get(); }
const char* CouponProductNumberParam() { return productNumberParam.Get(); }
const char* CouponProductCodeParam() { return productCodeParam.Get(); }
const char* CouponProfileParam() { return profileParam.Get(); }

// The product code goes in before the suffix, and the suffix is added raw, so the caller must
// bring its own separator and have reserved characters encoded already.
bool BuildShareAddress(int32_t network, const char* suffix, String& address) {
  if (!MakeServiceAddress(network == 0 ? WebService::ShareFirst : WebService::ShareSecond, address)) return false;
  AppendUrlParam(address, "pid", LowerProductCode().Text());
  if (suffix) address += suffix;
  return true;
}

void OpenShareUrl(int32_t network, const char* suffix) {
  String address;
  if (!BuildShareAddress(network, suffix, address)) {
    EngineLog("Share page not opened: no web host is set\n");
    return;
  }
  OpenUrl(nullptr, address.Text(), 1, true);
}

// The coupon decides the shape of the address: without one the parameters are "pid" and "source";
// with one they are "from", "source" and "coupon", in that order.
bool BuildOrderAddress(const char* source, const char* coupon, String& address) {
  if (!MakeServiceAddress(WebService::Order, address)) return false;
  const String code = LowerProductCode();
  // The coupon comes from the order server's answer, so it is encoded like every other value.
  AppendUrlParam(address, coupon ? "from" : "pid", code.Text());
  // A null source still sends the parameter, with an empty value.
  AppendUrlParam(address, "source", source ? source : "");
  if (coupon) AppendUrlParam(address, "coupon", coupon);
  return true;
}

// A custom link bypasses BuildOrderAddress, so neither the source nor the coupon reaches that
// page.
void OpenOrderUrl(const String& customOrderLink, const char* source, const char* coupon) {
  if (!customOrderLink.IsEmpty()) {
    OpenUrl(nullptr, customOrderLink.Text(), 1, true);
    return;
  }
  String address;
  if (!BuildOrderAddress(source, coupon, address)) {
    EngineLog("Order page not opened: no web host is set\n");
    return;
  }
  OpenUrl(nullptr, address.Text(), 1, true);
}

// The coupon lives in general settings fields: BaseConfig is its code, StartTime the second it
// arrived and SpecialConfig its hours of validity, as CouponRequest::Poll fills them. With
// StartTime 1000 and SpecialConfig 2 the end is 1000 + 7200 = 8200, so 8199 is still valid and
// 8200 is not.
bool IsCouponValid(const GameSettings& settings, int64_t nowSeconds) {
  if (settings.BaseConfig.IsEmpty()) return false;
  // In 64 bits, so a large number of hours cannot wrap the end of validity into the past or the future.
  const int64_t expires =
      static_cast<int64_t>(settings.StartTime) + static_cast<int64_t>(settings.SpecialConfig) * kSecondsPerHour;
  return nowSeconds < expires;
}

void OpenOrderPage(const GameSettings& settings, const String& customOrderLink, const char* source,
                   int64_t nowSeconds) {
  // An expired code is only held back from the address, not removed from the settings, and while
  // it stays there IsCouponRequestDue answers false.
  const bool valid = IsCouponValid(settings, nowSeconds);
  OpenOrderUrl(customOrderLink, source, valid ? settings.BaseConfig.Text() : nullptr);
}

QuitOutcome RunQuitOrderStep(bool& visitOrderPageOnQuit, bool inTitleDemo, OrderPageVisitor& visitor) {
  // The title demonstration matters only on this path; with the flag set the program ends from
  // anywhere.
  if (!visitOrderPageOnQuit) return inTitleDemo ? QuitOutcome::EndProgram : QuitOutcome::ReturnToTitle;
  EngineLog("Visiting webpage at end.\n");
  // Lowered before the visit, so a visitor that leads back into quitting does not open the page a
  // second time.
  visitOrderPageOnQuit = false;
  // The browser is started before this returns and outlives the game, so quitting needs no pause for it.
  visitor.VisitOrderPage(kOrderSourceClosing);
  return QuitOutcome::EndProgram;
}

bool IsCouponRequestDue(const GameSettings& settings, int64_t nowSeconds) {
  // TimePlayed counts seconds, and exactly 3600 is not enough. TacticalSlow holds the time of the
  // last refused request, written at the end of CouponRequest::Poll.
  return settings.TimePlayed / 3600.0f > 1.0f && settings.BaseConfig.IsEmpty() &&
         nowSeconds - static_cast<int64_t>(settings.TacticalSlow) > kCouponRetrySeconds;
}

uint32_t CouponDateCheck(int64_t nowSeconds) {
  const UtcDate date = UtcDateOf(nowSeconds);
  return static_cast<uint32_t>(date.month) * kMonthWeight + static_cast<uint32_t>(date.day) * kDayWeight +
         static_cast<uint32_t>(date.year) * kYearWeight;
}

// The address is written only after the host is known, and the check number is taken from the same
// nowSeconds the caller passes, so the result depends on the arguments and not on a clock read
// here.
bool BuildCouponRequestAddress(int32_t hoursPlayed, const ProfileTable& profile, int64_t nowSeconds, String& address) {
  if (!MakeServiceAddress(WebService::Coupon, address)) return false;
  AppendUrlParam(address, "action", "getcpn");
  AppendUrlParamUnsigned(address, "id", CouponDateCheck(nowSeconds));
  AppendUrlParam(address, CouponPlatformParam(), "WIN");
  AppendUrlParamUnsigned(address, CouponProductNumberParam(), static_cast<uint32_t>(kProductNumber));
  AppendUrlParam(address, CouponProductCodeParam(), kProductCode);
  AppendUrlParamInt(address, "played", hoursPlayed);
  // Kept in a named string so that its text outlives the call below; an empty profile may have a
  // null text, which is sent as an empty value.
  const String joined = profile.Join();
  AppendUrlParam(address, CouponProfileParam(), joined.Text() ? joined.Text() : "");
  return true;
}

// Each check that can refuse the answer works on local strings, and the outputs are written only
// after the last of them. Poll relies on this, since it passes the live settings fields as
// outputs.
bool ReadCouponAnswer(const char* text, String& code, int32_t& percent, int32_t& hours) {
  String result;
  FindTextValue(text, "Code", "Result", result);
  if (!(result == "Ok")) return false;
  String newCode;
  FindTextValue(text, "Code", "Code", newCode);
  if (newCode.length > kMaxCouponCodeLength) {
    EngineLog("Coupon answer refused: its code is %d characters long\n", newCode.length);
    return false;
  }
  String amount;
  String expires;
  FindTextValue(text, "Code", "Amount", amount);
  FindTextValue(text, "Code", "Expires", expires);
  // The answer is accepted from here on. A missing amount or expiry leaves the old number; an
  // amount of 150 becomes 100, and 1000000 hours become 596523, whose 2147482800 seconds still fit
  // 32 bits.
  code = newCode;
  ReadBoundedNumber(amount, 0, 100, percent);
  ReadBoundedNumber(expires, 0, kMaxCouponHours, hours);
  return true;
}

bool CouponRequest::Start(int32_t hoursPlayed, const ProfileTable& profile, int32_t sendReports, int64_t nowSeconds) {
  // The player's consent is tested before the address is built, because that address carries the
  // profile.
  if (!MayUseWebService(WebService::Coupon, sendReports)) return false;
  String address;
  if (!BuildCouponRequestAddress(hoursPlayed, profile, nowSeconds, address)) return false;
  return request.Start(address.Text());
}

CouponRequest::Status CouponRequest::Poll(GameSettings& settings, int64_t nowSeconds) {
  String answer;
  // A failed download and an answer that does not pass ReadCouponAnswer both leave the switch by
  // break and share the refusal below it.
  switch (request.Poll(&answer)) {
    case BackgroundRequest::Status::Idle:
      return Status::Idle;
    case BackgroundRequest::Status::Running:
      return Status::Waiting;
    case BackgroundRequest::Status::Failed:
      break;
    case BackgroundRequest::Status::Answered:
      if (ReadCouponAnswer(answer.Text() ? answer.Text() : "", settings.BaseConfig, settings.TowerAmount,
                           settings.SpecialConfig)) {
        // Validity runs from the moment the answer is picked up, not from when the request was
        // sent.
        settings.StartTime = static_cast<int32_t>(nowSeconds);
        return Status::Granted;
      }
      break;
  }
  // Starts the seven-day wait of IsCouponRequestDue; a granted coupon does not touch this time.
  settings.TacticalSlow = static_cast<int32_t>(nowSeconds);
  return Status::Refused;
}
