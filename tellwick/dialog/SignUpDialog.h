// The sign-up form drawn with FLTK: the only file pair of the program that sees the toolkit.
#pragma once

#include <memory>
#include <string>

#include "tellwick/Tellwick.h"

class Fl_Widget;
class Fl_Window;
class Fl_Box;
class Fl_Input;
class Fl_Button;
class Fl_Return_Button;
class Fl_Progress;
class Fl_RGB_Image;

// The newsletter form and its sending state, one fixed-size window centred on the screen.
class SignUpDialog : public SignUpForm {
 public:
  SignUpDialog();
  ~SignUpDialog() override;
  SignUpDialog(const SignUpDialog&) = delete;
  SignUpDialog& operator=(const SignUpDialog&) = delete;

  bool Open(const std::string& host) override;
  void Run(SendSteps& steps) override;

 private:
  static void OnSignUp(Fl_Widget*, void* dialog);
  static void OnNoThanks(Fl_Widget*, void* dialog);
  static void OnClose(Fl_Widget*, void* dialog);
  static void OnTimer(void* dialog);

  void Answer(FormAnswer answer);
  void ShowSending();
  void ScheduleTimer();

  SendSteps* steps = nullptr;
  std::string hostLine;
  std::unique_ptr<Fl_RGB_Image> icon;
  Fl_Window* window = nullptr;
  Fl_Box* intro = nullptr;
  Fl_Box* nameLabel = nullptr;
  Fl_Box* emailLabel = nullptr;
  Fl_Input* nameBox = nullptr;
  Fl_Input* emailBox = nullptr;
  Fl_Box* emailProblem = nullptr;
  Fl_Box* destination = nullptr;
  Fl_Box* privacy = nullptr;
  Fl_Progress* bar = nullptr;
  Fl_Return_Button* signUp = nullptr;
  Fl_Button* noThanks = nullptr;
};
