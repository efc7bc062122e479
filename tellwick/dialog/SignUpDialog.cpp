// The sign-up form: its controls laid out from the dialog's units, its answers, and the bar's timer.
#include "tellwick/dialog/SignUpDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/os/Web.h"

namespace {

// The form was laid out in dialog units; one unit is 1.5 pixels across and 1.625 down at the form's font size.
int Across(int units) { return (units * 3 + 1) / 2; }
int Down(int units) { return (units * 13 + 4) / 8; }

constexpr int kFontSize = 12;
constexpr int kIconSize = 32;

const char kIntroText[] =
    "Be the first to try out our new game or screensaver!  Join our monthly newsletter to receive news about our "
    "latest releases, gaming and screensaver tips, and special offers.";
const char kPrivacyText[] =
    "You are free to remove yourself from the list at any time, an unsubscription link is included in every "
    "newsletter.  Your information is not shared with anyone else and only used to send you our newsletter.";
const char kSendingText[] = "Sending\xE2\x80\xA6";

// The toolkit gives up on a lost display by calling this; the program ends its own way instead, with the request
// cut and the exit code it always has.
void EndOnToolkitFailure(const char* format, ...) {
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof(message), format, arguments);
  va_end(arguments);
  EngineLog("Tellwick: the window system failed (%s); ending\n", message);
  FinishWebFetches(1000);
  std::_Exit(0);
}

// A letter in an envelope on the game's sea blue, drawn here so the program carries no picture file.
std::vector<unsigned char> DrawIcon() {
  std::vector<unsigned char> pixels(kIconSize * kIconSize * 3);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      unsigned char* pixel = &pixels[(y * kIconSize + x) * 3];
      unsigned char red = 24, green = 84, blue = 150;
      const bool inEnvelope = x >= 5 && x <= 26 && y >= 9 && y <= 23;
      if (inEnvelope) {
        red = green = blue = 245;
        const bool border = x == 5 || x == 26 || y == 9 || y == 23;
        // The flap: two lines from the top corners meeting in the middle.
        const int flapY = 9 + (x <= 15 ? x - 5 : 26 - x) * 7 / 10;
        if (border || y == flapY) red = green = blue = 40;
      }
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  }
  return pixels;
}

Fl_Box* MakeText(int x, int y, int width, int height, const char* text, Fl_Align align) {
  auto* box = new Fl_Box(Across(x), Down(y), Across(width), Down(height), text);
  box->align(align | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  box->labelsize(kFontSize);
  return box;
}

}  // namespace

SignUpDialog::SignUpDialog() = default;

SignUpDialog::~SignUpDialog() { delete window; }

