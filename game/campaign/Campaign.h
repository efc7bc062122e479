// The campaign: missions, their triggers, actions and objectives, campaign screens and saved games.
#pragma once

// The campaign: missions, their triggers, actions and objectives, campaign screens and saved games.
class Campaign {
 public:
  Campaign() = default;
  ~Campaign() = default;
  Campaign(const Campaign&) = delete;
  Campaign& operator=(const Campaign&) = delete;

  // The campaign screens, drawn every frame of the CampaignChart, Briefing and Debriefing states.
  void DrawCampaignChart();
  void DrawBriefing();
  void DrawDebriefing();
};
