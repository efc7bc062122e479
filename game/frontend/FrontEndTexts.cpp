// The front end's scrambled text constants.
#include "game/frontend/FrontEndTexts.h"

#include "game/services/ScrambledText.h"

namespace {

// The raw-string delimiter ~ lets a scrambled text hold quotes and backslashes unescaped; the
// literal ends only where a closing bracket, a tilde and a quote follow each other.
ScrambledText leaveCaption(1, R"~(FD5tgAS?0.D.Q*X!!!";)~");
ScrambledText titleNotice(1, R"~(@r,^X+D#D.<$6+$An>LeFDc#;!!!!B)~");
ScrambledText titleOrderNotice(1, R"~(+EV0b+D#5.Ci"6+D..'"Eb6G*D]in8F!,LG+_>b0)~");
ScrambledText orderCaption(1, "+F/)r+D#5.ASkjG");
ScrambledText demoNotice(
    1, R"~(ARoLSDJsQ-@j!gS@;Tk"Gp$X8+EDUC@rcL"D]j+4@;I'(+=q&@F!,R5@3AuiBcpr(BQPA7Bji,qDJ:56@:aI%BlkJ6!%qi")~");

}  // namespace

// The scrambled objects stay private to this file, and callers get text only through Get().
const char* LeaveCaptionDefault() { return leaveCaption.Get(); }
const char* TitleNoticeDefault() { return titleNotice.Get(); }
const char* TitleOrderNoticeDefault() { return titleOrderNotice.Get(); }
const char* DemoNoticeDefault() { return demoNotice.Get(); }
const char* OrderCaptionDefault() { return orderCaption.Get(); }