bool SignUpDialog::Open(const std::string& host) {
  // The display is opened here, not by the toolkit, which would end the program when there is none.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    EngineLog("Tellwick: no display; the form is not shown\n");
    return false;
  }
  Fl::fatal = EndOnToolkitFailure;
  fl_open_display(display);

  static std::vector<unsigned char> iconPixels = DrawIcon();
  icon = std::make_unique<Fl_RGB_Image>(iconPixels.data(), kIconSize, kIconSize, 3);

  const int width = Across(331);
  const int height = Down(220);
  window = new Fl_Window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height, "Velmarn");
  window->size_range(width, height, width, height);
  window->callback(OnClose, this);
  window->icon(icon.get());

  nameBox = new Fl_Input(Across(90), Down(64), Across(218), Down(12));
  emailBox = new Fl_Input(Across(90), Down(80), Across(218), Down(12));
  for (Fl_Input* box : {nameBox, emailBox}) {
    box->maximum_size(254);
    box->textsize(kFontSize);
  }
  signUp = new Fl_Return_Button(Across(264), Down(200), Across(60), Down(14), "Sign up");
  signUp->labelsize(kFontSize);
  signUp->callback(OnSignUp, this);
  noThanks = new Fl_Button(Across(198), Down(200), Across(60), Down(14), "No thanks");
  noThanks->labelsize(kFontSize);
  noThanks->callback(OnNoThanks, this);

  intro = MakeText(16, 16, 288, 34, kIntroText, FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  nameLabel = MakeText(36, 64, 52, 12, "Your Name:", FL_ALIGN_LEFT);
  emailLabel = MakeText(36, 80, 52, 12, "Your Email:", FL_ALIGN_LEFT);
  // What is wrong with the address, under its field; empty until a "Sign up" is refused.
  emailProblem = MakeText(90, 93, 218, 10, "", FL_ALIGN_LEFT);
  emailProblem->labelcolor(fl_rgb_color(176, 24, 24));
  privacy = MakeText(17, 127, 289, 36, kPrivacyText, FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  auto* maker = MakeText(5, 187, 78, 12, "Velmarn", FL_ALIGN_LEFT);
  maker->deactivate();
  auto* title = MakeText(10, 5, 88, 9, "Newsletter Signup", FL_ALIGN_LEFT);
  title->labelfont(FL_HELVETICA_BOLD);

  // Where "Sign up" sends the details, said before they are sent: the consent is to this.
  hostLine = "Sign up sends your name and e-mail address to " + host + ".";
  destination = MakeText(18, 104, 291, 21, hostLine.c_str(), FL_ALIGN_LEFT | FL_ALIGN_WRAP);
  bar = new Fl_Progress(Across(18), Down(99), Across(291), Down(15));
  bar->minimum(0);
  bar->maximum(100);
  bar->value(0);
  bar->color(FL_BACKGROUND2_COLOR);
  bar->selection_color(fl_rgb_color(24, 84, 150));
  bar->hide();

  window->end();
  nameBox->take_focus();
  window->show();
  return true;
}

void SignUpDialog::Run(SendSteps& sendSteps) {
  steps = &sendSteps;
  // Every step below runs on this thread, the only one that ends the window.
  while (window->shown() && !steps->Ended()) Fl::wait();
  window->hide();
  Fl::remove_timeout(OnTimer, this);
  Fl::flush();
}

void SignUpDialog::OnSignUp(Fl_Widget*, void* dialog) {
  static_cast<SignUpDialog*>(dialog)->Answer(FormAnswer::SignUp);
}

void SignUpDialog::OnNoThanks(Fl_Widget*, void* dialog) {
  static_cast<SignUpDialog*>(dialog)->Answer(FormAnswer::NoThanks);
}

void SignUpDialog::OnClose(Fl_Widget*, void* dialog) { static_cast<SignUpDialog*>(dialog)->Answer(FormAnswer::Close); }

void SignUpDialog::Answer(FormAnswer answer) {
  if (!steps) return;
  SignUpDetails typed;
  if (answer == FormAnswer::SignUp) {
    typed.name = nameBox->value();
    typed.email = emailBox->value();
    // A refused address keeps the form open with the reason under its field; nothing is sent until it is right
    // or the player chooses "No thanks".
    if (const char* problem = SignUpProblem(typed)) {
      emailProblem->copy_label(problem);
      emailBox->take_focus();
      window->redraw();
      return;
    }
  }
  if (!steps->Answer(answer, typed)) return;
  if (steps->Ended()) {
    window->hide();
    return;
  }
  ShowSending();
  ScheduleTimer();
}

void SignUpDialog::ShowSending() {
  intro->label(kSendingText);
  for (Fl_Widget* widget :
       {static_cast<Fl_Widget*>(nameLabel), static_cast<Fl_Widget*>(emailLabel), static_cast<Fl_Widget*>(nameBox),
        static_cast<Fl_Widget*>(emailBox), static_cast<Fl_Widget*>(emailProblem), static_cast<Fl_Widget*>(destination),
        static_cast<Fl_Widget*>(privacy), static_cast<Fl_Widget*>(signUp), static_cast<Fl_Widget*>(noThanks)}) {
    widget->hide();
  }
  bar->show();
  window->redraw();
}

void SignUpDialog::ScheduleTimer() {
  const uint32_t wait = steps->MillisecondsToNextTimer();
  Fl::add_timeout((wait > 0 ? wait : 1) / 1000.0, OnTimer, this);
}

void SignUpDialog::OnTimer(void* context) {
  auto* dialog = static_cast<SignUpDialog*>(context);
  dialog->steps->Tick();
  if (dialog->steps->Progress() >= 0) dialog->bar->value(static_cast<float>(dialog->steps->Progress()));
  if (dialog->steps->Ended()) {
    dialog->window->hide();
    return;
  }
  dialog->ScheduleTimer();
}
