// The player's consent to reports, as the game and Tellwick both read it from "SendReports".
#pragma once

// True only for the one character "1": a blank, a sign, a leading zero or anything after it is no consent, so
// nothing that merely reads as 1 to a number scanner lets facts about the player leave the machine.
bool GivesReportConsent(const char* text);
