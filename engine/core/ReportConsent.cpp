// The consent reader shared by the game and Tellwick.
#include "engine/core/ReportConsent.h"

bool GivesReportConsent(const char* text) { return text && text[0] == '1' && text[1] == '\0'; }
