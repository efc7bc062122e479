// The campaign screens.
#include "game/campaign/Campaign.h"

// Without a campaign file there is no chart, briefing or debriefing to show.
void Campaign::DrawCampaignChart() {}
void Campaign::DrawBriefing() {}
void Campaign::DrawDebriefing() {}
